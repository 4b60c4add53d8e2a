#pragma once
// The "Feeds" page: the list of known feeds beside the channel editor, and the
// open feed's life: open, download, new, save, remove, move, and the exit.

#include <QWidget>
#include <memory>
#include <string>

namespace Ui {
class TFeedsPage;
}
namespace feed {
class TFeed;
struct LoadResult;
struct TFeedInfo;
}
class TChannelEditor;
class TfrmMain;

class TFeedsPage : public QWidget {
    Q_OBJECT
public:
    explicit TFeedsPage(QWidget* parent = nullptr);
    ~TFeedsPage() override;
    // Connects the page to its window (window initialisation).
    void Attach(TfrmMain* main);
    Ui::TFeedsPage& Form() const { return *ui; }
    TChannelEditor& Channel() const;

    bool FillingFeedList = false;

    void FillFeedList();
    void OpenCurrentEntry();
    void SelectFeed();
    void lstFeedsListBoxClick();
    void OpenFeed();
    // Open and Download of a given file or address, after the unsaved-changes
    // question; an empty one asks for it as the commands do.
    void OpenFeedFile(const QString& path);
    void DownloadFeedFrom(const QString& address);
    // Adds a file to the list of known feeds without opening it.
    void AddFeedFile(const QString& path);
    // Saves the open feed; true when it was written.
    bool SaveFeed(bool saveAs);
    void DownloadFeed();
    void NewFeed();
    void RemoveFeed();
    void MoveFeedUp();
    void MoveFeedDown();
    void RunWizard();
    // The exit sequence; false keeps the window open.
    bool ConfirmExit();
    void MakeUntitledFeed();
    // Index of the entry whose file is `path`, ignoring letter case, or -1.
    int FindFeedEntry(const std::string& path) const;
    // Removes the entry of the selected line when it has no file.
    void RemoveUnsavedSelectedEntry();
    // Checks what RSS requires; true when the calling command may go on.
    bool ValidateFeed();

    // The automatic channel date: the newest item's date, while "Auto Pub Date" is ticked.
    void UpdateAutoPubDate();
    // Ticks or unticks "Auto Pub Date" and runs its click handler.
    void SetAutoDate(bool ticked);
    void chkFeedAutoDateClick();

private:
    enum class LoadCommand { Open, Download, Select };
    enum class LoadOutcome { Loaded, Ended, AskAgain, Reopen };
    // Reacts to a load's status as the command requires, the manual fix included.
    LoadOutcome ReportLoad(feed::TFeed& target, feed::LoadResult status, LoadCommand command);
    // Asks to save a changed feed before a command replaces it; false when the
    // command must stop (Cancel, or Yes and the feed was not saved).
    bool SavePrompt(const QString& text);
    // Removes the selected line's entry, which is not the open feed's, after asking.
    void ForgetSelectedEntry();
    void KeepOpenFeedSelected();
    void FormatNotices();
    // The feed list, changed without running the selection handler.
    void SelectLine(int row);
    void InsertEntry(int row, std::unique_ptr<feed::TFeedInfo> entry);
    void RemoveEntry(int row);
    QString LineText(const feed::TFeedInfo& entry) const;

    std::unique_ptr<Ui::TFeedsPage> ui;
    TfrmMain* main_ = nullptr;
};
