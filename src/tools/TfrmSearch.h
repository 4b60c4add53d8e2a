#pragma once
// The "Search" window: finds a text in the main window's edit fields (the
// channel, the item shown or every item, the image) and replaces it one match
// at a time or all at once. It works on the fields, not on the model: a match
// is shown by selecting it in its field, and a replacement is typed into the
// field and written by the field's own exit handling, so every rule of the
// field applies as when the user types. The window is modeless.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

#include "ui/DialogSeams.h"

namespace Ui {
class TfrmSearch;
}
namespace feed {
struct TFeedItem;
}
class QHideEvent;
class QShowEvent;
class TRichField;

class TfrmSearch : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSearch(QWidget* parent = nullptr);
    ~TfrmSearch() override;

    TMessageDialog* dlgMessage;

    Ui::TfrmSearch* Form() const { return ui.get(); }

    // Shows the window without blocking: its place, the scope from the main
    // window's page, "Freeze Dates" from the open feed, and a new search.
    void ShowSearch();

    // The search state, kept between presses while the window is open.
    QString FindText;      // lower-cased (A to Z only)
    QString ReplaceText;   // as typed
    int SearchField = 0;   // code of the field being searched; 0 before the first
    int SearchPos = 1;     // 1-based position in that field where the next search starts
    int SearchItem = 0;    // index of the item being searched
    bool LastFound = false;
    bool NewSearch = true;
    bool ReplaceMode = false;
    bool SilentSearch = false;
    int ReplaceCount = 0;

    // The object name of the main window's field with a search code, or null.
    static const char* FieldName(int code);

public slots:
    void btnFindClick();
    void btnReplaceClick();
    void btnReplaceAllClick();
    void btnCloseClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceWindow();
    void StoreWindowPlace();
    // One search step; true when a match was found (and replaced in replace mode).
    bool SearchStep();
    bool SearchScope(int first, int last);
    bool SearchItems();
    bool SearchEdit(int code);
    // Shows the field: its page, sub-page and pop-out panel.
    void BringIntoView(TRichField* field);
    void SelectItem(int index);
    // The item fields (bit n for code 30 + n) whose values hold the find text;
    // no other field of the item can hold a match.
    uint32_t MatchingItemFields(const feed::TFeedItem& item) const;
    void FillItemFields(int index, uint32_t fields);
    // Runs a command with the buttons disabled and the hourglass shown.
    template <typename Command>
    void Busy(Command command);

    struct Targets;
    std::unique_ptr<Ui::TfrmSearch> ui;
    Targets* targets_ = nullptr;  // while a command runs
    bool stepRunning_ = false;
    bool stepReplaced_ = false;  // the last step replaced a match
    bool nextFound_ = true;      // and the step after that replacement found another
    bool partialItem_ = false;   // the item page shows only some fields of the selected item
    uint32_t itemFields_ = 0;    // which ones
};
