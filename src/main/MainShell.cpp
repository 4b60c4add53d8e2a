// The frame of the main window: menus, tool bars, status bar, loading gauge,
// keyboard shortcuts, placement and the window's life.
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <initializer_list>

#include "EditorFields.h"
#include "MainPages.h"
#include "TfrmSplash.h"
#include "core/Globals.h"
#include "core/ProgramSettings.h"
#include "core/TextHelpers.h"
#include "feed/FeedModel.h"
#include "feed/text/Dates.h"
#include "ui/Application.h"
#include "ui/EditPopup.h"
#include "ui/Help.h"
#include "ui/Hints.h"
#include "ui/SpellChecker.h"
#include "ui/TextField.h"

// The constructor sets this to the window before the form is built. The destructor resets it to
// null only if it still points at that same window.
TfrmMain* frmMain = nullptr;

namespace {

using Handler = void (TfrmMain::*)();

// One row of a menu table. CreateMenus adds a separator for any row whose OnClick is null,
// ignoring Caption and Glyph, and gives that separator the row's Name only when the Name is
// non-empty.
struct MenuEntry {
    const char* Name;     // object name of the action; empty for a separator
    const char* Caption;
    const char* Glyph;    // resource alias under :/icons
    Handler OnClick;
};

// One top-level menu. Name becomes the QMenu's object name, and Name plus "Action" becomes the
// name of its menu-bar action, e.g. mnuFeed and mnuFeedAction.
struct MenuTable {
    const char* Name;
    const char* Caption;
    std::vector<MenuEntry> Entries;
};

// The null handler makes it a separator, and its empty Name leaves that separator without an
// object name.
const MenuEntry kSeparator{"", "", "", nullptr};

// Built on the first call and kept for the rest of the run. The tables' order is the menu bar's
// left-to-right order, and each entry list is its menu's top-to-bottom order.
const std::vector<MenuTable>& Menus() {
    static const std::vector<MenuTable> menus = {
        {"mnuFeed", "&Feed",
         {{"mnuFeedWizard", "&Wizard", "feed-wizard", &TfrmMain::mnuFeedWizardClick},
          kSeparator,
          {"mnuFeedNew", "&New", "feed-new", &TfrmMain::mnuFeedNewClick},
          {"mnuFeedOpen", "&Open", "feed-open", &TfrmMain::mnuFeedOpenClick},
          {"mnuFeedSave", "&Save", "feed-save", &TfrmMain::mnuFeedSaveClick},
          {"mnuFeedSaveAs", "Save &As", "feed-save-as", &TfrmMain::mnuFeedSaveAsClick},
          {"mnuFeedClose", "&Remove", "feed-remove", &TfrmMain::mnuFeedCloseClick},
          kSeparator,
          {"mnuFeedDownload", "&Download", "feed-download", &TfrmMain::mnuFeedDownloadClick},
          {"mnuFeedUpload", "&Upload", "feed-upload", &TfrmMain::mnuFeedUploadClick},
          kSeparator,
          {"mnuFeedPrint", "&Print", "feed-print", &TfrmMain::mnuFeedPrintClick},
          kSeparator,
          {"mnuFeedExit", "E&xit", "exit", &TfrmMain::mnuFeedExitClick}}},
        {"mnuItem", "&Item",
         {{"mnuItemNew", "&New", "item-new", &TfrmMain::mnuItemNewClick},
          {"mnuItemClone", "&Clone", "item-clone", &TfrmMain::mnuItemCloneClick},
          {"mnuItemDelete", "&Delete", "item-delete", &TfrmMain::mnuItemDeleteClick}}},
        {"mnuImage", "I&mage",
         {{"mnuImageOpen", "&Open", "image-open", &TfrmMain::mnuImageOpenClick},
          {"mnuImageSave", "&Save", "image-save", &TfrmMain::mnuImageSaveClick},
          {"mnuImageReDownload", "Re-&Download", "image-download", &TfrmMain::mnuImageReDownloadClick},
          {"mnuImageUpload", "&Upload", "image-upload", &TfrmMain::mnuImageUploadClick}}},
        {"mnuEdit", "&Edit",
         {{"mnuEditUndo", "&Undo", "edit-undo", &TfrmMain::mnuEditUndoClick},
          kSeparator,
          {"mnuEditCut", "Cu&t", "edit-cut", &TfrmMain::mnuEditCutClick},
          {"mnuEditCopy", "&Copy", "edit-copy", &TfrmMain::mnuEditCopyClick},
          {"mnuEditPaste", "&Paste", "edit-paste", &TfrmMain::mnuEditPasteClick},
          kSeparator,
          {"mnuEditSearch", "&Search", "edit-search", &TfrmMain::mnuEditSearchClick}}},
        {"mnuTools", "&Tools",
         {{"mnuEditHtml", "&HTML Editor", "html-editor", &TfrmMain::mnuEditHtmlClick},
          {"mnuToolsExport", "&Export", "export", &TfrmMain::mnuToolsExportClick},
          {"mnuViewSkin", "Ski&n", "skin", &TfrmMain::mnuViewSkinClick},
          {"mnuViewPreferences", "&Preferences", "preferences", &TfrmMain::mnuViewPreferencesClick}}},
        {"mnuView", "&View",
         {{"mnuViewSource", "&Source", "view-source", &TfrmMain::mnuViewSourceClick},
          kSeparator,
          {"mnuViewFtpLog", "&FTP Log", "ftp-log", &TfrmMain::mnuViewFtpLogClick},
          {"mnuViewMoveSeparator", "", "", nullptr},
          {"mnuViewMoveUp", "Move Feed &Up", "move-up", &TfrmMain::mnuViewMoveUpClick},
          {"mnuViewMoveDown", "Move Feed &Down", "move-down", &TfrmMain::mnuViewMoveDownClick}}},
        {"mnuHelp", "&Help",
         {{"mnuHelpContents", "&Contents", "help-contents", &TfrmMain::mnuHelpContentsClick},
          {"mnuHelpWhatsThis", "W&hat's This?", "whats-this", &TfrmMain::mnuHelpWhatsThisClick},
          {"KeyboardShortcuts1", "&Keyboard Shortcuts", "keyboard", &TfrmMain::KeyboardShortcuts1Click},
          {"MouseShortcuts1", "&Mouse Shortcuts", "mouse", &TfrmMain::MouseShortcuts1Click},
          {"mnuHelpWebsite", "&Website", "website", &TfrmMain::mnuHelpWebsiteClick},
          {"mnuHelpAbout", "&About", "about", &TfrmMain::mnuHelpAboutClick}}},
    };
    return menus;
}

// One tool-bar button. Name and HelpContext go to the button widget, not to its action, and a
// HelpContext of 0 or less sets no helpContext property.
struct ToolButton {
    const char* Name;
    const char* Hint;
    int HelpContext;
    const char* Glyph;
    Handler OnClick;
};

// Left-to-right order of the Feeds page's tool bar. Each handler is the same member a menu entry
// calls, so the button and the menu run one code path.
const std::vector<ToolButton> kFeedButtons = {
    {"btnFeedNew", "New Feed", 16, "feed-new", &TfrmMain::mnuFeedNewClick},
    {"btnFeedOpen", "Open Feed", 17, "feed-open", &TfrmMain::mnuFeedOpenClick},
    {"btnFeedSave", "Save Feed", 18, "feed-save", &TfrmMain::mnuFeedSaveClick},
    {"btnFeedRemove", "Remove Feed", 19, "feed-remove", &TfrmMain::mnuFeedCloseClick},
    {"btnFeedDownload", "Download Feed", 20, "feed-download", &TfrmMain::mnuFeedDownloadClick},
    {"btnFeedUpload", "Upload Feed", 21, "feed-upload", &TfrmMain::mnuFeedUploadClick},
    {"btnFeedSource", "View Source XML", 25, "view-source", &TfrmMain::mnuViewSourceClick},
    {"btnFeedPreferences", "Preferences", 26, "preferences", &TfrmMain::mnuViewPreferencesClick},
    {"btnFeedMoveUp", "Move Up", 22, "move-up", &TfrmMain::mnuViewMoveUpClick},
    {"btnFeedMoveDown", "Move Down", 23, "move-down", &TfrmMain::mnuViewMoveDownClick},
    {"btnFeedEditHtml", "Edit Description HTML", 24, "html-editor", &TfrmMain::mnuEditHtmlClick},
};

const std::vector<ToolButton> kItemButtons = {
    {"btnItemNew", "New Item", 27, "item-new", &TfrmMain::mnuItemNewClick},
    {"btnItemRemove", "Delete Item", 29, "item-delete", &TfrmMain::mnuItemDeleteClick},
    {"btnItemMoveUp", "Move Up", 30, "move-up", &TfrmMain::mnuViewMoveUpClick},
    {"btnItemMoveDown", "Move Down", 31, "move-down", &TfrmMain::mnuViewMoveDownClick},
    {"btnItemSource", "View Source XML", 25, "view-source", &TfrmMain::mnuViewSourceClick},
    {"btnItemPreferences", "Preferences", 26, "preferences", &TfrmMain::mnuViewPreferencesClick},
    {"btnItemClone", "Clone Item", 28, "item-clone", &TfrmMain::mnuItemCloneClick},
    {"btnItemEditHtml", "Edit Description HTML", 32, "html-editor", &TfrmMain::mnuEditHtmlClick},
};

// The four buttons here whose HelpContext is 0 get no helpContext property.
const std::vector<ToolButton> kImageButtons = {
    {"btnImageOpen", "Open Image", 0, "image-open", &TfrmMain::mnuImageOpenClick},
    {"btnImageSave", "Save Image", 0, "image-save", &TfrmMain::mnuImageSaveClick},
    {"btnImageUpload", "Upload Image", 0, "image-upload", &TfrmMain::mnuImageUploadClick},
    {"btnImageSource", "View Source XML", 25, "view-source", &TfrmMain::mnuViewSourceClick},
    {"btnImagePreferences", "Preferences", 26, "preferences", &TfrmMain::mnuViewPreferencesClick},
    {"btnImageDownload", "Re-download Image", 0, "image-download", &TfrmMain::mnuImageReDownloadClick},
};

// Prefixes the name with the resource path, e.g. "feed-new" gives ":/icons/feed-new".
// InitResources must have run first for these paths to resolve.
QIcon Glyph(const char* name) { return QIcon(QStringLiteral(":/icons/") + QLatin1String(name)); }

// Milliseconds since the start of the current year, the unit of LastDescriptionPress.
int64_t MillisecondsIntoYear() {
    // Uses local time. At 00:00:01 on 2 January the result is 86,401,000, and it falls back to
    // near 0 when a new year starts.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime yearStart(QDate(now.date().year(), 1, 1), QTime(0, 0));
    return yearStart.msecsTo(now);
}

}  // namespace

const char* const TfrmMain::kWebsite = "https://www.quorvane.org/";
const char* const TfrmMain::kKeyboardShortcutsText =
    "Keyboard Shortcuts:\r\n\r\nCreate New Feed or Item\t<Ctrl><Enter>\r\nDelete Current Feed or Item\t<Ctrl><Del>"
    "\r\nSave Current Feed\t\t<Ctrl>S\r\nUpload Current Feed\t\t<Ctrl>U\r\n";
const char* const TfrmMain::kMouseShortcutsText =
    "Mouse Shortcuts:\r\n\r\nDescription HTML Editor\t\tDouble-Click in Description Field\r\n"
    "Field Edit Menu\t\t\tRight-Click on any field\r\n";

// The glyphs are compiled into this static library; its users must not have to know.
static void InitResources() { Q_INIT_RESOURCE(icons); }

// Construction order matters. Resources come before the first icon, and setupUi before anything
// that reaches the pages. Menus, tool bars and field bindings come before InitMainWindow, which
// applies the settings and creates the current and scratch feeds.
TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TfrmMain>()) {
    // Must run before the first Glyph call a few lines down; otherwise the icon paths find
    // nothing.
    InitResources();
    frmMain = this;
    // Creates the pages and editors that Feeds(), Channel(), Items(), ItemEditor() and Image()
    // dereference, so none of those may be called before this.
    ui->setupUi(this);
    // The pages and editors are made by the form; this is their window.
    setWindowIcon(Glyph("app"));
    setAcceptDrops(true);

    dlgMessage = new TMessageDialog(this);
    dlgOpen = new TFileDialog(this, TFileDialog::Mode::Open, "Open file");
    dlgSave = new TFileDialog(this, TFileDialog::Mode::Save, "Save file");
    dlgInput = new TInputDialog(this);
    ssfMain = new TInputDialog(this);
    ssfMain->setObjectName("ssfMain");
    dlgPrint = new TPrintDialog(this);
    pumEdit = new TEditPopup(this);

    // Live spell checking is attached to the two titles and the two descriptions; these fields
    // exist only once setupUi has run.
    splLive = new TSpellChecker(this);
    splLive->setObjectName("splLive");
    for (TRichField* field : {Channel().Form().edtFeedTitle, Channel().Form().edtFeedDescription, ItemEditor().Form().edtItemTitle, ItemEditor().Form().edtItemDescription})
        splLive->Attach(field);

    tools_ = new TToolWindows(*this);
    CreateMenus();
    CreateToolBars();
    BindTextFields();

    // Errors that escape a handler end in the error box; idle work keeps the status bar current.
    if (auto* app = qobject_cast<TApplication*>(qApp))
        app->SetErrorHandler([this](const QString& message) { ShowErrorMessage(message); });
    // At 250 ms the status bar is refreshed up to four times a second, whether or not the user
    // does anything.
    tmrIdle = new QTimer(this);
    tmrIdle->setInterval(250);
    connect(tmrIdle, &QTimer::timeout, StatusBar(), &TStatusBar::UpdateStatusBar);
    tmrIdle->start();
    // Lets feed code run pending UI events while it works. The destructor clears it again before
    // the globals go.
    feed::SetEventPump([] { QApplication::processEvents(); });
    // From here on, every event of every object in the application passes through eventFilter; the
    // destructor removes the filter.
    qApp->installEventFilter(this);
    connect(ui->pgcMain, &QTabWidget::currentChanged, this, &TfrmMain::pgcMainChange);

    InitMainWindow();
}

// Teardown runs in a fixed order. Image downloads end, the focused field commits, the fields fall
// silent, and hooks and panels go. Then the application-wide hooks set in the constructor are
// undone, and only after that are the globals released.
TfrmMain::~TfrmMain() {
    Image().FinishImageDownloads();
    // The focused field writes itself now, while the feed still exists; no
    // field may write into the model once the globals are gone.
    CommitField();
    // With their signals blocked, no field can report a change while its siblings and the model
    // are being torn down.
    for (TRichField* field : findChildren<TRichField*>()) field->blockSignals(true);
    // The editors' hooks and panels reach the widgets through `ui`, which goes
    // before the widgets do (their destruction still sends events): they go first.
    qDeleteAll(findChildren<editor::TEventHook*>());
    qDeleteAll(findChildren<editor::TCompoundPanel*>());
    // Undoes the three hooks set in the constructor, so no event, error or feed pump call can
    // reach this half-destroyed window.
    qApp->removeEventFilter(this);
    if (auto* app = qobject_cast<TApplication*>(qApp)) app->SetErrorHandler({});
    feed::SetEventPump({});
    core::DoneGlobals();
    if (frmMain == this) frmMain = nullptr;
}

// These accessors dereference members of the generated form, so they are valid only after setupUi
// has run.
TFeedsPage& TfrmMain::Feeds() const { return *ui->tabFeeds; }
TChannelEditor& TfrmMain::Channel() const { return *Feeds().Form().pgcFeed; }
TItemsPage& TfrmMain::Items() const { return *ui->tabItems; }
TItemEditor& TfrmMain::ItemEditor() const { return *Items().Form().pgcItem; }
TImagePage& TfrmMain::Image() const { return *ui->tabImages; }
TStatusBar* TfrmMain::StatusBar() const { return ui->sbrMain; }

void TfrmMain::InitMainWindow() {
    // frmSplash may be null, and each progress step checks it.
    if (frmSplash) frmSplash->ShowProgress("Loading 30%");
    SetHintTimes(750, 5000);
    ApplySkin(QString::fromStdString(core::Settings->Skin));
    if (frmSplash) frmSplash->ShowProgress("Loading 40%");
    splLive->ApplySettings(*core::Settings);

    // PlaceWindow also raises a stored size to at least 630 by 512.
    setMinimumSize(630, 512);
    // The pages fill their lists and connect their controls.
    Feeds().Attach(this);
    Items().Attach(this);
    Image().Attach(this);
    SetTabOrder();

    // The current and scratch feeds start empty, and FillFeedList below runs only after both
    // exist.
    core::CurrentFeed = std::make_unique<feed::TFeed>();
    core::ScratchFeed = std::make_unique<feed::TFeed>();

    Feeds().FillFeedList();

    // The window opens on the Feeds page, with the channel editor on its required-fields tab.
    ui->pgcMain->setCurrentWidget(ui->tabFeeds);
    Channel().setCurrentWidget(Channel().Form().tabFeedsRequired);
    BindWhatsThis(this);
}

// Tab runs through every page's controls in this order; each page's
// controls are reached only while it is shown. A control that takes no focus
// (the time picker's fields, which its buttons set) is left out: Qt links
// nothing to or from one, which would cut the chain in two.
void TfrmMain::SetTabOrder() {
    // Names are looked up at run time. A name that no widget of the window carries is skipped
    // without notice, so a renamed control silently drops out of the chain.
    static const char* const kTabOrder[] = {
    "pgcMain", "btnFeedWhatsThis", "lstFeeds", "pgcFeed", "edtFeedTitle", "edtFeedDescription", "edtFeedLink",
    "edtFeedPubDate", "calFeedPubDate", "timFeedPubDate", "btnFeedTimePicker", "btnFeedTimeOk",
    "btnFeedPubDateSwitch", "btnFeedSmartDate", "cmbFeedSkipHours", "cmbFeedSkipDays", "cmbFeedLanguage", "edtFeedCategoryValues",
    "btnFeedCategoryValues", "edtFeedCategory", "edtFeedCategoryDomain", "btnFeedCategoryClose",
    "edtFeedCloudValues", "btnFeedCloudValues", "edtFeedCloudDomain", "edtFeedCloudPort", "edtFeedCloudPath",
    "edtFeedCloudRegisterProcedure", "edtFeedCloudProtocol", "btnFeedCloudClose", "edtFeedTextInputValues",
    "btnFeedTextInputValues", "edtFeedTextInputTitle", "edtFeedTextInputDescription", "edtFeedTextInputName",
    "edtFeedTextInputLink", "btnFeedTextInputClose", "edtFeedWebmaster", "edtFeedManagingEditor",
    "edtFeedCopyright", "edtFeedRating", "edtFeedDocs", "edtFeedTtl",
    // the channel's "Podcast" page
    "edtFeedItunesAuthor", "edtFeedItunesOwnerName", "edtFeedItunesOwnerEmail", "edtFeedItunesImage",
    "cmbFeedItunesCategory", "cmbFeedItunesSubCategory", "cmbFeedItunesExplicit", "cmbFeedItunesType",
    "chkFeedAutoDate", "btnItemWhatsThis", "lstItems", "pgcItem", "edtItemTitle", "edtItemDescription",
    "edtItemLink", "edtItemPubDate", "calItemPubDate", "timItemPubDate", "btnItemTimePicker", "btnItemTimeOk",
    "btnItemPubDateSwitch", "btnItemSmartDate",
    "edtItemCategoryValues", "btnItemCategoryValues", "edtItemCategory", "edtItemCategoryDomain",
    "btnItemCategoryClose", "edtItemGuidValues", "btnItemGuidValues", "edtItemGuid", "chkItemGuidIsPermaLink",
    "btnItemGuidClose", "edtItemSourceValues", "btnItemSourceValues", "edtItemSource", "edtItemSourceUrl",
    "btnItemSourceClose", "edtItemEnclosureValues", "btnItemEnclosureValues", "edtItemEnclosureUrl",
    "btnItemEnclosureFetch", "edtItemEnclosureLength", "edtItemEnclosureType", "btnItemEnclosureClose",
    "edtItemAuthor", "edtItemComments",
    // the item's "Podcast" page
    "edtItemItunesDuration", "edtItemItunesEpisode", "edtItemItunesSeason", "cmbItemItunesEpisodeType",
    "cmbItemItunesExplicit", "edtItemItunesImage", "edtItemContentEncoded",
    "btnImageWhatsThis", "pgcImage", "edtImageTitle", "edtImageUrl", "edtImageLink",
    "edtImageDescription", "edtImageWidth", "edtImageHeight", "pgcImageEditor", "radImageResizeMax",
    "radImageResizeDefault", "radImageResizeManual", "edtNewImageWidth", "edtNewImageHeight", "btnImageResize",
    "radImageRotate90", "radImageRotate180", "radImageRotate270", "radImageRotateFree",
    "edtImageRotateDegrees", "btnImageRotate", "radImageFlipVertical", "radImageFlipHorizontal",
    "btnImageFlip", "spnImageCropTop", "spnImageCropBottom", "spnImageCropLeft", "spnImageCropRight",
    "btnImageCrop"};
    // Stays null until the first focusable widget is found, which then starts the chain.
    QWidget* previous = nullptr;
    for (const char* name : kTabOrder) {
        auto* widget = findChild<QWidget*>(name);
        if (!widget || widget->focusPolicy() == Qt::NoFocus) continue;
        // A tab control's tab bar is what is linked. The control itself
        // leaves the chain: Tab would otherwise reach the bar through it at
        // the control's old place as well.
        if (QWidget* bar = widget->focusProxy(); bar && widget->isAncestorOf(bar)) {
            // For pgcMain the proxy is its tab bar, so pgcMain becomes NoFocus and the bar takes
            // its place. This makes the method a one-time step: a second run would skip the now
            // NoFocus control, and the unnamed bar with it.
            widget->setFocusProxy(nullptr);
            widget->setFocusPolicy(Qt::NoFocus);
            widget = bar;
        }
        if (previous) setTabOrder(previous, widget);
        previous = widget;
    }
}

void TfrmMain::CreateMenus() {
    QMenuBar* bar = ui->mbrMain;
    for (const MenuTable& table : Menus()) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(table.Caption));
        menu->setObjectName(table.Name);
        menu->menuAction()->setObjectName(QString(table.Name) + "Action");
        // Every menu calls mbrMainClick each time it is about to open.
        connect(menu, &QMenu::aboutToShow, this, &TfrmMain::mbrMainClick);
        for (const MenuEntry& entry : table.Entries) {
            QAction* action;
            // A null handler decides a separator, not an empty Name: mnuViewMoveSeparator has a
            // name and still becomes one.
            if (!entry.OnClick) {
                action = menu->addSeparator();
                if (*entry.Name) action->setObjectName(entry.Name);
                continue;
            }
            action = menu->addAction(Glyph(entry.Glyph), QString::fromUtf8(entry.Caption));
            action->setObjectName(entry.Name);
            action->setIconVisibleInMenu(true);
            connect(action, &QAction::triggered, this, entry.OnClick);
        }
    }

    // Keys of their own for the commands every program has them for.
    for (const auto& [name, key] : std::initializer_list<std::pair<const char*, QKeySequence>>{
             {"mnuFeedNew", QKeySequence(Qt::CTRL | Qt::Key_N)},
             {"mnuFeedOpen", QKeySequence(Qt::CTRL | Qt::Key_O)},
             {"mnuFeedExit", QKeySequence(Qt::CTRL | Qt::Key_Q)}}) {
        // Each name here must match an entry of Menus(), because findChild returns null for any
        // other name.
        QAction* action = findChild<QAction*>(name);
        action->setShortcut(key);
        // With WindowShortcut, Ctrl+N, Ctrl+O and Ctrl+Q work from any control of the window,
        // whether the menu is open or closed.
        action->setShortcutContext(Qt::WindowShortcut);
    }
    // The keys the window and its fields handle themselves, shown beside their
    // entries; bound to the menu alone, they act only while it is open.
    for (const auto& [name, key] : std::initializer_list<std::pair<const char*, QKeySequence>>{
             {"mnuFeedSave", QKeySequence(Qt::CTRL | Qt::Key_S)},
             {"mnuFeedUpload", QKeySequence(Qt::CTRL | Qt::Key_U)},
             {"mnuItemNew", QKeySequence(Qt::CTRL | Qt::Key_Return)},
             {"mnuItemDelete", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
             {"mnuEditUndo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
             {"mnuEditCut", QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
             {"mnuEditCopy", QKeySequence(Qt::CTRL | Qt::Key_Insert)},
             {"mnuEditPaste", QKeySequence(Qt::SHIFT | Qt::Key_Insert)},
             {"mnuHelpContents", QKeySequence(Qt::Key_F1)}}) {
        QAction* action = findChild<QAction*>(name);
        action->setShortcut(key);
        // WidgetShortcut on a menu action makes the key work only while that menu has the focus.
        // Everywhere else the key goes to eventFilter and the focused field; for example, Ctrl+S
        // reaches mnuFeedSaveClick through FormKeyDown.
        action->setShortcutContext(Qt::WidgetShortcut);
    }
}

void TfrmMain::CreateToolBars() {
    // Builds one fixed, unmovable tool bar per page and puts it at the start of that page's tool
    // row.
    auto build = [this](const char* name, QHBoxLayout* row, const std::vector<ToolButton>& buttons) {
        auto* bar = new QToolBar(this);
        bar->setObjectName(name);
        bar->setIconSize(QSize(22, 22));
        bar->setMovable(false);
        bar->setFloatable(false);
        for (const ToolButton& button : buttons) {
            // The hint serves as both the action's text and its tooltip.
            QAction* action = bar->addAction(Glyph(button.Glyph), QString::fromUtf8(button.Hint));
            action->setToolTip(QString::fromUtf8(button.Hint));
            connect(action, &QAction::triggered, this, button.OnClick);
            // The name and the help context go on the tool button that shows the action, because
            // that is the widget that takes focus and mouse presses.
            QWidget* widget = bar->widgetForAction(action);
            widget->setObjectName(button.Name);
            if (button.HelpContext > 0) widget->setProperty("helpContext", button.HelpContext);
        }
        // Index 0 puts the bar before anything the form already placed in the row.
        row->insertWidget(0, bar);
        return bar;
    };
    btbFeed = build("btbFeed", Feeds().Form().layFeedTools, kFeedButtons);
    btbItem = build("btbItem", Items().Form().layItemTools, kItemButtons);
    btbImage = build("btbImage", Image().Form().layImageTools, kImageButtons);

    // The three What's This buttons from the forms get the bars' icon size and run
    // mnuHelpWhatsThisClick.
    for (QToolButton* whatsThis : {Feeds().Form().btnFeedWhatsThis, Items().Form().btnItemWhatsThis, Image().Form().btnImageWhatsThis}) {
        whatsThis->setIcon(Glyph("whats-this"));
        whatsThis->setIconSize(QSize(22, 22));
        whatsThis->setToolTip("What's this help");
        connect(whatsThis, &QToolButton::clicked, this, &TfrmMain::mnuHelpWhatsThisClick);
    }
}

void TfrmMain::BindTextFields() {
    // Presses on the two descriptions reach the window through its
    // application-wide filter; a filter of their own would see each press twice.
    for (TRichField* description : {Channel().Form().edtFeedDescription, ItemEditor().Form().edtItemDescription})
        description->SetMode(FieldMode::MultiLineHtmlBreaks);
    for (auto* list : {Feeds().Form().lstFeeds, Items().Form().lstItems}) list->installEventFilter(this);
}

// --- Keyboard -----------------------------------------------------------------------

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // A key press goes through three checks in order: Ctrl commands, then F1, then list keys. The
    // first check that handles the key stops it there.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // Key preview: the window sees every key of its own controls first. The
        // application-wide filter sees a key once per receiver it travels to, so
        // act only on the focused control's copy.
        if (widget && widget->window() == this && widget == QApplication::focusWidget()) {
            if (FormKeyDown(key)) return true;
            // Plain F1 opens the help topic of the focused widget; with any modifier held, the key
            // passes on.
            if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
                ShowHelpTopic(HelpContextOf(widget));
                return true;
            }
            // Reached only for the two lists, and only when FormKeyDown did not take the key.
            if ((watched == Feeds().Form().lstFeeds || watched == Items().Form().lstItems) && ListKeyDown(watched, key)) return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress &&
               (watched == Channel().Form().edtFeedDescription->viewport() || watched == ItemEditor().Form().edtItemDescription->viewport())) {
        // A text edit's mouse presses arrive at its viewport, not at the edit itself. The press is
        // only noted here and still goes on to the field.
        edtFeedDescriptionMouseDown(static_cast<QMouseEvent*>(event));
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TfrmMain::FormKeyDown(QKeyEvent* event) {
    // Ctrl must be held, but other modifiers are not checked, so Ctrl+Shift+S counts as Ctrl+S.
    if (!(event->modifiers() & Qt::ControlModifier)) return false;
    QWidget* page = ui->pgcMain->currentWidget();
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // On the Image page, Ctrl+Enter and Ctrl+Delete are not taken and reach the focused
            // control.
            if (page == ui->tabFeeds) { mnuFeedNewClick(); return true; }
            if (page == ui->tabItems) { mnuItemNewClick(); return true; }
            return false;
        case Qt::Key_Delete:
            if (page == ui->tabFeeds) { Feeds().RemoveFeed(); return true; }
            if (page == ui->tabItems) { Items().DeleteItem(); return true; }
            return false;
        case Qt::Key_S:
            // The feed is saved first and the key is then passed on; Ctrl+U below works the same
            // way.
            mnuFeedSaveClick();
            return false;  // the focused control sees the key as well
        case Qt::Key_U:
            mnuFeedUploadClick();
            return false;
        default:
            return false;
    }
}

bool TfrmMain::ListKeyDown(QObject* list, QKeyEvent* event) {
    // Checked before the modifier test below, because Undo keys carry a modifier. Only the items
    // list handles Undo.
    if (list == Items().Form().lstItems && event->matches(QKeySequence::Undo)) {
        Items().UndoItemOperation();
        return true;
    }
    // After this, only bare Insert and Delete remain; any other key or combination returns false
    // and reaches the list itself.
    if (event->modifiers() != Qt::NoModifier) return false;
    if (event->key() != Qt::Key_Insert && event->key() != Qt::Key_Delete) return false;
    if (list == Feeds().Form().lstFeeds) {
        if (event->key() == Qt::Key_Insert) {
            Feeds().NewFeed();
        } else {
            Feeds().RemoveFeed();
            // Focus goes back to the feed list, so the next Delete press arrives here again.
            Feeds().Form().lstFeeds->setFocus();
        }
    } else if (event->key() == Qt::Key_Insert) {
        // As with Ctrl+Enter: the new item's title is ready to be typed over.
        Items().NewItem();
        ItemEditor().setCurrentWidget(ItemEditor().Form().tabItemsRequired);
        ItemEditor().Form().edtItemTitle->setFocus();
        ItemEditor().Form().edtItemTitle->selectAll();
    } else {
        Items().DeleteItem();
    }
    return true;
}

// Builds a full key press and release and delivers each synchronously to the focused widget,
// passing through the application-wide filter on the way. Does nothing when no widget has the
// focus.
void TfrmMain::SendKeyToFocus(int key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::focusWidget();
    if (!target) return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

// --- Placement and the window's life --------------------------------------------------

void TfrmMain::PlaceWindow() {
    // Place("main") returns a reference into the settings, shared with StoreWindowPlace.
    const core::TWindowPlace& place = core::Settings->Place("main");
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without any screen, the area is taken as 1024 by 768.
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // A sum of -4, as when all four fields are -1, centres the window: on a 1920 by 1080 screen, a
    // 630 by 512 window moves to 645, 284.
    if (place.Top + place.Left + place.Height + place.Width == -4) {
        move(area.width() / 2 - width() / 2, area.height() / 2 - height() / 2);
    } else if (place.Top >= 0 && place.Left >= 0 && area.height() >= place.Top + place.Height &&
               area.width() >= place.Left + place.Width) {
        // Reached only when the stored rectangle lies wholly inside the screen. For example, Left
        // 1500 with Width 630 ends at 2130, past a 1920-wide screen, so the window keeps the place
        // Qt gave it.
        setGeometry(place.Left, place.Top, std::max(place.Width, minimumWidth()), std::max(place.Height, minimumHeight()));
    }
}

void TfrmMain::StoreWindowPlace() {
    // A minimised, maximised or full-screen window stores nothing, so the last normal place
    // survives.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    core::TWindowPlace& place = core::Settings->Place("main");
    // The client area's place: it is where the window is put back before its
    // frame exists, so storing the frame's place would move it up at every start.
    place.Top = geometry().y();
    place.Left = geometry().x();
    place.Height = height();
    place.Width = width();
}

void TfrmMain::showEvent(QShowEvent* event) {
    // placed_ limits placement to the first show; later shows, e.g. after the window was hidden,
    // keep their place.
    if (!placed_) {
        placed_ = true;
        PlaceWindow();
    }
    StatusBar()->UpdateStatusBar();
    QMainWindow::showEvent(event);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // The place is stored before asking, so it is kept even when the close is refused.
    StoreWindowPlace();
    if (!Feeds().ConfirmExit()) {
        event->ignore();
        return;
    }
    event->accept();
}

void TfrmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The base handler runs first, and the rest runs only when the window has just become active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TfrmMain::FormActivate() {
    ui->mbrMain->update();
    // Runs once for the startup splash and never in about mode. finishingSplash_ stops the nested
    // calls that processEvents in the loop below can cause when activation changes again.
    if (frmSplash && frmSplash->isVisible() && !frmSplash->AboutMode() && !finishingSplash_) {
        finishingSplash_ = true;
        // The window is disabled so no input reaches it while the splash finishes.
        setEnabled(false);
        frmSplash->FinishSplash();
        // Polls every 100 ms, running events in between, until the splash hides itself.
        while (frmSplash->isVisible()) {
            QApplication::processEvents();
            QThread::msleep(100);
        }
        setEnabled(true);
        finishingSplash_ = false;
        activateWindow();
        // The wizard is offered only after the splash is gone and the window is enabled and active
        // again.
        Tools().OfferWizardAtStart();
    }
    // A settings file that could not be read whole is reported once, when the window is first up.
    if (core::SettingsDamage.Damaged && !finishingSplash_) {
        const QString warning = QString::fromStdString(core::SettingsDamageText(core::SettingsDamage));
        // The flag is cleared before the box opens, because the box itself changes activation and
        // a second FormActivate must not show the warning again.
        core::SettingsDamage.Damaged = false;
        dlgMessage->Execute(TMsgKind::Warning, TMsgButtons::Ok, warning);
    }
    // The list takes the focus when no control holds it (at start, after a
    // command committed the field); coming back from another program leaves the
    // user in the field they were typing in.
    QWidget* focused = focusWidget();
    // Any visible focused control keeps the focus, e.g. a field the user was typing in before
    // switching away.
    if (focused && focused->isVisible()) return;
    // Otherwise the current page's list takes the focus; the Image page has no list and is left as
    // it is.
    if (ui->pgcMain->currentWidget() == ui->tabFeeds) Feeds().Form().lstFeeds->setFocus();
    else if (ui->pgcMain->currentWidget() == ui->tabItems) Items().Form().lstItems->setFocus();
}

void TfrmMain::ShowErrorMessage(const QString& message) {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    QApplication::processEvents();
    dlgMessage->Execute(TMsgKind::Error, TMsgButtons::Ok, "Error: " + message);
}

// --- Description fields ------------------------------------------------------------

void TfrmMain::edtFeedDescriptionMouseDown(QMouseEvent* event) {
    // Right and other buttons are ignored and leave LastDescriptionPress unchanged.
    if (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton) return;
    const int64_t now = MillisecondsIntoYear();
    // Two presses less than 300 ms apart count: at 10,000 then 10,250 the gap is 250, and the HTML
    // editor opens. The now >= test drops a pair that spans New Year, where now falls back near 0.
    // One value serves both descriptions, and a third quick press counts again.
    const bool quickSecond = now - LastDescriptionPress < 300 && now >= LastDescriptionPress;
    LastDescriptionPress = now;
    // Queued with zero delay, so the editor opens only after this press has been delivered to the
    // field.
    if (quickSecond) QTimer::singleShot(0, this, &TfrmMain::mnuEditHtmlClick);
}
