#pragma once
// One publication date of the editors: its text field, or in picker mode its
// calendar and time field with the time picker panel, the switch between the
// two and the smart date button. The channel editor and the item editor have
// one each; they differ in the date they edit and in what a change sets off.

#include <QObject>
#include <functional>
#include <string>

class QDateEdit;
class QLineEdit;
class QToolButton;
class QWidget;
class TRichField;
class TTimePicker;
class TfrmMain;

enum class DateTarget { Feed, Item };

class TDatePanel : public QObject {
    Q_OBJECT
public:
    struct Controls {
        TRichField* Text;
        QDateEdit* Picker;
        QLineEdit* Time;
        QToolButton* TimeButton;
        QToolButton* Switch;
        QToolButton* SmartDate;
    };
    enum class TimePart { Hour, Minute, Second, AmPm };

    // The time picker floats over `host`, the page the date is on.
    TDatePanel(TfrmMain& main, DateTarget target, const Controls& controls, QWidget* host, int helpContext);

    // Fills the text field, the picker and the time field from a PubDate text.
    void Show(const std::string& pubDate);
    // Sets the date by a smart date rule; a rule that gives no date leaves it as it is.
    void ApplySmartDate(int dateRule, int dateX, int timeRule);
    TTimePicker* TimePicker() const { return timePicker_; }
    // The date shows as a calendar and a time field instead of text.
    bool AsPicker = false;

    // The editor's handlers of the controls, connected by Bind.
    struct Handlers {
        std::function<void()> TextExit, Switch, SmartDate, PickerEnter, PickerExit, TimeEnter, TimeExit, TimeButton, Ok;
        std::function<void(int)> PickerKey, TimeKey;
        std::function<void()> HourUp, HourDown, MinuteUp, MinuteDown, SecondUp, SecondDown, AmPmUp, AmPmDown;
        std::function<void()> HourChange, MinuteChange, SecondChange, AmPmChange;
    };
    void Bind(const Handlers& handlers);

    // What the controls do; the editors' handlers call these.
    void SwitchDateMode();
    void SmartDateClick();
    void PubDateTextExit();
    void PickerEnter();
    void PickerExit();
    void TimeFieldEnter();
    void TimeFieldExit();
    void DateKeyPress(bool timeField, int key);
    void TimePickerButtonClick();
    void StepTimePart(TimePart part, int step);
    void TimePartChanged();

private:
    // The PubDate this panel edits: the channel's or the edited item's; null without one.
    std::string* PubDate() const;
    // Stores a date text the user made; on a change the feed counts as changed
    // and the automatic channel date reacts.
    void StorePubDate(const std::string& text);
    void AfterDateChange();
    void PlaceTimePicker();
    // The "Invalid time." box, with the focus back in the time field.
    void ReportInvalidTime();

    TfrmMain& main_;
    const DateTarget target_;
    const Controls c_;
    TTimePicker* timePicker_;
    QLineEdit* hour_;
    QLineEdit* minute_;
    QLineEdit* second_;
    QLineEdit* amPm_;
    bool fillingTimePicker_ = false;  // the four parts are being set together
    bool dateExitBusy_ = false;       // an exit handler of the picker or time field is running
};
