// The list of known feeds and every command that opens, creates, saves or
// forgets the open feed. The open feed is always core::CurrentFeed; Open and
// Download load into core::ScratchFeed and swap it in only when the load
// succeeds, so a failed command leaves the open feed and its editors alone.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <optional>

#include "items/ItemHistory.h"
#include "MainPages.h"
#include "authoring/TfrmWizard.h"
#include "core/Globals.h"
#include "core/ProgramFolder.h"
#include "core/ProgramSettings.h"
#include "core/SmartDate.h"
#include "core/TextHelpers.h"
#include "feed/FeedModel.h"
#include "feed/Validation.h"
#include "feed/net/HttpClient.h"
#include "feed/text/Dates.h"
#include "feed/text/TextRoutines.h"
#include "ui/BusyGuards.h"

namespace {

constexpr const char* kUntitledFile = "untitled.xml";
constexpr const char* kUntitledTitle = "(untitled)";

const char* const kOpenFilter = "RSS files (*.xml)|*.xml|RSS files (*.rss)|*.rss|All files (*.*)|*.*";
const char* const kSaveFilter = "RSS files (*.xml)|*.xml|All files (*.*)|*.*";

const char* const kPromptSwitch =
    "Changes have been made to this feed. Do you want to save them before opening another feed?";
const char* const kPromptNew =
    "Changes have been made to this feed. Do you want to save them before creating a new one?";
const char* const kPromptRemove =
    "Changes have been made changes to this feed. Do you want to save them before closing it?";
const char* const kPromptWizard =
    "Changes have been made to this feed. Do you want to save them before running the feed creation wizard?";
const char* const kPromptExit = "Changes have been made to this feed. Do you want to save them before exiting?";

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The folder of a file with a trailing "/".
std::string FolderOf(const QString& file) { return (QFileInfo(file).absolutePath() + "/").toStdString(); }

// Where a file dialog starts: the remembered folder (relative ones under the
// user's folder) when it exists, else the user's folder.
QString StartFolder(const std::string& remembered) {
    const QString base = Q(core::UserFolder());
    if (!remembered.empty()) {
        const QString folder = QDir(base).absoluteFilePath(Q(remembered));
        if (QFileInfo(folder).isDir()) return folder;
    }
    return base;
}

std::vector<std::unique_ptr<feed::TFeedInfo>>& Entries() { return core::Settings->Feeds; }

// Where Open starts: beside the open feed's file, else in the folder last
// opened from, else in the program folder.
QString OpenStartFolder() {
    const std::string& open = core::CurrentFeed->FeedInfo->LocalFile;
    if (!open.empty() && open != kUntitledFile) {
        const QFileInfo file(Q(open));
        if (file.isAbsolute() && file.dir().exists()) return file.absolutePath();
    }
    return StartFolder(core::Settings->LastOpenPath);
}

}  // namespace

// --- The list ----------------------------------------------------------------------

QString TFeedsPage::LineText(const feed::TFeedInfo& entry) const {
    if (entry.LocalFile.empty()) return kUntitledFile;
    const QString path = Q(entry.LocalFile);
    return core::Settings->FeedFilenamesOnly ? QFileInfo(path).fileName() : path;
}

void TFeedsPage::SelectLine(int row) {
    const QSignalBlocker quiet(ui->lstFeeds);
    ui->lstFeeds->setCurrentRow(row);
}

void TFeedsPage::InsertEntry(int row, std::unique_ptr<feed::TFeedInfo> entry) {
    const QSignalBlocker quiet(ui->lstFeeds);
    ui->lstFeeds->insertItem(row, LineText(*entry));
    Entries().insert(Entries().begin() + row, std::move(entry));
}

void TFeedsPage::RemoveEntry(int row) {
    if (row < 0 || row >= static_cast<int>(Entries().size())) return;
    const QSignalBlocker quiet(ui->lstFeeds);
    delete ui->lstFeeds->takeItem(row);
    Entries().erase(Entries().begin() + row);
}

void TFeedsPage::RemoveUnsavedSelectedEntry() {
    const int row = ui->lstFeeds->currentRow();
    if (row >= 0 && row < static_cast<int>(Entries().size()) && Entries()[row]->LocalFile.empty()) RemoveEntry(row);
}

void TFeedsPage::AddFeedFile(const QString& path) {
    const std::string file = path.toStdString();
    if (FindFeedEntry(file) != -1) return;
    auto entry = std::make_unique<feed::TFeedInfo>();
    entry->LocalFile = file;
    InsertEntry(ui->lstFeeds->count(), std::move(entry));
    core::SaveSettings();
}

int TFeedsPage::FindFeedEntry(const std::string& path) const {
    const QString wanted = Q(path).toLower();
    for (size_t i = 0; i < Entries().size(); ++i)
        if (Q(Entries()[i]->LocalFile).toLower() == wanted) return static_cast<int>(i);
    return -1;
}

TFeedsPage::TFeedsPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TFeedsPage>()) { ui->setupUi(this); }

TFeedsPage::~TFeedsPage() = default;

TChannelEditor& TFeedsPage::Channel() const { return *ui->pgcFeed; }

void TFeedsPage::Attach(TfrmMain* main) {
    main_ = main;
    Channel().Attach(main);
    connect(ui->lstFeeds, &QListWidget::currentRowChanged, this, [this] { lstFeedsListBoxClick(); });
    connect(ui->chkFeedAutoDate, &QCheckBox::clicked, this, &TFeedsPage::chkFeedAutoDateClick);
}

void TFeedsPage::FillFeedList() {
    FillingFeedList = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{FillingFeedList};

    {
        const QSignalBlocker quiet(ui->lstFeeds);
        ui->lstFeeds->clear();
    }
    if (!Entries().empty()) {
        QStringList lines;
        for (const auto& entry : Entries()) lines << LineText(*entry);
        {
            const QSignalBlocker quiet(ui->lstFeeds);
            ui->lstFeeds->addItems(lines);
        }
        QApplication::processEvents();
        OpenCurrentEntry();
    } else {
        MakeUntitledFeed();
        main_->Channel().ShowChannel();
        main_->Image().FillImagePage();
        main_->Items().ShowItemList();
        core::FeedChanged = false;
    }
}

// --- Loading -----------------------------------------------------------------------

void TFeedsPage::OpenCurrentEntry() {
    feed::TFeed& current = *core::CurrentFeed;
    main_->StatusBar()->ShowLoadProgress(current);
    const auto hide = qScopeGuard([this] { main_->StatusBar()->HideLoadProgress(); });
    current.Clear();

    const int lines = ui->lstFeeds->count();
    bool opened = false;
    bool firstAttempt = false;
    if (core::CurrentFeedIndex != -1 && core::CurrentFeedIndex < lines) {
        current.FeedInfo->CopyFrom(*Entries()[core::CurrentFeedIndex]);
        opened = firstAttempt = current.LoadFromFile() == feed::kLoaded;
    }
    // Fall back to the first entry that opens; an entry without a file opens as an empty feed.
    for (int row = 0; !opened && row < static_cast<int>(Entries().size()); ++row) {
        SelectLine(row);
        current.Clear();
        current.FeedInfo->CopyFrom(*Entries()[row]);
        opened = current.FeedInfo->LocalFile.empty() || current.LoadFromFile() == feed::kLoaded;
    }
    if (!opened) {
        // Nothing opens: the feed becomes a new untitled one in place.
        current.FeedInfo->LocalFile = kUntitledFile;
        current.Channel->Title = kUntitledTitle;
        main_->Channel().ApplyFeedDefaults();
        InsertEntry(0, std::make_unique<feed::TFeedInfo>());
        SelectLine(0);
        current.Channel->PubDate = feed::FormatRfc822Date(feed::Now());
    }
    if (firstAttempt) SelectLine(core::CurrentFeedIndex);

    main_->Channel().ShowChannel();
    main_->Image().FillImagePage();
    main_->Items().ShowItemList();
    Channel().setCurrentWidget(main_->Channel().Form().tabFeedsRequired);
    core::FeedChanged = false;
    main_->StatusBar()->HideLoadProgress();
}

TFeedsPage::LoadOutcome TFeedsPage::ReportLoad(feed::TFeed& target, feed::LoadResult status, LoadCommand command) {
    // What a failure leads to when the command does not end at once.
    const LoadOutcome retry = command == LoadCommand::Download ? LoadOutcome::AskAgain
                              : command == LoadCommand::Select ? LoadOutcome::Reopen
                                                               : LoadOutcome::Ended;
    if (command == LoadCommand::Select && FillingFeedList)
        return status == feed::kLoaded ? LoadOutcome::Loaded : LoadOutcome::Reopen;

    std::optional<std::string> edited;  // the text of the last manual fix, once there was one
    for (;;) {
        switch (status.Status) {
            case feed::kLoaded:
                return LoadOutcome::Loaded;
            case feed::kNotRead:
                if (command == LoadCommand::Select) {
                    if (main_->dlgMessage->Execute(TMsgKind::Error, TMsgButtons::YesNo,
                                            "The file could not be opened. Would you like to remove this "
                                            "feed from the list?") == TMsgResult::Yes)
                        ForgetSelectedEntry();
                    return LoadOutcome::Reopen;
                }
                if (command == LoadCommand::Open) {
                    main_->dlgMessage->Execute(TMsgKind::Error, TMsgButtons::Ok, "The file could not be opened.");
                } else {
                    // The reason goes on a second line: a wrong address and a server down need different fixes.
                    const std::string& reason = status.Message;
                    main_->dlgMessage->Execute(TMsgKind::Error, TMsgButtons::Ok,
                                        "The file could not be downloaded." +
                                            (reason.empty() ? QString() : "\n" + QString::fromStdString(reason)));
                }
                return retry;
            case feed::kNotXml:
                main_->dlgMessage->Execute(TMsgKind::Error, TMsgButtons::Ok, "The file is not a RSS/XML file.");
                return retry;
            case feed::kUnreadable:
            case feed::kNotAFeed: {
                if (main_->dlgMessage->Execute(TMsgKind::Error, TMsgButtons::YesNo,
                                        "The file is in an unreadable format. Would you like to try to fix it "
                                        "manually?") != TMsgResult::Yes)
                    return retry;
                core::SourceError = status.Describe();
                // Asked again, the user goes on from the text as edited, not from the file.
                main_->Tools().FixSource(target, edited ? &*edited : nullptr);
                // A failed read may have filled part of the model: start the
                // reload from an empty feed that keeps its entry.
                const feed::TFeedInfo info = *target.FeedInfo;
                std::string raw = std::move(target.XmlDoc->RawSource);
                target.Clear();
                target.FeedInfo->CopyFrom(info);
                status = target.LoadFromText(core::SourceText);
                // A feed file needs no XML declaration, so neither does its text fixed by hand.
                if (status == feed::kNotXml) status = target.LoadFromStream(core::SourceText);
                // The text as read stays the feed's original, fixed or not.
                target.XmlDoc->RawSource = std::move(raw);
                // A text load names no format; the notices after an Open or a
                // Download should name the one the fixed text is in.
                if (status == feed::kLoaded) target.DetectVersion();
                edited = core::SourceText;
                break;
            }
            default:
                // An unexpected failure ends the command; a selection still
                // reopens a feed so that the editors show what is open.
                return command == LoadCommand::Select ? LoadOutcome::Reopen : LoadOutcome::Ended;
        }
    }
}

void TFeedsPage::FormatNotices() {
    feed::TFeed& current = *core::CurrentFeed;
    if (current.VersionName == "Atom 0.3") {
        main_->dlgMessage->Execute(TMsgKind::Information, TMsgButtons::Ok,
                            "Atom 0.3 formatted feeds are not fully supported in this release.  Some fields may "
                            "be unreadable.");
    } else if (current.VersionName != "RSS 2.0") {
        main_->dlgMessage->Execute(TMsgKind::Information, TMsgButtons::Ok,
                            "The feed was in " + Q(current.VersionName) +
                                " format.  It will automatically be upgraded to RSS version 2.0 format when it "
                                "is saved or uploaded.");
    }
    current.Version = "2.0";
}

// No lets the command go on without saving; the feed keeps its changed state
// until the command has really replaced it, so a command that is cancelled or
// fails afterwards loses nothing. Yes goes on only when the feed was saved.
bool TFeedsPage::SavePrompt(const QString& text) {
    if (!core::FeedChanged) return true;
    switch (main_->dlgMessage->Execute(TMsgKind::Warning, TMsgButtons::YesNoCancel, text)) {
        case TMsgResult::Yes:
            return SaveFeed(false);
        case TMsgResult::No:
            return true;
        default:
            return false;
    }
}

// --- Selecting a feed -------------------------------------------------------------------

void TFeedsPage::lstFeedsListBoxClick() {
    SelectFeed();
    ui->lstFeeds->setFocus();
}

void TFeedsPage::SelectFeed() {
    const int row = ui->lstFeeds->currentRow();
    if (row < 0 || row == core::CurrentFeedIndex || row >= static_cast<int>(Entries().size())) return;

    core::SourceSaved = false;
    if (!SavePrompt(kPromptSwitch)) {
        KeepOpenFeedSelected();
        return;
    }

    const ui::WaitCursor wait;
    // The chosen feed is read beside the open one, which stays (edits and all)
    // until the new one has loaded.
    feed::TFeed& scratch = *core::ScratchFeed;
    scratch.Clear();
    main_->StatusBar()->ShowLoadProgress(scratch);
    QApplication::processEvents();
    struct Restore {
        TfrmMain* window;
        ~Restore() { window->StatusBar()->HideLoadProgress(); }
    } restore{main_};
    const ui::DisabledWhile disabled(main_->Form()->pgcMain);

    feed::TFeedInfo* chosen = Entries()[row].get();
    scratch.FeedInfo->CopyFrom(*chosen);
    const feed::LoadResult status = chosen->LocalFile.empty() ? feed::kLoaded : scratch.LoadFromFile();

    switch (ReportLoad(scratch, status, LoadCommand::Select)) {
        case LoadOutcome::Loaded: {
            core::SourceError.clear();
            core::CurrentFeed = std::move(core::ScratchFeed);
            core::ScratchFeed = std::make_unique<feed::TFeed>();
            // The untitled or downloaded feed that was open before is forgotten.
            for (int i = static_cast<int>(Entries().size()) - 1; i >= 0; --i)
                if (Entries()[i]->LocalFile.empty() && Entries()[i].get() != chosen) RemoveEntry(i);
            for (int i = 0; i < static_cast<int>(Entries().size()); ++i)
                if (Entries()[i].get() == chosen) SelectLine(i);
            QApplication::processEvents();
            main_->Channel().ShowChannel();
            main_->Image().FillImagePage();
            main_->Items().ShowItemList();
            Channel().setCurrentWidget(main_->Channel().Form().tabFeedsRequired);
            core::FeedChanged = core::SourceSaved;
            break;
        }
        default:
            // The open feed stays open as it is; its line is selected again.
            if (FillingFeedList) OpenCurrentEntry();
            else KeepOpenFeedSelected();
            break;
    }
}

// The selection goes back to the open feed's line, now and once the mouse
// press that chose another line has finished selecting it.
void TFeedsPage::KeepOpenFeedSelected() {
    SelectLine(core::CurrentFeedIndex);
    QTimer::singleShot(0, this, [this] {
        if (ui->lstFeeds->currentRow() == core::CurrentFeedIndex || core::CurrentFeedIndex < 0) {
            const QSignalBlocker quiet(ui->lstFeeds);
            ui->lstFeeds->clearSelection();
            if (QListWidgetItem* line = ui->lstFeeds->item(core::CurrentFeedIndex)) line->setSelected(true);
        }
    });
}

// --- Open, Download, New, Remove --------------------------------------------------------

void TFeedsPage::OpenFeed() {
    OpenFeedFile({});
}

void TFeedsPage::OpenFeedFile(const QString& given) {
    core::SourceSaved = false;
    if (!SavePrompt(kPromptSwitch)) return;

    const ui::WaitCursor wait;
    QApplication::processEvents();
    const QString path = given.isEmpty() ? main_->dlgOpen->Execute(OpenStartFolder(), {}, kOpenFilter, "xml") : given;
    if (!path.isEmpty()) {
        feed::TFeed& scratch = *core::ScratchFeed;
        scratch.Clear();
        main_->StatusBar()->ShowLoadProgress(scratch);
        scratch.FeedInfo->LocalFile = path.toStdString();
        const feed::LoadResult status = scratch.LoadFromFile();
        if (ReportLoad(scratch, status, LoadCommand::Open) == LoadOutcome::Loaded) {
            core::SourceError.clear();
            core::Settings->LastOpenPath = FolderOf(path);
            if (core::Settings->LastSavePath.empty()) core::Settings->LastSavePath = core::Settings->LastOpenPath;
            core::SaveSettings();

            RemoveUnsavedSelectedEntry();
            core::CurrentFeed = std::move(core::ScratchFeed);
            core::ScratchFeed = std::make_unique<feed::TFeed>();

            const int found = FindFeedEntry(path.toStdString());
            if (found == -1) {
                auto entry = std::make_unique<feed::TFeedInfo>();
                entry->LocalFile = path.toStdString();
                InsertEntry(static_cast<int>(Entries().size()), std::move(entry));
                SelectLine(ui->lstFeeds->count() - 1);
            } else {
                // The known entry brings back the feed's address, FTP destinations and defaults.
                core::CurrentFeed->FeedInfo->CopyFrom(*Entries()[found]);
                SelectLine(found);
            }
            main_->Channel().ShowChannel();
            main_->Image().FillImagePage();
            main_->Items().ShowItemList();
            core::FeedChanged = core::SourceSaved;
            FormatNotices();
        }
        main_->StatusBar()->HideLoadProgress();
    }
    QApplication::processEvents();
}

void TFeedsPage::DownloadFeed() {
    DownloadFeedFrom({});
}

void TFeedsPage::DownloadFeedFrom(const QString& given) {
    core::SourceSaved = false;
    if (!SavePrompt(kPromptSwitch)) return;

    QString address = given.isEmpty() ? Q(core::CurrentFeed->FeedInfo->RemoteFile) : given;
    for (bool ask = given.isEmpty();; ask = true) {
        const std::optional<QString> answer =
            ask ? main_->dlgInput->Execute("RSS Feed Download", "URL", address) : std::optional<QString>(address);
        if (!answer) return;
        LoadOutcome outcome;
        {
            const ui::WaitCursor wait;
            QApplication::processEvents();
            const std::string url = feed::NormalizeFeedAddress(answer->toStdString());
            address = Q(url);

            feed::TFeed& scratch = *core::ScratchFeed;
            scratch.Clear();
            main_->StatusBar()->ShowLoadProgress(scratch);
            scratch.FeedInfo->RemoteFile = url;
            const feed::LoadResult status = scratch.LoadFromUrl();
            outcome = ReportLoad(scratch, status, LoadCommand::Download);
            if (outcome == LoadOutcome::Loaded) {
                core::SourceError.clear();
                if (address.toLower() != Q(core::CurrentFeed->FeedInfo->RemoteFile).toLower()) {
                    // A new feed: it gets an entry of its own until it is saved.
                    RemoveUnsavedSelectedEntry();
                    core::CurrentFeed = std::move(core::ScratchFeed);
                    core::ScratchFeed = std::make_unique<feed::TFeed>();
                    auto entry = std::make_unique<feed::TFeedInfo>();
                    entry->RemoteFile = url;
                    core::CurrentFeed->FeedInfo->LocalFile = kUntitledFile;
                    InsertEntry(static_cast<int>(Entries().size()), std::move(entry));
                    SelectLine(ui->lstFeeds->count() - 1);
                } else {
                    // The open feed again: its file, FTP destinations and defaults stay.
                    scratch.FeedInfo->CopyFrom(*core::CurrentFeed->FeedInfo);
                    core::CurrentFeed = std::move(core::ScratchFeed);
                    core::ScratchFeed = std::make_unique<feed::TFeed>();
                }
                main_->Channel().ShowChannel();
                main_->Items().ShowItemList();
                main_->Image().FillImagePage();
                core::FeedChanged = true;
                FormatNotices();
            }
            main_->StatusBar()->HideLoadProgress();
        }
        QApplication::processEvents();
        if (outcome != LoadOutcome::AskAgain) return;
    }
}

void TFeedsPage::MakeUntitledFeed() {
    feed::TFeed& current = *core::CurrentFeed;
    current.Clear();
    current.FeedInfo->LocalFile = kUntitledFile;
    current.Channel->Title = kUntitledTitle;
    main_->Channel().ApplyFeedDefaults();
    InsertEntry(0, std::make_unique<feed::TFeedInfo>());
    SelectLine(0);
    main_->Channel().ShowChannel();
    UpdateAutoPubDate();
    core::FeedChanged = false;
}

void TFeedsPage::NewFeed() {
    if (!SavePrompt(kPromptNew)) return;
    RemoveUnsavedSelectedEntry();
    MakeUntitledFeed();
    main_->Channel().ShowChannel();
    main_->Image().FillImagePage();
    main_->Items().ShowItemList();
    core::FeedChanged = false;
}

void TFeedsPage::RemoveFeed() {
    QApplication::processEvents();
    if (main_->dlgMessage->Execute(TMsgKind::Warning, TMsgButtons::YesNo,
                            "Are you sure you want to remove this feed from your list?") != TMsgResult::Yes)
        return;
    if (!SavePrompt(kPromptRemove)) return;

    {
        const ui::WaitCursor wait;
        QApplication::processEvents();
        const ui::DisabledWhile disabled(main_->Form()->pgcMain);
        const int row = ui->lstFeeds->currentRow();
        if (row >= 0) {
            core::CurrentFeedIndex = row == ui->lstFeeds->count() - 1 ? row - 1 : row;
            RemoveEntry(row);  // the file stays on disk
            OpenCurrentEntry();
        }
    }
    QApplication::processEvents();
}

// The entry of a line that could not be opened, not the open feed: the open
// feed stays open and keeps its edits.
void TFeedsPage::ForgetSelectedEntry() {
    const int row = ui->lstFeeds->currentRow();
    if (row < 0 || row == core::CurrentFeedIndex) return;
    if (main_->dlgMessage->Execute(TMsgKind::Warning, TMsgButtons::YesNo,
                            "Are you sure you want to remove this feed from your list?") != TMsgResult::Yes)
        return;
    RemoveEntry(row);  // the file stays on disk
    if (core::CurrentFeedIndex > row) --core::CurrentFeedIndex;
}

void TFeedsPage::MoveFeedUp() {
    const int row = ui->lstFeeds->currentRow();
    if (row <= 0) return;
    std::swap(Entries()[row], Entries()[row - 1]);
    {
        const QSignalBlocker quiet(ui->lstFeeds);
        ui->lstFeeds->insertItem(row - 1, ui->lstFeeds->takeItem(row));
    }
    SelectLine(row - 1);
    if (core::CurrentFeedIndex == row) core::CurrentFeedIndex = row - 1;
    else if (core::CurrentFeedIndex == row - 1) core::CurrentFeedIndex = row;
}

void TFeedsPage::MoveFeedDown() {
    const int row = ui->lstFeeds->currentRow();
    if (row < 0 || row >= ui->lstFeeds->count() - 1) return;
    std::swap(Entries()[row], Entries()[row + 1]);
    {
        const QSignalBlocker quiet(ui->lstFeeds);
        ui->lstFeeds->insertItem(row + 1, ui->lstFeeds->takeItem(row));
    }
    SelectLine(row + 1);
    if (core::CurrentFeedIndex == row) core::CurrentFeedIndex = row + 1;
    else if (core::CurrentFeedIndex == row + 1) core::CurrentFeedIndex = row;
}

void TFeedsPage::RunWizard() {
    if (!SavePrompt(kPromptWizard)) return;
    main_->Tools().WizardWindow()->ShowModal();
}

// --- Saving ---------------------------------------------------------------------------

bool TFeedsPage::ValidateFeed() {
    const std::string problems = feed::FeedValidationProblems(*core::CurrentFeed);
    if (problems.empty()) return true;
    if (main_->dlgMessage->Execute(TMsgKind::Warning, TMsgButtons::YesNo, Q(problems + feed::kValidationQuestion)) ==
        TMsgResult::Yes)
        return true;
    // The user stops to fix the feed: an item that lacks both title and description is shown to them.
    const int incomplete = feed::FirstIncompleteItem(*core::CurrentFeed);
    if (incomplete >= 0 && incomplete < main_->Items().Form().lstItems->count()) {
        main_->Form()->pgcMain->setCurrentWidget(main_->Form()->tabItems);
        main_->ItemEditor().setCurrentWidget(main_->ItemEditor().Form().tabItemsRequired);
        main_->Items().Form().lstItems->setCurrentRow(incomplete);
        main_->ItemEditor().Form().edtItemTitle->setFocus();
        main_->ItemEditor().Form().edtItemTitle->selectAll();
    }
    return false;
}

bool TFeedsPage::SaveFeed(bool saveAs) {
    if (!ValidateFeed()) return false;

    const ui::WaitCursor wait;
    QApplication::processEvents();
    feed::TFeedInfo& info = *core::CurrentFeed->FeedInfo;
    QString proposed;
    if (info.LocalFile != kUntitledFile) proposed = Q(info.LocalFile);
    else if (!info.RemoteFile.empty()) proposed = Q(core::UrlDocument(info.RemoteFile));
    else proposed = Q(core::CurrentFeed->Channel->Title);

    const QString local = Q(info.LocalFile).trimmed();
    bool useDialog = saveAs || local.isEmpty() || local == kUntitledFile;
    for (;;) {
        QString target = local;
        if (useDialog) {
            QApplication::processEvents();
            target = main_->dlgSave->Execute(StartFolder(core::Settings->LastSavePath), proposed, kSaveFilter, "xml").trimmed();
            QApplication::processEvents();
            if (target.isEmpty()) return false;
        }
        const std::string oldFile = info.LocalFile;
        info.LocalFile = target.toStdString();
        if (core::CurrentFeed->SaveToFile()) {
            const int index = core::CurrentFeedIndex;
            if (index >= 0 && index < static_cast<int>(Entries().size())) {
                Entries()[index]->CopyFrom(info);
                ui->lstFeeds->item(index)->setText(LineText(info));
            }
            main_->StatusBar()->ShowFilename(target);
            core::FeedChanged = false;
            main_->Items().ItemHistory().NoteUnchanged(editor::FeedContentDigest(*core::CurrentFeed));
            core::Settings->LastSavePath = FolderOf(target);
            core::SaveSettings();
            return true;
        }
        main_->dlgMessage->Execute(TMsgKind::Error, TMsgButtons::Ok, "Unable to save the file.");
        info.LocalFile = oldFile;
        useDialog = true;
    }
}

// --- Exit ---------------------------------------------------------------------------------

bool TFeedsPage::ConfirmExit() {
    {
        const ui::WaitCursor wait;
        QApplication::processEvents();
        main_->CommitField();
    }
    if (!SavePrompt(kPromptExit)) return false;
    QApplication::processEvents();
    return true;
}

// --- The automatic channel date ------------------------------------------------------

void TFeedsPage::UpdateAutoPubDate() {
    if (!core::CurrentFeed || !core::CurrentFeed->FeedInfo->AutoPubDate) return;
    const feed::TFeed* open = core::CurrentFeed.get();
    feed::DateTime newest = feed::Now();
    for (const auto& item : open->Channel->Items) {
        const std::optional<feed::DateTime> date = core::ReadPubDate(item->PubDate);
        if (date && core::IsLater(*date, newest)) newest = *date;
    }
    QApplication::processEvents();
    // The messages may have replaced the open feed; the date was found for the old one.
    if (core::CurrentFeed.get() != open) return;
    const std::string text = feed::FormatRfc822Date(newest);
    core::CurrentFeed->Channel->PubDate = text;
    Channel().Date().Show(text);
}

void TFeedsPage::SetAutoDate(bool ticked) {
    ui->chkFeedAutoDate->setChecked(ticked);
    chkFeedAutoDateClick();
}

void TFeedsPage::chkFeedAutoDateClick() {
    if (core::CurrentFeed) core::CurrentFeed->FeedInfo->AutoPubDate = ui->chkFeedAutoDate->isChecked();
}
