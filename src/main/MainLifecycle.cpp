// The list of known feeds and every command that opens, creates, saves or
// forgets the open feed.
#include <QFileInfo>
#include <QListWidget>

#include "TfrmMain.h"
#include "core/Globals.h"
#include "core/ProgramSettings.h"
#include "ui_TfrmMain.h"

void TfrmMain::FillFeedList() {
    // FillingFeedList stays true for the whole clear and refill, and is reset only after the last
    // row has been added.
    FillingFeedList = true;
    ui->lstFeeds->clear();
    // Rows follow core::Settings->Feeds in stored order. A row shows the entry's LocalFile whole,
    // or only its file name when FeedFilenamesOnly is set; for example, a path ending in news.xml
    // shows as news.xml.
    for (const auto& entry : core::Settings->Feeds) {
        const QString path = QString::fromStdString(entry->LocalFile);
        ui->lstFeeds->addItem(core::Settings->FeedFilenamesOnly ? QFileInfo(path).fileName() : path);
    }
    FillingFeedList = false;
}

void TfrmMain::OpenCurrentEntry() {}
void TfrmMain::SelectFeed() {}
void TfrmMain::lstFeedsListBoxClick() {}
void TfrmMain::OpenFeed() { Reached("OpenFeed"); }
bool TfrmMain::SaveFeed(bool) {
    Reached("SaveFeed");
    return false;
}
void TfrmMain::DownloadFeed() { Reached("DownloadFeed"); }
void TfrmMain::NewFeed() { Reached("NewFeed"); }
void TfrmMain::RemoveFeed() { Reached("RemoveFeed"); }
void TfrmMain::MoveFeed(int delta) {
    Reached(QString("MoveFeed(%1)").arg(delta));
    // Any delta that is not negative, zero included, moves the feed down.
    if (delta < 0) MoveFeedUp();
    else MoveFeedDown();
}
void TfrmMain::MoveFeedUp() {}
void TfrmMain::MoveFeedDown() {}
void TfrmMain::RunWizard() { Reached("RunWizard"); }
bool TfrmMain::ConfirmExit() { return true; }
void TfrmMain::MakeUntitledFeed() {}
int TfrmMain::FindFeedEntry(const std::string&) const { return -1; }
bool TfrmMain::ValidateFeed() { return true; }
