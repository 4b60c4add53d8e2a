// The item editor: the items list and the item's "Required" and "Optional" pages.
#include "TfrmMain.h"
#include "core/Globals.h"
#include "ui_TfrmMain.h"

feed::TFeedItem* TfrmMain::SelectedItem() const { return nullptr; }
void TfrmMain::ShowItemList() {}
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
