// The image page: the channel image's fields, the picture, its background
// download and the editor's transforms.
#include "TfrmMain.h"
#include "core/Globals.h"
#include "ui_TfrmMain.h"

void TfrmMain::FillImagePage() {}
void TfrmMain::OpenImageFile() { Reached("OpenImageFile"); }
void TfrmMain::SaveImageFile() { Reached("SaveImageFile"); }
void TfrmMain::ReDownloadImage() { Reached("ReDownloadImage"); }
bool TfrmMain::OfferScaleDown() { return false; }
void TfrmMain::RemoveCropRect() {}
void TfrmMain::FinishImageDownloads() {}
void TfrmMain::BindImagePage() {}
