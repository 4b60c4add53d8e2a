#pragma once
// The "FTP Session Log" window: shows the log of the last upload session.

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

#include "ui/DialogSeams.h"

namespace Ui {
class TfrmFtpLog;
}
class QShowEvent;

class TfrmFtpLog : public QDialog {
    Q_OBJECT

public:
    explicit TfrmFtpLog(QWidget* parent = nullptr);
    ~TfrmFtpLog() override;

    // The file shown: FtpUpload.log beside the settings file.
    static QString LogPath();

    // Shows the window modally and returns once it has closed. ModalScript
    // runs inside the showing in place of the user; with scripted dialogs the
    // showing then ends at once.
    void ShowModal();
    std::function<void(TfrmFtpLog&)> ModalScript;

    Ui::TfrmFtpLog* Form() const { return ui.get(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Loads the log; a file that cannot be read leaves the text as it was.
    void LoadLog();

    std::unique_ptr<Ui::TfrmFtpLog> ui;
};
