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
#include "ItemHistory.h"
#include "TfrmMain.h"
#include "core/Globals.h"
#include "core/ProgramSettings.h"
#include "core/TextHelpers.h"
#include "feed/text/Dates.h"
#include "ui/BusyGuards.h"
#include "ui/TextField.h"
#include "ui_TfrmMain.h"

using editor::ExitRule;
using editor::ExitValue;
using editor::TCompoundPanel;
using editor::TEventHook;

namespace {

// Row changes the editor makes itself are no selection by the user.
class OwnRowChange {
public:
    // Raises the flag for as long as the guard lives and then puts back the value it found, not
    // false. A guard made while another is alive therefore leaves the flag raised when it ends.
    // ItemRowChanged ignores every row change while the flag is set. Copying is deleted so the
    // value is restored exactly once.
    explicit OwnRowChange(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~OwnRowChange() { flag_ = was_; }
    OwnRowChange(const OwnRowChange&) = delete;
    OwnRowChange& operator=(const OwnRowChange&) = delete;

private:
    // Refers to a flag owned by the window, which outlives every guard made on it.
    bool& flag_;
    bool was_;
};

// Null when no feed is open. SelectedItem and EditedItem return null in that case, which is why
// callers that test one of them first can then dereference this result directly.
std::vector<std::unique_ptr<feed::TFeedItem>>* OpenItems() {
    return core::CurrentFeed ? &core::CurrentFeed->Channel->Items : nullptr;
}

QString Text(const std::string& value) { return QString::fromStdString(value); }
// Takes the field's whole shown text, before any ExitRule is applied.
std::string FieldText(const TRichField* field) { return field->Text().toStdString(); }

// The compound panel of a window whose floating part is `panel`.
TCompoundPanel* CompoundPanelOf(const QObject* window, const QFrame* panel) {
    // Searches every TCompoundPanel child on each call and gives null when none wraps `panel`. The
    // handlers below dereference the result at once, so they rely on BindItemEditor having made
    // one for each of the four panels.
    for (TCompoundPanel* compound : window->findChildren<TCompoundPanel*>())
        if (compound->Panel() == panel) return compound;
    return nullptr;
}

}  // namespace

// --- Selection ---------------------------------------------------------------------------

int TfrmMain::EditedRow() const { return committingRow_ >= 0 ? committingRow_ : ui->lstItems->currentRow(); }

// Uses the list's current line as an index into the feed's items. Gives null when no feed is open,
// when nothing is selected (row -1), or when the row lies past the end of the items.
feed::TFeedItem* TfrmMain::SelectedItem() const {
    const int row = ui->lstItems->currentRow();
    auto* items = OpenItems();
    if (!items || row < 0) return nullptr;
    return row < static_cast<int>(items->size()) ? (*items)[row].get() : nullptr;
}

// Same lookup as SelectedItem, but through EditedRow. While ItemRowChanged commits a field, this
// is the previously selected item, not the one just selected.
feed::TFeedItem* TfrmMain::EditedItem() const {
    const int row = EditedRow();
    auto* items = OpenItems();
    if (!items || row < 0) return nullptr;
    return row < static_cast<int>(items->size()) ? (*items)[row].get() : nullptr;
}

// Moves the selection without running ItemRowChanged; whoever calls this must show the item
// itself.
void TfrmMain::SelectItemRow(int row) {
    OwnRowChange own(changingItemRow_);
    ui->lstItems->setCurrentRow(row);
}

// current is -1 when the list is emptied, and then there is no item to show.
void TfrmMain::ItemRowChanged(int current, int previous) {
    if (changingItemRow_ || current < 0) return;
    // A field still being edited belongs to the item it showed, not to the one
    // selected now.
    QWidget* focused = QApplication::focusWidget();
    if (focused && ui->pgcItem->isAncestorOf(focused)) {
        committingRow_ = previous;
        CommitField();
        // Back to -1 so that later exits follow the current row again.
        committingRow_ = -1;
    }
    lstItemsListBoxClick();
}

void TfrmMain::lstItemsListBoxClick() {
    {
        // The guard is scoped to end before focus goes back to the list.
        const ui::BusyWhile busy(ui->pgcMain);  // while the editor is filled
        ShowItem();
    }
    ui->lstItems->setFocus();
}

// --- Filling ------------------------------------------------------------------------------

void TfrmMain::ShowItemList() {
    // The guard keeps clear() and setCurrentRow(0) from reaching ItemRowChanged; the first item is
    // shown explicitly at the end.
    OwnRowChange own(changingItemRow_);
    // Other items, or the same ones read anew: what was done to the list before is no longer there to take back.
    ItemHistory().Clear();
    ui->lstItems->clear();
    auto* items = OpenItems();
    if (!items) return;
    // An empty feed gets one untitled item, which goes into both the items and the list. This
    // insertion is not recorded in the history.
    if (items->empty()) {
        InsertNewItem();
        return;
    }
    QStringList titles;
    titles.reserve(static_cast<qsizetype>(items->size()));
    for (const auto& item : *items) titles << Text(item->Title);
    ui->lstItems->addItems(titles);
    // Lets pending events run once the titles are in the list and before the first line is
    // selected.
    QApplication::processEvents();
    ui->lstItems->setCurrentRow(0);
    ShowItem();
}

// Reads from the selected item, not the edited one, so each field shows the line that is current
// now.
void TfrmMain::ShowItem() {
    feed::TFeedItem* item = SelectedItem();
    if (!item) return;
    ui->edtItemTitle->SetText(Text(item->Title));
    ui->edtItemDescription->clear();
    ui->edtItemDescription->SetText(Text(core::NormalizeLineBreaks(item->Description)));
    ui->edtItemLink->SetText(Text(item->Link));
    ShowPubDate(DateTarget::Item, item->PubDate);
    ui->edtItemAuthor->SetText(Text(item->Author));
    ui->edtItemGuid->SetText(Text(item->Guid));
    // Showing the box writes its Boolean back: "True" or an unreadable text becomes "true".
    ui->chkItemGuidIsPermaLink->setChecked(feed::PermaLinkValue(item->GuidIsPermaLink));
    chkItemGuidIsPermaLinkClick();
    ui->edtItemGuidValues->SetText(Text(feed::GuidSummary(*item)));
    ui->edtItemCategory->SetText(Text(item->Category));
    ui->edtItemCategoryDomain->SetText(Text(item->CategoryDomain));
    ui->edtItemCategoryValues->SetText(Text(feed::CategorySummary(item->Category, item->CategoryDomain)));
    ui->edtItemSource->SetText(Text(item->Source));
    ui->edtItemSourceUrl->SetText(Text(item->SourceUrl));
    ui->edtItemSourceValues->SetText(Text(feed::SourceSummary(*item)));
    ui->edtItemEnclosureUrl->SetText(Text(item->EnclosureUrl));
    ui->edtItemEnclosureLength->SetText(Text(item->EnclosureLength));
    ui->edtItemEnclosureType->SetText(Text(item->EnclosureType));
    ui->edtItemEnclosureValues->SetText(Text(feed::EnclosureSummary(*item)));
    ui->edtItemComments->SetText(Text(item->Comments));

    // A long description opens at its first line, whatever was scrolled before.
    ui->edtItemDescription->moveCursor(QTextCursor::Start);
    ui->edtItemDescription->verticalScrollBar()->setValue(0);
}

// --- Item commands -------------------------------------------------------------------------

void TfrmMain::InsertNewItem() {
    auto* items = OpenItems();
    if (!items) return;
    auto item = std::make_unique<feed::TFeedItem>();
    item->Title = "(untitled)";
    item->PubDate = feed::FormatRfc822Date(feed::Now());
    items->insert(items->begin(), std::move(item));
    {
        // Keeps setCurrentRow from showing the item before its defaults are filled in.
        OwnRowChange own(changingItemRow_);
        ui->lstItems->insertItem(0, "(untitled)");
        ui->lstItems->setCurrentRow(0);
    }
    ApplyItemDefaults();
    ApplyFeedItemDefaults();
    ShowItem();
    UpdateAutoPubDate();
}

void TfrmMain::AddItem() {
    // The channel date and, for an unchanged feed, its digest are taken before the insert, so Undo
    // can restore both.
    std::string pubDate = BeforeItemOperation();
    InsertNewItem();
    if (feed::TFeedItem* added = SelectedItem()) ItemHistory().Added(added, std::move(pubDate));
    core::FeedChanged = true;
}

void TfrmMain::NewItem() {
    Reached("NewItem");
    AddItem();
}

void TfrmMain::CloneItem() {
    Reached("CloneItem");
    const int row = ui->lstItems->currentRow();
    if (!SelectedItem()) return;
    AddItem();
    // The new item is line 0; the cloned one moved one line down.
    auto& items = *OpenItems();
    feed::TFeedItem& clone = *items[0];
    // Copy assignment overwrites every field of the new item, title and date included, but keeps
    // the object itself. The pointer ItemHistory noted in AddItem therefore still refers to it.
    clone = *items[static_cast<size_t>(row) + 1];
    ui->lstItems->item(0)->setText(Text(clone.Title));
    ShowItem();
    core::FeedChanged = true;
}

void TfrmMain::DeleteItem() {
    Reached("DeleteItem");
    auto* items = OpenItems();
    const int row = ui->lstItems->currentRow();
    if (!SelectedItem()) return;
    std::string pubDate = BeforeItemOperation();
    std::unique_ptr<feed::TFeedItem> removed;
    {
        OwnRowChange own(changingItemRow_);
        // The removed item is kept alive in `removed` so the history can put it back.
        removed = std::move((*items)[static_cast<size_t>(row)]);
        items->erase(items->begin() + row);
        // takeItem hands over the line it removes, so the line is deleted here.
        delete ui->lstItems->takeItem(row);
    }
    const int count = ui->lstItems->count();
    const feed::TFeedItem* placeholder = nullptr;
    // The line that moved up into the deleted row is selected. Example: with five lines, deleting
    // row 4 leaves four, and row 4 is no longer < 4, so the last row 3 is selected.
    if (row < count) {
        SelectItemRow(row);
        ShowItem();
    } else if (count == 0) {
        // A feed is never shown without an item; the new one goes when the delete is taken back.
        InsertNewItem();
        placeholder = SelectedItem();
    } else {
        SelectItemRow(count - 1);
        ShowItem();
    }
    // placeholder is null unless deleting emptied the feed.
    ItemHistory().Deleted(row, std::move(removed), placeholder, std::move(pubDate));
    UpdateAutoPubDate();
    core::FeedChanged = true;
}

// Only the sign counts: any negative delta moves up one line, and zero or any positive delta moves
// down one.
void TfrmMain::MoveItem(int delta) {
    Reached(QString("MoveItem(%1)").arg(delta));
    if (delta < 0) MoveItemUp();
    else MoveItemDown();
}

void TfrmMain::MoveItemUp() {
    const int row = ui->lstItems->currentRow();
    // Row 0 cannot move up.
    if (!SelectedItem() || row == 0) return;
    // BeforeItemOperation has to run before FeedChanged is set on the next line. Otherwise it
    // would never note the digest of the unchanged feed.
    ItemHistory().Moved(SelectedItem(), -1, BeforeItemOperation());
    core::FeedChanged = true;  // the order is written too
    auto& items = *OpenItems();
    // Swapping the owning pointers keeps each item's object, so pointers held by the history stay
    // valid. The list line is moved in the same way so both orders match, and the same item
    // remains shown.
    std::swap(items[static_cast<size_t>(row) - 1], items[static_cast<size_t>(row)]);
    OwnRowChange own(changingItemRow_);
    QListWidgetItem* line = ui->lstItems->takeItem(row);
    ui->lstItems->insertItem(row - 1, line);
    ui->lstItems->setCurrentRow(row - 1);
}

void TfrmMain::MoveItemDown() {
    const int row = ui->lstItems->currentRow();
    // The last row cannot move down.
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

editor::TItemHistory& TfrmMain::ItemHistory() {
    // Made on first use.
    if (!itemHistory_) itemHistory_ = std::make_unique<editor::TItemHistory>();
    return *itemHistory_;
}

std::string TfrmMain::BeforeItemOperation() {
    // The digest is noted only while the feed still matches what was last loaded or saved. This
    // lets Undo later tell when the content has returned to that state. A feed must be open, since
    // CurrentFeed is dereferenced.
    if (!core::FeedChanged) ItemHistory().NoteUnchanged(editor::FeedContentDigest(*core::CurrentFeed));
    // The channel date as it was before the operation, for Undo to restore.
    return core::CurrentFeed->Channel->PubDate;
}

bool TfrmMain::UndoItemOperation() {
    Reached("UndoItemOperation");
    auto* items = OpenItems();
    if (!items) return false;
    // Gives nothing when there is nothing left to take back, and then the list and the editor stay
    // as they are.
    const std::optional<editor::TItemHistory::Undone> undone = ItemHistory().Undo(*items);
    if (!undone) return false;
    {
        OwnRowChange own(changingItemRow_);
        // The whole list is rebuilt from the items, because an undo may insert, remove or reorder
        // them.
        QStringList titles;
        titles.reserve(static_cast<qsizetype>(items->size()));
        for (const auto& item : *items) titles << Text(item->Title);
        ui->lstItems->clear();
        ui->lstItems->addItems(titles);
        // A negative Row from the history is raised to 0.
        if (!items->empty()) ui->lstItems->setCurrentRow(std::max(undone->Row, 0));
    }
    // An undo that empties the feed is followed by a fresh untitled item, as on deleting the last
    // item.
    if (items->empty()) InsertNewItem();
    else ShowItem();
    core::CurrentFeed->Channel->PubDate = undone->ChannelPubDate;
    ShowPubDate(DateTarget::Feed, undone->ChannelPubDate);
    // Compares the digest instead of simply clearing the flag. Undoing back to the saved content
    // clears it, and any other state sets it.
    core::FeedChanged = !ItemHistory().IsUnchanged(editor::FeedContentDigest(*core::CurrentFeed));
    return true;
}

void TfrmMain::ApplyItemDefaults() {
    feed::TFeedItem* item = SelectedItem();
    if (!item) return;
    // Overwrites every optional field with the all-feeds defaults, even an empty one. Title,
    // description and date are left as they are.
    const core::TProgramSettings& settings = *core::Settings;
    item->Link = settings.DefItemLink;
    item->Author = settings.DefItemAuthor;
    item->Guid = settings.DefItemGuid;
    item->GuidIsPermaLink = settings.DefItemGuidIsPermaLink;
    item->Category = settings.DefItemCategory;
    item->CategoryDomain = settings.DefItemCategoryDomain;
    item->Source = settings.DefItemSource;
    item->SourceUrl = settings.DefItemSourceUrl;
    item->EnclosureUrl = settings.DefItemEnclosureUrl;
    item->EnclosureLength = settings.DefItemEnclosureLength;
    item->EnclosureType = settings.DefItemEnclosureType;
    item->Comments = settings.DefItemComments;
}

// The defaults of the open feed's entry in the list of known feeds win over
// the all-feeds defaults, group by group, where they are set.
void TfrmMain::ApplyFeedItemDefaults() {
    feed::TFeedItem* item = SelectedItem();
    const int entry = ui->lstFeeds->currentRow();
    // entry is the line selected in the list of known feeds. With no line selected, or one past
    // the settings' entries, only the all-feeds defaults stay.
    if (!item || entry < 0 || entry >= static_cast<int>(core::Settings->Feeds.size())) return;
    const feed::TFeedInfo& info = *core::Settings->Feeds[static_cast<size_t>(entry)];
    if (!info.DefLink.empty()) item->Link = info.DefLink;
    if (!info.DefAuthor.empty()) item->Author = info.DefAuthor;
    // An attribute follows its main value: it is taken only when the main value is set, and then
    // even if it is empty itself.
    if (!info.DefGuid.empty()) {
        item->Guid = info.DefGuid;
        item->GuidIsPermaLink = info.DefGuidIsPermaLink;
    }
    if (!info.DefCategory.empty()) {
        item->Category = info.DefCategory;
        item->CategoryDomain = info.DefCategoryDomain;
    }
    if (!info.DefSource.empty()) {
        item->Source = info.DefSource;
        item->SourceUrl = info.DefSourceUrl;
    }
    if (!info.DefEnclosureUrl.empty()) {
        item->EnclosureUrl = info.DefEnclosureUrl;
        item->EnclosureLength = info.DefEnclosureLength;
        item->EnclosureType = info.DefEnclosureType;
    }
    if (!info.DefComments.empty()) item->Comments = info.DefComments;
}

// --- Binding ------------------------------------------------------------------------------

void TfrmMain::BindItemEditor() {
    // Lines of one height: a list of many thousand items lays out at once.
    ui->lstItems->setUniformItemSizes(true);
    // previous.row() is -1 when nothing was current before.
    connect(ui->lstItems->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                ItemRowChanged(current.row(), previous.row());
            });

    // Each field's Exited signal is tied to the handler that stores that one field into the edited
    // item.
    const std::vector<std::pair<TRichField*, void (TfrmMain::*)()>> exits = {
        {ui->edtItemTitle, &TfrmMain::edtItemTitleExit},
        {ui->edtItemDescription, &TfrmMain::edtItemDescriptionExit},
        {ui->edtItemLink, &TfrmMain::edtItemLinkExit},
        {ui->edtItemCategory, &TfrmMain::edtItemCategoryExit},
        {ui->edtItemCategoryDomain, &TfrmMain::edtItemCategoryDomainExit},
        {ui->edtItemGuid, &TfrmMain::edtItemGuidExit},
        {ui->edtItemSource, &TfrmMain::edtItemSourceExit},
        {ui->edtItemSourceUrl, &TfrmMain::edtItemSourceUrlExit},
        {ui->edtItemEnclosureUrl, &TfrmMain::edtItemEnclosureUrlExit},
        {ui->edtItemEnclosureLength, &TfrmMain::edtItemEnclosureLengthExit},
        {ui->edtItemEnclosureType, &TfrmMain::edtItemEnclosureTypeExit},
        {ui->edtItemAuthor, &TfrmMain::edtItemAuthorExit},
        {ui->edtItemComments, &TfrmMain::edtItemCommentsExit},
    };
    for (const auto& [field, handler] : exits) connect(field, &TRichField::Exited, this, handler);
    connect(ui->chkItemGuidIsPermaLink, &QCheckBox::clicked, this, &TfrmMain::chkItemGuidIsPermaLinkClick);

    // One compound panel: its widgets, the text that sums them up when it is closed, and the
    // handlers for a click, a typed key and leaving it.
    struct Compound {
        TCompoundPanel::Parts Parts;
        std::function<std::string()> Summary;
        void (TfrmMain::*Click)();
        void (TfrmMain::*KeyPress)();
        void (TfrmMain::*Exit)(QWidget*);
    };
    const Compound compounds[] = {
        {{ui->edtItemCategoryValues, ui->btnItemCategoryValues, ui->pnlItemCategory, ui->edtItemCategory,
          ui->btnItemCategoryClose},
         [this] { return feed::CategorySummary(FieldText(ui->edtItemCategory), FieldText(ui->edtItemCategoryDomain)); },
         &TfrmMain::edtItemCategoryValuesClick, &TfrmMain::edtItemCategoryValuesKeyPress, &TfrmMain::pnlItemCategoryExit},
        {{ui->edtItemGuidValues, ui->btnItemGuidValues, ui->pnlItemGuid, ui->edtItemGuid, ui->btnItemGuidClose},
         [this] {
             // The summaries read the fields' texts, not the item, so they show what has been
             // typed even before the fields are left; the temporary item only carries those
             // values.
             feed::TFeedItem parts;
             parts.Guid = FieldText(ui->edtItemGuid);
             // The tick is read from the box, written the same way chkItemGuidIsPermaLinkClick
             // stores it.
             parts.GuidIsPermaLink = ui->chkItemGuidIsPermaLink->isChecked() ? "true" : "false";
             return feed::GuidSummary(parts);
         },
         &TfrmMain::edtItemGuidValuesClick, &TfrmMain::edtItemGuidValuesKeyPress, &TfrmMain::pnlItemGuidExit},
        {{ui->edtItemSourceValues, ui->btnItemSourceValues, ui->pnlItemSource, ui->edtItemSource,
          ui->btnItemSourceClose},
         [this] {
             feed::TFeedItem parts;
             parts.Source = FieldText(ui->edtItemSource);
             parts.SourceUrl = FieldText(ui->edtItemSourceUrl);
             return feed::SourceSummary(parts);
         },
         &TfrmMain::edtItemSourceValuesClick, &TfrmMain::edtItemSourceValuesKeyPress, &TfrmMain::pnlItemSourceExit},
        // Left, the panel shows its three pairs as soon as any part is set,
        // not only with an address as when an item is shown.
        {{ui->edtItemEnclosureValues, ui->btnItemEnclosureValues, ui->pnlItemEnclosure, ui->edtItemEnclosureUrl,
          ui->btnItemEnclosureClose},
         [this] {
             feed::TFeedItem parts;
             parts.EnclosureUrl = FieldText(ui->edtItemEnclosureUrl);
             parts.EnclosureLength = FieldText(ui->edtItemEnclosureLength);
             parts.EnclosureType = FieldText(ui->edtItemEnclosureType);
             // No part set gives an empty summary.
             if (!feed::AnyAttributeSet(parts, feed::kEnclosureAttributes)) return std::string();
             std::vector<std::pair<const char*, std::string>> pairs;
             for (const auto& attribute : feed::kEnclosureAttributes)
                 pairs.emplace_back(attribute.Name, parts.*attribute.Member);
             return editor::PairsText(pairs);
         },
         &TfrmMain::edtItemEnclosureValuesClick, &TfrmMain::edtItemEnclosureValuesKeyPress,
         &TfrmMain::pnlItemEnclosureExit},
    };
    for (const Compound& compound : compounds) {
        // Parented to the window, which keeps the panel alive; CompoundPanelOf finds it later by
        // its floating frame.
        auto* panel = new TCompoundPanel(compound.Parts, compound.Summary, this);
        connect(panel, &TCompoundPanel::Clicked, this, compound.Click);
        connect(panel, &TCompoundPanel::KeyTyped, this, compound.KeyPress);
        connect(panel, &TCompoundPanel::Left, this, compound.Exit);
    }

    // Watches mouse presses on the Optional page and always returns false, so every event still
    // reaches its target.
    auto* background = new TEventHook(this, [this](QObject*, QEvent* event) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A press inside an open panel reaches the page too when nothing in the panel takes it.
            const QPoint at = ui->tabItemsOptional->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            for (QFrame* panel : {ui->pnlItemCategory, ui->pnlItemGuid, ui->pnlItemSource, ui->pnlItemEnclosure})
                if (panel->isVisible() && panel->geometry().contains(at)) return false;
            // A press outside every visible panel closes each open one.
            tabItemsOptionalMouseDown();
        }
        return false;
    });
    background->Watch(ui->tabItemsOptional);
}

// --- Field exits --------------------------------------------------------------------------

bool TfrmMain::StoreItemValue(std::string feed::TFeedItem::*member, const std::string& value) {
    // Gives false, and leaves FeedChanged alone, when there is no edited item or the value is
    // unchanged. It writes through EditedItem, so a commit during a row change lands on the item
    // the field showed.
    feed::TFeedItem* item = EditedItem();
    if (!item || item->*member == value) return false;
    item->*member = value;
    core::FeedChanged = true;
    return true;
}

void TfrmMain::edtItemTitleExit() {
    const std::string title = ExitValue(ui->edtItemTitle, ExitRule::Plain);
    if (!StoreItemValue(&feed::TFeedItem::Title, title)) return;
    // The list line is renamed only when the title really changed.
    if (QListWidgetItem* line = ui->lstItems->item(EditedRow())) line->setText(Text(title));
}

void TfrmMain::edtItemDescriptionExit() {
    feed::TFeedItem* item = EditedItem();
    if (!item) return;
    // The field shows the description with normalized line breaks. Comparing the raw text would
    // count an untouched description as changed and rewrite it in the normalized form.
    const std::string shown = FieldText(ui->edtItemDescription);
    if (shown == core::NormalizeLineBreaks(item->Description)) return;
    StoreItemValue(&feed::TFeedItem::Description, shown);
}

void TfrmMain::edtItemLinkExit() {
    StoreItemValue(&feed::TFeedItem::Link, ExitValue(ui->edtItemLink, ExitRule::Trimmed));
}

void TfrmMain::edtItemCategoryExit() {
    StoreItemValue(&feed::TFeedItem::Category, ExitValue(ui->edtItemCategory, ExitRule::Trimmed));
}

void TfrmMain::edtItemCategoryDomainExit() {
    StoreItemValue(&feed::TFeedItem::CategoryDomain, ExitValue(ui->edtItemCategoryDomain, ExitRule::Trimmed));
}

void TfrmMain::edtItemGuidExit() {
    StoreItemValue(&feed::TFeedItem::Guid, ExitValue(ui->edtItemGuid, ExitRule::Trimmed));
}

void TfrmMain::edtItemSourceExit() {
    StoreItemValue(&feed::TFeedItem::Source, ExitValue(ui->edtItemSource, ExitRule::Trimmed));
}

void TfrmMain::edtItemSourceUrlExit() {
    StoreItemValue(&feed::TFeedItem::SourceUrl, ExitValue(ui->edtItemSourceUrl, ExitRule::Trimmed));
}

void TfrmMain::edtItemEnclosureUrlExit() {
    StoreItemValue(&feed::TFeedItem::EnclosureUrl, ExitValue(ui->edtItemEnclosureUrl, ExitRule::Trimmed));
}

void TfrmMain::edtItemEnclosureLengthExit() {
    // The length goes through the Number rule; every other optional field here is trimmed.
    StoreItemValue(&feed::TFeedItem::EnclosureLength, ExitValue(ui->edtItemEnclosureLength, ExitRule::Number));
}

void TfrmMain::edtItemEnclosureTypeExit() {
    StoreItemValue(&feed::TFeedItem::EnclosureType, ExitValue(ui->edtItemEnclosureType, ExitRule::Trimmed));
}

void TfrmMain::edtItemAuthorExit() {
    StoreItemValue(&feed::TFeedItem::Author, ExitValue(ui->edtItemAuthor, ExitRule::Trimmed));
}

void TfrmMain::edtItemCommentsExit() {
    StoreItemValue(&feed::TFeedItem::Comments, ExitValue(ui->edtItemComments, ExitRule::Trimmed));
}

// The tick is written as "true" or "false"; it does not count as a change of the feed.
void TfrmMain::chkItemGuidIsPermaLinkClick() {
    // Writes to the edited item, which is also the shown one when ShowItem calls this.
    if (feed::TFeedItem* item = EditedItem()) item->GuidIsPermaLink = ui->chkItemGuidIsPermaLink->isChecked() ? "true" : "false";
}

// --- Compound panels ------------------------------------------------------------------------

void TfrmMain::edtItemCategoryValuesClick() { CompoundPanelOf(this, ui->pnlItemCategory)->Toggle(); }
// A click opens or closes the panel, a typed key only opens it, and leaving passes on the widget
// that now has the focus.
void TfrmMain::edtItemGuidValuesClick() { CompoundPanelOf(this, ui->pnlItemGuid)->Toggle(); }
void TfrmMain::edtItemSourceValuesClick() { CompoundPanelOf(this, ui->pnlItemSource)->Toggle(); }
void TfrmMain::edtItemEnclosureValuesClick() { CompoundPanelOf(this, ui->pnlItemEnclosure)->Toggle(); }
void TfrmMain::edtItemCategoryValuesKeyPress() { CompoundPanelOf(this, ui->pnlItemCategory)->Open(); }
void TfrmMain::edtItemGuidValuesKeyPress() { CompoundPanelOf(this, ui->pnlItemGuid)->Open(); }
void TfrmMain::edtItemSourceValuesKeyPress() { CompoundPanelOf(this, ui->pnlItemSource)->Open(); }
void TfrmMain::edtItemEnclosureValuesKeyPress() { CompoundPanelOf(this, ui->pnlItemEnclosure)->Open(); }
void TfrmMain::pnlItemCategoryExit(QWidget* now) { CompoundPanelOf(this, ui->pnlItemCategory)->Leave(now); }
void TfrmMain::pnlItemGuidExit(QWidget* now) { CompoundPanelOf(this, ui->pnlItemGuid)->Leave(now); }
void TfrmMain::pnlItemSourceExit(QWidget* now) { CompoundPanelOf(this, ui->pnlItemSource)->Leave(now); }
void TfrmMain::pnlItemEnclosureExit(QWidget* now) { CompoundPanelOf(this, ui->pnlItemEnclosure)->Leave(now); }

void TfrmMain::tabItemsOptionalMouseDown() {
    // Every open panel is closed, whether or not it holds the focus.
    for (QFrame* panel : {ui->pnlItemCategory, ui->pnlItemGuid, ui->pnlItemSource, ui->pnlItemEnclosure}) {
        TCompoundPanel* compound = CompoundPanelOf(this, panel);
        if (compound->IsOpen()) compound->Close();
    }
}
