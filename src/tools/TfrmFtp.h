#pragma once
// The "FTP Upload" window: edits the open feed's feed or image destination,
// runs one upload session at a time on a worker thread, shows its stages in
// a status line and a gauge, and writes each step to FtpUpload.log.

#include <QDialog>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "feed/FeedInfo.h"
#include "ui/DialogSeams.h"

namespace Ui {
class TfrmFtp;
}
class QShowEvent;
class QTimer;
class TfrmFtpLog;

class TfrmFtp : public QDialog {
    Q_OBJECT

public:
    explicit TfrmFtp(QWidget* parent = nullptr);
    // Stops a running session and waits for it.
    ~TfrmFtp() override;

    TMessageDialog* dlgMessage;
    QTimer* tmrProgress;

    // True: the window works on the image destination; false: the feed's.
    bool FtpImageMode = false;
    // 0 connecting, 1 connected, 2 logged in, 3 file sent, 4 disconnected.
    int UploadStage = 0;
    // An upload succeeded since the window was last shown.
    bool UploadSucceeded = false;

    // Time-outs and trust of the sessions; the window sets the stop request
    // and the question about an unknown SSH host key itself.
    feed::FtpUploadOptions SessionOptions;

    // Puts the picture shown into the channel image's bytes, in the format
    // the file name asks for; false when it cannot. Set by the main window.
    std::function<bool(const std::string& filename)> EncodeShownImage;
    // The entry of the known feeds selected in the main window, or nullptr.
    std::function<feed::TFeedInfo*()> SelectedEntry;

    // Every status text and gauge value shown, in order, since the window was
    // last shown (read by tests).
    std::vector<QString> StatusSeen;
    std::vector<int> GaugeSeen;

    // Shows the window modally and returns once it has closed. ModalScript
    // runs inside the showing in place of the user; a window it leaves open
    // is then closed like the caption's close box. With scripted dialogs and
    // no script the showing ends at once.
    void ShowModal();
    std::function<void(TfrmFtp&)> ModalScript;

    bool SessionRunning() const { return running_; }
    // Services the window until the running session has ended.
    void WaitForSession();

    TfrmFtpLog* LogWindow();
    Ui::TfrmFtp* Form() const { return ui.get(); }

public slots:
    void btnUploadClick();
    void btnCloseClick();
    void btnViewLogClick();
    // Every way of closing ends here: a running session is stopped first.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Fields {
        QString Server, Username, Password, Path, Filename, Port;
        int Mode = 1;
        int Protocol = 0;
        bool operator==(const Fields&) const = default;
    };

    void FormShow();
    void FocusFirstField();
    Fields TrimmedFields() const;
    // Stores the fields into the active destination of the open feed and of
    // the selected entry of the known feeds.
    void StoreFields(const Fields& fields);
    feed::TFTPInfo& ActiveDestination();
    void FillFrom(const feed::TFTPInfo& destination, bool withPath);
    void FillFromLastValues();
    void TrimField(class TRichField* field, bool isPath);

    void DoUpload();
    void OnStage(int stage, const QString& directory);
    void OnFinished(const feed::FtpUploadResult& result, const std::string& normalisedPath);
    void EndSession();
    bool AskUnknownHostKey(const std::string& host, const std::string& fingerprint);
    // Asks whether to stop a running session; true when none runs any more.
    bool StopRunningSession();
    void CloseFtp();
    void StorePlace();

    void SetStatus(const QString& text);
    void SetGauge(int value);
    void Log(const std::vector<std::string>& lines);
    void WriteLog();

    std::unique_ptr<Ui::TfrmFtp> ui;
    TfrmFtpLog* frmFtpLog_ = nullptr;
    Fields snapshot_;
    std::vector<std::string> log_;
    bool logWritable_ = true;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
};
