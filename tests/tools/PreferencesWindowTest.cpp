// The "Preferences" window over a real main window: its pages and captions,
// values saved to the settings file and read back, the defaults new items
// receive, smart-date rules, the X boxes, the save question, the display and
// spelling options taking effect at once, and damaged input.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

#include "MainToolFixture.h"
#include "TPreferencesForm.h"
#include "TfrmPreferences.h"
#include "core/SmartDate.h"
#include "core/TextHelpers.h"
#include "support/CaseNames.h"
#include "ui/SpellChecker.h"

namespace tools_test {
namespace {
using test_support::operator<<;

using feed::test::WriteAll;

// The one feed the main window shows in every test. Its single item is row 0 in the item list used
// by the smart-date test.
const std::string kFeed = R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Haus news</title><link>http://example.com/</link>
<description>About the house</description>
<item><title>One</title><description>First</description></item>
</channel></rss>)";

// Collects, block by block, the text of every format range that the live spell checker drew with
// the spell-check underline. The words come out in document order.
std::vector<std::string> Underlined(const TRichField* field) {
    std::vector<std::string> words;
    for (QTextBlock block = field->document()->begin(); block.isValid(); block = block.next())
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                words.push_back(block.text().mid(range.start, range.length).toStdString());
    return words;
}

// Types into a field over what it holds and leaves it, as a user does.
void Type(TRichField* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Delete);
    else QTest::keyClicks(field, text);
    emit field->Exited();
}

// The main window comes from the main fixture with its own program folder. The feed is shown, its
// local file becomes the first known feed, and that entry is made current, so current-feed
// defaults land in Feeds.front().
class PreferencesWindowTest : public MainToolTest {
protected:
    void SetUp() override {
        MainToolTest::SetUp();
        ShowFeedText(kFeed);
        // The first known entry has to name the shown feed's local file for the current-feed page
        // to save into it.
        core::Settings->Feeds.front()->LocalFile = core::CurrentFeed->FeedInfo->LocalFile;
        core::CurrentFeedIndex = 0;
        // The preferences window is parented to the main window, which deletes it through Qt's
        // parent ownership. The raw pointer is never deleted here.
        prefs = new TfrmPreferences(window.get());
        form = prefs->Form();
    }

    // Opens the window from the Tools menu and plays the user in it.
    void Showing(const std::function<void()>& script) {
        bool ran = false;
        prefs->ModalScript = [&](TfrmPreferences&) {
            ran = true;
            EXPECT_TRUE(prefs->isVisible());
            script();
        };
        window->findChild<QAction*>("mnuViewPreferences")->trigger();
        EXPECT_TRUE(ran);
        EXPECT_FALSE(prefs->isVisible());
    }

    // The settings as the file on disk holds them.
    core::TProgramSettings Saved() const {
        core::TProgramSettings saved;
        saved.LoadFromFile((folder.Path() / "settings").string());
        return saved;
    }

    TfrmPreferences* prefs = nullptr;
    TPreferencesForm* form = nullptr;
};

TEST_F(PreferencesWindowTest, PagesAndCaptions) {
    Showing([&] {
        EXPECT_EQ(prefs->windowTitle(), "Preferences");
        // The window has a fixed size of 444 by 490.
        EXPECT_EQ(prefs->size(), QSize(444, 490));
        const auto titles = [](QTabWidget* pages) {
            QStringList list;
            for (int i = 0; i < pages->count(); ++i) list << pages->tabText(i);
            return list;
        };
        EXPECT_EQ(titles(form->pgcPreferences), (QStringList{"Field Defaults", "Spell Checking", "Display"}));
        EXPECT_EQ(titles(form->pgcFieldDefaults), (QStringList{"Current Feed", "All Feeds"}));
        EXPECT_EQ(titles(form->pgcCurrentFeed), (QStringList{"Item Fields", "SmartDate"}));
        EXPECT_EQ(titles(form->pgcAllFeeds), (QStringList{"Feed Fields", "Item Fields", "Smart Date"}));
        EXPECT_EQ(form->cmbAllFeedSmartDateDate->count(), 33);
        EXPECT_EQ(form->cmbAllFeedSmartDateDate->itemText(23), "X Sunday of the month");
        EXPECT_EQ(form->cmbAllFeedSmartDateDate->itemText(32), "X Day of the month");
        // Index 0 is followed by the 24 hours, so index = hour + 1: 1 is 12:00 AM, 13 is 12:00 PM,
        // 24 is 11:00 PM.
        EXPECT_EQ(form->cmbAllItemSmartDateTime->count(), 25);
        EXPECT_EQ(form->cmbAllItemSmartDateTime->itemText(1), "12:00 AM");
        EXPECT_EQ(form->cmbAllItemSmartDateTime->itemText(24), "11:00 PM");
        EXPECT_EQ(form->lstDefFeedSkipDays->item(6)->text(), "Saturday");
        EXPECT_EQ(form->chkDefItemGuidIsPermaLink->text(), " Is Perma Link");
        EXPECT_EQ(prefs->findChild<QToolButton*>("btnSave")->text(), "Apply and Close");
        EXPECT_EQ(prefs->findChild<QToolButton*>("btnExit")->text(), "Close");
        EXPECT_EQ(form->mnuSave->text(), "&Save");
        EXPECT_EQ(form->mnuExit->text(), "E&xit");
        // Leaves every page control on a later page, so the next showing proves they all reopen on
        // their first page.
        form->pgcPreferences->setCurrentIndex(2);
        form->pgcFieldDefaults->setCurrentIndex(1);
        form->pgcAllFeeds->setCurrentIndex(2);
    });
    // Every page control opens on its first page again.
    Showing([&] {
        EXPECT_EQ(form->pgcPreferences->currentIndex(), 0);
        EXPECT_EQ(form->pgcFieldDefaults->currentIndex(), 0);
        EXPECT_EQ(form->pgcAllFeeds->currentIndex(), 0);
        EXPECT_FALSE(prefs->PreferencesChanged);
    });
}

// Each toolbar button shows the window exactly once. The script only counts, so the window ends
// each showing without changes.
TEST_F(PreferencesWindowTest, EveryToolBarButtonOpensIt) {
    for (const char* name : {"btnFeedPreferences", "btnItemPreferences", "btnImagePreferences"}) {
        SCOPED_TRACE(name);
        int shown = 0;
        prefs->ModalScript = [&](TfrmPreferences&) { ++shown; };
        Find<QToolButton>(name)->click();
        EXPECT_EQ(shown, 1);
    }
}

// --- Values saved and read back -------------------------------------------------------

struct SaveCase {
    // `edit` plays the user on the form and `check` runs twice, on the in-memory settings and on
    // the file read back.
    const char* name;
    std::function<void(TPreferencesForm&)> edit;
    std::function<void(const core::TProgramSettings&)> check;
};

class PreferencesSaveTest : public PreferencesWindowTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(PreferencesSaveTest, SavedToTheSettingsFileAndShownAgain) {
    const SaveCase& c = GetParam();
    Showing([&] {
        c.edit(*form);
        // Apply and Close saves and closes without a question.
        prefs->findChild<QToolButton*>("btnSave")->click();
    });
    EXPECT_TRUE(prefs->dlgMessage->shown.empty());
    c.check(*core::Settings);
    c.check(Saved());
    // Shown again, the window holds what was saved: closing asks nothing.
    Showing([&] { prefs->close(); });
    EXPECT_TRUE(prefs->dlgMessage->shown.empty());
}

const SaveCase kSaveCases[] = {
    {"FeedTextFields",
     [](TPreferencesForm& f) {
         Type(f.edtDefFeedWebmaster, "  web@example.com ");
         Type(f.edtDefFeedManagingEditor, "ed@example.com");
         Type(f.edtDefFeedCopyright, "(c) Us");
         Type(f.edtDefFeedRating, "PG");
         Type(f.edtDefFeedDocs, "http://docs/");
         // A negative number is kept as its absolute value, "-30" becoming "30".
         Type(f.edtDefFeedTtl, "-30");
     },
     [](const core::TProgramSettings& s) {
         EXPECT_EQ(s.DefFeedWebmaster, "web@example.com");
         EXPECT_EQ(s.DefFeedManagingEditor, "ed@example.com");
         EXPECT_EQ(s.DefFeedCopyright, "(c) Us");
         EXPECT_EQ(s.DefFeedRating, "PG");
         EXPECT_EQ(s.DefFeedDocs, "http://docs/");
         EXPECT_EQ(s.DefFeedTtl, "30");
     }},
    {"FeedCompounds",
     [](TPreferencesForm& f) {
         Type(f.edtDefFeedCategory, "News");
         Type(f.edtDefFeedCategoryDomain, "dmoz");
         Type(f.edtDefFeedCloudDomain, "rpc.example.com");
         Type(f.edtDefFeedCloudPort, "-80");
         Type(f.edtDefFeedCloudPath, "/RPC2");
         Type(f.edtDefFeedCloudRegisterProcedure, "notify");
         Type(f.edtDefFeedCloudProtocol, "xml-rpc");
         Type(f.edtDefFeedTextInputTitle, "Search");
         Type(f.edtDefFeedTextInputDescription, "Find");
         Type(f.edtDefFeedTextInputName, "q");
         Type(f.edtDefFeedTextInputLink, "http://s/");
     },
     [](const core::TProgramSettings& s) {
         EXPECT_EQ(s.DefFeedCategory, "News");
         EXPECT_EQ(s.DefFeedCategoryDomain, "dmoz");
         EXPECT_EQ(s.DefFeedCloudDomain, "rpc.example.com");
         EXPECT_EQ(s.DefFeedCloudPort, "80");
         EXPECT_EQ(s.DefFeedCloudPath, "/RPC2");
         EXPECT_EQ(s.DefFeedCloudRegisterProcedure, "notify");
         EXPECT_EQ(s.DefFeedCloudProtocol, "xml-rpc");
         EXPECT_EQ(s.DefFeedTextInputTitle, "Search");
         EXPECT_EQ(s.DefFeedTextInputDescription, "Find");
         EXPECT_EQ(s.DefFeedTextInputName, "q");
         EXPECT_EQ(s.DefFeedTextInputLink, "http://s/");
     }},
    {"SkipHoursDaysAndLanguage",
     [](TPreferencesForm& f) {
         f.lstDefFeedSkipHours->item(3)->setCheckState(Qt::Checked);
         f.lstDefFeedSkipHours->item(23)->setCheckState(Qt::Checked);
         f.lstDefFeedSkipDays->item(1)->setCheckState(Qt::Checked);
         // The language combo shows "name: code", and only the code, "de-de", is stored.
         f.cmbDefFeedLanguage->setCurrentIndex(f.cmbDefFeedLanguage->findText("German (Germany): de-de"));
     },
     [](const core::TProgramSettings& s) {
         // Every hour and day is checked, so an extra bit set anywhere fails, not only a missing
         // one.
         for (int hour = 0; hour < 24; ++hour) EXPECT_EQ(s.DefFeedSkipHours(hour), hour == 3 || hour == 23) << hour;
         for (int day = 0; day < 7; ++day) EXPECT_EQ(s.DefFeedSkipDays(day), day == 1) << day;
         EXPECT_EQ(s.DefFeedLanguage, "de-de");
     }},
    {"AllFeedsItemFields",
     [](TPreferencesForm& f) {
         Type(f.edtDefItemLink, "http://item/");
         Type(f.edtDefItemAuthor, "me@example.com");
         Type(f.edtDefItemSource, "Wire");
         Type(f.edtDefItemSourceUrl, "http://wire/");
         Type(f.edtDefItemGuid, "g1");
         f.chkDefItemGuidIsPermaLink->setChecked(false);
         Type(f.edtDefItemEnclosureUrl, "http://e/a.mp3");
         Type(f.edtDefItemEnclosureLength, "-12");
         Type(f.edtDefItemEnclosureType, "audio/mpeg");
         Type(f.edtDefItemComments, "http://c/");
         Type(f.edtDefItemCategory, "Talk");
         Type(f.edtDefItemCategoryDomain, "d");
     },
     [](const core::TProgramSettings& s) {
         EXPECT_EQ(s.DefItemLink, "http://item/");
         EXPECT_EQ(s.DefItemAuthor, "me@example.com");
         EXPECT_EQ(s.DefItemSource, "Wire");
         EXPECT_EQ(s.DefItemSourceUrl, "http://wire/");
         EXPECT_EQ(s.DefItemGuid, "g1");
         // The check box is stored as the string "false", not as a boolean.
         EXPECT_EQ(s.DefItemGuidIsPermaLink, "false");
         EXPECT_EQ(s.DefItemEnclosureUrl, "http://e/a.mp3");
         EXPECT_EQ(s.DefItemEnclosureLength, "12");
         EXPECT_EQ(s.DefItemEnclosureType, "audio/mpeg");
         EXPECT_EQ(s.DefItemComments, "http://c/");
         EXPECT_EQ(s.DefItemCategory, "Talk");
         EXPECT_EQ(s.DefItemCategoryDomain, "d");
     }},
    {"CurrentFeedItemFields",
     [](TPreferencesForm& f) {
         Type(f.edtDefLink, "http://own/");
         Type(f.edtDefAuthor, "own@example.com");
         Type(f.edtDefGuid, "own-guid");
         f.chkDefGuidIsPermaLink->setChecked(false);
         // Text that is not a number becomes "0".
         Type(f.edtDefEnclosureLength, "abc");
         Type(f.edtDefCategory, "Mine");
     },
     [](const core::TProgramSettings& s) {
         ASSERT_FALSE(s.Feeds.empty());
         const feed::TFeedInfo& entry = *s.Feeds.front();
         EXPECT_EQ(entry.DefLink, "http://own/");
         EXPECT_EQ(entry.DefAuthor, "own@example.com");
         EXPECT_EQ(entry.DefGuid, "own-guid");
         EXPECT_EQ(entry.DefGuidIsPermaLink, "false");
         EXPECT_EQ(entry.DefEnclosureLength, "0");
         EXPECT_EQ(entry.DefCategory, "Mine");
         // The current feed's permalink box is separate from the all-feeds one, which keeps
         // "true".
         EXPECT_EQ(s.DefItemGuidIsPermaLink, "true") << "the all-feeds box is not touched";
     }},
    {"SmartDateRules",
     [](TPreferencesForm& f) {
         f.cmbAllFeedSmartDateDate->setCurrentIndex(25);  // X Tuesday of the month
         f.spnAllFeedSmartDateDateX->setValue(3);
         f.cmbAllFeedSmartDateTime->setCurrentIndex(14);  // 1:00 PM
         f.cmbAllItemSmartDateDate->setCurrentIndex(1);   // Tomorrow
         f.cmbAllItemSmartDateTime->setCurrentIndex(13);  // 12:00 PM
         f.cmbCurItemSmartDateDate->setCurrentIndex(32);  // X Day of the month
         f.spnCurItemSmartDateDateX->setValue(15);
     },
     [](const core::TProgramSettings& s) {
         // Rules and times are stored as the combo indices, including the X value for X rules.
         EXPECT_EQ(s.FeedSmartDateDate, 25);
         EXPECT_EQ(s.FeedSmartDateDateX, 3);
         EXPECT_EQ(s.FeedSmartDateTime, 14);
         EXPECT_EQ(s.ItemSmartDateDate, 1);
         EXPECT_EQ(s.ItemSmartDateTime, 13);
         ASSERT_FALSE(s.Feeds.empty());
         EXPECT_EQ(s.Feeds.front()->ItemSmartDateDate, 32);
         EXPECT_EQ(s.Feeds.front()->ItemSmartDateDateX, 15);
     }},
    {"SpellingOptions",
     [](TPreferencesForm& f) {
         f.chkSpellIgnoreUpper->setChecked(false);
         f.chkSpellIgnoreQuoted->setChecked(false);
         f.chkSpellAutoCorrectCaps->setChecked(false);
     },
     [](const core::TProgramSettings& s) {
         // Options the edit left alone keep their default true values.
         EXPECT_TRUE(s.SpellEnableLive);
         EXPECT_FALSE(s.SpellIgnoreUpper);
         EXPECT_TRUE(s.SpellIgnoreNumber);
         EXPECT_FALSE(s.SpellIgnoreQuoted);
         EXPECT_FALSE(s.SpellAutoCorrectCaps);
     }},
    {"DisplayOptions",
     [](TPreferencesForm& f) {
         f.chkDisableSkins->setChecked(true);
         f.chkFeedFilenamesOnly->setChecked(false);
     },
     [](const core::TProgramSettings& s) {
         EXPECT_TRUE(s.DisableSkins);
         EXPECT_FALSE(s.FeedFilenamesOnly);
     }},
};
INSTANTIATE_TEST_SUITE_P(Pages, PreferencesSaveTest, testing::ValuesIn(kSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Editing ------------------------------------------------------------------------------

struct NumberCase {
    // `typed` replaces a field that held "5"; `kept` is what the field must hold after leaving it.
    const char* name;
    const char* typed;
    const char* kept;
};

class PreferencesNumberTest : public PreferencesWindowTest, public testing::WithParamInterface<NumberCase> {};

TEST_P(PreferencesNumberTest, NumericFieldKeepsTheAbsoluteValue) {
    const NumberCase& c = GetParam();
    Showing([&] {
        // The same rule holds for all four numeric fields, on both the all-feeds and the
        // current-feed pages.
        for (TRichField* field : {form->edtDefFeedTtl, form->edtDefFeedCloudPort, form->edtDefItemEnclosureLength,
                                  form->edtDefEnclosureLength}) {
            SCOPED_TRACE(field->objectName().toStdString());
            field->SetText("5");
            Type(field, QString::fromUtf8(c.typed));
            EXPECT_EQ(field->Text().toStdString(), c.kept);
        }
        EXPECT_TRUE(prefs->PreferencesChanged);
        // The edits make the window ask about saving when the showing ends. No discards them so
        // the next test's settings stay clean.
        prefs->dlgMessage->QueueAnswer(TMsgResult::No);
    });
}

// "-2147483648" gives "2147483648", one past the largest 32-bit int, so the sign is dropped
// without 32-bit overflow. An 11-digit number beyond 32 bits becomes "0". Empty stays empty, and
// blanks and a plus sign are removed.
const NumberCase kNumberCases[] = {
    {"Negative", "-30", "30"},
    {"Letters", "abc", "0"},
    {"Empty", "", ""},
    {"Blanks", "  12 ", "12"},
    {"Lowest", "-2147483648", "2147483648"},
    {"BeyondThirtyTwoBits", "99999999999", "0"},
    {"Plus", "+7", "7"},
};
INSTANTIATE_TEST_SUITE_P(Fields, PreferencesNumberTest, testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesWindowTest, DateRuleShowsItsXBox) {
    Showing([&] {
        for (QComboBox* rules : {form->cmbAllFeedSmartDateDate, form->cmbCurItemSmartDateDate}) {
            // Drops the three-letter "cmb" and the trailing "Date". For "cmbAllFeedSmartDateDate"
            // (23 characters), mid(3, 16) gives "AllFeedSmartDate", so the spin box is
            // "spnAllFeedSmartDateDateX".
            const QString base = rules->objectName().mid(3, rules->objectName().size() - 7);
            auto* x = prefs->findChild<QSpinBox*>("spn" + base + "DateX");
            auto* label = prefs->findChild<QLabel*>("lbl" + base + "DateX");
            ASSERT_TRUE(x && label);
            EXPECT_TRUE(x->isHidden());
            rules->setCurrentIndex(rules->findText("X Tuesday of the month"));
            EXPECT_FALSE(x->isHidden());
            EXPECT_FALSE(label->isHidden());
            EXPECT_EQ(label->text(), "X =");
            // A weekday-of-month rule allows X from 1 to 5. Switching to day of month resets X to
            // 1 and allows up to 31, even after X was set to 4.
            EXPECT_EQ(x->value(), 1);
            EXPECT_EQ(x->maximum(), 5);
            x->setValue(4);
            rules->setCurrentIndex(rules->findText("X Day of the month"));
            EXPECT_EQ(x->value(), 1);
            EXPECT_EQ(x->maximum(), 31);
            rules->setCurrentIndex(rules->findText("Today"));
            // A rule without X hides both the spin box and its label.
            EXPECT_TRUE(x->isHidden());
            EXPECT_TRUE(label->isHidden());
        }
        prefs->dlgMessage->QueueAnswer(TMsgResult::No);
    });
}

// A stored X rule opens with its X shown and filled. Since nothing was edited, closing asks
// nothing.
TEST_F(PreferencesWindowTest, StoredXDayRuleShowsItsXAndAsksNothing) {
    core::Settings->FeedSmartDateDate = core::kDateXthDay;
    core::Settings->FeedSmartDateDateX = 15;
    Showing([&] {
        EXPECT_EQ(form->cmbAllFeedSmartDateDate->currentText(), "X Day of the month");
        EXPECT_FALSE(form->spnAllFeedSmartDateDateX->isHidden());
        EXPECT_EQ(form->spnAllFeedSmartDateDateX->value(), 15);
        prefs->close();
    });
    EXPECT_TRUE(prefs->dlgMessage->shown.empty());
}

TEST_F(PreferencesWindowTest, CloseAfterAChangeAsksAndNoDiscards) {
    Showing([&] {
        form->chkSpellIgnoreNumber->setChecked(false);
        prefs->dlgMessage->QueueAnswer(TMsgResult::No);
        prefs->findChild<QToolButton*>("btnExit")->click();
    });
    ASSERT_EQ(prefs->dlgMessage->shown.size(), 1u);
    EXPECT_EQ(prefs->dlgMessage->shown[0].Text, "Do you want to save your changes before closing?");
    EXPECT_EQ(prefs->dlgMessage->shown[0].Kind, TMsgKind::Warning);
    EXPECT_EQ(prefs->dlgMessage->shown[0].Buttons, TMsgButtons::YesNo);
    // Answering No leaves the setting at its earlier value.
    EXPECT_TRUE(core::Settings->SpellIgnoreNumber);

    // Yes saves, by the menu's Exit too.
    Showing([&] {
        Type(form->edtDefItemAuthor, "kept@example.com");
        prefs->dlgMessage->QueueAnswer(TMsgResult::Yes);
        form->mnuExit->trigger();
    });
    // The count covers both showings, one question each.
    EXPECT_EQ(prefs->dlgMessage->shown.size(), 2u);
    EXPECT_EQ(core::Settings->DefItemAuthor, "kept@example.com");
    EXPECT_EQ(Saved().DefItemAuthor, "kept@example.com");
}

// The text is typed without leaving the field. Save still takes it, trimmed, without asking
// anything.
TEST_F(PreferencesWindowTest, SaveWritesTheFieldBeingEdited) {
    Showing([&] {
        form->pgcFieldDefaults->setCurrentIndex(1);
        form->pgcAllFeeds->setCurrentIndex(1);
        form->edtDefItemComments->setFocus();
        QTest::keyClicks(form->edtDefItemComments, "  typed ");
        form->mnuSave->trigger();
    });
    EXPECT_EQ(core::Settings->DefItemComments, "typed");
    EXPECT_TRUE(prefs->dlgMessage->shown.empty());
}

TEST_F(PreferencesWindowTest, CompoundSummaries) {
    Showing([&] {
        form->pgcFieldDefaults->setCurrentIndex(1);
        Type(form->edtDefFeedCategory, "News");
        form->mnuSave->trigger();
    });
    // Clearing the cloud domain makes sure the cloud summary starts empty.
    core::Settings->DefFeedCloudDomain.clear();
    Showing([&] {
        EXPECT_EQ(form->edtDefFeedCategoryValues->Text(), "News");
        EXPECT_EQ(form->edtDefFeedCloudValues->Text(), "");
        EXPECT_EQ(form->edtDefItemGuidValues->Text(), "");
        prefs->close();
    });
    core::Settings->DefFeedCategoryDomain = "dmoz";
    core::Settings->DefFeedCloudPort = "80";
    core::Settings->DefItemGuid = "g";
    core::Settings->DefItemGuidIsPermaLink = "false";
    Showing([&] {
        // A summary is the main value followed by key="value" pairs, each separated by two blanks:
        // "News" with domain "dmoz" gives `News  domain="dmoz"`. The cloud summary lists all five
        // keys once the port is set.
        EXPECT_EQ(form->edtDefFeedCategoryValues->Text(), "News  domain=\"dmoz\"");
        EXPECT_EQ(form->edtDefFeedCloudValues->Text(),
                  "domain=\"\"  port=\"80\"  path=\"\"  registerProcedure=\"\"  protocol=\"\"");
        EXPECT_EQ(form->edtDefItemGuidValues->Text(), "g  isPermaLink=\"false\"");
        prefs->close();
    });
}

TEST_F(PreferencesWindowTest, PanelOpensFromItsSummaryAndRebuildsIt) {
    // The main window is shown, so the preferences window can become active and move focus.
    ShowWindow();
    Showing([&] {
        // Focus moves between the window's own controls only while it is active.
        QApplication::setActiveWindow(prefs);
        ASSERT_EQ(QApplication::activeWindow(), prefs);
        form->pgcFieldDefaults->setCurrentIndex(1);
        form->pgcAllFeeds->setCurrentIndex(1);
        // The summary's button opens the panel and puts focus on its first field.
        form->btnDefItemSourceValues->click();
        EXPECT_TRUE(form->pnlDefItemSource->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), form->edtDefItemSource);
        QTest::keyClicks(form->edtDefItemSource, "Wire");
        form->edtDefItemSourceUrl->setFocus();
        QTest::keyClicks(form->edtDefItemSourceUrl, "http://w/");
        // Moving focus outside the panel hides it and rebuilds the summary from the panel's
        // fields.
        form->edtDefItemLink->setFocus();
        EXPECT_FALSE(form->pnlDefItemSource->isVisible());
        EXPECT_EQ(form->edtDefItemSourceValues->Text(), "Wire  url=\"http://w/\"");
        form->mnuSave->trigger();
    });
    EXPECT_EQ(core::Settings->DefItemSource, "Wire");
    EXPECT_EQ(core::Settings->DefItemSourceUrl, "http://w/");
}

// --- Effects --------------------------------------------------------------------------------

TEST_F(PreferencesWindowTest, NewItemTakesAllFeedsThenCurrentFeedDefaults) {
    Showing([&] {
        Type(form->edtDefItemLink, "http://all/");
        Type(form->edtDefItemAuthor, "all@example.com");
        Type(form->edtDefItemComments, "http://all/comments");
        Type(form->edtDefAuthor, "own@example.com");
        Type(form->edtDefGuid, "own-guid");
        form->chkDefGuidIsPermaLink->setChecked(false);
        form->mnuSave->trigger();
    });
    window->Items().AddItem();
    const feed::TFeedItem* added = window->Items().SelectedItem();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Link, "http://all/");
    EXPECT_EQ(added->Author, "own@example.com");
    EXPECT_EQ(added->Comments, "http://all/comments");
    EXPECT_EQ(added->Guid, "own-guid");
    EXPECT_FALSE(feed::PermaLinkValue(added->GuidIsPermaLink));
    // Existing items are not touched.
    EXPECT_EQ(Channel().Items.back()->Author, "");
}

TEST_F(PreferencesWindowTest, SmartDateRuleSetsTheNextDate) {
    // With the clock on a Wednesday morning, a Friday rule at 12:00 PM must give the coming Friday
    // at noon, two days on.
    feed::SetClock([] { return feed::DateTime{2026, 12, 9, 8, 30, 0}; });  // a Wednesday
    Showing([&] {
        form->pgcFieldDefaults->setCurrentIndex(1);
        // Date rule indices start at kDateWeekday for the days of the week, so +5 is Friday.
        form->cmbAllItemSmartDateDate->setCurrentIndex(core::kDateWeekday + 5);  // Friday
        form->cmbAllItemSmartDateTime->setCurrentIndex(13);                     // 12:00 PM
        form->mnuSave->trigger();
    });
    window->findChild<QListWidget*>("lstItems")->setCurrentRow(0);
    Find<QToolButton>("btnItemSmartDate")->click();
    const std::optional<feed::DateTime> date = core::ReadPubDate(Channel().Items.front()->PubDate);
    // The clock is reset before the ASSERT below, which could return early and leave the clock
    // fixed for later tests.
    feed::SetClock({});
    ASSERT_TRUE(date) << Channel().Items.front()->PubDate;
    EXPECT_EQ(*date, (feed::DateTime{2026, 12, 11, 12, 0, 0}));
}

TEST_F(PreferencesWindowTest, HidePathsShowsFileNamesAtOnce) {
    core::Settings->FeedFilenamesOnly = false;
    auto& feeds = core::Settings->Feeds;
    // One saved feed and one entry without a local file. The unsaved entry keeps its "(untitled)"
    // text in both modes.
    feeds.resize(1);
    feeds.push_back(std::make_unique<feed::TFeedInfo>());  // never saved
    const QString path = QString::fromStdString(feeds.front()->LocalFile);
    auto* list = window->findChild<QListWidget*>("lstFeeds");
    {
        // The list is refilled with signals blocked, so the main window does not react to the
        // clear and the new selection.
        const QSignalBlocker quiet(list);
        list->clear();
        list->addItems({path, "(untitled)"});
        list->setCurrentRow(0);
    }
    Showing([&] {
        form->chkFeedFilenamesOnly->setChecked(true);
        form->mnuSave->trigger();
    });
    // Saving with file names only renames the list entries at once, with no reload.
    EXPECT_EQ(list->item(0)->text(), "shown.xml");
    EXPECT_EQ(list->item(1)->text(), "(untitled)");
    Showing([&] {
        form->chkFeedFilenamesOnly->setChecked(false);
        form->mnuSave->trigger();
    });
    // Turning the option off brings back the full path.
    EXPECT_EQ(list->item(0)->text(), path);
}

// Before the change the live checker has marked "Teh wrld". Turning it off greys the seven
// dependent options, and saving removes the marks and turns off the live checker.
TEST_F(PreferencesWindowTest, SpellCheckingOffGreysOptionsAndStopsLiveChecking) {
    auto* title = Find<TRichField>("edtFeedTitle");
    title->SetText("Teh wrld");
    ASSERT_FALSE(Underlined(title).empty());
    Showing([&] {
        form->chkSpellEnableLive->setChecked(false);
        for (QCheckBox* box : {form->chkSpellIgnoreUpper, form->chkSpellIgnoreNumber, form->chkSpellIgnoreInternet,
                               form->chkSpellIgnoreQuoted, form->chkSpellIgnoreAbbr, form->chkSpellAutoCorrect,
                               form->chkSpellAutoCorrectCaps})
            EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
        form->mnuSave->trigger();
    });
    EXPECT_TRUE(Underlined(title).empty());
    EXPECT_FALSE(window->splLive->Options().Live);
}

TEST_F(PreferencesWindowTest, SwitchingTheDictionaryRechecksFields) {
    // Each choice pairs the text shown in the combo with the dictionary file stored in the
    // settings.
    const auto choices = TfrmPreferences::DictionaryChoices();
    const auto has = [&](const char* shown, const char* file) {
        return std::find(choices.begin(), choices.end(), std::make_pair(QString(shown), QString(file))) != choices.end();
    };
    ASSERT_TRUE(has("English (United States)", "en_US.dic"));
    ASSERT_TRUE(has("German (Germany)", "de_DE.dic")) << "scripts/install-deps installs hunspell-de-de";
    auto* title = Find<TRichField>("edtFeedTitle");
    title->SetText("Haus und house");
    // The English dictionary marks the two German words. After switching to German only "house" is
    // marked, so saving rechecks the fields already shown.
    EXPECT_EQ(Underlined(title), (std::vector<std::string>{"Haus", "und"}));
    Showing([&] {
        EXPECT_EQ(form->cmbSpellDictionary->currentText(), "English (United States)");
        form->cmbSpellDictionary->setCurrentIndex(form->cmbSpellDictionary->findText("German (Germany)"));
        form->mnuSave->trigger();
    });
    EXPECT_EQ(core::Settings->SpellDictionary, "de_DE.dic");
    EXPECT_EQ(Underlined(title), std::vector<std::string>{"house"});
    EXPECT_EQ(Saved().SpellDictionary, "de_DE.dic");
}

// --- Bad input ------------------------------------------------------------------------------

class PreferencesBadSettingsTest : public PreferencesWindowTest {
protected:
    // Runs before the globals are loaded, so the main window starts from this settings file with
    // out-of-range, non-numeric and unknown values.
    void BeforeGlobals() override {
        WriteAll((folder.Path() / "settings").string(),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<programSettings>"
                 "<feedSmartDateDate>99</feedSmartDateDate><feedSmartDateDateX>-7</feedSmartDateDateX>"
                 "<feedSmartDateTime>-3</feedSmartDateTime><itemSmartDateDate>32</itemSmartDateDate>"
                 "<itemSmartDateDateX>500</itemSmartDateDateX><itemSmartDateTime>25</itemSmartDateTime>"
                 "<spellDictionary>nosuch.dic</spellDictionary>"
                 "<defFeedTtl>abc</defFeedTtl><defItemGuidIsPermaLink>maybe</defItemGuidIsPermaLink>"
                 "<defFeedLanguage>xx-nowhere</defFeedLanguage>"
                 "<feed><localFile>a.xml</localFile><feedSmartDateDate>many</feedSmartDateDate></feed>"
                 "</programSettings>");
    }
};

TEST_F(PreferencesBadSettingsTest, OutOfRangeValuesAreClampedOrDefaulted) {
    Showing([&] {
        // Date rule 99 falls back to 0, and so does time -3. Item rule 32 is in range and kept,
        // with its X of 500 clamped to 31. Time 25 becomes 0. "maybe" shows as checked.
        EXPECT_EQ(form->cmbAllFeedSmartDateDate->currentIndex(), 0);
        EXPECT_EQ(form->cmbAllFeedSmartDateTime->currentIndex(), 0);
        EXPECT_TRUE(form->spnAllFeedSmartDateDateX->isHidden());
        EXPECT_EQ(form->cmbAllItemSmartDateDate->currentIndex(), 32);
        EXPECT_EQ(form->spnAllItemSmartDateDateX->value(), 31);
        EXPECT_EQ(form->cmbAllItemSmartDateTime->currentIndex(), 0);
        EXPECT_TRUE(form->chkDefItemGuidIsPermaLink->isChecked());
        // An unknown language or dictionary selects nothing. The dictionary's stored name is shown
        // as the combo's text, and both names are saved unchanged.
        EXPECT_EQ(form->cmbDefFeedLanguage->currentIndex(), -1);
        EXPECT_EQ(form->cmbSpellDictionary->currentIndex(), -1);
        EXPECT_EQ(form->cmbSpellDictionary->currentText(), "nosuch.dic");
        form->mnuSave->trigger();
    });
    const core::TProgramSettings saved = Saved();
    EXPECT_EQ(saved.FeedSmartDateDate, 0);
    EXPECT_EQ(saved.ItemSmartDateDateX, 31);
    EXPECT_EQ(saved.ItemSmartDateTime, 0);
    EXPECT_EQ(saved.SpellDictionary, "nosuch.dic");
    EXPECT_EQ(saved.DefFeedLanguage, "xx-nowhere");
}

class PreferencesDictionaryFolderTest : public PreferencesWindowTest {
protected:
    // The dictionary folder holds a .dic without an .aff, a pair of unreadable files, an empty
    // pair, and one valid pair copied as xx_TEST.
    void BeforeGlobals() override {
        const fs::path dictionaries = folder.Path() / "Dictionaries";
        fs::create_directories(dictionaries);
        WriteAll((dictionaries / "lonely.dic").string(), "1\nword\n");
        WriteAll((dictionaries / "broken.dic").string(), std::string("\x89PNG\r\n\x1a\n\0\0garbage", 17));
        WriteAll((dictionaries / "broken.aff").string(), std::string("\0\0\0\xff\xfe", 5));
        WriteAll((dictionaries / "empty.dic").string(), "");
        WriteAll((dictionaries / "empty.aff").string(), "");
        fs::copy_file(QUORVANE_TEST_DIR "/ui/data/spell/test.dic", dictionaries / "xx_TEST.dic");
        fs::copy_file(QUORVANE_TEST_DIR "/ui/data/spell/test.aff", dictionaries / "xx_TEST.aff");
    }
};

TEST_F(PreferencesDictionaryFolderTest, UnpairedOrCorruptDictionariesAreSkipped) {
    Showing([&] {
        QStringList files;
        for (int i = 0; i < form->cmbSpellDictionary->count(); ++i)
            files << form->cmbSpellDictionary->itemData(i).toString();
        EXPECT_TRUE(files.contains("xx_TEST.dic"));
        EXPECT_TRUE(files.contains("en_US.dic"));
        // en_US appears exactly once in the list.
        EXPECT_EQ(files.count("en_US.dic"), 1);
        for (const char* skipped : {"lonely.dic", "broken.dic", "empty.dic"}) EXPECT_FALSE(files.contains(skipped));
        // A file that no language names is shown by its file name.
        EXPECT_GE(form->cmbSpellDictionary->findText("xx_TEST.dic"), 0);
        form->cmbSpellDictionary->setCurrentIndex(form->cmbSpellDictionary->findText("xx_TEST.dic"));
        form->mnuSave->trigger();
    });
    // After saving, the live checker has the chosen dictionary loaded.
    EXPECT_TRUE(window->splLive->HasDictionary());
    for (const char* name : {"broken.dic", "empty.dic", "lonely.dic"}) {
        // Loading each skipped file directly also fails, so they are left out for being unusable,
        // not just by name.
        TSpellChecker checker;
        EXPECT_FALSE(checker.LoadDictionary(QString::fromLatin1(name))) << name;
    }
}

}  // namespace
}  // namespace tools_test
