// The way into the XML source window: viewing the open feed's XML and fixing
// a feed that failed to parse.
#include "TfrmMain.h"
#include "core/Globals.h"
#include "ui_TfrmMain.h"

void TfrmMain::ViewSource() { Reached("ViewSource"); }
void TfrmMain::FixSource(feed::TFeed&) {}
