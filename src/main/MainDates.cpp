// Publication dates: text and picker modes, the time picker, smart dates and
// the automatic channel date.
#include "TfrmMain.h"
#include "core/Globals.h"
#include "ui_TfrmMain.h"

void TfrmMain::ShowPubDate(DateTarget, const std::string&) {}
void TfrmMain::UpdateAutoPubDate() {}
void TfrmMain::SetAutoDate(bool) {}
void TfrmMain::BindDateControls() {}
