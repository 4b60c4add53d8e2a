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
namespace feed {
class TFeed;
struct LoadResult;
struct TFeedItem;
struct TFeedInfo;
}
namespace editor {
class TItemHistory;
}
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class QToolBar;
class TEditPopup;
class TSpellChecker;
class TfrmHtmlEditor;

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

    // Window-wide state shared by the editors.
    bool FillingFeedList = false;
    int LoadStage = 0;
    bool FeedDateAsPicker = false;
    bool ItemDateAsPicker = false;
    int64_t LastDescriptionPress = 0;

    // The focused field writes itself into the model before a command acts.
    void CommitField();
    // The loading gauge around a load of `feed`.
    void ShowLoadProgress(feed::TFeed& feed);
    void HideLoadProgress();
    // The idle work: the changed indicator and the date and time.
    void UpdateStatusBar();
    // Loads a skin file; false for an empty path, a missing file or a failure.
    bool ApplySkin(const QString& path);
    void SelectSkin();
    void PrintFeed();
    // Opens the help page of a help context in the browser (the contents for 0).
    void ShowHelpTopic(int context);
    // Edits the description of the page shown in the HTML editor (MainAuthoring.cpp).
    void OpenHtmlEditor();
    // Plays the user in each HTML editor the window opens (tests).
    std::function<void(TfrmHtmlEditor&)> HtmlEditorScript;
    // The feed creation wizard, made on first use (MainAuthoring.cpp).
    class TfrmWizard* WizardWindow();
    // Replaces the open feed by a new one made of the wizard's answers.
    void BuildWizardFeed(const struct TWizardFeed& answers);
    // At the first start (one known feed, the sample or none saved) offers the wizard.
    void OfferWizardAtStart();
    // The error box for an error that escaped an event handler.
    void ShowErrorMessage(const QString& message);
    // The activation work: the end of the splash, the focus to the page's list.
    void FormActivate();
    // The RTF text PrintFeed prints for the current feed.
    std::string PrintBuffer() const;

    // The web site that "&Website" opens.
    static const char* const kWebsite;
    static const char* const kKeyboardShortcutsText;
    static const char* const kMouseShortcutsText;

    // The commands that menus, tool bars and keys reached, in call order.
    QStringList RoutedCalls;
    void Reached(const QString& operation) { RoutedCalls << operation; }

    // --- The list of known feeds and the open feed's lifecycle (MainLifecycle.cpp) ---
    void FillFeedList();
    void OpenCurrentEntry();
    void SelectFeed();
    void lstFeedsListBoxClick();
    void OpenFeed();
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
    // Checks what RSS requires; true when the calling command may go on.
    bool ValidateFeed();
    // Connects the feed list's selection to SelectFeed (window initialisation).
    void BindFeedList();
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
    // Removes the entry of the selected line when it has no file.
    void RemoveUnsavedSelectedEntry();
    QString LineText(const feed::TFeedInfo& entry) const;
public:

    // --- Channel editor (MainChannel.cpp) ---
    void ShowChannel();
    void ApplyFeedDefaults();
    // Connects the channel fields to their handlers (window initialisation).
    void BindChannelEditor();
    // Field exits: each writes its control into the open feed's channel and,
    // when the value differs, marks the feed changed and moves the automatic date.
    void edtFeedTitleExit();
    void edtFeedDescriptionExit();
    void edtFeedLinkExit();
    void cmbFeedSkipHoursExit();
    void cmbFeedSkipDaysExit();
    void cmbFeedLanguageExit();
    void edtFeedCategoryExit();
    void edtFeedCategoryDomainExit();
    void edtFeedCloudDomainExit();
    void edtFeedCloudPortExit();
    void edtFeedCloudPathExit();
    void edtFeedCloudRegisterProcedureExit();
    void edtFeedCloudProtocolExit();
    void edtFeedTextInputTitleExit();
    void edtFeedTextInputDescriptionExit();
    void edtFeedTextInputNameExit();
    void edtFeedTextInputLinkExit();
    void edtFeedWebmasterExit();
    void edtFeedManagingEditorExit();
    void edtFeedCopyrightExit();
    void edtFeedRatingExit();
    void edtFeedDocsExit();
    void edtFeedTtlExit();
    // The compound panels: a click on a summary or its button opens or closes
    // its panel, a key typed into a summary opens it, and leaving a panel
    // rebuilds its summary and closes it.
    void edtFeedCategoryValuesClick();
    void edtFeedCloudValuesClick();
    void edtFeedTextInputValuesClick();
    void edtFeedCategoryValuesKeyPress();
    void edtFeedCloudValuesKeyPress();
    void edtFeedTextInputValuesKeyPress();
    void pnlFeedCategoryExit(QWidget* now);
    void pnlFeedCloudExit(QWidget* now);
    void pnlFeedTextInputExit(QWidget* now);
    // A press on the background of the "Optional" page closes the open panels.
    void tabFeedsOptionalMouseDown();
private:
    // Stores a channel value that differs from `*field` (null: no feed open).
    void StoreChannelValue(std::string* field, const std::string& value);
public:

    // --- Item editor (MainItems.cpp) ---
    // The item at the selected line of lstItems, or null.
    feed::TFeedItem* SelectedItem() const;
    void ShowItemList();
    void ShowItem();
    void InsertNewItem();
    void AddItem();
    void CloneItem();
    void DeleteItem();
    void MoveItemUp();
    void MoveItemDown();
    // Takes back the last new, clone, delete or move of the item list; false when there was none.
    bool UndoItemOperation();
    editor::TItemHistory& ItemHistory();
    void BindItemEditor();
    // The selection handler of lstItems (mouse or arrow keys): fills the editor
    // from the selected item and gives the list the focus.
    void lstItemsListBoxClick();
    void ApplyItemDefaults();
    void ApplyFeedItemDefaults();
    // Field exits: each writes its control into the edited item and marks the
    // feed changed when the value differs; the title also renames its list line.
    void edtItemTitleExit();
    void edtItemDescriptionExit();
    void edtItemLinkExit();
    void edtItemCategoryExit();
    void edtItemCategoryDomainExit();
    void edtItemGuidExit();
    void edtItemSourceExit();
    void edtItemSourceUrlExit();
    void edtItemEnclosureUrlExit();
    void edtItemEnclosureLengthExit();
    void edtItemEnclosureTypeExit();
    void edtItemAuthorExit();
    void edtItemCommentsExit();
    void chkItemGuidIsPermaLinkClick();
    void edtItemCategoryValuesClick();
    void edtItemGuidValuesClick();
    void edtItemSourceValuesClick();
    void edtItemEnclosureValuesClick();
    void edtItemCategoryValuesKeyPress();
    void edtItemGuidValuesKeyPress();
    void edtItemSourceValuesKeyPress();
    void edtItemEnclosureValuesKeyPress();
    void pnlItemCategoryExit(QWidget* now);
    void pnlItemGuidExit(QWidget* now);
    void pnlItemSourceExit(QWidget* now);
    void pnlItemEnclosureExit(QWidget* now);
    void tabItemsOptionalMouseDown();
private:
    // The line whose item the fields belong to: the selected line, or, while a
    // change of the selection commits the focused field, the line selected before.
    int EditedRow() const;
    feed::TFeedItem* EditedItem() const;
    // Stores an item value that differs; true when it did.
    bool StoreItemValue(std::string feed::TFeedItem::*member, const std::string& value);
    // Selects a line without running the selection handler.
    void SelectItemRow(int row);
    void ItemRowChanged(int current, int previous);
    // Notes the feed as unchanged for the history when it is; returns the
    // channel's date before an item operation.
    std::string BeforeItemOperation();
    std::unique_ptr<editor::TItemHistory> itemHistory_;
    bool changingItemRow_ = false;
    int committingRow_ = -1;
public:

    // --- Publication dates (MainDates.cpp) ---
    enum class DateTarget { Feed, Item };
    // Fills the text field, the picker and the time field of a date from a PubDate text.
    void ShowPubDate(DateTarget target, const std::string& pubDate);
    void UpdateAutoPubDate();
    // Ticks or unticks "Auto Pub Date" and runs its click handler.
    void SetAutoDate(bool ticked);
    void BindDateControls();
    // Sets the channel's or the selected item's date by a smart date rule; a
    // rule that gives no date leaves the date as it is.
    void ApplySmartDate(int dateRule, int dateX, int timeRule, DateTarget target);
    void btnFeedPubDateSwitchClick();
    void btnFeedSmartDateClick();
    void edtFeedPubDateExit();
    void calFeedPubDateEnter();
    void calFeedPubDateExit();
    void calFeedPubDateKeyPress(int key);
    void timFeedPubDateEnter();
    void timFeedPubDateExit();
    void timFeedPubDateKeyPress(int key);
    void timFeedPubDateButtonClick();
    void spnFeedTimeHourUpButtonClick();
    void spnFeedTimeHourDownButtonClick();
    void spnFeedTimeMinuteUpButtonClick();
    void spnFeedTimeMinuteDownButtonClick();
    void spnFeedTimeSecondUpButtonClick();
    void spnFeedTimeSecondDownButtonClick();
    void spnFeedTimeAmPmUpButtonClick();
    void spnFeedTimeAmPmDownButtonClick();
    void edtFeedTimeHourChange();
    void edtFeedTimeMinuteChange();
    void edtFeedTimeSecondChange();
    void EdtFeedTimeAmPmChange();
    void btnFeedTimeOkClick();
    void chkFeedAutoDateClick();
    void btnItemPubDateSwitchClick();
    void btnItemSmartDateClick();
    void edtItemPubDateExit();
    void calItemPubDateEnter();
    void calItemPubDateExit();
    void calItemPubDateKeyPress(int key);
    void timItemPubDateEnter();
    void timItemPubDateExit();
    void timItemPubDateKeyPress(int key);
    void timItemPubDateButtonClick();
    void spnItemTimeHourUpButtonClick();
    void spnItemTimeHourDownButtonClick();
    void spnItemTimeMinuteUpButtonClick();
    void spnItemTimeMinuteDownButtonClick();
    void spnItemTimeSecondUpButtonClick();
    void spnItemTimeSecondDownButtonClick();
    void spnItemTimeAmPmUpButtonClick();
    void spnItemTimeAmPmDownButtonClick();
    void edtItemTimeHourChange();
    void edtItemTimeMinuteChange();
    void edtItemTimeSecondChange();
    void edtItemTimeAmPmChange();
    void btnItemTimeOkClick();

private:
    enum class TimePart { Hour, Minute, Second, AmPm };
    // The PubDate a date control edits: the channel's or the selected item's; null without one.
    std::string* PubDateOf(DateTarget target) const;
    // Stores a date text the user made; on a change the feed counts as changed
    // and the automatic channel date reacts.
    void StorePubDate(DateTarget target, const std::string& text);
    void SwitchDateMode(DateTarget target);
    void SmartDateClick(DateTarget target);
    void PubDateTextExit(DateTarget target);
    void PickerEnter(DateTarget target);
    void PickerExit(DateTarget target);
    void TimeFieldEnter(DateTarget target);
    void TimeFieldExit(DateTarget target);
    void DateKeyPress(DateTarget target, bool timeField, int key);
    void TimePickerButtonClick(DateTarget target);
    void StepTimePart(DateTarget target, TimePart part, int step);
    void TimePartChanged(DateTarget target);
    void PlaceTimePicker(DateTarget target);
    // The "Invalid time." box, with the focus back in the time field.
    void ReportInvalidTime(DateTarget target);

    bool fillingTimePicker_ = false;  // the four parts are being set together
    bool dateExitBusy_ = false;       // an exit handler of the picker or time field is running

public:

    // --- Image page (MainImage.cpp) ---
    void FillImagePage();
    void OpenImageFile();
    void SaveImageFile();
    void ReDownloadImage();
    // The scale-down offer; true when a resize was attempted and succeeded.
    bool OfferScaleDown();
    void RemoveCropRect();
    // Waits for background image downloads to end; the window calls it before it goes.
    void FinishImageDownloads();
    void BindImagePage();
    // The picture of the view as it is, without the crop mark (null when none is shown).
    QImage Picture() const { return picture_; }
    // The picture as the view shows it at scale 1.0, the crop mark included.
    QImage ShownImage() const { return shownImage_; }
    // The shown picture in a feed image format code (0 GIF, 7 JPEG, 14 PNG),
    // or an empty text when nothing is shown or it cannot be encoded.
    std::string EncodeShownImage(uint8_t formatCode) const;
    // Background image downloads started and not yet ended.
    int ImageDownloadsRunning() const;
    bool ImageViewLarge = false;
    // The crop area of the picture and whether its mark is drawn on the view.
    QRect CropRect;
    bool CropRectShown = false;

private:
    struct ImageDownloads;
    // Fetches the current image address on a worker thread, one download at a time.
    static void DownloadFeedImage(std::shared_ptr<ImageDownloads> downloads);
    void StartImageDownload();
    void ImageArrived(const std::string& bytes, const std::string& url);
    void ImageDownloadDone();
    void ShowPicture(const QImage& picture);
    void RenderImageView();
    void LayoutImageView();
    void ToggleImageViewSize();
    void ShowImageSize(int width, int height);
    void StoreTransformed(const QImage& picture);
    // A field's text into the model when it differs: FeedChanged, the automatic date, then the text.
    void StoreImageField(std::string& stored, const std::string& text);
    void edtImageUrlExit();
    void pgcImageChange();
    void pgcImageEditorChange();
    void spnImageCropChange();
    void btnImageResizeClick();
    void btnImageRotateClick();
    void btnImageFlipClick();
    void btnImageCropClick();
    QImage picture_;
    QImage shownImage_;
    std::shared_ptr<ImageDownloads> imageDownloads_;
    int imageDownloadsWaited_ = 0;  // downloads whose end the view's hourglass waits for

public:

    // --- XML source (MainSource.cpp) ---
    void ViewSource();
    // Shows a feed that failed to parse for fixing by hand, starting from `edited` when the
    // user already worked on it, else from the text it was read from; SourceSaved is set afterwards.
    void FixSource(feed::TFeed& failed, const std::string* edited = nullptr);
    // The XML source window, created with this window as its owner on first use.
    class TfrmSource* SourceWindow();
    // The FTP upload window and its log window, created on first use (MainUpload.cpp).
    class TfrmFtp* FtpWindow();
private:
    class TfrmFtp* frmFtp_ = nullptr;
    class TfrmSource* frmSource_ = nullptr;
    // ViewSource is under way (its rendering and parsing let messages run).
    bool viewingSource_ = false;
public:

    // --- Template export (MainExport.cpp) ---
    // The export window, created with this window as its owner on first use.
    class TfrmExport* ExportWindow();
private:
    class TfrmExport* frmExport_ = nullptr;
public:


    Ui::TfrmMain* Form() const { return ui.get(); }
    QTimer* StatusGaugeTimer() const { return tmrStatusGuage; }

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

private:
    void InitMainWindow();
    void CreateMenus();
    void CreateToolBars();
    void CreateStatusBar();
    void BindTextFields();
    void PlaceWindow();
    void StoreWindowPlace();
    bool FormKeyDown(QKeyEvent* event);
    bool ListKeyDown(QObject* list, QKeyEvent* event);
    void SendKeyToFocus(int key, Qt::KeyboardModifiers modifiers);
    // Lets pending messages run, then CommitField: what every command does first.
    void Commit();
    void SelectFeedPage();
    void SelectItemPage();
    void SelectImagePage();
    void StatusGaugeTick();
    void edtFeedDescriptionMouseDown(QMouseEvent* event);
    void SetMoveEntries(bool visible, const QString& up, const QString& down);

    // Commands that later windows will carry (search, export, preferences, FTP).
    void UploadFeed();
    void UploadImage();
    void ShowSearch();
    void ShowExport();
    void ShowPreferences();
    void ShowFtpLog();
    // The menu "&New" of the Item menu: AddItem, then the title to type over.
    void NewItem();
    void MoveFeed(int delta);
    void MoveItem(int delta);

    std::unique_ptr<Ui::TfrmMain> ui;
    QToolBar* btbFeed = nullptr;
    QToolBar* btbItem = nullptr;
    QToolBar* btbImage = nullptr;
    QLabel* pnlChanged = nullptr;
    QLabel* pnlUnChanged = nullptr;
    QProgressBar* gagStatus = nullptr;
    QLabel* pnlFilename = nullptr;
    QLabel* pnlDateTime = nullptr;
    QTimer* tmrStatusGuage = nullptr;
    QTimer* tmrIdle = nullptr;
    bool placed_ = false;
    bool finishingSplash_ = false;
};

// The main window of this run, or null before it exists.
extern TfrmMain* frmMain;
