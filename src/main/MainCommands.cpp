// The commands of the main menu and the tool bars: page selection and commit,
// then the editor operation that does the work; skins, help and printing.
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMenuBar>
#include <QPrinter>
#include <QTextDocument>
#include <QWhatsThis>

#include "MainPages.h"
#include "TfrmSplash.h"
#include "core/Globals.h"
#include "core/ProgramFolder.h"
#include "core/ProgramSettings.h"
#include "ui/Browser.h"
#include "ui/Help.h"
#include "ui/RtfDocument.h"
#include "ui/Skin.h"
#include "ui/TextField.h"

namespace {

// The hourglass for the length of a command; the cursor comes back whatever happens.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each WaitCursor pushes one wait cursor and its
    // destructor pops exactly that one.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // Runs on every way out of the enclosing scope, exceptions included, so the cursor is always
    // restored; processEvents then handles the queued events, such as the cursor change and
    // repaints, before control returns.
    ~WaitCursor() {
        QApplication::restoreOverrideCursor();
        QApplication::processEvents();
    }
};

// RTF control characters in a text printed as it stands.
std::string EscapeRtf(const std::string& text) {
    // Each backslash and brace gets a backslash in front, e.g. 'a{b}' becomes 'a\{b\}', so a title
    // cannot open a group or a control word in the document PrintBuffer builds; every other byte
    // passes unchanged.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == '{' || c == '}') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

// --- Page selection and commit -------------------------------------------------------

void TfrmMain::CommitField() {
    // Taking the focus away sends the focused widget a focus-out, so a field that stores its value
    // on leaving stores it now; the date picker and time field in MainDates.cpp treat this
    // OtherFocusReason loss as leaving. A focused widget in another window is left alone.
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused->window() == this) focused->clearFocus();
}

void TfrmMain::Commit() {
    // Queued events are handled first, while the field still has the focus, so input already sent
    // to it arrives before the focus is taken away.
    QApplication::processEvents();
    CommitField();
}

void TfrmMain::mbrMainClick() {
    // Only a rich field of this window is affected. Clearing and restoring the focus gives the
    // field a focus-out and a focus-in, so whatever it does on leaving runs, and the saved
    // QTextCursor puts the caret and selection back where they were.
    auto* field = qobject_cast<TRichField*>(QApplication::focusWidget());
    if (!field || field->window() != this) return;
    const QTextCursor selection = field->textCursor();
    field->clearFocus();
    field->setFocus(Qt::OtherFocusReason);
    field->setTextCursor(selection);
}

void TfrmMain::SelectFeedPage() {
    // Each page command shows its main page and that page's Required sub-page, then commits, so
    // the field being edited is stored before the command acts on the feed.
    ui->pgcMain->setCurrentWidget(ui->tabFeeds);
    Channel().setCurrentWidget(Channel().Form().tabFeedsRequired);
    Commit();
}

void TfrmMain::SelectItemPage() {
    ui->pgcMain->setCurrentWidget(ui->tabItems);
    ItemEditor().setCurrentWidget(ItemEditor().Form().tabItemsRequired);
    Commit();
}

void TfrmMain::SelectImagePage() {
    ui->pgcMain->setCurrentWidget(ui->tabImages);
    Image().Form().pgcImage->setCurrentWidget(Image().Form().tabImagesImage);
    Commit();
}

void TfrmMain::SetMoveEntries(bool visible, const QString& up, const QString& down) {
    // The actions are found by object name on each call; the HTML edit entry shares the move
    // entries' visibility, so it shows on the Feeds and Items pages only.
    auto* moveUp = findChild<QAction*>("mnuViewMoveUp");
    auto* moveDown = findChild<QAction*>("mnuViewMoveDown");
    moveUp->setText(up);
    moveDown->setText(down);
    moveUp->setVisible(visible);
    moveDown->setVisible(visible);
    findChild<QAction*>("mnuViewMoveSeparator")->setVisible(visible);
    findChild<QAction*>("mnuEditHtml")->setVisible(visible);
}

void TfrmMain::pgcMainChange() {
    QWidget* page = ui->pgcMain->currentWidget();
    // On the Feeds and Items pages the inner tabs go back to Required and the move entries are
    // relabelled for feeds or items; any other page resets the image tabs to the first one and
    // hides the move entries.
    if (page == ui->tabFeeds) {
        Channel().setCurrentWidget(Channel().Form().tabFeedsRequired);
        SetMoveEntries(true, "Move Feed &Up", "Move Feed &Down");
    } else if (page == ui->tabItems) {
        ItemEditor().setCurrentWidget(ItemEditor().Form().tabItemsRequired);
        SetMoveEntries(true, "Move Item &Up", "Move Item &Down");
    } else {
        Image().Form().pgcImage->setCurrentIndex(0);
        SetMoveEntries(false, "Move Item &Up", "Move Item &Down");
        // When OfferScaleDown returns true the user is reminded that the resized image is not yet
        // saved or uploaded.
        if (Image().OfferScaleDown())
            dlgMessage->Execute(TMsgKind::Information, TMsgButtons::Ok,
                                "Don't forget to save or upload the newly resized image");
    }
    // The crop rectangle is removed on every page change, including a change to the image page
    // itself.
    Image().RemoveCropRect();
    QApplication::processEvents();
}

// --- Feed menu --------------------------------------------------------------------

void TfrmMain::mnuFeedWizardClick() { Feeds().RunWizard(); }

void TfrmMain::mnuFeedNewClick() {
    SelectFeedPage();
    Feeds().NewFeed();
    // The new feed's title is focused and selected, so typing replaces it at once.
    Channel().Form().edtFeedTitle->setFocus();
    Channel().Form().edtFeedTitle->selectAll();
}

void TfrmMain::mnuFeedOpenClick() {
    SelectFeedPage();
    Feeds().OpenFeed();
    // The focus goes back to the feed list so the arrow keys work on it after the command; closing
    // and downloading do the same.
    Feeds().Form().lstFeeds->setFocus();
}

void TfrmMain::mnuFeedSaveClick() {
    SelectFeedPage();
    Feeds().SaveFeed(false);
}

void TfrmMain::mnuFeedSaveAsClick() {
    SelectFeedPage();
    Feeds().SaveFeed(true);
}

void TfrmMain::mnuFeedCloseClick() {
    SelectFeedPage();
    Feeds().RemoveFeed();
    Feeds().Form().lstFeeds->setFocus();
}

void TfrmMain::mnuFeedDownloadClick() {
    SelectFeedPage();
    Feeds().DownloadFeed();
    Feeds().Form().lstFeeds->setFocus();
}

void TfrmMain::mnuFeedUploadClick() {
    SelectFeedPage();
    Tools().UploadFeed();
}

void TfrmMain::mnuFeedPrintClick() {
    ui->pgcMain->setCurrentWidget(ui->tabFeeds);
    ItemEditor().setCurrentWidget(ItemEditor().Form().tabItemsRequired);
    // PrintFeed reads the stored channel, so the edit in progress is committed before the text is
    // built.
    Commit();
    PrintFeed();
}

void TfrmMain::mnuFeedExitClick() {
    // The field being edited is stored before close() starts the window's closing.
    Commit();
    close();
}

// --- Item and image menus ------------------------------------------------------------

void TfrmMain::mnuItemNewClick() {
    SelectItemPage();
    Items().NewItem();
    ItemEditor().Form().edtItemTitle->setFocus();
    ItemEditor().Form().edtItemTitle->selectAll();
}

void TfrmMain::mnuItemCloneClick() {
    SelectItemPage();
    Items().CloneItem();
}

void TfrmMain::mnuItemDeleteClick() {
    SelectItemPage();
    Items().DeleteItem();
}

void TfrmMain::mnuImageOpenClick() {
    SelectImagePage();
    Image().OpenImageFile();
}

void TfrmMain::mnuImageSaveClick() {
    SelectImagePage();
    Image().SaveImageFile();
}

void TfrmMain::mnuImageReDownloadClick() {
    SelectImagePage();
    Image().ReDownloadImage();
}

void TfrmMain::mnuImageUploadClick() {
    SelectImagePage();
    Tools().UploadImage();
}

// --- Edit menu --------------------------------------------------------------------

// A text field takes back its typing; the items list its last operation on the items.
void TfrmMain::mnuEditUndoClick() {
    QWidget* focused = QApplication::focusWidget();
    // With the focus on any other widget the command does nothing.
    if (focused == Items().Form().lstItems) Items().UndoItemOperation();
    else if (auto* field = qobject_cast<QTextEdit*>(focused)) field->undo();
}

// Cut, copy and paste are passed to SendKeyToFocus as Shift+Delete, Ctrl+Insert and Shift+Insert.
void TfrmMain::mnuEditCutClick() { SendKeyToFocus(Qt::Key_Delete, Qt::ShiftModifier); }
void TfrmMain::mnuEditCopyClick() { SendKeyToFocus(Qt::Key_Insert, Qt::ControlModifier); }
void TfrmMain::mnuEditPasteClick() { SendKeyToFocus(Qt::Key_Insert, Qt::ShiftModifier); }

void TfrmMain::mnuEditSearchClick() {
    Commit();
    Tools().ShowSearch();
}

// --- Tools and view menus -----------------------------------------------------------

void TfrmMain::mnuEditHtmlClick() { Tools().OpenHtmlEditor(); }

void TfrmMain::mnuToolsExportClick() {
    Commit();
    Tools().ShowExport();
}

void TfrmMain::mnuViewSkinClick() {
    Commit();
    SelectSkin();
}

void TfrmMain::mnuViewPreferencesClick() {
    Commit();
    Tools().ShowPreferences();
}

void TfrmMain::mnuViewSourceClick() { Tools().ViewSource(); }
void TfrmMain::mnuViewFtpLogClick() { Tools().ShowFtpLog(); }

// The moved line keeps the focus, so the arrow keys and Delete go on working on it.
void TfrmMain::mnuViewMoveUpClick() {
    Commit();
    // Only the Feeds and Items pages have a list to move in; on any other page the command only
    // commits.
    if (ui->pgcMain->currentWidget() == ui->tabFeeds) {
        Feeds().MoveFeedUp();
        Feeds().Form().lstFeeds->setFocus();
    } else if (ui->pgcMain->currentWidget() == ui->tabItems) {
        Items().MoveItemUp();
        Items().Form().lstItems->setFocus();
    }
}

void TfrmMain::mnuViewMoveDownClick() {
    Commit();
    if (ui->pgcMain->currentWidget() == ui->tabFeeds) {
        Feeds().MoveFeedDown();
        Feeds().Form().lstFeeds->setFocus();
    } else if (ui->pgcMain->currentWidget() == ui->tabItems) {
        Items().MoveItemDown();
        Items().Form().lstItems->setFocus();
    }
}

// --- Help menu --------------------------------------------------------------------

void TfrmMain::mnuHelpContentsClick() {
    QApplication::processEvents();
    // Topic 0 is also the page ShowHelpTopic falls back to.
    ShowHelpTopic(0);
}

void TfrmMain::ShowHelpTopic(int context) {
    QString page = HelpPagePath(context);
    // A context whose page file does not exist falls back to topic 0's page, e.g. a context with
    // no page file opens topic 0; the fallback page is not checked for existence.
    if (!QFileInfo::exists(page)) page = HelpPagePath(0);
    // When the browser cannot be started, the message gives the page path with native separators
    // so it can be opened by hand.
    if (!ui::OpenInBrowser(QUrl::fromLocalFile(page).toString().toStdString()))
        dlgMessage->Execute(TMsgKind::Warning, TMsgButtons::Ok,
                            "Quorvane was unable to start your web browser.  You can manually open the Quorvane "
                            "help at: " + QDir::toNativeSeparators(page));
}

void TfrmMain::mnuHelpWhatsThisClick() { QWhatsThis::enterWhatsThisMode(); }

void TfrmMain::KeyboardShortcuts1Click() {
    dlgMessage->Execute(TMsgKind::Information, TMsgButtons::Ok, kKeyboardShortcutsText);
}

void TfrmMain::MouseShortcuts1Click() {
    dlgMessage->Execute(TMsgKind::Information, TMsgButtons::Ok, kMouseShortcutsText);
}

void TfrmMain::mnuHelpWebsiteClick() {
    if (!ui::OpenInBrowser(kWebsite))
        dlgMessage->Execute(TMsgKind::Warning, TMsgButtons::Ok,
                            QString("Quorvane was unable to start your web browser.  You can manually access the "
                                    "Quorvane website at: ") + kWebsite);
}

void TfrmMain::mnuHelpAboutClick() {
    // Nothing happens while no splash form exists.
    if (frmSplash) frmSplash->ShowAbout();
}

// --- Skins ------------------------------------------------------------------------

bool TfrmMain::ApplySkin(const QString& path) {
    // An empty path is refused before the hourglass shows. With skins disabled in the settings the
    // skin is removed and that counts as applied, whatever the path; otherwise only an existing
    // regular file is loaded.
    if (path.isEmpty()) return false;
    bool applied = false;
    {
        // The inner block ends the WaitCursor before the return, so the cursor is restored even
        // when loading throws.
        WaitCursor wait;
        try {
            if (core::Settings && core::Settings->DisableSkins) {
                RemoveSkin();
                applied = true;
            } else if (QFileInfo(path).isFile()) {
                applied = LoadSkinFile(path);
            }
        } catch (...) {
            // Any exception from loading or removing counts as not applied, so the caller keeps
            // the old skin setting.
            applied = false;
        }
    }
    return applied;
}

void TfrmMain::SelectSkin() {
    try {
        const QString root = QString::fromStdString(core::SkinsFolder());
        const QString current = QFileInfo(QString::fromStdString(core::Settings->Skin)).dir().dirName();
        // No hourglass while the user picks; ApplySkin shows it for the change itself.
        const auto picked = ssfMain->Pick("Select skin", "Skin:", SkinFolders(root), current);
        // Cancelling the choice leaves the skin unchanged.
        if (!picked) return;
        // The picked folder name is appended straight to root, with no separator added between
        // them.
        const QString file = SkinFileIn(root + *picked);
        // The auto-date checkbox is hidden while the skin changes and shown again afterwards, also
        // when anything throws.
        Feeds().Form().chkFeedAutoDate->hide();
        // The setting is only stored when ApplySkin reports success, so a failed load keeps the
        // old path.
        if (ApplySkin(file)) core::Settings->Skin = file.toStdString();
        Feeds().Form().chkFeedAutoDate->show();
    } catch (...) {
        Feeds().Form().chkFeedAutoDate->show();
    }
}

// --- Printing ---------------------------------------------------------------------

std::string TfrmMain::PrintBuffer() const {
    // The open feed and its channel are dereferenced unchecked, so a feed must be open.
    const feed::TFeedChannel& channel = *core::CurrentFeed->Channel;
    // A minimal RTF header with one font, Arial; fs counts half-points, so fs20 is 10 pt.
    std::string buffer =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
        "\\viewkind4\\uc1\\pard\\f0\\fs20 ";
    // Layout: bold channel title, its description, an empty line, then for each item an empty
    // line, its bold title and its description.
    buffer += "\\b " + EscapeRtf(channel.Title) + "\\b0 \\par ";
    buffer += EscapeRtf(channel.Description) + "\\par \\par ";
    for (const auto& item : channel.Items)
        buffer += "\\par \\b " + EscapeRtf(item->Title) + "\\b0 \\par " + EscapeRtf(item->Description) + "\\par ";
    // Closes the group opened by the header.
    buffer += "}";
    return buffer;
}

void TfrmMain::PrintFeed() {
    WaitCursor wait;
    QPrinter printer(QPrinter::HighResolution);
    // Cancelling the print dialog returns before anything is built.
    if (!dlgPrint->Execute(printer)) return;
    QTextDocument document;
    QFont font("Ariel", 10);
    document.setDefaultFont(font);
    // The RTF is turned into the QTextDocument, which print() then lays out on the printer's
    // pages.
    ui::LoadRtfIntoDocument(PrintBuffer(), document);
    // The print job is named after the channel title.
    printer.setDocName(QString::fromStdString(core::CurrentFeed->Channel->Title));
    document.print(&printer);
}
