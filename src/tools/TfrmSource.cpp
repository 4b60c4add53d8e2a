/*
 * Shows core::SourceText in an editor, either as a coloured rich document or, from LargeSourceSize
 * bytes up, as plain text, and lets the user edit, reload, reformat, print and save it. Each
 * non-spontaneous show runs FormShow, which renders under a Rendering guard so that
 * redSourceChange leaves SourceChanged alone. FormShow then places the window, fills or defers the
 * "Original" page from core::RawSourceText and puts the caret at the error. FormActivate reports
 * core::SourceError on the first activation of a showing. Saving, by command or at the close
 * prompt, writes the editor's text to core::SourceText and sets core::SourceSaved; closeEvent
 * stores the window place and can cancel the close.
 */
#include "TfrmSource.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QPlainTextDocumentLayout>
#include <QPrinter>
#include <QRegularExpression>
#include <QShowEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <exception>

#include "SourceEditor.h"
#include "core/Globals.h"
#include "core/ProgramSettings.h"
#include "core/TextHelpers.h"
#include "feed/xml/RepairTags.h"
#include "ui/BusyGuards.h"
#include "ui/ModalRun.h"
#include "ui/RtfDocument.h"
#include "ui/ToolWindowBar.h"
#include "ui/WindowPlace.h"
#include "ui_TfrmSource.h"

namespace {

const char* const kSavePrompt =
    "Changes have been made to the feed's source. Do you want to save them before closing?";

// Marks the window's own changes of the editor, which are no edits.
class Rendering {
public:
    // Keeps the flag's earlier value, so a guard made while another is alive leaves the flag true
    // when it ends, not false.
    explicit Rendering(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~Rendering() { flag_ = previous_; }
    Rendering(const Rendering&) = delete;
    Rendering& operator=(const Rendering&) = delete;

private:
    bool& flag_;
    bool previous_;
};

}  // namespace

TfrmSource::TfrmSource(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TfrmSource>()) {
    ui->setupUi(this);
    dlgMessage = new TMessageDialog(this);
    dlgPrint = new TPrintDialog(this);

    ui->mnuFileReload->setIcon(ui::Glyph("edit-undo"));
    ui->mnuFileSave->setIcon(ui::Glyph("feed-save"));
    ui->mnuFilePrint->setIcon(ui::Glyph("feed-print"));
    ui->mnuFileExit->setIcon(ui::Glyph("exit"));
    connect(ui->mnuFileReload, &QAction::triggered, this, &TfrmSource::mnuFileReloadClick);
    connect(ui->mnuFileSave, &QAction::triggered, this, &TfrmSource::mnuFileSaveClick);
    connect(ui->mnuFilePrint, &QAction::triggered, this, &TfrmSource::mnuFilePrintClick);
    connect(ui->mnuFileExit, &QAction::triggered, this, &TfrmSource::mnuFileExitClick);
    connect(ui->mnuViewReformat, &QAction::triggered, this, &TfrmSource::mnuViewReformatClick);
    connect(ui->mnuViewColorized, &QAction::triggered, this, &TfrmSource::mnuViewColorizedClick);
    connect(ui->mnuViewPlain, &QAction::triggered, this, &TfrmSource::mnuViewPlainClick);
    connect(ui->mnuViewError, &QAction::triggered, this, &TfrmSource::mnuViewErrorClick);
    CreateToolBar();

    connect(ui->redSource, &QPlainTextEdit::textChanged, this, &TfrmSource::redSourceChange);
    // A deferred large original is loaded the first time its tab becomes current; ShowRawSource
    // clears rawPending_, so later tab switches do nothing.
    connect(ui->pgcSource, &QTabWidget::currentChanged, this, [this] {
        if (rawPending_ && ui->pgcSource->currentWidget() == ui->tabRaw) ShowRawSource();
    });
}

TfrmSource::~TfrmSource() = default;

TSourceEditor* TfrmSource::Editor() const { return ui->redSource; }

void TfrmSource::CreateToolBar() {
    QToolBar* bar = ui::AddToolWindowBar(this, QStringLiteral("Tools"), QStringLiteral("tbrSource"));
    btnSave = ui::AddToolButton(bar, this, "btnSave", "feed-save", "Save and Close", &TfrmSource::mnuFileSaveClick);
    btnExit = ui::AddToolButton(bar, this, "btnExit", "exit", "Close", &TfrmSource::mnuFileExitClick);
    btnReload = ui::AddToolButton(bar, this, "btnReload", "edit-undo", "Reload Source", &TfrmSource::mnuFileReloadClick);
    btnPrint = ui::AddToolButton(bar, this, "btnPrint", "feed-print", "Print", &TfrmSource::mnuFilePrintClick);
}

// --- Showing ---------------------------------------------------------------------------

void TfrmSource::ShowModal() {
    // Counted before the modal run starts, so a ModalScript already sees this showing in the
    // count.
    ++ModalShowings;
    ui::RunModal(this, ModalScript);
}

void TfrmSource::showEvent(QShowEvent* event) {
    // Coming back from the minimised state is no new showing.
    if (!event->spontaneous()) FormShow();
    QMainWindow::showEvent(event);
}

void TfrmSource::FormShow() {
    {
        Rendering rendering(rendering_);
        ui::WaitCursor wait;
        // A failed ShowXml leaves the editor as it was, so ShowFallback puts the same text in as
        // plain text; the guard and wait cursor end at the brace, before the window is placed.
        if (!ShowXml(ShowAsRead ? core::SourceText : core::IndentXml(core::SourceText), true)) ShowFallback();
    }
    PlaceWindow();
    const bool hasRaw = !core::RawSourceText.empty();
    ui->pgcSource->setTabVisible(ui->pgcSource->indexOf(ui->tabRaw), hasRaw);
    // Text from an earlier showing is cleared before deciding whether to defer, so a deferred page
    // never shows the previous original.
    ui->redRaw->clear();
    // A large original waits until its page is chosen: it would otherwise be
    // held in the window a second time for nothing.
    rawPending_ = hasRaw && core::RawSourceText.size() >= LargeSourceSize;
    if (hasRaw && !rawPending_) ShowRawSource();
    // Reset after the rendering and the raw page: a new showing starts unchanged whatever the
    // previous one left.
    SourceChanged = false;
    errorShown_ = false;
    // The error command is hidden until FormActivate has reported an error in this showing.
    ui->mnuViewError->setVisible(false);
    ui->pgcSource->setCurrentWidget(ui->tabSource);
    ui->redSource->setFocus(Qt::OtherFocusReason);
    // Runs after rendering, since the caret is placed in the document just shown.
    PlaceCaretAtError();
    // A window shown again while it still counts as the active one gets no
    // new activation; it reports its error all the same.
    QTimer::singleShot(0, this, [this] {
        // The visibility check covers a window closed before the zero-delay timer fires.
        if (isVisible() && QApplication::activeWindow() == this) FormActivate();
    });
}

void TfrmSource::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // ActivationChange fires on losing activation too; only gaining it counts.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

// Once per showing: the error box takes the activation away, and coming back
// from it must not show it again.
void TfrmSource::FormActivate() {
    // The flag is set before the box opens, because returning from the box fires changeEvent again
    // and would otherwise show a second box.
    if (errorShown_ || core::SourceError.empty()) return;
    errorShown_ = true;
    ui->mnuViewError->setVisible(true);
    ShowSourceError();
}

void TfrmSource::PlaceCaretAtError() {
    static const QRegularExpression place(QStringLiteral("^Line (\\d+), column (\\d+)"));
    const QRegularExpressionMatch match = place.match(QString::fromStdString(core::SourceError));
    if (match.hasMatch()) ui->redSource->PlaceCaret(match.captured(1).toInt(), match.captured(2).toInt());
}

void TfrmSource::ShowSourceError() {
    if (core::SourceError.empty()) return;
    dlgMessage->Execute(TMsgKind::Error, TMsgButtons::Ok, QString::fromStdString(core::SourceError));
}

void TfrmSource::PlaceWindow() {
    if (ui::RestoreWindowPlace(this, core::Settings->Place("source"), true)) return;
    if (const QWidget* owner = parentWidget()) {
        // Nothing stored: over the window it belongs to, not in a corner of the screen.
        const QRect over = owner->window()->frameGeometry();
        // Example: an owner frame centred at (500,400) and a 300x200 window give move(350,300).
        move(over.center() - QPoint(width() / 2, height() / 2));
    }
}

void TfrmSource::StoreWindowPlace() {
    ui::StoreWindowPlace(this, core::Settings->Place("source"));
}

// --- Rendering -------------------------------------------------------------------------

void TfrmSource::ShowRawSource() {
    // Cleared first, so the tab handler cannot call this again for the same showing.
    rawPending_ = false;
    // A small original is set in one call, with no piecewise build.
    if (core::RawSourceText.size() < LargeSourceSize) {
        ui->redRaw->setPlainText(QString::fromStdString(core::RawSourceText));
        return;
    }
    ui::WaitCursor wait;
    // Built detached, with undo off, so the large text is neither laid out in view nor recorded
    // for undo while it is inserted.
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(ui->redRaw->font());
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    const std::string& raw = core::RawSourceText;
    constexpr size_t kPiece = 1 << 20;
    for (size_t from = 0; from < raw.size();) {
        // The cut is then pushed past UTF-8 continuation bytes (10xxxxxx), so each 1 MiB piece
        // decodes to whole characters.
        size_t to = std::min(raw.size(), from + kPiece);
        while (to < raw.size() && (static_cast<unsigned char>(raw[to]) & 0xC0) == 0x80) ++to;
        // The raw text keeps its CR LF line ends; the page shows lines.
        QString piece = QString::fromUtf8(raw.data() + from, static_cast<qsizetype>(to - from));
        piece.remove(QLatin1Char('\r'));
        cursor.insertText(piece);
        from = to;
    }
    // Ownership moves from the unique_ptr to the view as its parent, so the document is deleted
    // with the view.
    QTextDocument* shown = document.release();
    shown->setParent(ui->redRaw);
    // The view deletes a document of its own when it is replaced; one given to
    // it before (a child of the view) is deleted here. Asked before the
    // replacement: afterwards the view's own document is gone.
    QTextDocument* previous = ui->redRaw->document();
    const bool givenBefore = previous && previous->parent() == ui->redRaw;
    ui->redRaw->setDocument(shown);
    if (givenBefore) previous->deleteLater();
}

bool TfrmSource::ShowXml(std::string xml, bool colour) {
    try {
        // Large texts skip the RTF conversion entirely and are handed to the editor as plain text.
        if (xml.size() >= LargeSourceSize) {
            ui->redSource->ShowPlainText(std::move(xml), colour);
            return true;
        }
        // Built apart from the editor: a document that is not shown is
        // filled many times faster.
        std::unique_ptr<QTextDocument> document = ui->redSource->NewDocument();
        // Conversion or loading failure returns false before the editor is touched, which keeps
        // ShowXml's promise that the old content stays.
        if (!ui::LoadRtfIntoDocument(core::XmlToRtf(xml, colour), *document)) return false;
        ui->redSource->ShowDocument(std::move(document));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TfrmSource::ShowFallback() {
    // Uses the same ShowAsRead choice as FormShow, but uncoloured.
    ui->redSource->ShowPlainText(ShowAsRead ? core::SourceText : core::IndentXml(core::SourceText), false);
}

void TfrmSource::ApplyView(bool reformat, bool colour) {
    // Saved and restored around the render, so a view command never turns unsaved edits into a
    // clean state or the reverse.
    const bool changed = SourceChanged;
    {
        Rendering rendering(rendering_);
        ui::WaitCursor wait;
        // The editor's current text, with unsaved edits, is what the new view is built from.
        std::string text = ui->redSource->Text().toStdString();
        if (reformat) text = core::IndentXml(text);
        if (!ShowXml(std::move(text), colour)) ShowFallback();
    }
    SourceChanged = changed;
}

void TfrmSource::redSourceChange() {
    if (!rendering_) SourceChanged = true;
}

// --- Commands --------------------------------------------------------------------------

void TfrmSource::mnuViewColorizedClick() { ApplyView(false, true); }
void TfrmSource::mnuViewPlainClick() { ApplyView(false, false); }
void TfrmSource::mnuViewReformatClick() { ApplyView(true, true); }
void TfrmSource::mnuViewErrorClick() { ShowSourceError(); }

// Back to the text the window was opened with (or last saved), repaired;
// edits made since are dropped.
void TfrmSource::mnuFileReloadClick() {
    {
        Rendering rendering(rendering_);
        ui::WaitCursor wait;
        // Reload always repairs and indents, whatever ShowAsRead says.
        if (!ShowXml(core::IndentXml(feed::RepairTags(core::SourceText)), true)) ShowFallback();
    }
    SourceChanged = false;
}

void TfrmSource::mnuFileSaveClick() {
    // SourceChanged is cleared before close(), so closeEvent does not ask again about the text
    // just saved.
    core::SourceText = ui->redSource->Text().toStdString();
    core::SourceSaved = true;
    SourceChanged = false;
    close();
}

QString TfrmSource::PrintTitle() {
    // With no open feed the title is just " - XML Source"; a channel titled "News" gives "News -
    // XML Source".
    const std::string title = core::CurrentFeed ? core::CurrentFeed->Channel->Title : std::string();
    return QString::fromStdString(title) + QStringLiteral(" - XML Source");
}

void TfrmSource::mnuFilePrintClick() {
    QPrinter printer(QPrinter::HighResolution);
    // A cancelled print dialog prints nothing.
    if (!dlgPrint->Execute(printer)) return;
    ui::WaitCursor wait;
    printer.setDocName(PrintTitle());
    ui->redSource->print(&printer);
}

void TfrmSource::mnuFileExitClick() { close(); }

void TfrmSource::closeEvent(QCloseEvent* event) {
    // Stored before the prompt, so the place is kept even when the user cancels the close.
    StoreWindowPlace();
    if (SourceChanged) {
        // Yes saves as the Save command does, No drops the edits, and Cancel or any other result
        // ignores the event so the window stays open.
        switch (dlgMessage->Execute(TMsgKind::Warning, TMsgButtons::YesNoCancel, QString::fromUtf8(kSavePrompt))) {
            case TMsgResult::Yes:
                core::SourceText = ui->redSource->Text().toStdString();
                core::SourceSaved = true;
                break;
            case TMsgResult::No: break;
            default:
                event->ignore();
                return;
        }
    }
    event->accept();
}
