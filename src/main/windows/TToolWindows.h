#pragma once
// The windows the main window opens for its tools: the XML source, the FTP
// upload and its session log, the template export, the HTML description
// editor, the feed creation wizard, search and preferences. Each is made on
// first use with the main window as its owner.

#include <QObject>
#include <functional>
#include <string>

namespace feed {
class TFeed;
}
class TfrmExport;
class TfrmFtp;
class TfrmHtmlEditor;
class TfrmMain;
class TfrmSource;
class TfrmWizard;
struct TWizardFeed;

class TToolWindows : public QObject {
    Q_OBJECT
public:
    explicit TToolWindows(TfrmMain& main);

    // --- XML source (SourceWindow.cpp) ---
    void ViewSource();
    // Shows a feed that failed to parse for fixing by hand, starting from `edited` when the
    // user already worked on it, else from the text it was read from; SourceSaved is set afterwards.
    void FixSource(feed::TFeed& failed, const std::string* edited = nullptr);
    TfrmSource* SourceWindow();

    // --- Publishing (UploadWindows.cpp) ---
    TfrmFtp* FtpWindow();
    void UploadFeed();
    void UploadImage();
    void ShowFtpLog();

    // --- Template export (ExportWindow.cpp) ---
    TfrmExport* ExportWindow();
    void ShowExport();

    // --- Authoring aids (AuthoringWindows.cpp) ---
    // Edits the description of the page shown in the HTML editor.
    void OpenHtmlEditor();
    // Plays the user in each HTML editor opened (tests).
    std::function<void(TfrmHtmlEditor&)> HtmlEditorScript;
    TfrmWizard* WizardWindow();
    // Replaces the open feed by a new one made of the wizard's answers.
    void BuildWizardFeed(const TWizardFeed& answers);
    // At the first start (one known feed, the sample or none saved) offers the wizard.
    void OfferWizardAtStart();

    // --- Search and preferences (SearchPreferences.cpp) ---
    void ShowSearch();
    void ShowPreferences();

private:
    TfrmMain& main_;
    TfrmFtp* frmFtp_ = nullptr;
    TfrmSource* frmSource_ = nullptr;
    TfrmExport* frmExport_ = nullptr;
    // ViewSource is under way (its rendering and parsing let messages run).
    bool viewingSource_ = false;
};
