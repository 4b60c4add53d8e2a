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

#include "MainPages.h"
#include "core/Globals.h"
#include "core/ProgramSettings.h"
#include "core/SmartDate.h"
#include "feed/FeedModel.h"
#include "feed/text/Dates.h"
#include "ui/TextField.h"

namespace {

// The picker has no empty state of its own: its earliest date stands for
// "no date" and shows the empty text instead.
QDate EmptyPickerDate() { return QDate(1752, 9, 14); }
const char* const kEmptyPickerText = "  /  /    ";

bool PickerEmpty(const QDateEdit* picker) { return picker->date() <= picker->minimumDate(); }

core::TTimeOfDay TimeOfNow() {
    const feed::DateTime now = feed::Now();
    return {now.Hour, now.Minute, now.Second};
}

QString TimeText(const core::TTimeOfDay& time) { return QString::fromStdString(core::LongTimeText(time)); }

std::optional<core::TTimeOfDay> ReadTimeField(const QLineEdit* field) {
    return core::ReadTimeOfDay(field->text().toStdString());
}

// The date text of the picker's day at a time of day.
std::string DateText(const QDate& day, const core::TTimeOfDay& time) {
    return feed::FormatRfc822Date({day.year(), day.month(), day.day(), time.Hour, time.Minute, time.Second});
}

// The date a text shows in the picker: whatever the text field would make of
// it when left, so typed forms such as '2026-06-05' show too.
std::optional<feed::DateTime> ShownDate(const std::string& text) {
    return core::ReadPubDate(feed::NormalizeRfc822Date(text));
}

// Puts a date into the picker and the time field, or empties both.
void ShowInPicker(const TDatePanel::Controls& c, const std::optional<feed::DateTime>& date) {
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
                if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) exit_();
                break;
            }
            case QEvent::KeyPress:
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

// --- Construction and wiring -------------------------------------------------------

TDatePanel::TDatePanel(TfrmMain& main, DateTarget target, const Controls& controls, QWidget* host, int helpContext)
    : QObject(host), main_(main), target_(target), c_(controls) {
    timePicker_ = new TTimePicker(host, target_ == DateTarget::Feed ? "Feed" : "Item", helpContext);
    timePicker_->hide();
    const Ui::TTimePicker& picker = timePicker_->Form();
    hour_ = picker.edtTimeHour;
    minute_ = picker.edtTimeMinute;
    second_ = picker.edtTimeSecond;
    amPm_ = picker.EdtTimeAmPm;
    // The picker controls wait until the date is switched to picker mode.
    for (QWidget* hidden : std::initializer_list<QWidget*>{c_.Picker, c_.Time, c_.TimeButton}) hidden->hide();
}

void TDatePanel::Bind(const Handlers& h) {
    const Ui::TTimePicker& picker = timePicker_->Form();
    connect(c_.Text, &TRichField::Exited, this, h.TextExit);
    connect(c_.Switch, &QToolButton::clicked, this, h.Switch);
    connect(c_.SmartDate, &QToolButton::clicked, this, h.SmartDate);
    connect(c_.TimeButton, &QToolButton::clicked, this, h.TimeButton);
    connect(picker.btnTimeOk, &QToolButton::clicked, this, h.Ok);
    const std::pair<QToolButton*, const std::function<void()>*> steps[] = {
        {picker.spnTimeHourUp, &h.HourUp},         {picker.spnTimeHourDown, &h.HourDown},
        {picker.spnTimeMinuteUp, &h.MinuteUp},     {picker.spnTimeMinuteDown, &h.MinuteDown},
        {picker.spnTimeSecondUp, &h.SecondUp},     {picker.spnTimeSecondDown, &h.SecondDown},
        {picker.spnTimeAmPmUp, &h.AmPmUp},         {picker.spnTimeAmPmDown, &h.AmPmDown}};
    for (const auto& [button, handler] : steps) connect(button, &QToolButton::clicked, this, *handler);
    const std::pair<QLineEdit*, const std::function<void()>*> parts[] = {
        {hour_, &h.HourChange}, {minute_, &h.MinuteChange}, {second_, &h.SecondChange}, {amPm_, &h.AmPmChange}};
    for (const auto& [field, handler] : parts) {
        // The parts change by their buttons only; clicking them must not leave the time field.
        field->setFocusPolicy(Qt::NoFocus);
        connect(field, &QLineEdit::textChanged, this, *handler);
    }
    new DateFieldWatcher(c_.Picker, h.PickerEnter, h.PickerExit, h.PickerKey);
    new DateFieldWatcher(c_.Time, h.TimeEnter, h.TimeExit, h.TimeKey);

    c_.Picker->setMinimumDate(EmptyPickerDate());
    c_.Picker->setSpecialValueText(kEmptyPickerText);
    c_.Picker->setDate(EmptyPickerDate());
    c_.Time->clear();
}

// --- The date and the model ---------------------------------------------------------

void TDatePanel::Show(const std::string& pubDate) {
    c_.Text->SetText(QString::fromStdString(pubDate));
    ShowInPicker(c_, ShownDate(pubDate));
}

std::string* TDatePanel::PubDate() const {
    if (!core::CurrentFeed) return nullptr;
    if (target_ == DateTarget::Feed) return &core::CurrentFeed->Channel->PubDate;
    // The item the date field showed, also while the selection is moving on.
    feed::TFeedItem* item = main_.Items().EditedItem();
    return item ? &item->PubDate : nullptr;
}

void TDatePanel::StorePubDate(const std::string& text) {
    std::string* pubDate = PubDate();
    if (!pubDate || *pubDate == text) return;
    core::FeedChanged = true;
    *pubDate = text;
    AfterDateChange();
}

// A date the user set stops the automatic channel date; an item's date moves it.
void TDatePanel::AfterDateChange() {
    if (target_ == DateTarget::Feed) main_.Feeds().SetAutoDate(false);
    else main_.Feeds().UpdateAutoPubDate();
}

// --- Smart dates ---------------------------------------------------------------------

void TDatePanel::ApplySmartDate(int dateRule, int dateX, int timeRule) {
    std::string* pubDate = PubDate();
    if (!pubDate) return;
    const std::optional<feed::DateTime> date = core::SmartDate({dateRule, dateX, timeRule}, feed::Now());
    if (!date) return;
    const std::string text = feed::FormatRfc822Date(*date);
    *pubDate = text;
    Show(text);
    core::FeedChanged = true;
    AfterDateChange();
}

// The open feed's own rule, unless it is not set: then the rule for all feeds.
void TDatePanel::SmartDateClick() {
    if (!core::CurrentFeed) return;
    const feed::TFeedInfo& info = *core::CurrentFeed->FeedInfo;
    const core::TProgramSettings& all = *core::Settings;
    core::TSmartDateRule rule =
        target_ == DateTarget::Feed
            ? core::TSmartDateRule{info.FeedSmartDateDate, info.FeedSmartDateDateX, info.FeedSmartDateTime}
            : core::TSmartDateRule{info.ItemSmartDateDate, info.ItemSmartDateDateX, info.ItemSmartDateTime};
    if (!core::SmartDateRuleSet(rule))
        rule = target_ == DateTarget::Feed
                   ? core::TSmartDateRule{all.FeedSmartDateDate, all.FeedSmartDateDateX, all.FeedSmartDateTime}
                   : core::TSmartDateRule{all.ItemSmartDateDate, all.ItemSmartDateDateX, all.ItemSmartDateTime};
    ApplySmartDate(rule.Date, rule.DateX, rule.Time);
}

// --- Text mode and picker mode -------------------------------------------------------

void TDatePanel::PubDateTextExit() {
    const QString normal = QString::fromStdString(feed::NormalizeRfc822Date(c_.Text->Text().toStdString()));
    if (normal != c_.Text->Text()) c_.Text->SetText(normal);
    StorePubDate(normal.toStdString());
}

void TDatePanel::SwitchDateMode() {
    AsPicker = !AsPicker;
    if (AsPicker) {
        ShowInPicker(c_, ShownDate(c_.Text->Text().toStdString()));
        c_.Picker->show();
        c_.Time->show();
        c_.TimeButton->show();
        c_.Text->hide();
        c_.Switch->setToolTip("Switch to Text Date");
        return;
    }
    // The picker's day with the time field's time; a day without a readable time is taken at midnight.
    c_.Picker->interpretText();
    if (!PickerEmpty(c_.Picker))
        c_.Text->SetText(QString::fromStdString(
            DateText(c_.Picker->date(), ReadTimeField(c_.Time).value_or(core::TTimeOfDay{}))));
    c_.Text->show();
    c_.Picker->hide();
    c_.Time->hide();
    c_.TimeButton->hide();
    timePicker_->hide();
    c_.Switch->setToolTip("Switch to Date Picker");
}

void TDatePanel::PickerEnter() {
    if (!PickerEmpty(c_.Picker)) return;
    const feed::DateTime now = feed::Now();
    c_.Picker->setDate(QDate(now.Year, now.Month, now.Day));
}

void TDatePanel::TimeFieldEnter() {
    if (c_.Time->text().trimmed().isEmpty()) c_.Time->setText(TimeText(TimeOfNow()));
}

void TDatePanel::PickerExit() {
    if (dateExitBusy_) return;
    dateExitBusy_ = true;
    c_.Picker->interpretText();
    if (!PickerEmpty(c_.Picker)) {
        if (c_.Time->text().trimmed().isEmpty()) c_.Time->setText(TimeText(TimeOfNow()));
        if (const std::optional<core::TTimeOfDay> time = ReadTimeField(c_.Time))
            StorePubDate(DateText(c_.Picker->date(), *time));
        else
            ReportInvalidTime();
    }
    dateExitBusy_ = false;
}

void TDatePanel::TimeFieldExit() {
    if (dateExitBusy_) return;
    dateExitBusy_ = true;
    if (const std::optional<core::TTimeOfDay> time = ReadTimeField(c_.Time)) {
        c_.Time->setText(TimeText(*time));
        c_.Picker->interpretText();
        // Without a day there is no date to store yet; the picker's exit stores it.
        if (!PickerEmpty(c_.Picker)) StorePubDate(DateText(c_.Picker->date(), *time));
        timePicker_->hide();
    } else {
        ReportInvalidTime();
    }
    dateExitBusy_ = false;
}

void TDatePanel::ReportInvalidTime() {
    main_.dlgMessage->Execute(TMsgKind::Error, TMsgButtons::Ok, "Invalid time.");
    c_.Time->setFocus(Qt::OtherFocusReason);
}

void TDatePanel::DateKeyPress(bool timeField, int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    if (timeField) TimeFieldExit();
    else PickerExit();
}

// --- The time picker panel -----------------------------------------------------------

void TDatePanel::TimePickerButtonClick() {
    if (!timePicker_->isHidden()) {
        timePicker_->hide();
        return;
    }
    // An empty or unreadable time field starts the panel at the current time.
    std::optional<core::TTimeOfDay> time = ReadTimeField(c_.Time);
    if (!time) {
        time = TimeOfNow();
        c_.Time->setText(TimeText(*time));
    }
    const int hour12 = time->Hour % 12 == 0 ? 12 : time->Hour % 12;
    fillingTimePicker_ = true;
    hour_->setText(QString::number(hour12));
    minute_->setText(QString::asprintf("%02d", time->Minute));
    second_->setText(QString::asprintf("%02d", time->Second));
    amPm_->setText(time->Hour < 12 ? "AM" : "PM");
    fillingTimePicker_ = false;
    PlaceTimePicker();
    timePicker_->show();
    timePicker_->raise();
    // Leaving the time field stores the time and closes the panel.
    c_.Time->setFocus(Qt::OtherFocusReason);
}

// The panel opens just below the time field, or just above it when the page
// ends there (the date is the last row of both "Required" pages).
void TDatePanel::PlaceTimePicker() {
    QWidget* page = timePicker_->parentWidget();
    timePicker_->resize(timePicker_->sizeHint().expandedTo(timePicker_->minimumSizeHint()));
    const QSize size = timePicker_->size();
    const QPoint field = c_.Time->mapTo(page, QPoint(0, 0));
    const int x = std::clamp(field.x(), 0, std::max(0, page->width() - size.width()));
    int y = field.y() + c_.Time->height() + 2;
    if (y + size.height() > page->height()) y = field.y() - size.height() - 2;
    timePicker_->move(x, std::clamp(y, 0, std::max(0, page->height() - size.height())));
}

void TDatePanel::StepTimePart(TimePart part, int step) {
    switch (part) {
        case TimePart::Hour: {
            int hour = hour_->text().toInt();
            if (hour < 1 || hour > 12) hour = 12;
            hour = step > 0 ? hour % 12 + 1 : (hour + 10) % 12 + 1;
            hour_->setText(QString::number(hour));
            break;
        }
        case TimePart::Minute:
        case TimePart::Second: {
            QLineEdit* field = part == TimePart::Minute ? minute_ : second_;
            const int value = std::clamp(field->text().toInt(), 0, 59);
            field->setText(QString::asprintf("%02d", (value + (step > 0 ? 1 : 59)) % 60));
            break;
        }
        case TimePart::AmPm:
            amPm_->setText(amPm_->text() == "AM" ? "PM" : "AM");
            break;
    }
}

// Every change of a part rewrites the time field; leaving the field stores it.
void TDatePanel::TimePartChanged() {
    if (fillingTimePicker_) return;
    const QString composed = hour_->text() + ":" + minute_->text() + ":" + second_->text() + " " + amPm_->text();
    if (const std::optional<core::TTimeOfDay> time = core::ReadTimeOfDay(composed.toStdString()))
        c_.Time->setText(TimeText(*time));
}

