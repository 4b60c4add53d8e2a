// The channel editor: the "Required" and "Optional" pages of the feed.
#include "TfrmMain.h"
#include "core/Globals.h"
#include "ui_TfrmMain.h"

void TfrmMain::ShowChannel() {}
void TfrmMain::ApplyFeedDefaults() {}
void TfrmMain::BindChannelEditor() {}
