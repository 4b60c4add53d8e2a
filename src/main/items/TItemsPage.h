#pragma once
// The "Items" page: the list of the open feed's items beside the item editor,
// and the item commands (new, clone, delete, move, undo). The selected line is
// the item the editor shows.

#include <QWidget>
#include <memory>
#include <string>

namespace Ui {
class TItemsPage;
}
namespace feed {
struct TFeedItem;
}
namespace editor {
class TItemHistory;
}
class TItemEditor;
class TfrmMain;

class TItemsPage : public QWidget {
    Q_OBJECT
public:
    explicit TItemsPage(QWidget* parent = nullptr);
    ~TItemsPage() override;
    void Attach(TfrmMain* main);
    Ui::TItemsPage& Form() const { return *ui; }
    TItemEditor& Editor() const;

    // The item at the selected line of lstItems, or null.
    feed::TFeedItem* SelectedItem() const;
    // The item the editor's fields belong to: the selected line's, or, while a
    // change of the selection commits the focused field, the one selected before.
    feed::TFeedItem* EditedItem() const;
    void ShowItemList();
    void InsertNewItem();
    void AddItem();
    // The menu "&New" of the Item menu: AddItem, then the title to type over.
    void NewItem();
    void CloneItem();
    void DeleteItem();
    void MoveItemUp();
    void MoveItemDown();
    // Takes back the last new, clone, delete or move of the item list; false when there was none.
    bool UndoItemOperation();
    editor::TItemHistory& ItemHistory();
    // The selection handler of lstItems (mouse or arrow keys): fills the editor
    // from the selected item and gives the list the focus.
    void lstItemsListBoxClick();
    // Renames the line of the edited item after its title changed.
    void RenameEditedLine(const QString& title);

private:
    int EditedRow() const;
    // Selects a line without running the selection handler.
    void SelectItemRow(int row);
    void ItemRowChanged(int current, int previous);
    // Notes the feed as unchanged for the history when it is; returns the
    // channel's date before an item operation.
    std::string BeforeItemOperation();

    std::unique_ptr<Ui::TItemsPage> ui;
    TfrmMain* main_ = nullptr;
    std::unique_ptr<editor::TItemHistory> itemHistory_;
    bool changingItemRow_ = false;
    int committingRow_ = -1;
};
