#pragma once
// The item editor: the "Required" and "Optional" pages of the item selected
// in the item list. Every field writes itself into that item when it is left.

#include <QTabWidget>
#include <cstdint>
#include <memory>
#include <string>

struct TItemEditorForm;
namespace feed {
struct TFeedItem;
struct EnclosureInfo;
}  // namespace feed
namespace ui {
class WaitCursor;
}
class QWidget;
class TDatePanel;
class TPodcastPage;
class TfrmMain;

class TItemEditor : public QTabWidget {
    Q_OBJECT
public:
    explicit TItemEditor(QWidget* parent = nullptr);
    ~TItemEditor() override;
    void Attach(TfrmMain* main);
    TItemEditorForm& Form() const { return *ui; }
    // The item's publication date.
    TDatePanel& Date() const { return *date_; }
    // The "Podcast" page.
    TPodcastPage& Podcast() const { return *podcast_; }

    // Fills the fields from the selected item (empties them without one).
    void ShowItem();
    void ApplyItemDefaults();
    void ApplyFeedItemDefaults();

    // Field exits: each writes its control into the edited item and marks the
    // feed changed when the value differs; the title also renames its list line.
    void edtItemTitleExit();
    void edtItemDescriptionExit();
    void edtItemLinkExit();
    void edtItemCategoryExit();
    void edtItemCategoryDomainExit();
    void edtItemGuidExit();
    void edtItemSourceExit();
    void edtItemSourceUrlExit();
    void edtItemEnclosureUrlExit();
    void edtItemEnclosureLengthExit();
    void edtItemEnclosureTypeExit();
    void edtItemAuthorExit();
    void edtItemCommentsExit();
    void chkItemGuidIsPermaLinkClick();
    void edtItemCategoryValuesClick();
    void edtItemGuidValuesClick();
    void edtItemSourceValuesClick();
    void edtItemEnclosureValuesClick();
    void edtItemCategoryValuesKeyPress();
    void edtItemGuidValuesKeyPress();
    void edtItemSourceValuesKeyPress();
    void edtItemEnclosureValuesKeyPress();
    void pnlItemCategoryExit(QWidget* now);
    void pnlItemGuidExit(QWidget* now);
    void pnlItemSourceExit(QWidget* now);
    void pnlItemEnclosureExit(QWidget* now);
    void tabItemsOptionalMouseDown();

    // Asks the enclosure's server for its length and type on a worker thread,
    // with the hourglass, and fills both fields as if typed; pressed while
    // asking, gives the question up and leaves the fields as they are.
    void btnItemEnclosureFetchClick();
    // Gives up the question under way, if any; Esc does the same.
    void CancelEnclosureFetch();
    bool EnclosureFetchRunning() const;

    // The item's date controls.
    void btnItemPubDateSwitchClick();
    void btnItemSmartDateClick();
    void edtItemPubDateExit();
    void calItemPubDateEnter();
    void calItemPubDateExit();
    void calItemPubDateKeyPress(int key);
    void timItemPubDateEnter();
    void timItemPubDateExit();
    void timItemPubDateKeyPress(int key);
    void timItemPubDateButtonClick();
    void spnItemTimeHourUpButtonClick();
    void spnItemTimeHourDownButtonClick();
    void spnItemTimeMinuteUpButtonClick();
    void spnItemTimeMinuteDownButtonClick();
    void spnItemTimeSecondUpButtonClick();
    void spnItemTimeSecondDownButtonClick();
    void spnItemTimeAmPmUpButtonClick();
    void spnItemTimeAmPmDownButtonClick();
    void edtItemTimeHourChange();
    void edtItemTimeMinuteChange();
    void edtItemTimeSecondChange();
    void edtItemTimeAmPmChange();
    void btnItemTimeOkClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct EnclosureFetches;
    void EnclosureFetchDone(const feed::EnclosureInfo& info, uint64_t ticket);
    void EndEnclosureFetch();

    // Stores an item value that differs; true when it did.
    bool StoreItemValue(std::string feed::TFeedItem::*member, const std::string& value);
    void BindDate();

    std::unique_ptr<TItemEditorForm> ui;
    TfrmMain* main_ = nullptr;
    TDatePanel* date_ = nullptr;
    TPodcastPage* podcast_ = nullptr;

    // What the window and its enclosure threads share; see TItemEditor.cpp.
    std::shared_ptr<EnclosureFetches> fetches_;
    // The question under way: its number, its item and address, its hourglass.
    uint64_t fetchTicket_ = 0;
    bool fetchRunning_ = false;
    const feed::TFeedItem* fetchItem_ = nullptr;
    std::string fetchUrl_;
    std::unique_ptr<ui::WaitCursor> fetchCursor_;
};
