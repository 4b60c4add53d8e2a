// The way into the template export window (Tools > Export).
#include <QMenuBar>

#include "TfrmExport.h"
#include "MainPages.h"
#include "TToolWindows.h"

TToolWindows::TToolWindows(TfrmMain& main) : QObject(&main), main_(main) {}

TfrmExport* TToolWindows::ExportWindow() {
    if (!frmExport_) frmExport_ = new TfrmExport(&main_);
    return frmExport_;
}

void TToolWindows::ShowExport() {
    main_.Form()->mbrMain->setFocus(Qt::OtherFocusReason);
    ExportWindow()->ShowModal();
}
