/*
 * Builds the fixed-size session log window and fills its text from the log file on each showing.
 * Only showings the program asks for reload the file; a show event from the window system, such as
 * a restore after minimising, keeps the text already shown.
 */
#include "TfrmFtpLog.h"

#include <QEventLoop>
#include <QFile>
#include <QShowEvent>
#include <QTimer>

#include "core/ProgramFolder.h"
#include "ui_TfrmFtpLog.h"

TfrmFtpLog::TfrmFtpLog(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmFtpLog>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
}

TfrmFtpLog::~TfrmFtpLog() = default;

QString TfrmFtpLog::LogPath() { return QString::fromStdString(core::FtpLogFile()); }

void TfrmFtpLog::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    if (ModalScript || DialogsScripted()) {
        QTimer::singleShot(0, this, [this] {
            if (ModalScript) ModalScript(*this);
            // A script that closed the window leaves nothing to do; a window still open is
            // cancelled so that exec returns.
            if (isVisible()) reject();
        });
    }
    exec();
}

void TfrmFtpLog::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) LoadLog();
    QDialog::showEvent(event);
}

void TfrmFtpLog::LoadLog() {
    QFile file(LogPath());
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return;
    ui->mmoFtpLog->setPlainText(QString::fromUtf8(bytes));
}
