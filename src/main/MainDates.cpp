// Publication dates: text and picker modes, the time picker, smart dates and
// the automatic channel date.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "TfrmMain.h"
#include "core/Globals.h"
#include "core/ProgramSettings.h"
#include "core/SmartDate.h"
#include "feed/FeedModel.h"
#include "feed/text/Dates.h"
#include "ui/TextField.h"
#include "ui_TfrmMain.h"

namespace {

using DateTarget = TfrmMain::DateTarget;

// The picker has no empty state of its own: its earliest date stands for
// "no date" and shows the empty text instead.
QDate EmptyPickerDate() { return QDate(1752, 9, 14); }
// Shown as the picker's special value text while it holds its minimum date.
const char* const kEmptyPickerText = "  /  /    ";

// The controls of one date; the channel and the item have the same set.
struct DateControls {
    // Text is the text-mode field; Picker, Time and TimeButton are the picker-mode controls, and
    // TimePicker is the panel whose Hour, Minute, Second and AmPm fields are filled when it opens.
    TRichField* Text;
    QDateEdit* Picker;
    QLineEdit* Time;
    QToolButton* TimeButton;
    QToolButton* Switch;
    QFrame* TimePicker;
    QLineEdit* Hour;
    QLineEdit* Minute;
    QLineEdit* Second;
    QLineEdit* AmPm;
};

DateControls ControlsOf(const Ui::TfrmMain& ui, DateTarget target) {
    // Any target other than Feed gets the item's controls. Each call builds a fresh set of
    // pointers into the form; nothing here owns the widgets.
    if (target == DateTarget::Feed)
        return {ui.edtFeedPubDate,    ui.calFeedPubDate,   ui.timFeedPubDate,    ui.btnFeedTimePicker,
                ui.btnFeedPubDateSwitch, ui.pnlFeedTimePicker, ui.edtFeedTimeHour, ui.edtFeedTimeMinute,
                ui.edtFeedTimeSecond, ui.EdtFeedTimeAmPm};
    return {ui.edtItemPubDate,    ui.calItemPubDate,   ui.timItemPubDate,    ui.btnItemTimePicker,
            ui.btnItemPubDateSwitch, ui.pnlItemTimePicker, ui.edtItemTimeHour, ui.edtItemTimeMinute,
            ui.edtItemTimeSecond, ui.EdtItemTimeAmPm};
}

// Any date at or before the minimum counts as empty; BindDateControls sets the minimum to the
// empty marker.
bool PickerEmpty(const QDateEdit* picker) { return picker->date() <= picker->minimumDate(); }

core::TTimeOfDay TimeOfNow() {
    // Keeps only the time of day of feed::Now().
    const feed::DateTime now = feed::Now();
    return {now.Hour, now.Minute, now.Second};
}

QString TimeText(const core::TTimeOfDay& time) { return QString::fromStdString(core::LongTimeText(time)); }

std::optional<core::TTimeOfDay> ReadTimeField(const QLineEdit* field) {
    // No value means the text is not a readable time, which TimePickerButtonClick also treats an
    // empty field as.
    return core::ReadTimeOfDay(field->text().toStdString());
}

// The date text of the picker's day at a time of day.
std::string DateText(const QDate& day, const core::TTimeOfDay& time) {
    // The picker's calendar day and the time's hour, minute and second go through
    // FormatRfc822Date; any time zone in the text is whatever that function adds.
    return feed::FormatRfc822Date({day.year(), day.month(), day.day(), time.Hour, time.Minute, time.Second});
}

// The date a text shows in the picker: whatever the text field would make of
// it when left, so typed forms such as '2026-06-05' show too.
std::optional<feed::DateTime> ShownDate(const std::string& text) {
    return core::ReadPubDate(feed::NormalizeRfc822Date(text));
}

// Puts a date into the picker and the time field, or empties both.
void ShowInPicker(const DateControls& c, const std::optional<feed::DateTime>& date) {
    // A missing date, one that makes no valid QDate such as month 13, or one at or before the
    // marker resets the picker to the marker and clears the time; otherwise the day is shown and
    // the time in LongTimeText form.
    const QDate day = date ? QDate(date->Year, date->Month, date->Day) : QDate();
    if (!date || !day.isValid() || day <= c.Picker->minimumDate()) {
        c.Picker->setDate(c.Picker->minimumDate());
        c.Time->clear();
        return;
    }
    c.Picker->setDate(day);
    c.Time->setText(TimeText({date->Hour, date->Minute, date->Second}));
}

// Entering, leaving and keys of the picker and the time field. Opening the
// calendar or switching to another window is not leaving the field.
class DateFieldWatcher : public QObject {
public:
    // Parented to the field, so it is deleted with the field; the field's events pass through
    // eventFilter first.
    DateFieldWatcher(QWidget* field, std::function<void()> enter, std::function<void()> exit,
                     std::function<void(int)> key)
        : QObject(field), enter_(std::move(enter)), exit_(std::move(exit)), key_(std::move(key)) {
        field->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::FocusIn:
                enter_();
                break;
            case QEvent::FocusOut: {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                // A focus loss from clearFocus, as Commit causes, has OtherFocusReason and so
                // counts as leaving.
                if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) exit_();
                break;
            }
            case QEvent::KeyPress:
                // Every key is passed on; DateKeyPress acts only on Return and Enter.
                key_(static_cast<QKeyEvent*>(event)->key());
                break;
            default:
                break;
        }
        return false;  // the field handles the event as usual
    }

private:
    std::function<void()> enter_;
    std::function<void()> exit_;
    std::function<void(int)> key_;
};

}  // namespace

// --- Showing and the automatic channel date ----------------------------------------

void TfrmMain::ShowPubDate(DateTarget target, const std::string& pubDate) {
    // The text field gets the stored text as it stands, while the picker shows what that text
    // normalizes to, or stays empty when it cannot be read.
    const DateControls c = ControlsOf(*ui, target);
    c.Text->SetText(QString::fromStdString(pubDate));
    ShowInPicker(c, ShownDate(pubDate));
}

void TfrmMain::UpdateAutoPubDate() {
    // Runs only with an open feed whose AutoPubDate is set. newest starts at now and is replaced
    // by each readable item date for which IsLater(date, newest) holds; unreadable item dates are
    // skipped.
    if (!core::CurrentFeed || !core::CurrentFeed->FeedInfo->AutoPubDate) return;
    const feed::TFeed* open = core::CurrentFeed.get();
    feed::DateTime newest = feed::Now();
    for (const auto& item : open->Channel->Items) {
        const std::optional<feed::DateTime> date = core::ReadPubDate(item->PubDate);
        if (date && core::IsLater(*date, newest)) newest = *date;
    }
    QApplication::processEvents();
    // The messages may have replaced the open feed; the date was found for the old one.
    if (core::CurrentFeed.get() != open) return;
    const std::string text = feed::FormatRfc822Date(newest);
    // The result goes into the channel and is shown in both the text field and the picker.
    core::CurrentFeed->Channel->PubDate = text;
    ShowPubDate(DateTarget::Feed, text);
}

void TfrmMain::SetAutoDate(bool ticked) {
    // Setting the check state from code does not emit clicked, so the click handler is called by
    // hand to copy the state into the feed info.
    ui->chkFeedAutoDate->setChecked(ticked);
    chkFeedAutoDateClick();
}

void TfrmMain::chkFeedAutoDateClick() {
    if (core::CurrentFeed) core::CurrentFeed->FeedInfo->AutoPubDate = ui->chkFeedAutoDate->isChecked();
}

std::string* TfrmMain::PubDateOf(DateTarget target) const {
    // Null with no open feed, or when there is no edited item; callers take null as nothing to
    // store.
    if (!core::CurrentFeed) return nullptr;
    if (target == DateTarget::Feed) return &core::CurrentFeed->Channel->PubDate;
    // The item the date field showed, also while the selection is moving on.
    feed::TFeedItem* item = EditedItem();
    return item ? &item->PubDate : nullptr;
}

void TfrmMain::StorePubDate(DateTarget target, const std::string& text) {
    std::string* pubDate = PubDateOf(target);
    // Unchanged text is ignored, so leaving a field without editing neither marks the feed changed
    // nor clears the auto date.
    if (!pubDate || *pubDate == text) return;
    core::FeedChanged = true;
    *pubDate = text;
    // A channel date stored here turns the auto date off; a new item date recomputes the automatic
    // channel date instead.
    if (target == DateTarget::Feed) SetAutoDate(false);
    else UpdateAutoPubDate();
}

// --- Smart dates ---------------------------------------------------------------------

void TfrmMain::ApplySmartDate(int dateRule, int dateX, int timeRule, DateTarget target) {
    // Unlike StorePubDate, this stores and marks the feed changed even when the text is the same,
    // and shows the date in both views. A rule SmartDate cannot apply, which returns no value,
    // changes nothing.
    std::string* pubDate = PubDateOf(target);
    if (!pubDate) return;
    const std::optional<feed::DateTime> date = core::SmartDate({dateRule, dateX, timeRule}, feed::Now());
    if (!date) return;
    const std::string text = feed::FormatRfc822Date(*date);
    *pubDate = text;
    ShowPubDate(target, text);
    core::FeedChanged = true;
    if (target == DateTarget::Feed) SetAutoDate(false);
    else UpdateAutoPubDate();
}

// The open feed's own rule, unless it is not set: then the rule for all feeds.
void TfrmMain::SmartDateClick(DateTarget target) {
    if (!core::CurrentFeed) return;
    const feed::TFeedInfo& info = *core::CurrentFeed->FeedInfo;
    const core::TProgramSettings& all = *core::Settings;
    core::TSmartDateRule rule =
        target == DateTarget::Feed
            ? core::TSmartDateRule{info.FeedSmartDateDate, info.FeedSmartDateDateX, info.FeedSmartDateTime}
            : core::TSmartDateRule{info.ItemSmartDateDate, info.ItemSmartDateDateX, info.ItemSmartDateTime};
    // SmartDateRuleSet decides whether the feed's own rule counts; if it does not, the
    // program-wide rule for the same target is used, whether or not that one is set.
    if (!core::SmartDateRuleSet(rule))
        rule = target == DateTarget::Feed
                   ? core::TSmartDateRule{all.FeedSmartDateDate, all.FeedSmartDateDateX, all.FeedSmartDateTime}
                   : core::TSmartDateRule{all.ItemSmartDateDate, all.ItemSmartDateDateX, all.ItemSmartDateTime};
    ApplySmartDate(rule.Date, rule.DateX, rule.Time, target);
}

// --- Text mode and picker mode -------------------------------------------------------

void TfrmMain::PubDateTextExit(DateTarget target) {
    const DateControls c = ControlsOf(*ui, target);
    // The text is normalized on leaving and the field is only rewritten when that changes it; what
    // NormalizeRfc822Date returns is what gets stored.
    const QString normal = QString::fromStdString(feed::NormalizeRfc822Date(c.Text->Text().toStdString()));
    if (normal != c.Text->Text()) c.Text->SetText(normal);
    StorePubDate(target, normal.toStdString());
}

void TfrmMain::SwitchDateMode(DateTarget target) {
    const DateControls c = ControlsOf(*ui, target);
    // Each target keeps its own mode flag, toggled here; the rest swaps which controls are
    // visible.
    bool& asPicker = target == DateTarget::Feed ? FeedDateAsPicker : ItemDateAsPicker;
    asPicker = !asPicker;
    if (asPicker) {
        // Going to the picker shows the day and time the text would normalize to, or an empty
        // picker when it cannot be read.
        ShowInPicker(c, ShownDate(c.Text->Text().toStdString()));
        c.Picker->show();
        c.Time->show();
        c.TimeButton->show();
        c.Text->hide();
        c.Switch->setToolTip("Switch to Text Date");
        return;
    }
    // The picker's day with the time field's time; a day without a readable time is taken at midnight.
    c.Picker->interpretText();
    if (!PickerEmpty(c.Picker))
        c.Text->SetText(QString::fromStdString(
            DateText(c.Picker->date(), ReadTimeField(c.Time).value_or(core::TTimeOfDay{}))));
    c.Text->show();
    c.Picker->hide();
    c.Time->hide();
    c.TimeButton->hide();
    // The time panel is hidden too, as it belongs to picker mode.
    c.TimePicker->hide();
    c.Switch->setToolTip("Switch to Date Picker");
}

void TfrmMain::PickerEnter(DateTarget target) {
    const DateControls c = ControlsOf(*ui, target);
    // Only an empty picker jumps to today on entering, so stepping or typing starts from the
    // current day rather than the marker.
    if (!PickerEmpty(c.Picker)) return;
    const feed::DateTime now = feed::Now();
    c.Picker->setDate(QDate(now.Year, now.Month, now.Day));
}

void TfrmMain::TimeFieldEnter(DateTarget target) {
    const DateControls c = ControlsOf(*ui, target);
    // An empty time field is filled with the current time on entering; any existing text is left
    // alone.
    if (c.Time->text().trimmed().isEmpty()) c.Time->setText(TimeText(TimeOfNow()));
}

void TfrmMain::PickerExit(DateTarget target) {
    // dateExitBusy_ blocks re-entry: the error dialog and the focus move in ReportInvalidTime make
    // fields lose focus, which would call this or TimeFieldExit again while one is still running.
    if (dateExitBusy_) return;
    dateExitBusy_ = true;
    const DateControls c = ControlsOf(*ui, target);
    c.Picker->interpretText();
    // An empty picker stores nothing, so leaving it never clears a stored date.
    if (!PickerEmpty(c.Picker)) {
        // A day without a time is stored at the current time, e.g. leaving the picker at 14:30:05
        // with an empty time field stores that day at 14:30:05.
        if (c.Time->text().trimmed().isEmpty()) c.Time->setText(TimeText(TimeOfNow()));
        if (const std::optional<core::TTimeOfDay> time = ReadTimeField(c.Time))
            StorePubDate(target, DateText(c.Picker->date(), *time));
        else
            ReportInvalidTime(target);
    }
    dateExitBusy_ = false;
}

void TfrmMain::TimeFieldExit(DateTarget target) {
    if (dateExitBusy_) return;
    dateExitBusy_ = true;
    const DateControls c = ControlsOf(*ui, target);
    if (const std::optional<core::TTimeOfDay> time = ReadTimeField(c.Time)) {
        // A readable time is rewritten in LongTimeText form.
        c.Time->setText(TimeText(*time));
        c.Picker->interpretText();
        // Without a day there is no date to store yet; the picker's exit stores it.
        if (!PickerEmpty(c.Picker)) StorePubDate(target, DateText(c.Picker->date(), *time));
        // The panel only closes on a readable time; an invalid one keeps it open.
        c.TimePicker->hide();
    } else {
        // Runs while dateExitBusy_ is still set, so the focus changes the dialog causes do not
        // start exit handling again.
        ReportInvalidTime(target);
    }
    dateExitBusy_ = false;
}

void TfrmMain::ReportInvalidTime(DateTarget target) {
    dlgMessage->Execute(TMsgKind::Error, TMsgButtons::Ok, "Invalid time.");
    // The focus goes back to the time field so the time can be corrected.
    ControlsOf(*ui, target).Time->setFocus(Qt::OtherFocusReason);
}

void TfrmMain::DateKeyPress(DateTarget target, bool timeField, int key) {
    // Return or Enter stores the date as if the field were left, without the focus moving; every
    // other key is ignored here.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    if (timeField) TimeFieldExit(target);
    else PickerExit(target);
}

// --- The time picker panel -----------------------------------------------------------

void TfrmMain::TimePickerButtonClick(DateTarget target) {
    const DateControls c = ControlsOf(*ui, target);
    // The button toggles the panel: a second click hides it.
    if (!c.TimePicker->isHidden()) {
        c.TimePicker->hide();
        return;
    }
    // An empty or unreadable time field starts the panel at the current time.
    std::optional<core::TTimeOfDay> time = ReadTimeField(c.Time);
    if (!time) {
        time = TimeOfNow();
        c.Time->setText(TimeText(*time));
    }
    // 24-hour to 12-hour: 0 gives 12 AM, 12 gives 12 PM and 13 gives 1 PM.
    const int hour12 = time->Hour % 12 == 0 ? 12 : time->Hour % 12;
    // While set, the four textChanged handlers skip rebuilding the time field from half-filled
    // parts, such as the new hour with the old minutes.
    fillingTimePicker_ = true;
    c.Hour->setText(QString::number(hour12));
    c.Minute->setText(QString::asprintf("%02d", time->Minute));
    c.Second->setText(QString::asprintf("%02d", time->Second));
    c.AmPm->setText(time->Hour < 12 ? "AM" : "PM");
    fillingTimePicker_ = false;
    PlaceTimePicker(target);
    c.TimePicker->show();
    // raise draws the panel above the page's other widgets it overlaps.
    c.TimePicker->raise();
    // Leaving the time field stores the time and closes the panel.
    c.Time->setFocus(Qt::OtherFocusReason);
}

// The panel opens just below the time field, or just above it when the page
// ends there: the date is the last row of both "Required" pages, so the
// channel's panel ends up near the bottom of the "Feeds" page.
void TfrmMain::PlaceTimePicker(DateTarget target) {
    const DateControls c = ControlsOf(*ui, target);
    QWidget* page = c.TimePicker->parentWidget();
    // Sized to at least its minimum size hint before measuring.
    c.TimePicker->resize(c.TimePicker->sizeHint().expandedTo(c.TimePicker->minimumSizeHint()));
    const QSize size = c.TimePicker->size();
    const QPoint field = c.Time->mapTo(page, QPoint(0, 0));
    // x is the field's left edge kept inside the page; a panel wider than the page sits at 0.
    const int x = std::clamp(field.x(), 0, std::max(0, page->width() - size.width()));
    int y = field.y() + c.Time->height() + 2;
    // Example: field at y 400 and 20 high, panel 120 high, page 500 high: below would end at 542,
    // past the page, so the panel moves to 400 - 120 - 2 = 278.
    if (y + size.height() > page->height()) y = field.y() - size.height() - 2;
    // The final clamp keeps the panel inside the page even when neither side has room.
    c.TimePicker->move(x, std::clamp(y, 0, std::max(0, page->height() - size.height())));
}

void TfrmMain::StepTimePart(DateTarget target, TimePart part, int step) {
    // Each setText here fires that part's textChanged, so TimePartChanged rewrites the time field
    // after every step.
    const DateControls c = ControlsOf(*ui, target);
    switch (part) {
        case TimePart::Hour: {
            int hour = c.Hour->text().toInt();
            // Unreadable or out-of-range hour text counts as 12.
            if (hour < 1 || hour > 12) hour = 12;
            // Hours cycle through 1..12: up turns 11 into 12 and 12 into 1; down, (hour + 10) % 12
            // + 1, turns 1 into 12 and 12 into 11.
            hour = step > 0 ? hour % 12 + 1 : (hour + 10) % 12 + 1;
            c.Hour->setText(QString::number(hour));
            break;
        }
        case TimePart::Minute:
        case TimePart::Second: {
            QLineEdit* field = part == TimePart::Minute ? c.Minute : c.Second;
            const int value = std::clamp(field->text().toInt(), 0, 59);
            // Adding 59 modulo 60 is a step down without negatives, so 00 goes to 59 and 59 up
            // goes to 00; text outside 0..59 is clamped first, e.g. '75' steps up to 00.
            field->setText(QString::asprintf("%02d", (value + (step > 0 ? 1 : 59)) % 60));
            break;
        }
        case TimePart::AmPm:
            // Any text other than 'AM' becomes 'AM'.
            c.AmPm->setText(c.AmPm->text() == "AM" ? "PM" : "AM");
            break;
    }
}

// Every change of a part rewrites the time field; leaving the field stores it.
void TfrmMain::TimePartChanged(DateTarget target) {
    // Skipped while TimePickerButtonClick fills the parts.
    if (fillingTimePicker_) return;
    const DateControls c = ControlsOf(*ui, target);
    // e.g. '3', '07', '09' and 'PM' compose '3:07:09 PM'; when ReadTimeOfDay cannot read the
    // result the time field keeps its text.
    const QString composed = c.Hour->text() + ":" + c.Minute->text() + ":" + c.Second->text() + " " + c.AmPm->text();
    if (const std::optional<core::TTimeOfDay> time = core::ReadTimeOfDay(composed.toStdString()))
        c.Time->setText(TimeText(*time));
}

// --- Handlers ------------------------------------------------------------------------

void TfrmMain::btnFeedPubDateSwitchClick() { SwitchDateMode(DateTarget::Feed); }
// Each handler only forwards to the shared method with its target; BindDateControls connects them
// to the widgets.
void TfrmMain::btnFeedSmartDateClick() { SmartDateClick(DateTarget::Feed); }
void TfrmMain::edtFeedPubDateExit() { PubDateTextExit(DateTarget::Feed); }
void TfrmMain::calFeedPubDateEnter() { PickerEnter(DateTarget::Feed); }
void TfrmMain::calFeedPubDateExit() { PickerExit(DateTarget::Feed); }
void TfrmMain::calFeedPubDateKeyPress(int key) { DateKeyPress(DateTarget::Feed, false, key); }
void TfrmMain::timFeedPubDateEnter() { TimeFieldEnter(DateTarget::Feed); }
void TfrmMain::timFeedPubDateExit() { TimeFieldExit(DateTarget::Feed); }
void TfrmMain::timFeedPubDateKeyPress(int key) { DateKeyPress(DateTarget::Feed, true, key); }
void TfrmMain::timFeedPubDateButtonClick() { TimePickerButtonClick(DateTarget::Feed); }
void TfrmMain::spnFeedTimeHourUpButtonClick() { StepTimePart(DateTarget::Feed, TimePart::Hour, 1); }
void TfrmMain::spnFeedTimeHourDownButtonClick() { StepTimePart(DateTarget::Feed, TimePart::Hour, -1); }
void TfrmMain::spnFeedTimeMinuteUpButtonClick() { StepTimePart(DateTarget::Feed, TimePart::Minute, 1); }
void TfrmMain::spnFeedTimeMinuteDownButtonClick() { StepTimePart(DateTarget::Feed, TimePart::Minute, -1); }
void TfrmMain::spnFeedTimeSecondUpButtonClick() { StepTimePart(DateTarget::Feed, TimePart::Second, 1); }
void TfrmMain::spnFeedTimeSecondDownButtonClick() { StepTimePart(DateTarget::Feed, TimePart::Second, -1); }
void TfrmMain::spnFeedTimeAmPmUpButtonClick() { StepTimePart(DateTarget::Feed, TimePart::AmPm, 1); }
void TfrmMain::spnFeedTimeAmPmDownButtonClick() { StepTimePart(DateTarget::Feed, TimePart::AmPm, -1); }
void TfrmMain::edtFeedTimeHourChange() { TimePartChanged(DateTarget::Feed); }
void TfrmMain::edtFeedTimeMinuteChange() { TimePartChanged(DateTarget::Feed); }
void TfrmMain::edtFeedTimeSecondChange() { TimePartChanged(DateTarget::Feed); }
void TfrmMain::EdtFeedTimeAmPmChange() { TimePartChanged(DateTarget::Feed); }
// The OK button does what leaving the time field does, so the panel closes only on a readable
// time.
void TfrmMain::btnFeedTimeOkClick() { TimeFieldExit(DateTarget::Feed); }

// The item handlers mirror the feed ones with DateTarget::Item.
void TfrmMain::btnItemPubDateSwitchClick() { SwitchDateMode(DateTarget::Item); }
void TfrmMain::btnItemSmartDateClick() { SmartDateClick(DateTarget::Item); }
void TfrmMain::edtItemPubDateExit() { PubDateTextExit(DateTarget::Item); }
void TfrmMain::calItemPubDateEnter() { PickerEnter(DateTarget::Item); }
void TfrmMain::calItemPubDateExit() { PickerExit(DateTarget::Item); }
void TfrmMain::calItemPubDateKeyPress(int key) { DateKeyPress(DateTarget::Item, false, key); }
void TfrmMain::timItemPubDateEnter() { TimeFieldEnter(DateTarget::Item); }
void TfrmMain::timItemPubDateExit() { TimeFieldExit(DateTarget::Item); }
void TfrmMain::timItemPubDateKeyPress(int key) { DateKeyPress(DateTarget::Item, true, key); }
void TfrmMain::timItemPubDateButtonClick() { TimePickerButtonClick(DateTarget::Item); }
void TfrmMain::spnItemTimeHourUpButtonClick() { StepTimePart(DateTarget::Item, TimePart::Hour, 1); }
void TfrmMain::spnItemTimeHourDownButtonClick() { StepTimePart(DateTarget::Item, TimePart::Hour, -1); }
void TfrmMain::spnItemTimeMinuteUpButtonClick() { StepTimePart(DateTarget::Item, TimePart::Minute, 1); }
void TfrmMain::spnItemTimeMinuteDownButtonClick() { StepTimePart(DateTarget::Item, TimePart::Minute, -1); }
void TfrmMain::spnItemTimeSecondUpButtonClick() { StepTimePart(DateTarget::Item, TimePart::Second, 1); }
void TfrmMain::spnItemTimeSecondDownButtonClick() { StepTimePart(DateTarget::Item, TimePart::Second, -1); }
void TfrmMain::spnItemTimeAmPmUpButtonClick() { StepTimePart(DateTarget::Item, TimePart::AmPm, 1); }
void TfrmMain::spnItemTimeAmPmDownButtonClick() { StepTimePart(DateTarget::Item, TimePart::AmPm, -1); }
void TfrmMain::edtItemTimeHourChange() { TimePartChanged(DateTarget::Item); }
void TfrmMain::edtItemTimeMinuteChange() { TimePartChanged(DateTarget::Item); }
void TfrmMain::edtItemTimeSecondChange() { TimePartChanged(DateTarget::Item); }
void TfrmMain::edtItemTimeAmPmChange() { TimePartChanged(DateTarget::Item); }
void TfrmMain::btnItemTimeOkClick() { TimeFieldExit(DateTarget::Item); }

// --- Wiring --------------------------------------------------------------------------

void TfrmMain::BindDateControls() {
    using Handler = void (TfrmMain::*)();
    using KeyHandler = void (TfrmMain::*)(int);
    // One row per target, holding the handlers and the buttons ControlsOf does not return; walking
    // the rows gives both targets the same connections.
    struct Wiring {
        DateTarget Target;
        Handler TextExit, Switch, SmartDate, PickerEnter, PickerExit, TimeEnter, TimeExit, TimeButton, Ok;
        KeyHandler PickerKey, TimeKey;
        Handler HourUp, HourDown, MinuteUp, MinuteDown, SecondUp, SecondDown, AmPmUp, AmPmDown;
        Handler HourChange, MinuteChange, SecondChange, AmPmChange;
        QToolButton *HourUpButton, *HourDownButton, *MinuteUpButton, *MinuteDownButton, *SecondUpButton,
            *SecondDownButton, *AmPmUpButton, *AmPmDownButton, *SmartDateButton, *OkButton;
    };
    const Wiring wirings[] = {
        {DateTarget::Feed, &TfrmMain::edtFeedPubDateExit, &TfrmMain::btnFeedPubDateSwitchClick,
         &TfrmMain::btnFeedSmartDateClick, &TfrmMain::calFeedPubDateEnter, &TfrmMain::calFeedPubDateExit,
         &TfrmMain::timFeedPubDateEnter, &TfrmMain::timFeedPubDateExit, &TfrmMain::timFeedPubDateButtonClick,
         &TfrmMain::btnFeedTimeOkClick, &TfrmMain::calFeedPubDateKeyPress, &TfrmMain::timFeedPubDateKeyPress,
         &TfrmMain::spnFeedTimeHourUpButtonClick, &TfrmMain::spnFeedTimeHourDownButtonClick,
         &TfrmMain::spnFeedTimeMinuteUpButtonClick, &TfrmMain::spnFeedTimeMinuteDownButtonClick,
         &TfrmMain::spnFeedTimeSecondUpButtonClick, &TfrmMain::spnFeedTimeSecondDownButtonClick,
         &TfrmMain::spnFeedTimeAmPmUpButtonClick, &TfrmMain::spnFeedTimeAmPmDownButtonClick,
         &TfrmMain::edtFeedTimeHourChange, &TfrmMain::edtFeedTimeMinuteChange, &TfrmMain::edtFeedTimeSecondChange,
         &TfrmMain::EdtFeedTimeAmPmChange, ui->spnFeedTimeHourUp, ui->spnFeedTimeHourDown, ui->spnFeedTimeMinuteUp,
         ui->spnFeedTimeMinuteDown, ui->spnFeedTimeSecondUp, ui->spnFeedTimeSecondDown, ui->spnFeedTimeAmPmUp,
         ui->spnFeedTimeAmPmDown, ui->btnFeedSmartDate, ui->btnFeedTimeOk},
        {DateTarget::Item, &TfrmMain::edtItemPubDateExit, &TfrmMain::btnItemPubDateSwitchClick,
         &TfrmMain::btnItemSmartDateClick, &TfrmMain::calItemPubDateEnter, &TfrmMain::calItemPubDateExit,
         &TfrmMain::timItemPubDateEnter, &TfrmMain::timItemPubDateExit, &TfrmMain::timItemPubDateButtonClick,
         &TfrmMain::btnItemTimeOkClick, &TfrmMain::calItemPubDateKeyPress, &TfrmMain::timItemPubDateKeyPress,
         &TfrmMain::spnItemTimeHourUpButtonClick, &TfrmMain::spnItemTimeHourDownButtonClick,
         &TfrmMain::spnItemTimeMinuteUpButtonClick, &TfrmMain::spnItemTimeMinuteDownButtonClick,
         &TfrmMain::spnItemTimeSecondUpButtonClick, &TfrmMain::spnItemTimeSecondDownButtonClick,
         &TfrmMain::spnItemTimeAmPmUpButtonClick, &TfrmMain::spnItemTimeAmPmDownButtonClick,
         &TfrmMain::edtItemTimeHourChange, &TfrmMain::edtItemTimeMinuteChange, &TfrmMain::edtItemTimeSecondChange,
         &TfrmMain::edtItemTimeAmPmChange, ui->spnItemTimeHourUp, ui->spnItemTimeHourDown, ui->spnItemTimeMinuteUp,
         ui->spnItemTimeMinuteDown, ui->spnItemTimeSecondUp, ui->spnItemTimeSecondDown, ui->spnItemTimeAmPmUp,
         ui->spnItemTimeAmPmDown, ui->btnItemSmartDate, ui->btnItemTimeOk},
    };

    for (const Wiring& w : wirings) {
        const DateControls c = ControlsOf(*ui, w.Target);
        // The text field stores through its Exited signal; the picker and time field get
        // DateFieldWatchers below instead.
        connect(c.Text, &TRichField::Exited, this, w.TextExit);
        connect(c.Switch, &QToolButton::clicked, this, w.Switch);
        connect(w.SmartDateButton, &QToolButton::clicked, this, w.SmartDate);
        connect(c.TimeButton, &QToolButton::clicked, this, w.TimeButton);
        connect(w.OkButton, &QToolButton::clicked, this, w.Ok);
        const std::pair<QToolButton*, Handler> steps[] = {
            {w.HourUpButton, w.HourUp},     {w.HourDownButton, w.HourDown}, {w.MinuteUpButton, w.MinuteUp},
            {w.MinuteDownButton, w.MinuteDown}, {w.SecondUpButton, w.SecondUp}, {w.SecondDownButton, w.SecondDown},
            {w.AmPmUpButton, w.AmPmUp},     {w.AmPmDownButton, w.AmPmDown}};
        for (const auto& [button, handler] : steps) connect(button, &QToolButton::clicked, this, handler);
        const std::pair<QLineEdit*, Handler> parts[] = {
            {c.Hour, w.HourChange}, {c.Minute, w.MinuteChange}, {c.Second, w.SecondChange}, {c.AmPm, w.AmPmChange}};
        for (const auto& [field, handler] : parts) {
            // The parts change by their buttons only; clicking them must not leave the time field.
            field->setFocusPolicy(Qt::NoFocus);
            connect(field, &QLineEdit::textChanged, this, handler);
        }

        // The watchers are parented to their fields and need no other owner; each lambda calls the
        // stored member pointer on this.
        new DateFieldWatcher(
            c.Picker, [this, h = w.PickerEnter] { (this->*h)(); }, [this, h = w.PickerExit] { (this->*h)(); },
            [this, h = w.PickerKey](int key) { (this->*h)(key); });
        new DateFieldWatcher(
            c.Time, [this, h = w.TimeEnter] { (this->*h)(); }, [this, h = w.TimeExit] { (this->*h)(); },
            [this, h = w.TimeKey](int key) { (this->*h)(key); });

        // The minimum is set first so that the marker date is in range; a QDateEdit at its minimum
        // shows the special value text, and the empty time field matches ShowInPicker's empty
        // state.
        c.Picker->setMinimumDate(EmptyPickerDate());
        c.Picker->setSpecialValueText(kEmptyPickerText);
        c.Picker->setDate(EmptyPickerDate());
        c.Time->clear();
    }
    // Connected to clicked, not toggled, so only a user click reaches the handler; SetAutoDate
    // calls it itself after setChecked.
    connect(ui->chkFeedAutoDate, &QCheckBox::clicked, this, &TfrmMain::chkFeedAutoDateClick);
}
