// The item editor: the items list and the item's "Required" and "Optional"
// pages. The selected line of the list is the item the editor shows; every
// field writes itself into that item when it is left.
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <optional>

#include "EditorFields.h"
#include "items/ItemHistory.h"
#include "MainPages.h"
#include "core/Globals.h"
#include "core/ProgramSettings.h"
#include "core/TextHelpers.h"
#include "feed/text/Dates.h"
#include "ui/BusyGuards.h"
#include "ui/TextField.h"

using editor::ExitRule;
using editor::ExitValue;
using editor::TCompoundPanel;
using editor::TEventHook;

namespace {

// Row changes the editor makes itself are no selection by the user.
class OwnRowChange {
public:
    // Saves the flag's value and sets it; the destructor puts the saved value back, so a guard
    // nested inside another, as in ShowItemList calling InsertNewItem, leaves the flag set until
    // the outer guard ends.
    explicit OwnRowChange(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~OwnRowChange() { flag_ = was_; }
    OwnRowChange(const OwnRowChange&) = delete;
    OwnRowChange& operator=(const OwnRowChange&) = delete;

private:
    bool& flag_;
    bool was_;
};

// Null while no feed is open; every caller tests for that before indexing.
std::vector<std::unique_ptr<feed::TFeedItem>>* OpenItems() {
    return core::CurrentFeed ? &core::CurrentFeed->Channel->Items : nullptr;
}

QString Text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

TItemsPage::TItemsPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TItemsPage>()) { ui->setupUi(this); }

TItemsPage::~TItemsPage() = default;

TItemEditor& TItemsPage::Editor() const { return *ui->pgcItem; }

// main_ must be set before the selection handler can run, since ItemRowChanged and
// lstItemsListBoxClick use it.
void TItemsPage::Attach(TfrmMain* main) {
    main_ = main;
    Editor().Attach(main);
    // Lines of one height: a list of many thousand items lays out at once.
    ui->lstItems->setUniformItemSizes(true);
    connect(ui->lstItems->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // A row of -1 comes through when the list has no current line, for example after
                // clear().
                ItemRowChanged(current.row(), previous.row());
            });
}

void TItemsPage::RenameEditedLine(const QString& title) {
    // EditedRow rather than currentRow, so a title committed during a change of selection renames
    // the line it came from; a row out of range gives no line and nothing is renamed.
    if (QListWidgetItem* line = ui->lstItems->item(EditedRow())) line->setText(title);
}

// --- Selection ---------------------------------------------------------------------------

int TItemsPage::EditedRow() const { return committingRow_ >= 0 ? committingRow_ : ui->lstItems->currentRow(); }

feed::TFeedItem* TItemsPage::SelectedItem() const {
    const int row = ui->lstItems->currentRow();
    auto* items = OpenItems();
    if (!items || row < 0) return nullptr;
    // A row past the end of the items gives null rather than reading outside the vector.
    return row < static_cast<int>(items->size()) ? (*items)[row].get() : nullptr;
}

feed::TFeedItem* TItemsPage::EditedItem() const {
    const int row = EditedRow();
    auto* items = OpenItems();
    if (!items || row < 0) return nullptr;
    return row < static_cast<int>(items->size()) ? (*items)[row].get() : nullptr;
}

void TItemsPage::SelectItemRow(int row) {
    // The guard makes ItemRowChanged ignore this change, so the caller decides whether to refill
    // the editor.
    OwnRowChange own(changingItemRow_);
    ui->lstItems->setCurrentRow(row);
}

void TItemsPage::ItemRowChanged(int current, int previous) {
    // Row changes under a guard are ignored, and so is -1 from a cleared list.
    if (changingItemRow_ || current < 0) return;
    // A field still being edited belongs to the item it showed, not to the one
    // selected now.
    QWidget* focused = QApplication::focusWidget();
    if (focused && ui->pgcItem->isAncestorOf(focused)) {
        committingRow_ = previous;
        main_->CommitField();
        committingRow_ = -1;
    }
    lstItemsListBoxClick();
}

void TItemsPage::lstItemsListBoxClick() {
    {
        // The busy guard ends with its scope, before the list takes the focus back.
        const ui::BusyWhile busy(main_->Form()->pgcMain);  // while the editor is filled
        Editor().ShowItem();
    }
    ui->lstItems->setFocus();
}

// --- Filling ------------------------------------------------------------------------------

void TItemsPage::ShowItemList() {
    // Held to the end, so clearing, adding and selecting lines never run the handler; the editor
    // is filled explicitly at the end.
    OwnRowChange own(changingItemRow_);
    // Other items, or the same ones read anew: what was done to the list before is no longer there to take back.
    ItemHistory().Clear();
    ui->lstItems->clear();
    auto* items = OpenItems();
    if (!items) return;
    if (items->empty()) {
        // InsertNewItem shows the new item itself, so nothing more is done here.
        InsertNewItem();
        return;
    }
    QStringList titles;
    titles.reserve(static_cast<qsizetype>(items->size()));
    for (const auto& item : *items) titles << Text(item->Title);
    ui->lstItems->addItems(titles);
    // Lets pending events run after the many lines were added, before the first line is selected
    // and shown.
    QApplication::processEvents();
    ui->lstItems->setCurrentRow(0);
    Editor().ShowItem();
}

// --- Item commands -------------------------------------------------------------------------

void TItemsPage::InsertNewItem() {
    auto* items = OpenItems();
    if (!items) return;
    auto item = std::make_unique<feed::TFeedItem>();
    item->Title = "(untitled)";
    item->PubDate = feed::FormatRfc822Date(feed::Now());
    // Both go in at index 0, so the vector and the list keep the same order row for row.
    items->insert(items->begin(), std::move(item));
    {
        OwnRowChange own(changingItemRow_);
        ui->lstItems->insertItem(0, "(untitled)");
        ui->lstItems->setCurrentRow(0);
    }
    Editor().ApplyItemDefaults();
    Editor().ApplyFeedItemDefaults();
    Editor().ShowItem();
    // Runs after the item has its date, so the channel's automatic date can take the new one into
    // account.
    main_->Feeds().UpdateAutoPubDate();
}

void TItemsPage::AddItem() {
    // The channel date is captured before InsertNewItem, which may update it, so the history can
    // restore the earlier value.
    std::string pubDate = BeforeItemOperation();
    InsertNewItem();
    if (feed::TFeedItem* added = SelectedItem()) ItemHistory().Added(added, std::move(pubDate));
    core::FeedChanged = true;
}

void TItemsPage::NewItem() {
    AddItem();
}

void TItemsPage::CloneItem() {
    const int row = ui->lstItems->currentRow();
    if (!SelectedItem()) return;
    AddItem();
    // The new item is line 0; the cloned one moved one line down.
    auto& items = *OpenItems();
    feed::TFeedItem& clone = *items[0];
    clone = *items[static_cast<size_t>(row) + 1];
    ui->lstItems->item(0)->setText(Text(clone.Title));
    Editor().ShowItem();
    core::FeedChanged = true;
}

void TItemsPage::DeleteItem() {
    auto* items = OpenItems();
    const int row = ui->lstItems->currentRow();
    if (!SelectedItem()) return;
    std::string pubDate = BeforeItemOperation();
    std::unique_ptr<feed::TFeedItem> removed;
    {
        OwnRowChange own(changingItemRow_);
        // The removed item is kept and handed to the history, so the delete can be taken back.
        removed = std::move((*items)[static_cast<size_t>(row)]);
        items->erase(items->begin() + row);
        delete ui->lstItems->takeItem(row);
    }
    const int count = ui->lstItems->count();
    const feed::TFeedItem* placeholder = nullptr;
    if (row < count) {
        SelectItemRow(row);
        Editor().ShowItem();
    } else if (count == 0) {
        // A feed is never shown without an item; the new one goes when the delete is taken back.
        InsertNewItem();
        placeholder = SelectedItem();
    } else {
        SelectItemRow(count - 1);
        Editor().ShowItem();
    }
    // The history gets the row, the item, the placeholder (null unless one was inserted) and the
    // channel date from before the delete.
    ItemHistory().Deleted(row, std::move(removed), placeholder, std::move(pubDate));
    main_->Feeds().UpdateAutoPubDate();
    core::FeedChanged = true;
}

void TItemsPage::MoveItemUp() {
    const int row = ui->lstItems->currentRow();
    if (!SelectedItem() || row == 0) return;
    ItemHistory().Moved(SelectedItem(), -1, BeforeItemOperation());
    core::FeedChanged = true;  // the order is written too
    auto& items = *OpenItems();
    std::swap(items[static_cast<size_t>(row) - 1], items[static_cast<size_t>(row)]);
    // The guard lasts to the end of the function, covering taking out, reinserting and reselecting
    // the line.
    OwnRowChange own(changingItemRow_);
    QListWidgetItem* line = ui->lstItems->takeItem(row);
    ui->lstItems->insertItem(row - 1, line);
    ui->lstItems->setCurrentRow(row - 1);
}

void TItemsPage::MoveItemDown() {
    const int row = ui->lstItems->currentRow();
    // The last line cannot move down.
    if (!SelectedItem() || row + 1 >= ui->lstItems->count()) return;
    ItemHistory().Moved(SelectedItem(), 1, BeforeItemOperation());
    core::FeedChanged = true;
    auto& items = *OpenItems();
    std::swap(items[static_cast<size_t>(row)], items[static_cast<size_t>(row) + 1]);
    OwnRowChange own(changingItemRow_);
    QListWidgetItem* line = ui->lstItems->takeItem(row);
    ui->lstItems->insertItem(row + 1, line);
    ui->lstItems->setCurrentRow(row + 1);
}

// --- Taking operations back -----------------------------------------------------------------

editor::TItemHistory& TItemsPage::ItemHistory() {
    // Created on first use.
    if (!itemHistory_) itemHistory_ = std::make_unique<editor::TItemHistory>();
    return *itemHistory_;
}

std::string TItemsPage::BeforeItemOperation() {
    // A digest is noted only while the feed is unchanged, so an undo that brings the contents back
    // to it can clear FeedChanged again.
    if (!core::FeedChanged) ItemHistory().NoteUnchanged(editor::FeedContentDigest(*core::CurrentFeed));
    return core::CurrentFeed->Channel->PubDate;
}

bool TItemsPage::UndoItemOperation() {
    auto* items = OpenItems();
    if (!items) return false;
    // No value means there was nothing to take back.
    const std::optional<editor::TItemHistory::Undone> undone = ItemHistory().Undo(*items);
    if (!undone) return false;
    {
        OwnRowChange own(changingItemRow_);
        QStringList titles;
        titles.reserve(static_cast<qsizetype>(items->size()));
        for (const auto& item : *items) titles << Text(item->Title);
        ui->lstItems->clear();
        ui->lstItems->addItems(titles);
        if (!items->empty()) ui->lstItems->setCurrentRow(std::max(undone->Row, 0));
    }
    if (items->empty()) InsertNewItem();
    else Editor().ShowItem();
    // Restored after InsertNewItem and ShowItem, which may have changed the channel date through
    // UpdateAutoPubDate.
    core::CurrentFeed->Channel->PubDate = undone->ChannelPubDate;
    main_->Channel().Date().Show(undone->ChannelPubDate);
    // FeedChanged is recomputed by comparing the contents with the digest noted while the feed was
    // unchanged.
    core::FeedChanged = !ItemHistory().IsUnchanged(editor::FeedContentDigest(*core::CurrentFeed));
    return true;
}
