/*
 * Uploads the open feed, or its picture, to a server by FTP, FTPS or SFTP, and keeps the
 * destination's settings. Each program-made showing fills the fields from the feed's destination
 * or from the last values used, then takes a snapshot of them. DoUpload trims and stores the
 * fields, builds the bytes on this thread, and runs the upload on worker_ while the window stays
 * live. The session's events return as queued calls to OnStage and OnFinished, and a host-key
 * question blocks the worker until this thread answers. Closing compares the fields with the
 * snapshot and may ask to store them.
 */
#include "TfrmFtp.h"

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QShowEvent>
#include <QTime>
#include <QTimer>

#include "TfrmFtpLog.h"
#include "core/Globals.h"
#include "core/ProgramFolder.h"
#include "core/ProgramSettings.h"
#include "core/TextHelpers.h"
#include "feed/FeedModel.h"
#include "feed/FileIo.h"
#include "feed/net/FtpSessionLog.h"
#include "feed/text/TextRoutines.h"
#include "ui/BusyGuards.h"
#include "ui/TextField.h"
#include "ui/WindowPlace.h"
#include "ui_TfrmFtp.h"

namespace {

constexpr const char* kChangedPrompt =
    "You have made changes to the FTP settings. Do you want to save them before closing?";
constexpr const char* kStopPrompt = "An upload is running. Stop it?";
constexpr int kHelpContext = 86;

// The protocol names by their place in the Protocol list.
const char* const kProtocols[] = {feed::kFtpProtocolFtp, feed::kFtpProtocolFtps, feed::kFtpProtocolSftp};

// An unknown or empty name gives 0, the first entry of kProtocols; e.g. kFtpProtocolSftp gives 2.
int ProtocolIndex(const std::string& protocol) {
    for (int i = 0; i < 3; ++i)
        if (protocol == kProtocols[i]) return i;
    return 0;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }
// Trimming goes through std::string and TrimControls, then back to a QString.
QString Trimmed(const QString& text) { return Q(std::string(feed::TrimControls(S(text)))); }

// The name of a file without its folder.
std::string FileNameOf(const std::string& path) {
    // Only '/' counts as a separator, so 'feeds/my feed.xml' gives 'my feed.xml'. A path without
    // '/' is returned whole.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TfrmFtp::TfrmFtp(QWidget* parent)
    : QDialog(parent), dlgMessage(new TMessageDialog(this)), tmrProgress(new QTimer(this)),
      ui(std::make_unique<Ui::TfrmFtp>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    tmrProgress->setObjectName("tmrProgress");
    tmrProgress->setInterval(100);
    for (QWidget* field : {static_cast<QWidget*>(ui->edtFtpServer), static_cast<QWidget*>(ui->edtUsername),
                           static_cast<QWidget*>(ui->edtPath), static_cast<QWidget*>(ui->edtFilename)})
        field->setProperty("helpContext", kHelpContext);
    // Index 1 is passive mode, since StoreFields writes 'pasv' for any index but 0.
    ui->cmbMode->setCurrentIndex(1);
    ui->gagFtpProgress->setEnabled(false);

    connect(ui->btnUpload, &QPushButton::clicked, this, &TfrmFtp::btnUploadClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &TfrmFtp::btnCloseClick);
    connect(ui->btnViewLog, &QPushButton::clicked, this, &TfrmFtp::btnViewLogClick);
    connect(ui->edtFtpServer, &TRichField::Exited, this, [this] { TrimField(ui->edtFtpServer, false); });
    connect(ui->edtUsername, &TRichField::Exited, this, [this] { TrimField(ui->edtUsername, false); });
    connect(ui->edtFilename, &TRichField::Exited, this, [this] { TrimField(ui->edtFilename, false); });
    connect(ui->edtPath, &TRichField::Exited, this, [this] { TrimField(ui->edtPath, true); });
    connect(tmrProgress, &QTimer::timeout, this, [this] {
        // For stages 0 to 3, each tick lifts the gauge to the value OnStage would set for the next
        // stage. At stage 0, for instance, the gauge goes from 0 to 25 on the first tick. The
        // comparison keeps GaugeSeen from recording the same value on every tick.
        static const int kAhead[] = {25, 50, 75, 100};
        if (UploadStage >= 0 && UploadStage <= 3 && ui->gagFtpProgress->value() != kAhead[UploadStage])
            SetGauge(kAhead[UploadStage]);
    });
    // The window is never smaller than 285 by 323 pixels, and larger when the layout needs it.
    setFixedSize(sizeHint().expandedTo(QSize(285, 323)));
}

TfrmFtp::~TfrmFtp() {
    cancel_ = true;
    // The session may be waiting for an answer of this thread (a host key);
    // it is serviced until the worker has ended.
    while (running_) QApplication::processEvents(QEventLoop::AllEvents, 50);
    // running_ goes false only when the queued OnFinished or EndSession runs on this thread, so
    // pumping events is also what ends the loop above.
    if (worker_.joinable()) worker_.join();
}

void TfrmFtp::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    // A script, or scripted dialogs, run from the first pass of exec's own loop. The window is
    // then closed if still open, so exec returns.
    if (ModalScript || DialogsScripted()) {
        QTimer::singleShot(0, this, [this] {
            if (ModalScript) ModalScript(*this);
            if (isVisible()) close();
        });
    }
    exec();
}

TfrmFtpLog* TfrmFtp::LogWindow() {
    // Made on first use as a child of this window, then kept.
    if (!frmFtpLog_) frmFtpLog_ = new TfrmFtpLog(this);
    return frmFtpLog_;
}

void TfrmFtp::WaitForSession() {
    while (running_) QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

// --- Showing ---------------------------------------------------------------------------

void TfrmFtp::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
    // Focus is set from the event loop, after the show has finished.
    if (!event->spontaneous()) QTimer::singleShot(0, this, &TfrmFtp::FocusFirstField);
}

void TfrmFtp::FocusFirstField() {
    // When a server is already filled in, the caret starts on the file name.
    if (!ui->edtFtpServer->Text().isEmpty()) ui->edtFilename->setFocus();
    else ui->edtFtpServer->setFocus();
}

void TfrmFtp::FillFrom(const feed::TFTPInfo& destination, bool withPath) {
    ui->edtFtpServer->SetText(Q(destination.Server));
    ui->edtUsername->SetText(Q(destination.Username));
    ui->edtPassword->setText(Q(destination.Password));
    // "port" gives active mode; any other value, empty included, gives passive.
    ui->cmbMode->setCurrentIndex(destination.Mode == "port" ? 0 : 1);
    ui->cmbProtocol->setCurrentIndex(ProtocolIndex(destination.Protocol));
    ui->edtPort->setText(Q(destination.Port));
    if (withPath) ui->edtPath->SetText(Q(destination.Path));
}

void TfrmFtp::FillFromLastValues() {
    // Requires settings, and takes over the path as well.
    const core::TProgramSettings& s = *core::Settings;
    ui->edtFtpServer->SetText(Q(s.LastFtpServer));
    ui->edtUsername->SetText(Q(s.LastFtpUsername));
    ui->edtPassword->setText(Q(s.LastFtpPassword));
    ui->cmbMode->setCurrentIndex(s.LastFtpMode == "port" ? 0 : 1);
    ui->cmbProtocol->setCurrentIndex(ProtocolIndex(s.LastFtpProtocol));
    ui->edtPort->setText(Q(s.LastFtpPort));
    ui->edtPath->SetText(Q(s.LastFtpPath));
}

void TfrmFtp::FormShow() {
    const ui::WaitCursor wait;
    // Requires settings and an open feed.
    ui::RestoreWindowPlace(this, core::Settings->FtpPlace);
    const feed::TFeed& current = *core::CurrentFeed;
    const feed::TFeedInfo& info = *current.FeedInfo;
    // Image mode prefers the picture's own destination, then the feed's, then the last values
    // used.
    if (FtpImageMode) {
        if (!info.ImageFtp.Server.empty()) {
            FillFrom(info.ImageFtp, true);
        } else if (!info.FeedFtp.Server.empty()) {
            FillFrom(info.FeedFtp, true);
        } else {
            FillFromLastValues();
        }
        std::string filename = info.ImageFtp.Filename;
        // Without a stored file name, the document part of the picture's URL is used.
        if (filename.empty() && current.Channel->Image) filename = core::UrlDocument(current.Channel->Image->Url);
        ui->edtFilename->SetText(Q(filename));
    } else {
        FillFrom(info.FeedFtp, true);
        // Feed mode always fills from the feed's destination first. If that has no server, the
        // last values replace every field but the file name, the path included.
        if (ui->edtFtpServer->Text().isEmpty()) FillFromLastValues();
        std::string filename = info.FeedFtp.Filename;
        if (filename.empty() && !info.RemoteFile.empty()) filename = core::UrlDocument(info.RemoteFile);
        // The last fallback is the local file's name with spaces turned into dashes, e.g.
        // 'C:/feeds/my feed.xml' gives 'my-feed.xml'.
        if (filename.empty() && !info.LocalFile.empty()) {
            filename = FileNameOf(info.LocalFile);
            for (char& c : filename)
                if (c == ' ') c = '-';
        }
        ui->edtFilename->SetText(Q(filename));
    }
    // The snapshot is taken after filling, so CloseFtp only asks when the user changed something
    // in this window.
    snapshot_ = TrimmedFields();
    // Each showing starts with no successful upload, empty records of statuses and gauge values,
    // and no log to view.
    UploadSucceeded = false;
    StatusSeen.clear();
    GaugeSeen.clear();
    ui->gagFtpProgress->setValue(0);
    ui->lblProgress->setText("Disconnected");
    ui->btnViewLog->setEnabled(false);
}

// --- Fields ----------------------------------------------------------------------------

void TfrmFtp::TrimField(TRichField* field, bool isPath) {
    QString text = Trimmed(field->Text());
    // A non-empty path always ends in '/': 'pub' becomes 'pub/'.
    if (isPath && !text.isEmpty() && !text.endsWith('/')) text += '/';
    if (text != field->Text()) field->SetText(text);
}

TfrmFtp::Fields TfrmFtp::TrimmedFields() const {
    Fields f;
    f.Server = Trimmed(ui->edtFtpServer->Text());
    f.Username = Trimmed(ui->edtUsername->Text());
    f.Password = Trimmed(ui->edtPassword->text());
    f.Path = Trimmed(ui->edtPath->Text());
    f.Filename = Trimmed(ui->edtFilename->Text());
    f.Port = Trimmed(ui->edtPort->text());
    f.Mode = ui->cmbMode->currentIndex();
    f.Protocol = ui->cmbProtocol->currentIndex();
    return f;
}

feed::TFTPInfo& TfrmFtp::ActiveDestination() {
    feed::TFeedInfo& info = *core::CurrentFeed->FeedInfo;
    // Which of the open feed's two destinations this window edits.
    return FtpImageMode ? info.ImageFtp : info.FeedFtp;
}

void TfrmFtp::StoreFields(const Fields& f) {
    auto store = [&](feed::TFTPInfo& d) {
        d.Server = S(f.Server);
        d.Username = S(f.Username);
        d.Password = S(f.Password);
        // Mode index 0 stores 'port' and any other index 'pasv'; a protocol index outside 0 to 2
        // stores the first protocol.
        d.Mode = f.Mode != 0 ? "pasv" : "port";
        d.Path = S(f.Path);
        d.Filename = S(f.Filename);
        d.Protocol = kProtocols[f.Protocol >= 0 && f.Protocol < 3 ? f.Protocol : 0];
        d.Port = S(f.Port);
    };
    store(ActiveDestination());
    // The fields are also stored in the selected feed-list entry when it is a different object
    // from the open feed's info, so both hold the same destination.
    if (SelectedEntry) {
        if (feed::TFeedInfo* entry = SelectedEntry(); entry && entry != core::CurrentFeed->FeedInfo.get())
            store(FtpImageMode ? entry->ImageFtp : entry->FeedFtp);
    }
}

// --- Session ---------------------------------------------------------------------------

void TfrmFtp::SetStatus(const QString& text) {
    ui->lblProgress->setText(text);
    // Every status and gauge value shown is also recorded, in order, in StatusSeen and GaugeSeen.
    StatusSeen.push_back(text);
}

void TfrmFtp::SetGauge(int value) {
    ui->gagFtpProgress->setValue(value);
    GaugeSeen.push_back(value);
}

void TfrmFtp::Log(const std::vector<std::string>& lines) {
    const QLocale locale;
    for (const std::string& line : lines) {
        // Each line gets the current date and time in the locale's formats, directly followed by
        // the line, which supplies its own leading space.
        const QString stamp = locale.toString(QDate::currentDate(), QLocale::ShortFormat) + " " +
                              locale.toString(QTime::currentTime(), QLocale::LongFormat);
        log_.push_back(S(stamp) + line);
    }
    WriteLog();
}

void TfrmFtp::WriteLog() {
    std::string text;
    for (const std::string& line : log_) text += line + "\r\n";
    // The whole log is rewritten on every call. Once a write fails, logWritable_ stays false until
    // the next upload resets it.
    logWritable_ = feed::WriteFileAtomically(S(TfrmFtpLog::LogPath()), text) && logWritable_;
}

void TfrmFtp::btnUploadClick() {
    // A click while a session runs does nothing.
    if (running_) return;
    DoUpload();
}

void TfrmFtp::DoUpload() {
    const ui::WaitCursor wait;
    // Lets the wait cursor appear before the work starts.
    QApplication::processEvents();
    UploadSucceeded = false;
    log_.clear();
    logWritable_ = true;

    const Fields fields = TrimmedFields();
    StoreFields(fields);
    feed::TFTPInfo destination;
    // The worker gets its own copy of the destination, so the feed's info is never touched from
    // the other thread.
    destination.CopyFrom(ActiveDestination());
    std::vector<std::string> opening = feed::FtpOpeningLines(destination);
    Log(opening);

    SetStatus("Connecting");
    ui->gagFtpProgress->setEnabled(true);
    UploadStage = 0;
    // Stage 0 with the gauge at 0; the timer then moves the gauge to 25.
    SetGauge(0);
    tmrProgress->start();

    // What is sent is made here, on the thread that owns the feed.
    std::string bytes;
    bool prepared = true;
    if (FtpImageMode) {
        // Image mode needs EncodeShownImage. Without it, or when it fails, nothing is sent.
        prepared = EncodeShownImage && EncodeShownImage(destination.Filename);
        if (prepared && core::CurrentFeed->Channel->Image) bytes = core::CurrentFeed->Channel->Image->ImageData;
    } else {
        try {
            bytes = core::CurrentFeed->UploadText();
        } catch (...) {
            prepared = false;
        }
    }
    // This failure ends the session before any thread is started.
    if (!prepared) {
        Log({" Upload Failed", FtpImageMode ? " The picture could not be encoded" : " The feed could not be built"});
        SetStatus("Upload Failed");
        EndSession();
        return;
    }

    // The session's events come back to this thread in order, queued.
    destination.OnConnected = [this](feed::TFTPInfo&) {
        // Each callback runs on the worker and only posts its stage to this thread, in order. The
        // directory is copied into a QString before posting.
        QMetaObject::invokeMethod(this, [this] { OnStage(feed::kFtpConnected, {}); }, Qt::QueuedConnection);
    };
    destination.OnLoggedIn = [this](feed::TFTPInfo&, const std::string& directory) {
        const QString dir = Q(directory);
        QMetaObject::invokeMethod(this, [this, dir] { OnStage(feed::kFtpLoggedIn, dir); }, Qt::QueuedConnection);
    };
    destination.OnFileSent = [this](feed::TFTPInfo&) {
        QMetaObject::invokeMethod(this, [this] { OnStage(feed::kFtpFileSent, {}); }, Qt::QueuedConnection);
    };
    destination.OnDisconnected = [this](feed::TFTPInfo&) {
        QMetaObject::invokeMethod(this, [this] { OnStage(feed::kFtpDisconnected, {}); }, Qt::QueuedConnection);
    };
    feed::FtpUploadOptions options = SessionOptions;
    cancel_ = false;
    // The session stops when this window asks or when the caller's own Cancelled callback does.
    // That callback is copied in, so a later change to SessionOptions does not reach a running
    // session.
    options.Cancelled = [this, outer = SessionOptions.Cancelled] { return cancel_.load() || (outer && outer()); };
    // Without a hosts file from the caller, the program's known-hosts file is used.
    if (options.AcceptedHostsFile.empty()) options.AcceptedHostsFile = core::KnownHostsFile();
    options.AcceptUnknownHostKey = [this](const std::string& host, const std::string& fingerprint) {
        bool accepted = false;
        // The worker blocks until this thread has asked the user, so the variables captured by
        // reference outlive the question.
        QMetaObject::invokeMethod(
            this, [&] { accepted = AskUnknownHostKey(host, fingerprint); }, Qt::BlockingQueuedConnection);
        return accepted;
    };

    running_ = true;
    ui->btnUpload->setEnabled(false);
    // An earlier worker is joined before a new thread is assigned, since assigning to a joinable
    // std::thread ends the program.
    if (worker_.joinable()) worker_.join();
    // The destination and the bytes are moved into the thread; the options are copied.
    worker_ = std::thread([this, destination = std::move(destination), bytes = std::move(bytes), options]() mutable {
        const feed::FtpUploadResult result = destination.Upload(bytes, options);
        // The path is read after the upload, because the session may have changed it.
        const std::string path = destination.Path;
        QMetaObject::invokeMethod(this, [this, result, path] { OnFinished(result, path); }, Qt::QueuedConnection);
    });
}

bool TfrmFtp::AskUnknownHostKey(const std::string& host, const std::string& fingerprint) {
    const QString text = "The SFTP server " + Q(host) + " is not known yet. Its key has the fingerprint\r\n\r\n" +
                         Q(fingerprint) + "\r\n\r\nDo you trust this server and want to connect?";
    return dlgMessage->Execute(TMsgKind::Confirmation, TMsgButtons::YesNo, text) == TMsgResult::Yes;
}

void TfrmFtp::OnStage(int stage, const QString& directory) {
    UploadStage = stage;
    SetStatus(Q(feed::FtpStageStatus(stage)));
    static const int kGauge[] = {0, 25, 50, 75, 100};
    SetGauge(kGauge[stage]);
    Log(feed::FtpStageLines(stage, S(directory)));
}

void TfrmFtp::OnFinished(const feed::FtpUploadResult& result, const std::string& normalisedPath) {
    // The worker posts this call as its last step, so the join waits at most for its thread
    // function to return.
    if (worker_.joinable()) worker_.join();
    running_ = false;
    // The path as the session used it, "/" added.
    ActiveDestination().Path = normalisedPath;
    // Also written to the selected feed-list entry when it is a different object from the open
    // feed's info.
    if (SelectedEntry) {
        if (feed::TFeedInfo* entry = SelectedEntry(); entry && entry != core::CurrentFeed->FeedInfo.get())
            (FtpImageMode ? entry->ImageFtp : entry->FeedFtp).Path = normalisedPath;
    }
    if (result.Ok) {
        // Success sets the gauge to 100, whatever stage events are still queued.
        SetGauge(100);
        SetStatus(feed::kFtpSuccessStatus);
        Log({feed::kFtpSuccessLine});
        UploadSucceeded = true;
    } else {
        // Stage events still queued behind this one would arrive late; the
        // result's stage is the one reached.
        UploadStage = result.Stage;
        Log(feed::FtpFailureLines(result.Stage));
        const std::string status = feed::FtpFailureStatus(result.Stage);
        // An empty failure status keeps the last status shown.
        if (!status.empty()) SetStatus(Q(status));
        // The session's error text becomes the tool tip of the status line.
        ui->lblProgress->setToolTip(Q(result.Error));
    }
    EndSession();
}

void TfrmFtp::EndSession() {
    // This also ends the early-failure path in DoUpload, where no worker ran. Clearing running_
    // here lets WaitForSession and the destructor stop waiting.
    running_ = false;
    tmrProgress->stop();
    ui->gagFtpProgress->setEnabled(false);
    ui->btnUpload->setEnabled(true);
    ui->btnViewLog->setEnabled(true);
    // Lets the new status and button states paint at once.
    QApplication::processEvents();
}

bool TfrmFtp::StopRunningSession() {
    // True when nothing runs or the session has been stopped; false when the user chooses to keep
    // it running.
    if (!running_) return true;
    if (dlgMessage->Execute(TMsgKind::Confirmation, TMsgButtons::YesNo, kStopPrompt) != TMsgResult::Yes) return false;
    cancel_ = true;
    // Returns only after the session's end has been handled on this thread.
    WaitForSession();
    return true;
}

void TfrmFtp::btnViewLogClick() { LogWindow()->ShowModal(); }

// --- Closing ---------------------------------------------------------------------------

void TfrmFtp::btnCloseClick() {
    if (!StopRunningSession()) return;
    CloseFtp();
}

void TfrmFtp::CloseFtp() {
    const ui::WaitCursor wait;
    const Fields fields = TrimmedFields();
    // Unchanged fields close the window without a question and store nothing.
    if (fields == snapshot_) {
        close();
        return;
    }
    // After a successful upload, the changes count as accepted and are stored without asking.
    const TMsgResult answer = UploadSucceeded
                                  ? TMsgResult::Yes
                                  : dlgMessage->Execute(TMsgKind::Warning, TMsgButtons::YesNoCancel, kChangedPrompt);
    // Cancel keeps the window open; No closes it without storing.
    if (answer == TMsgResult::Cancel) return;
    if (answer == TMsgResult::Yes) {
        StoreFields(fields);
        // The last values used, offered when a destination has no server; the file name is not
        // among them.
        core::TProgramSettings& s = *core::Settings;
        s.LastFtpServer = S(fields.Server);
        s.LastFtpUsername = S(fields.Username);
        s.LastFtpPassword = S(fields.Password);
        s.LastFtpMode = fields.Mode != 0 ? "pasv" : "port";
        s.LastFtpPath = S(fields.Path);
        s.LastFtpProtocol = kProtocols[fields.Protocol >= 0 && fields.Protocol < 3 ? fields.Protocol : 0];
        s.LastFtpPort = S(fields.Port);
    }
    close();
}

void TfrmFtp::reject() {
    // The caption's close box and Escape: no check of the fields, but a
    // running session is stopped first (or the window stays).
    if (!StopRunningSession()) return;
    // Only the window's place is kept on this path; the fields are not stored.
    StorePlace();
    QDialog::reject();
}

void TfrmFtp::StorePlace() {
    // Requires settings.
    ui::StoreWindowPlace(this, core::Settings->FtpPlace);
}
