// The publication dates of the channel and the items driven through their
// widgets: the text field, the picker and time field, the time picker panel,
// the smart date buttons and the automatic channel date. The clock and the
// time zone are fixed: Wednesday 3 June 2026, 10:20:30, at +0200.

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "core/SmartDate.h"
#include "feed/FeedModel.h"
#include "ui/TextField.h"
#include "../support/CaseNames.h"

// The pages' date panels print by name in the tests' listings.
inline void PrintTo(DateTarget target, std::ostream* os) {
    *os << (target == DateTarget::Feed ? "Feed" : "Item");
}

namespace main_test {
namespace {
using test_support::operator<<;

using Target = DateTarget;

// The fixed ScopedClock instant written in the stored form. Tests expect it wherever a date falls
// back to the current moment, for example an emptied picker, an unset smart-date rule, or
// automatic dating when no item is newer.
constexpr const char* kNowText = "Wed, 3 Jun 2026 10:20:30 +0200";
// These match the channel pubDate and the first item's pubDate in kFeed. Both stay as they are
// after SetUp, so tests compare with them to show that nothing was stored.
constexpr const char* kChannelDate = "Mon, 1 Jun 2026 08:00:00 +0200";
constexpr const char* kItemDate = "Sun, 1 Mar 2026 09:00:00 +0200";

// The channel is dated 1 Jun 2026, and both items are dated March 2026. Both item dates are older
// than the fixed now, so automatic dating without other changes gives kNowText. Item() always
// edits the first item, "First".
const char* const kFeed = R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Dates</title><link>http://example.com/</link>
<description>Feed with dates</description><pubDate>Mon, 1 Jun 2026 08:00:00 +0200</pubDate>
<item><title>First</title><pubDate>Sun, 1 Mar 2026 09:00:00 +0200</pubDate></item>
<item><title>Second</title><pubDate>Mon, 2 Mar 2026 09:00:00 +0200</pubDate></item>
</channel></rss>
)";

// The controls of one date, found by their names.
struct Controls {
    // The free-text field. It is visible only while the panel is in text mode;
    // SwitchingCarriesTheDateBothWays checks this against the picker-mode widgets below.
    TRichField* text;
    QDateEdit* picker;
    QLineEdit* time;
    // Each click on this button opens or closes the time picker panel. Opening it fills the panel
    // from the time field, or from the current time when that field is empty or unreadable.
    QToolButton* timeButton;
    // Each click toggles between text mode and picker mode. Its tooltip names the mode it will
    // switch to.
    QToolButton* modeSwitch;
    QToolButton* smartDate;
    QFrame* panel;
    // The parts of the time picker panel. TimePickerTest reads them in the order hour, minute,
    // second, am/pm, and steps them with buttons found by name.
    QLineEdit* hour;
    QLineEdit* minute;
    QLineEdit* second;
    QLineEdit* amPm;
};

// Fixture that opens the main window on kFeed. It has the channel and the first item shown in text
// mode, automatic channel dating on, and FeedChanged cleared.
class DatesTest : public MainWindowTest {
protected:
    // The order matters. The feed must be loaded before its channel and item dates can be shown.
    // Automatic dating is switched on between the two Show calls, and the channel keeps
    // kChannelDate through it.
    void SetUp() override {
        MainWindowTest::SetUp();
        ShowFeedText(kFeed);
        // What showing the channel and the first item does to the dates.
        window->Channel().Date().Show(Channel().PubDate);
        window->Feeds().SetAutoDate(true);
        window->ItemEditor().Date().Show(Item().PubDate);
        // Cleared last so every test starts from an unchanged feed, whatever the loading and
        // showing above did. Many tests assert it is still false at the end.
        core::FeedChanged = false;
    }

    TDatePanel& DateOf(Target target) {
        return target == Target::Feed ? window->Channel().Date() : window->ItemEditor().Date();
    }

    // Controls is filled by aggregate initialisation, which is positional. Both lists must
    // therefore keep the exact member order of Controls, or a widget lands in the wrong field
    // without any compiler error.
    Controls Of(Target target) {
        if (target == Target::Feed)
            return {form->edtFeedPubDate,    form->calFeedPubDate,  form->timFeedPubDate,    form->btnFeedTimePicker,
                    form->btnFeedPubDateSwitch, form->btnFeedSmartDate, form->pnlFeedTimePicker, form->edtFeedTimeHour,
                    form->edtFeedTimeMinute, form->edtFeedTimeSecond, form->EdtFeedTimeAmPm};
        return {form->edtItemPubDate,    form->calItemPubDate,  form->timItemPubDate,    form->btnItemTimePicker,
                form->btnItemPubDateSwitch, form->btnItemSmartDate, form->pnlItemTimePicker, form->edtItemTimeHour,
                form->edtItemTimeMinute, form->edtItemTimeSecond, form->EdtItemTimeAmPm};
    }

    feed::TFeedChannel& Channel() { return *core::CurrentFeed->Channel; }
    // Always the first item, which SetUp shows in the item editor.
    feed::TFeedItem& Item() { return *Channel().Items[0]; }
    feed::TFeedInfo& Info() { return *core::CurrentFeed->FeedInfo; }
    // Returns a reference into the model, so a test can read the stored date after acting on the
    // widgets. A copy taken beforehand serves as the "unchanged" baseline.
    std::string& PubDateOf(Target target) { return target == Target::Feed ? Channel().PubDate : Item().PubDate; }

    // Selects the main tab and its required sub-tab, so that the target's date widgets are on
    // screen and can take the keyboard focus that the exit handlers depend on.
    void ShowPage(Target target) {
        ShowWindow();
        if (target == Target::Feed) {
            form->pgcMain->setCurrentWidget(form->tabFeeds);
            form->pgcFeed->setCurrentWidget(form->tabFeedsRequired);
        } else {
            form->pgcMain->setCurrentWidget(form->tabItems);
            form->pgcItem->setCurrentWidget(form->tabItemsRequired);
        }
    }

    // Types into a field that has the focus, then leaves it.
    void TypeAndLeave(QWidget* field, const QString& text) {
        field->setFocus();
        // Focus may arrive only after the window is activated, so the helper waits for it. The
        // ASSERT inside this void helper ends only the helper; the calling test carries on.
        ASSERT_TRUE(WaitFor([&] { return field->hasFocus(); }));
        // Selecting everything and pressing Delete makes the typed text replace the old contents,
        // so an empty text leaves the field empty.
        if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
        else if (auto* rich = qobject_cast<TRichField*>(field)) rich->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        // The tests treat CommitField as the moment the focused field is left. Normalising and
        // storing happen there, not while typing.
        window->CommitField();
    }

    // The switch toggles, so calling this on a panel already in picker mode would switch it back
    // to text. The ASSERT catches that.
    void SwitchToPicker(Target target) {
        Of(target).modeSwitch->click();
        ASSERT_TRUE(target == Target::Feed ? window->Channel().Date().AsPicker : window->ItemEditor().Date().AsPicker);
    }

    // Members are constructed before SetUp runs, so the fixed zone and clock are already in force
    // when the feed is loaded and shown. They are undone only when the fixture is destroyed.
    feed::test::ScopedTimeZone zone{feed::test::kPlusTwo};
    feed::test::ScopedClock clock{feed::DateTime{2026, 6, 3, 10, 20, 30}};
};

// Runs each of its tests once for the channel date and once for the item date. TargetName names
// the instances "Channel" and "Item".
class BothDatesTest : public DatesTest, public testing::WithParamInterface<Target> {};

std::string TargetName(const testing::TestParamInfo<Target>& info) {
    return info.param == Target::Feed ? "Channel" : "Item";
}

// --- Showing a date --------------------------------------------------------------------

TEST_P(BothDatesTest, ShowingFillsTheTextThePickerAndTheTime) {
    // Show must fill all three widgets from the string alone and must never mark the feed changed.
    const Controls c = Of(GetParam());
    struct Case {
        const char* name;
        const char* pubDate;
        QDate day;  // null for an empty picker
        const char* time;
    };
    // Trace of OtherZoneShownInLocalTime: 22:30 GMT plus two hours is 00:30 on 4 June. The picker
    // moves to the next day and the time reads 12:30:00 AM, while the text field keeps the string
    // as given.
    const Case cases[] = {
        {"Written", "Wed, 3 Jun 2026 14:05:09 +0200", QDate(2026, 6, 3), "2:05:09 PM"},
        {"Midnight", "Thu, 4 Jun 2026 00:00:00 +0200", QDate(2026, 6, 4), "12:00:00 AM"},
        {"OtherZoneShownInLocalTime", "Wed, 3 Jun 2026 22:30:00 GMT", QDate(2026, 6, 4), "12:30:00 AM"},
        {"AnyFormTheTextFieldReads", "2026-06-05T07:08:09", QDate(2026, 6, 5), "7:08:09 AM"},
        {"Empty", "", QDate(), ""},
        {"Blank", "   ", QDate(), ""},
        {"Unreadable", "soon", QDate(), ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The same panel object is reused for every case, so each Show must fully replace what the
        // previous case left.
        DateOf(GetParam()).Show(k.pubDate);
        // The text field receives the given string unchanged, even when it is blank or unreadable.
        EXPECT_EQ(c.text->Text(), k.pubDate);
        if (k.day.isNull()) {
            // A picker without a date shows only its input mask.
            EXPECT_EQ(c.picker->text(), "  /  /    ");
        } else {
            EXPECT_EQ(c.picker->date(), k.day);
        }
        EXPECT_EQ(c.time->text(), k.time);
    }
    EXPECT_FALSE(core::FeedChanged);
}

// --- Text field --------------------------------------------------------------------------

struct TextExitCase {
    std::string name;
    QString typed;
    std::string stored;
};

class TextExitTest : public DatesTest, public testing::WithParamInterface<TextExitCase> {};

// Checks the field and the model against the same stored string. Any entry, whether readable,
// unreadable or empty, switches automatic channel dating off, both in the check box and in the
// feed's settings.
TEST_P(TextExitTest, LeavingTheChannelFieldNormalisesAndStores) {
    const TextExitCase& c = GetParam();
    ShowPage(Target::Feed);

    TypeAndLeave(form->edtFeedPubDate, c.typed);

    EXPECT_EQ(form->edtFeedPubDate->Text().toStdString(), c.stored);
    EXPECT_EQ(Channel().PubDate, c.stored);
    EXPECT_TRUE(core::FeedChanged);
    // A date changed by hand is no longer the automatic one.
    EXPECT_FALSE(form->chkFeedAutoDate->isChecked());
    EXPECT_FALSE(Info().AutoPubDate);
}

// Trace of ZoneTurnedIntoLocalTime: 10:00 GMT becomes 12:00 +0200, and "03" loses its zero.
// WordsBeforeTheDate has no time, so it is stored at midnight. Unreadable text is only trimmed.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextExitTest,
    testing::Values(TextExitCase{"DayAndMonthNames", "Thursday, June 4 2026 14:05", "Thu, 4 Jun 2026 14:05:00 +0200"},
                    TextExitCase{"ZoneTurnedIntoLocalTime", "Wed, 03 Jun 2026 10:00:00 GMT",
                                 "Wed, 3 Jun 2026 12:00:00 +0200"},
                    TextExitCase{"WordsBeforeTheDate", "Published: 5 Jun 2026", "Fri, 5 Jun 2026 00:00:00 +0200"},
                    TextExitCase{"UnreadableStaysAsTyped", "next Tuesday", "next Tuesday"},
                    TextExitCase{"UnreadableIsTrimmed", "  soon  ", "soon"},
                    TextExitCase{"Emptied", "", ""}),
    feed::test::CaseName<TextExitCase>);

// Entering and leaving without typing is not a change. The stored date, FeedChanged and the
// automatic setting all stay as SetUp left them.
TEST_F(DatesTest, LeavingTheChannelFieldUnchangedChangesNothing) {
    ShowPage(Target::Feed);
    form->edtFeedPubDate->setFocus();
    ASSERT_TRUE(WaitFor([&] { return form->edtFeedPubDate->hasFocus(); }));
    window->CommitField();

    EXPECT_EQ(Channel().PubDate, kChannelDate);
    EXPECT_FALSE(core::FeedChanged);
    EXPECT_TRUE(form->chkFeedAutoDate->isChecked());
    EXPECT_TRUE(Info().AutoPubDate);
}

// The typed 3 Jul 2026 09:00 is later than the fixed now. Automatic dating therefore copies it
// into the channel, and the setting stays on because the edit was to an item.
TEST_F(DatesTest, LeavingTheItemFieldStoresAndMovesTheChannelDate) {
    ShowPage(Target::Item);

    TypeAndLeave(form->edtItemPubDate, "3 Jul 2026 09:00");

    const std::string stored = "Fri, 3 Jul 2026 09:00:00 +0200";
    EXPECT_EQ(form->edtItemPubDate->Text().toStdString(), stored);
    EXPECT_EQ(Item().PubDate, stored);
    EXPECT_TRUE(core::FeedChanged);
    // The item is now the newest date, and the channel follows it.
    EXPECT_EQ(Channel().PubDate, stored);
    EXPECT_EQ(form->edtFeedPubDate->Text().toStdString(), stored);
    EXPECT_TRUE(Info().AutoPubDate);
}

// The trimmed text is stored. For the channel date, "sometime" counts as older than any date, and
// the other item is from March, so the current moment wins.
TEST_F(DatesTest, AnUnreadableItemDateStaysAsTyped) {
    ShowPage(Target::Item);

    TypeAndLeave(form->edtItemPubDate, "  sometime ");

    EXPECT_EQ(Item().PubDate, "sometime");
    EXPECT_EQ(form->edtItemPubDate->Text(), "sometime");
    EXPECT_TRUE(core::FeedChanged);
    EXPECT_EQ(Channel().PubDate, kNowText);
}

// With no item selected, each item handler must return without touching the model. The channel is
// not re-dated either.
TEST_F(DatesTest, ItemHandlersWithoutASelectedItemDoNothing) {
    form->lstItems->setCurrentRow(-1);
    ASSERT_EQ(window->Items().SelectedItem(), nullptr);
    // A readable date is placed in the field, so the exit handler would have something to store if
    // it did not check for a selection.
    form->edtItemPubDate->SetText("3 Jul 2026");

    window->ItemEditor().edtItemPubDateExit();
    window->ItemEditor().btnItemSmartDateClick();
    window->ItemEditor().Date().ApplySmartDate(core::kDateTomorrow, 1, 10);

    EXPECT_FALSE(core::FeedChanged);
    EXPECT_EQ(Item().PubDate, kItemDate);
    EXPECT_EQ(Channel().PubDate, kChannelDate);
}

// --- Automatic channel date ----------------------------------------------------------------

struct AutoDateCase {
    // The item dates the channel is rebuilt with, whether automatic dating is on, and the channel
    // date expected afterwards.
    std::string name;
    std::vector<std::string> itemDates;
    bool autoOn;
    std::string expected;  // the channel date afterwards
};

class AutoDateTest : public DatesTest, public testing::WithParamInterface<AutoDateCase> {};

TEST_P(AutoDateTest, TakesTheNewestOfNowAndTheItems) {
    const AutoDateCase& c = GetParam();
    auto& items = Channel().Items;
    // Both kFeed items are dropped, so only the case's dates compete with the current moment.
    items.clear();
    for (const std::string& date : c.itemDates) {
        items.push_back(std::make_unique<feed::TFeedItem>());
        items.back()->PubDate = date;
    }
    // This sets the option before the update runs. With it off, UpdateAutoPubDate must leave
    // kChannelDate in place.
    window->Feeds().SetAutoDate(c.autoOn);

    window->Feeds().UpdateAutoPubDate();

    EXPECT_EQ(Channel().PubDate, c.expected);
    EXPECT_EQ(form->edtFeedPubDate->Text().toStdString(), c.expected);
    // The expected string is read back, so the picker and time field can be checked against the
    // same instant. The ASSERT guards the dereferences below.
    const std::optional<feed::DateTime> shown = core::ReadPubDate(c.expected);
    ASSERT_TRUE(shown);
    EXPECT_EQ(form->calFeedPubDate->date(), QDate(shown->Year, shown->Month, shown->Day));
    // LongTimeText yields the same hour:minute:second AM/PM form the time field shows.
    EXPECT_EQ(form->timFeedPubDate->text().toStdString(), core::LongTimeText({shown->Hour, shown->Minute, shown->Second}));
    // Following the items is not a change of the feed by itself.
    EXPECT_FALSE(core::FeedChanged);
}

// ItemInAnotherZone: 09:00 GMT is 11:00 +0200, later than 10:20:30, so the item wins and is
// rewritten in the local zone. UnreadableDatesCountAsOld: an empty, a word and a bad month name
// all lose to now.
INSTANTIATE_TEST_SUITE_P(
    Items, AutoDateTest,
    testing::Values(
        AutoDateCase{"AllItemsLastYearGivesNow",
                     {"Mon, 2 Jun 2025 09:00:00 +0200", "Wed, 31 Dec 2025 23:59:59 +0200"}, true, kNowText},
        AutoDateCase{"OneItemNextMonthWins",
                     {"Mon, 2 Jun 2025 09:00:00 +0200", "Fri, 3 Jul 2026 09:15:00 +0200", "Thu, 4 Jun 2026 08:00:00 +0200"},
                     true, "Fri, 3 Jul 2026 09:15:00 +0200"},
        AutoDateCase{"NoItemsGivesNow", {}, true, kNowText},
        AutoDateCase{"UnreadableDatesCountAsOld", {"soon", "", "99 Foo 2099"}, true, kNowText},
        AutoDateCase{"ItemInAnotherZoneComparedByItsInstant", {"Wed, 3 Jun 2026 09:00:00 GMT"}, true,
                     "Wed, 3 Jun 2026 11:00:00 +0200"},
        AutoDateCase{"SwitchedOffLeavesTheDate", {"Fri, 3 Jul 2026 09:15:00 +0200"}, false, kChannelDate}),
    feed::test::CaseName<AutoDateCase>);

// Each click flips the feed's AutoPubDate along with the box. Ticking it again does not re-date
// the channel on its own.
TEST_F(DatesTest, TheCheckBoxWritesTheFeedsSettingWithoutMovingTheDate) {
    ShowPage(Target::Feed);
    QTest::mouseClick(form->chkFeedAutoDate, Qt::LeftButton);
    EXPECT_FALSE(Info().AutoPubDate);
    QTest::mouseClick(form->chkFeedAutoDate, Qt::LeftButton);
    EXPECT_TRUE(Info().AutoPubDate);
    EXPECT_EQ(Channel().PubDate, kChannelDate);

    // Setting the option from code updates the check box and the feed's setting together.
    window->Feeds().SetAutoDate(false);
    EXPECT_FALSE(form->chkFeedAutoDate->isChecked());
    EXPECT_FALSE(Info().AutoPubDate);
}

// ShowChannel sets automatic dating back on even after the user unticked it.
TEST_F(DatesTest, ShowingTheFeedAgainTicksTheBox) {
    ShowPage(Target::Feed);
    QTest::mouseClick(form->chkFeedAutoDate, Qt::LeftButton);
    ASSERT_FALSE(Info().AutoPubDate);
    window->Channel().ShowChannel();
    EXPECT_TRUE(form->chkFeedAutoDate->isChecked());
    EXPECT_TRUE(Info().AutoPubDate);
}

// What moves the channel date when the box is ticked.
struct AutoTriggerCase {
    const char* name;
    // A plain function pointer, so each case is a captureless lambda. The lambdas get the window
    // and form as arguments instead of capturing the fixture.
    void (*act)(TfrmMain& window, TMainForm& form);
};

class AutoTriggerTest : public DatesTest, public testing::WithParamInterface<AutoTriggerCase> {};

// Both kFeed items are from March, so after any of these actions the newest candidate is the
// current moment. The channel date moves to kNowText in the model and in the text field.
TEST_P(AutoTriggerTest, AChangeMovesTheChannelDateToNow) {
    ShowPage(Target::Feed);
    ASSERT_EQ(Channel().PubDate, kChannelDate);
    GetParam().act(*window, *form);
    EXPECT_EQ(Channel().PubDate, kNowText);
    EXPECT_EQ(form->edtFeedPubDate->Text(), kNowText);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AutoTriggerTest,
    testing::Values(
        AutoTriggerCase{"ChannelTitleLeft",
                        [](TfrmMain& window, TMainForm& form) {
                            // Focus is put on the title field so that CommitField treats it as the
                            // field being left.
                            form.edtFeedTitle->setFocus();
                            form.edtFeedTitle->SetText("Other");
                            window.CommitField();
                        }},
        AutoTriggerCase{"NewItem", [](TfrmMain& window, TMainForm&) { window.Items().InsertNewItem(); }},
        AutoTriggerCase{"ItemDeleted", [](TfrmMain& window, TMainForm&) { window.Items().DeleteItem(); }},
        AutoTriggerCase{"NewFeed", [](TfrmMain& window, TMainForm&) { window.Feeds().MakeUntitledFeed(); }}),
    feed::test::CaseName<AutoTriggerCase>);

// --- Switching between text and picker ----------------------------------------------------

TEST_P(BothDatesTest, SwitchingCarriesTheDateBothWays) {
    const Target target = GetParam();
    const Controls c = Of(target);
    const std::string before = PubDateOf(target);
    // This writes only the widget. The model value was copied into before just above, and it must
    // still equal that copy at the end.
    c.text->SetText("Wed, 3 Jun 2026 14:05:09 +0200");

    // The first click reads the text into the picker and time field. 14:05:09 is shown as 2:05:09
    // PM.
    c.modeSwitch->click();

    EXPECT_TRUE(target == Target::Feed ? window->Channel().Date().AsPicker : window->ItemEditor().Date().AsPicker);
    EXPECT_FALSE(c.picker->isHidden());
    EXPECT_FALSE(c.time->isHidden());
    EXPECT_FALSE(c.timeButton->isHidden());
    EXPECT_TRUE(c.text->isHidden());
    EXPECT_EQ(c.modeSwitch->toolTip(), "Switch to Text Date");
    EXPECT_EQ(c.picker->date(), QDate(2026, 6, 3));
    EXPECT_EQ(c.time->text(), "2:05:09 PM");

    // The picker and time field are edited directly. Switching back rebuilds the text from them in
    // the local zone, with the weekday worked out: 10 Jun 2026 is a Wednesday.
    c.picker->setDate(QDate(2026, 6, 10));
    c.time->setText("9:00:00 AM");
    c.modeSwitch->click();

    EXPECT_FALSE(target == Target::Feed ? window->Channel().Date().AsPicker : window->ItemEditor().Date().AsPicker);
    EXPECT_FALSE(c.text->isHidden());
    EXPECT_TRUE(c.picker->isHidden());
    EXPECT_TRUE(c.time->isHidden());
    EXPECT_TRUE(c.timeButton->isHidden());
    EXPECT_EQ(c.modeSwitch->toolTip(), "Switch to Date Picker");
    EXPECT_EQ(c.text->Text(), "Wed, 10 Jun 2026 09:00:00 +0200");
    // Switching shows; only leaving a field stores.
    EXPECT_EQ(PubDateOf(target), before);
    EXPECT_FALSE(core::FeedChanged);
}

// Unreadable text leaves the picker empty. Switching back from an empty picker restores the text
// as it was instead of writing an empty date.
TEST_P(BothDatesTest, SwitchingWithoutADateKeepsTheText) {
    const Controls c = Of(GetParam());
    c.text->SetText("sometime");

    c.modeSwitch->click();
    EXPECT_EQ(c.picker->text(), "  /  /    ");
    EXPECT_EQ(c.time->text(), "");

    c.modeSwitch->click();
    EXPECT_EQ(c.text->Text(), "sometime");
}

// A day with an empty time field is written out at 00:00:00.
TEST_P(BothDatesTest, SwitchingBackWithoutATimeTakesMidnight) {
    const Controls c = Of(GetParam());
    SwitchToPicker(GetParam());
    c.picker->setDate(QDate(2026, 6, 10));
    c.time->clear();

    c.modeSwitch->click();

    EXPECT_EQ(c.text->Text(), "Wed, 10 Jun 2026 00:00:00 +0200");
}

INSTANTIATE_TEST_SUITE_P(Dates, BothDatesTest, testing::Values(Target::Feed, Target::Item), TargetName);

// --- Picker and time field ----------------------------------------------------------------

class PickerTest : public DatesTest, public testing::WithParamInterface<Target> {};

// Show("") empties the date first. Focusing the empty picker fills in today, 3 Jun 2026. Leaving
// it also fills the empty time field with the clock, so the stored value equals kNowText.
TEST_P(PickerTest, EnteringAnEmptyPickerGivesTodayAndLeavingStores) {
    const Target target = GetParam();
    const Controls c = Of(target);
    DateOf(target).Show("");
    ShowPage(target);
    SwitchToPicker(target);
    ASSERT_EQ(c.picker->text(), "  /  /    ");

    c.picker->setFocus();
    ASSERT_TRUE(WaitFor([&] { return c.picker->hasFocus(); }));
    EXPECT_EQ(c.picker->date(), QDate(2026, 6, 3));
    window->CommitField();

    // The empty time field got the current time.
    EXPECT_EQ(c.time->text(), "10:20:30 AM");
    EXPECT_EQ(PubDateOf(target), kNowText);
    EXPECT_TRUE(core::FeedChanged);
    // Storing by hand unticks automatic dating for the channel. For an item the box stays ticked.
    EXPECT_EQ(form->chkFeedAutoDate->isChecked(), target == Target::Item);
}

// Only the day changes; the time comes from the stored date (08:00 for the channel, 09:00 for the
// item). 3 Jul 2026 is after now, so for an item the channel date follows.
TEST_P(PickerTest, LeavingThePickerStoresItsDayWithTheTime) {
    const Target target = GetParam();
    const Controls c = Of(target);
    ShowPage(target);
    SwitchToPicker(target);
    c.picker->setFocus();
    ASSERT_TRUE(WaitFor([&] { return c.picker->hasFocus(); }));
    c.picker->setDate(QDate(2026, 7, 3));
    window->CommitField();

    const std::string expected = target == Target::Feed ? "Fri, 3 Jul 2026 08:00:00 +0200" : "Fri, 3 Jul 2026 09:00:00 +0200";
    EXPECT_EQ(PubDateOf(target), expected);
    EXPECT_TRUE(core::FeedChanged);
    if (target == Target::Feed) {
        EXPECT_FALSE(Info().AutoPubDate);
    } else {
        EXPECT_EQ(Channel().PubDate, expected);  // the automatic channel date followed the item
    }
    // The text field is only written by switching back.
    EXPECT_EQ(c.text->Text().toStdString(), target == Target::Feed ? kChannelDate : kItemDate);
}

// "9:15 pm" is rewritten in the long form and stored as 21:15 on the day the picker shows: 1 Jun
// for the channel, 1 Mar for the item.
TEST_P(PickerTest, LeavingTheTimeFieldRewritesAndStoresIt) {
    const Target target = GetParam();
    const Controls c = Of(target);
    ShowPage(target);
    SwitchToPicker(target);

    TypeAndLeave(c.time, "9:15 pm");

    EXPECT_EQ(c.time->text(), "9:15:00 PM");
    const std::string expected = target == Target::Feed ? "Mon, 1 Jun 2026 21:15:00 +0200" : "Sun, 1 Mar 2026 21:15:00 +0200";
    EXPECT_EQ(PubDateOf(target), expected);
    EXPECT_TRUE(core::FeedChanged);
    EXPECT_EQ(Info().AutoPubDate, target == Target::Item);
}

// Return stores the time without leaving the field; focus stays in it.
TEST_P(PickerTest, EnterInTheTimeFieldStores) {
    const Target target = GetParam();
    const Controls c = Of(target);
    ShowPage(target);
    SwitchToPicker(target);
    c.time->setFocus();
    ASSERT_TRUE(WaitFor([&] { return c.time->hasFocus(); }));
    c.time->selectAll();
    QTest::keyClicks(c.time, "6:00:00 AM");

    QTest::keyClick(c.time, Qt::Key_Return);

    EXPECT_EQ(PubDateOf(target), target == Target::Feed ? "Mon, 1 Jun 2026 06:00:00 +0200" : "Sun, 1 Mar 2026 06:00:00 +0200");
    EXPECT_TRUE(c.time->hasFocus());
}

// Entering an emptied time field fills it with the fixed clock's time.
TEST_P(PickerTest, EnteringAnEmptyTimeFieldGivesTheCurrentTime) {
    const Target target = GetParam();
    const Controls c = Of(target);
    ShowPage(target);
    SwitchToPicker(target);
    c.time->clear();

    c.time->setFocus();
    ASSERT_TRUE(WaitFor([&] { return c.time->hasFocus(); }));

    EXPECT_EQ(c.time->text(), "10:20:30 AM");
}

TEST_P(PickerTest, AnInvalidTimeIsRefusedAndKeepsTheFocus) {
    const Target target = GetParam();
    const Controls c = Of(target);
    const std::string before = PubDateOf(target);
    ShowPage(target);
    SwitchToPicker(target);

    // Coming back into an emptied field fills it with the current time, as entering it always does.
    const std::pair<QString, QString> cases[] = {{"25:99", "25:99"}, {"half past", "half past"}, {"", "10:20:30 AM"}};
    // Each refused entry must show exactly one Ok-only error, keep the focus in the time field,
    // and leave the model and FeedChanged untouched.
    for (const auto& [typed, shownAfter] : cases) {
        SCOPED_TRACE(typed.toStdString());
        // The recorded messages are cleared in each iteration, so the size check counts only this
        // case's message.
        window->dlgMessage->shown.clear();
        TypeAndLeave(c.time, typed);

        ASSERT_EQ(window->dlgMessage->shown.size(), 1u);
        EXPECT_EQ(window->dlgMessage->shown[0].Kind, TMsgKind::Error);
        EXPECT_EQ(window->dlgMessage->shown[0].Buttons, TMsgButtons::Ok);
        EXPECT_EQ(window->dlgMessage->shown[0].Text, "Invalid time.");
        EXPECT_TRUE(c.time->hasFocus());
        EXPECT_EQ(c.time->text(), shownAfter);
        EXPECT_EQ(PubDateOf(target), before);
        EXPECT_FALSE(core::FeedChanged);
    }
}

TEST_P(PickerTest, EnterInThePickerStores) {
    const Target target = GetParam();
    const Controls c = Of(target);
    ShowPage(target);
    SwitchToPicker(target);
    c.picker->setFocus();
    ASSERT_TRUE(WaitFor([&] { return c.picker->hasFocus(); }));
    c.picker->setDate(QDate(2026, 6, 2));

    QTest::keyClick(c.picker, Qt::Key_Return);

    EXPECT_EQ(PubDateOf(target), target == Target::Feed ? "Tue, 2 Jun 2026 08:00:00 +0200" : "Tue, 2 Jun 2026 09:00:00 +0200");
    EXPECT_TRUE(core::FeedChanged);
}

// The invalid time is set without entering the time field, so it is first checked when the picker
// is left. The store is refused, and the focus moves to the time field.
TEST_P(PickerTest, LeavingThePickerWithAnInvalidTimeStoresNothing) {
    const Target target = GetParam();
    const Controls c = Of(target);
    const std::string before = PubDateOf(target);
    ShowPage(target);
    SwitchToPicker(target);
    c.time->setText("25:00");
    c.picker->setFocus();
    ASSERT_TRUE(WaitFor([&] { return c.picker->hasFocus(); }));
    c.picker->setDate(QDate(2026, 6, 2));

    window->CommitField();

    ASSERT_EQ(window->dlgMessage->shown.size(), 1u);
    EXPECT_EQ(window->dlgMessage->shown[0].Text, "Invalid time.");
    EXPECT_TRUE(c.time->hasFocus());
    EXPECT_EQ(PubDateOf(target), before);
    EXPECT_FALSE(core::FeedChanged);
}

// With no day in the picker, a readable time is only rewritten in the long form. Nothing is stored
// and no error is shown.
TEST_P(PickerTest, ATimeWithoutADayIsOnlyRewritten) {
    const Target target = GetParam();
    const Controls c = Of(target);
    const std::string before = PubDateOf(target);
    DateOf(target).Show("");
    ShowPage(target);
    SwitchToPicker(target);

    TypeAndLeave(c.time, "7:30 pm");

    EXPECT_EQ(c.time->text(), "7:30:00 PM");
    EXPECT_EQ(c.picker->text(), "  /  /    ");
    EXPECT_EQ(PubDateOf(target), before);
    EXPECT_FALSE(core::FeedChanged);
    EXPECT_TRUE(window->dlgMessage->shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Dates, PickerTest, testing::Values(Target::Feed, Target::Item), TargetName);

// --- Time picker panel ------------------------------------------------------------------------

class TimePickerTest : public DatesTest, public testing::WithParamInterface<Target> {
protected:
    // The order matches the parts lists in the cases and steps below.
    QStringList Parts(const Controls& c) {
        return {c.hour->text(), c.minute->text(), c.second->text(), c.amPm->text()};
    }
};

// Hours are shown without a leading zero, minutes and seconds with two digits. Midnight and noon
// both show 12. An empty or unreadable time opens the panel at the current time and rewrites the
// field to it.
TEST_P(TimePickerTest, OpensWithTheFieldsTimeAndCloses) {
    const Target target = GetParam();
    const Controls c = Of(target);
    ShowPage(target);
    SwitchToPicker(target);
    struct Case {
        const char* name;
        const char* time;
        QStringList parts;
    };
    const Case cases[] = {
        {"Morning", "9:05:07 AM", {"9", "05", "07", "AM"}},
        {"Midnight", "12:00:00 AM", {"12", "00", "00", "AM"}},
        {"Noon", "12:30:00 PM", {"12", "30", "00", "PM"}},
        {"Evening", "11:59:59 PM", {"11", "59", "59", "PM"}},
        {"EmptyTakesNow", "", {"10", "20", "30", "AM"}},
        {"UnreadableTakesNow", "later", {"10", "20", "30", "AM"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.time->setText(k.time);
        QTest::mouseClick(c.timeButton, Qt::LeftButton);
        EXPECT_FALSE(c.panel->isHidden());
        EXPECT_EQ(Parts(c), k.parts);
        // Whether the field keeps its text depends only on whether the text reads as a time of
        // day.
        const bool readable = core::ReadTimeOfDay(k.time).has_value();
        EXPECT_EQ(c.time->text(), readable ? QString(k.time) : QString("10:20:30 AM"));

        // The same button closes the panel it opened.
        QTest::mouseClick(c.timeButton, Qt::LeftButton);
        EXPECT_TRUE(c.panel->isHidden());
    }
    EXPECT_TRUE(window->dlgMessage->shown.empty());
}

// Starting from 11:59:59 AM: HourUp gives 12 and then 1 with AM unchanged, and HourDown walks
// back. Both AmPm buttons toggle. MinuteUp from 59 wraps to 00 and SecondUp from 59 wraps to 00,
// without carrying into the next part.
TEST_P(TimePickerTest, ButtonsStepThePartsAndRewriteTheTimeField) {
    const Target target = GetParam();
    const Controls c = Of(target);
    ShowPage(target);
    SwitchToPicker(target);
    c.time->setText("11:59:59 AM");
    QTest::mouseClick(c.timeButton, Qt::LeftButton);
    ASSERT_FALSE(c.panel->isHidden());
    const char* prefix = target == Target::Feed ? "spnFeedTime" : "spnItemTime";
    // The ASSERT inside this lambda ends only the lambda, so a missing button fails the test but
    // does not stop the loop.
    auto click = [&](const char* name) {
        QToolButton* button = window->findChild<QToolButton*>(QString(prefix) + name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    };

    struct Step {
        const char* button;
        QStringList parts;
        const char* time;
    };
    const Step steps[] = {
        {"HourUp", {"12", "59", "59", "AM"}, "12:59:59 AM"},
        {"HourUp", {"1", "59", "59", "AM"}, "1:59:59 AM"},
        {"HourDown", {"12", "59", "59", "AM"}, "12:59:59 AM"},
        {"HourDown", {"11", "59", "59", "AM"}, "11:59:59 AM"},
        {"AmPmUp", {"11", "59", "59", "PM"}, "11:59:59 PM"},
        {"AmPmUp", {"11", "59", "59", "AM"}, "11:59:59 AM"},
        {"AmPmDown", {"11", "59", "59", "PM"}, "11:59:59 PM"},
        {"AmPmDown", {"11", "59", "59", "AM"}, "11:59:59 AM"},
        {"MinuteUp", {"11", "00", "59", "AM"}, "11:00:59 AM"},
        {"MinuteDown", {"11", "59", "59", "AM"}, "11:59:59 AM"},
        {"MinuteDown", {"11", "58", "59", "AM"}, "11:58:59 AM"},
        {"SecondUp", {"11", "58", "00", "AM"}, "11:58:00 AM"},
        {"SecondDown", {"11", "58", "59", "AM"}, "11:58:59 AM"},
        {"SecondDown", {"11", "58", "58", "AM"}, "11:58:58 AM"},
        {"SecondUp", {"11", "58", "59", "AM"}, "11:58:59 AM"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        click(s.button);
        EXPECT_EQ(Parts(c), s.parts);
        EXPECT_EQ(c.time->text(), s.time);
    }
    // The model waits for the time field to be left.
    EXPECT_FALSE(core::FeedChanged);
}

// Opening the panel puts the focus in the time field. AmPmUp turns 8:00 AM into 8:00 PM, and
// leaving stores 20:00 and hides the panel.
TEST_P(TimePickerTest, LeavingTheTimeFieldStoresAndClosesThePanel) {
    const Target target = GetParam();
    const Controls c = Of(target);
    ShowPage(target);
    SwitchToPicker(target);
    c.time->setText("8:00:00 AM");
    QTest::mouseClick(c.timeButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return c.time->hasFocus(); }));
    QTest::mouseClick(window->findChild<QToolButton*>(target == Target::Feed ? "spnFeedTimeAmPmUp" : "spnItemTimeAmPmUp"),
                      Qt::LeftButton);

    window->CommitField();

    EXPECT_TRUE(c.panel->isHidden());
    EXPECT_EQ(PubDateOf(target), target == Target::Feed ? "Mon, 1 Jun 2026 20:00:00 +0200" : "Sun, 1 Mar 2026 20:00:00 +0200");
    EXPECT_TRUE(core::FeedChanged);
}

// Ok stores the panel's time unchanged, 08:00 on the shown day, and hides the panel.
TEST_P(TimePickerTest, OkStoresAndClosesThePanel) {
    const Target target = GetParam();
    const Controls c = Of(target);
    ShowPage(target);
    SwitchToPicker(target);
    c.time->setText("8:00:00 AM");
    QTest::mouseClick(c.timeButton, Qt::LeftButton);

    QTest::mouseClick(window->findChild<QToolButton*>(target == Target::Feed ? "btnFeedTimeOk" : "btnItemTimeOk"),
                      Qt::LeftButton);

    EXPECT_TRUE(c.panel->isHidden());
    EXPECT_EQ(PubDateOf(target), target == Target::Feed ? "Mon, 1 Jun 2026 08:00:00 +0200" : "Sun, 1 Mar 2026 08:00:00 +0200");
}

TEST_P(TimePickerTest, ThePanelOpensInsideItsPageWithoutCoveringTheTimeField) {
    const Target target = GetParam();
    const Controls c = Of(target);
    ShowPage(target);
    SwitchToPicker(target);

    QTest::mouseClick(c.timeButton, Qt::LeftButton);

    QWidget* page = c.panel->parentWidget();
    // The time field's rectangle is converted into the page's coordinates so it can be compared
    // with the panel's geometry. mapTo needs the page to be an ancestor of the field.
    const QRect field(c.time->mapTo(page, QPoint(0, 0)), c.time->size());
    EXPECT_TRUE(page->rect().contains(c.panel->geometry())) << "panel outside its page";
    EXPECT_FALSE(c.panel->geometry().intersects(field)) << "panel covers the time field";
}

INSTANTIATE_TEST_SUITE_P(Dates, TimePickerTest, testing::Values(Target::Feed, Target::Item), TargetName);

// --- Smart dates ------------------------------------------------------------------------------

TEST_F(DatesTest, AnUnsetFeedRuleGivesWayToTheRuleForAllFeeds) {
    // These feed rule values count as unset; had they applied, the date would be Thu 4 Jun at
    // 10:20:30. The rule for all feeds, the 15th of the month, gives Mon 15 Jun 2026 instead.
    Info().FeedSmartDateDate = core::kDateTomorrow;
    Info().FeedSmartDateTime = core::kTimeCurrent;
    core::Settings->FeedSmartDateDate = core::kDateXthDay;
    core::Settings->FeedSmartDateDateX = 15;
    core::Settings->FeedSmartDateTime = 10;  // "9:00 AM"

    form->btnFeedSmartDate->click();

    const std::string expected = "Mon, 15 Jun 2026 09:00:00 +0200";
    EXPECT_EQ(Channel().PubDate, expected);
    EXPECT_EQ(form->edtFeedPubDate->Text().toStdString(), expected);
    EXPECT_EQ(form->calFeedPubDate->date(), QDate(2026, 6, 15));
    EXPECT_EQ(form->timFeedPubDate->text(), "9:00:00 AM");
    EXPECT_TRUE(core::FeedChanged);
    // A smart date counts as setting the date by hand, so automatic dating is switched off.
    EXPECT_FALSE(form->chkFeedAutoDate->isChecked());
    EXPECT_FALSE(Info().AutoPubDate);
}

TEST_F(DatesTest, ASetFeedRuleWins) {
    Info().FeedSmartDateDate = core::kDateWeekday + 5;  // "Friday"
    Info().FeedSmartDateTime = 10;
    core::Settings->FeedSmartDateDate = core::kDateXthDay;
    core::Settings->FeedSmartDateDateX = 15;
    core::Settings->FeedSmartDateTime = 10;

    form->btnFeedSmartDate->click();

    // The next Friday after Wednesday 3 June is the 5th. This wins over the settings' 15th.
    EXPECT_EQ(Channel().PubDate, "Fri, 5 Jun 2026 09:00:00 +0200");
    EXPECT_TRUE(core::FeedChanged);
    EXPECT_FALSE(Info().AutoPubDate);
}

TEST_F(DatesTest, BothRulesUnsetGiveNow) {
    // With the rules the fixture leaves, both in the feed and in the settings, the button gives
    // the current moment.
    form->btnFeedSmartDate->click();

    EXPECT_EQ(Channel().PubDate, kNowText);
    EXPECT_TRUE(core::FeedChanged);
}

// A set feed rule overrides the settings' Today. FirstDay from 3 June gives 1 July. That is after
// now, so the channel follows and automatic dating stays on.
TEST_F(DatesTest, TheItemSmartDateSetsTheItemAndMovesTheChannelDate) {
    Info().ItemSmartDateDate = core::kDateFirstDay;
    Info().ItemSmartDateTime = 1;  // "12:00 AM"
    core::Settings->ItemSmartDateDate = core::kDateToday;

    form->btnItemSmartDate->click();

    const std::string expected = "Wed, 1 Jul 2026 00:00:00 +0200";
    EXPECT_EQ(Item().PubDate, expected);
    EXPECT_EQ(form->edtItemPubDate->Text().toStdString(), expected);
    EXPECT_EQ(form->calItemPubDate->date(), QDate(2026, 7, 1));
    EXPECT_EQ(form->timItemPubDate->text(), "12:00:00 AM");
    EXPECT_TRUE(core::FeedChanged);
    EXPECT_EQ(Channel().PubDate, expected);
    EXPECT_TRUE(Info().AutoPubDate);
}

TEST_F(DatesTest, TheItemSmartDateFallsBackToTheRuleForAllFeeds) {
    // Today with the current time counts as unset here, so the settings' Tomorrow gives 4 June.
    Info().ItemSmartDateDate = core::kDateToday;
    Info().ItemSmartDateTime = core::kTimeCurrent;
    core::Settings->ItemSmartDateDate = core::kDateTomorrow;
    core::Settings->ItemSmartDateTime = 13;  // "12:00 PM"

    form->btnItemSmartDate->click();

    EXPECT_EQ(Item().PubDate, "Thu, 4 Jun 2026 12:00:00 +0200");
}

// A date rule past the last one leaves the channel as it was. An item with a valid date rule but
// an out-of-range time rule is not changed either, and neither click counts as a change.
TEST_F(DatesTest, ARuleOutsideTheListsLeavesTheDate) {
    Info().FeedSmartDateDate = core::kLastDateRule + 1;
    Info().ItemSmartDateTime = core::kLastTimeRule + 1;
    Info().ItemSmartDateDate = core::kDateTomorrow;

    form->btnFeedSmartDate->click();
    form->btnItemSmartDate->click();

    EXPECT_EQ(Channel().PubDate, kChannelDate);
    EXPECT_EQ(Item().PubDate, kItemDate);
    EXPECT_FALSE(core::FeedChanged);
    EXPECT_TRUE(Info().AutoPubDate);
}

}  // namespace
}  // namespace main_test
