// The way into the template export window (Tools > Export).
#include <QMenuBar>

#include "TfrmExport.h"
#include "MainPages.h"

TfrmExport* TfrmMain::ExportWindow() {
    if (!frmExport_) frmExport_ = new TfrmExport(this);
    return frmExport_;
}

void TfrmMain::ShowExport() {
    ui->mbrMain->setFocus(Qt::OtherFocusReason);
    ExportWindow()->ShowModal();
}
