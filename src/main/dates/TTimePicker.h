#pragma once
// The time picker: a small floating panel of hour, minute, second and AM/PM,
// each with its up and down buttons, and OK. The channel's date and the item's
// date each have one; their controls are named after their date
// (edtFeedTimeHour, spnItemTimeAmPmUp...).

#include <QFrame>
#include <memory>

namespace Ui {
class TTimePicker;
}

class TTimePicker : public QFrame {
    Q_OBJECT
public:
    // `owner` ("Feed" or "Item") goes into every control's name; `helpContext`
    // is the help topic of every part.
    TTimePicker(QWidget* parent, const QString& owner, int helpContext);
    ~TTimePicker() override;

    Ui::TTimePicker& Form() const { return *ui; }

private:
    std::unique_ptr<Ui::TTimePicker> ui;
};
