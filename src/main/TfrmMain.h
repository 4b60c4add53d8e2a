#pragma once
// The main window: three pages (feeds, items, image), the main menu, a tool
// bar per page and the status bar with the loading gauge. Its handlers carry
// the behaviour and call down into the feed engine and the settings.

#include <QMainWindow>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/DialogSeams.h"

namespace Ui {
class TfrmMain;
}
class QTimer;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QToolBar;
class TEditPopup;
class TSpellChecker;
class TFeedsPage;
class TChannelEditor;
class TItemsPage;
class TItemEditor;
class TImagePage;
class TStatusBar;
class TToolWindows;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The seams every prompt, notice and file dialog of this window goes through.
    TMessageDialog* dlgMessage;
    TFileDialog* dlgOpen;
    TFileDialog* dlgSave;
    TInputDialog* dlgInput;
    TInputDialog* ssfMain;  // the skin picker
    TPrintDialog* dlgPrint;
    TEditPopup* pumEdit;
    // Live spell checking of the titles and descriptions.
    TSpellChecker* splLive;

    // The time of the last press in a description field (for its double click).
    int64_t LastDescriptionPress = 0;

    // The focused field writes itself into the model before a command acts.
    void CommitField();
    // Lets pending messages run, then CommitField: what every command does first.
    void Commit();
    // Loads a skin file; false for an empty path, a missing file or a failure.
    bool ApplySkin(const QString& path);
    void SelectSkin();
    void PrintFeed();
    // Opens the help page of a help context in the browser (the contents for 0).
    void ShowHelpTopic(int context);
    // The error box for an error that escaped an event handler.
    void ShowErrorMessage(const QString& message);
    // The activation work: the end of the splash, the focus to the page's list.
    void FormActivate();
    // The RTF text PrintFeed prints for the current feed.
    std::string PrintBuffer() const;

    // Feeds given on the command line skip the wizard offered at the first start.
    bool SkipWizardOffer = false;

    // The web site that "&Website" opens.
    static const char* const kWebsite;
    static const char* const kKeyboardShortcutsText;
    static const char* const kMouseShortcutsText;

    // The pages and editors of the window.
    TFeedsPage& Feeds() const;
    TChannelEditor& Channel() const;
    TItemsPage& Items() const;
    TItemEditor& ItemEditor() const;
    TImagePage& Image() const;
    TStatusBar* StatusBar() const;

    // The tool windows and the commands that open them.
    TToolWindows& Tools() const { return *tools_; }

    Ui::TfrmMain* Form() const { return ui.get(); }

public slots:
    void mnuFeedWizardClick();
    void mnuFeedNewClick();
    void mnuFeedOpenClick();
    void mnuFeedSaveClick();
    void mnuFeedSaveAsClick();
    void mnuFeedCloseClick();
    void mnuFeedDownloadClick();
    void mnuFeedUploadClick();
    void mnuFeedPrintClick();
    void mnuFeedExitClick();
    void mnuItemNewClick();
    void mnuItemCloneClick();
    void mnuItemDeleteClick();
    void mnuImageOpenClick();
    void mnuImageSaveClick();
    void mnuImageReDownloadClick();
    void mnuImageUploadClick();
    void mnuEditUndoClick();
    void mnuEditCutClick();
    void mnuEditCopyClick();
    void mnuEditPasteClick();
    void mnuEditSearchClick();
    void mnuEditHtmlClick();
    void mnuToolsExportClick();
    void mnuViewSkinClick();
    void mnuViewPreferencesClick();
    void mnuViewSourceClick();
    void mnuViewFtpLogClick();
    void mnuViewMoveUpClick();
    void mnuViewMoveDownClick();
    void mnuHelpContentsClick();
    void mnuHelpWhatsThisClick();
    void KeyboardShortcuts1Click();
    void MouseShortcuts1Click();
    void mnuHelpWebsiteClick();
    void mnuHelpAboutClick();
    void pgcMainChange();
    void mbrMainClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A feed file or address dropped on the window opens (MainDesktop.cpp).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void InitMainWindow();
    void CreateMenus();
    void CreateToolBars();
    void BindTextFields();
    void PlaceWindow();
    void StoreWindowPlace();
    bool FormKeyDown(QKeyEvent* event);
    bool ListKeyDown(QObject* list, QKeyEvent* event);
    void SendKeyToFocus(int key, Qt::KeyboardModifiers modifiers);
    void SelectFeedPage();
    void SelectItemPage();
    void SelectImagePage();
    void edtFeedDescriptionMouseDown(QMouseEvent* event);
    void SetMoveEntries(bool visible, const QString& up, const QString& down);

    // The window-wide Tab order across the pages and their editors.
    void SetTabOrder();

    std::unique_ptr<Ui::TfrmMain> ui;
    QToolBar* btbFeed = nullptr;
    QToolBar* btbItem = nullptr;
    QToolBar* btbImage = nullptr;
    QTimer* tmrIdle = nullptr;
    TToolWindows* tools_ = nullptr;
    bool placed_ = false;
    bool finishingSplash_ = false;
};

// The main window of this run, or null before it exists.
extern TfrmMain* frmMain;
