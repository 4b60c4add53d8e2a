// The item editor: the items list and the item's "Required" and "Optional" pages.
#include "TfrmMain.h"
#include "core/Globals.h"
#include "ui_TfrmMain.h"

#include <QListWidget>

feed::TFeedItem* TfrmMain::SelectedItem() const {
    const int row = ui->lstItems->currentRow();
    if (!core::CurrentFeed || row < 0) return nullptr;
    auto& items = core::CurrentFeed->Channel->Items;
    return row < static_cast<int>(items.size()) ? items[row].get() : nullptr;
}

void TfrmMain::ShowItemList() {
    ui->lstItems->clear();
    QStringList titles;
    for (const auto& item : core::CurrentFeed->Channel->Items) titles << QString::fromStdString(item->Title);
    ui->lstItems->addItems(titles);
    if (!titles.isEmpty()) ui->lstItems->setCurrentRow(0);
}
void TfrmMain::ShowItem() {}
void TfrmMain::InsertNewItem() {}
void TfrmMain::AddItem() {}
void TfrmMain::NewItem() { Reached("NewItem"); }
void TfrmMain::CloneItem() { Reached("CloneItem"); }
void TfrmMain::DeleteItem() { Reached("DeleteItem"); }
void TfrmMain::MoveItem(int delta) {
    Reached(QString("MoveItem(%1)").arg(delta));
    if (delta < 0) MoveItemUp();
    else MoveItemDown();
}
void TfrmMain::MoveItemUp() {}
void TfrmMain::MoveItemDown() {}
void TfrmMain::BindItemEditor() {}
