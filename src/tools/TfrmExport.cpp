/*
 * Runs one export of the open feed from the window's four tabs. Each tab's kind, two path fields
 * and file filter are kept together in kinds_, and FieldsOf finds a tab's entry by its kind. Each
 * program-made showing fills the fields from the open feed's remembered paths, falls back to the
 * global ones, and shows the HTML tab. RunExport trims both paths and calls the exporter while the
 * window is busy. Only after the output is written does it store the paths in the settings, in the
 * open feed's info and in its entry in the feed list, so the next showing offers them again.
 */
#include "TfrmExport.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QPushButton>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "core/Globals.h"
#include "core/ProgramSettings.h"
#include "feed/text/TextRoutines.h"
#include "ui/BusyGuards.h"
#include "ui/EditPopup.h"
#include "ui/ModalRun.h"
#include "ui/TextField.h"
#include "ui/ToolWindowBar.h"
#include "ui/WindowPlace.h"
#include "ui_TfrmExport.h"

namespace {

using exporter::ExportKind;

// Each filter is a series of pairs, a description and then a pattern, all separated by '|'; the
// open and save dialogs get it as it stands.
const char* const kHtmlFilter = "HTML files (*.htm)|*.htm|HTML files (*.html)|*.html|All files (*.*)|*.*";
const char* const kJavaScriptFilter = "JavaScript files (*.js)|*.js|All files (*.*)|*.*";
const char* const kTextFilter = "Text files (*.txt)|*.txt|All files (*.*)|*.*";
const char* const kCsvFilter = "CSV files (*.csv)|*.csv|All files (*.*)|*.*";

// Where one kind's two paths are remembered, in the settings and in a feed's entry.
struct RememberedPaths {
    // Pointers to members: PathsOf picks a kind's four strings once, and FillFields and RunExport
    // then read or write them on the settings or any feed info with .* and ->*.
    std::string core::TProgramSettings::*GlobalTemplate;
    std::string core::TProgramSettings::*GlobalOutput;
    std::string feed::TFeedInfo::*FeedTemplate;
    std::string feed::TFeedInfo::*FeedOutput;
};

RememberedPaths PathsOf(ExportKind kind) {
    using S = core::TProgramSettings;
    using F = feed::TFeedInfo;
    switch (kind) {
        case ExportKind::Html:
            return {&S::LastExportHtmlTemplate, &S::LastExportHtmlOutput, &F::LastExportHtmlTemplate,
                    &F::LastExportHtmlOutput};
        case ExportKind::JavaScript:
            return {&S::LastExportJavaScriptTemplate, &S::LastExportJavaScriptOutput, &F::LastExportJavaScriptTemplate,
                    &F::LastExportJavaScriptOutput};
        case ExportKind::Text:
            return {&S::LastExportTextTemplate, &S::LastExportTextOutput, &F::LastExportTextTemplate,
                    &F::LastExportTextOutput};
        // Csv, and any value not listed, leaves the switch and gets the CSV paths below.
        case ExportKind::Csv: break;
    }
    return {&S::LastExportCsvTemplate, &S::LastExportCsvOutput, &F::LastExportCsvTemplate, &F::LastExportCsvOutput};
}

// The open feed's entry in the list of known feeds, or nullptr.
feed::TFeedInfo* ListEntry() {
    const int index = core::CurrentFeedIndex;
    // With no settings, or with an index outside the list such as -1, there is no entry.
    if (!core::Settings || index < 0 || index >= static_cast<int>(core::Settings->Feeds.size())) return nullptr;
    return core::Settings->Feeds[static_cast<size_t>(index)].get();
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The field's text without leading and trailing blanks and control characters.
std::string PathOf(TRichField* field) {
    const QString text = field->Text();
    const std::string trimmed(feed::TrimControls(text.toStdString()));
    // Writes the field back only when trimming changed something, e.g. '  out.htm ' becomes
    // 'out.htm', so the field shows exactly the path that will be used.
    if (Q(trimmed) != text) field->SetText(Q(trimmed));
    return trimmed;
}
}  // namespace

TfrmExport::TfrmExport(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TfrmExport>()) {
    ui->setupUi(this);
    dlgMessage = new TMessageDialog(this);
    dlgOpen = new TFileDialog(this, TFileDialog::Mode::Open, QStringLiteral("Open"));
    dlgOpen->setObjectName(QStringLiteral("dlgOpen"));
    dlgSave = new TFileDialog(this, TFileDialog::Mode::Save, QStringLiteral("Save As"));
    dlgSave->setObjectName(QStringLiteral("dlgSave"));
    new TEditPopup(this);
    CreateToolBar();

    // This order must match the button arrays below, which are paired with kinds_ by index. Each
    // kind appears once, so FieldsOf always finds it.
    kinds_ = {
        {ExportKind::Html, ui->edtHtmlTemplate, ui->edtHtmlOutput, kHtmlFilter},
        {ExportKind::JavaScript, ui->edtJavaScriptTemplate, ui->edtJavaScriptOutput, kJavaScriptFilter},
        {ExportKind::Text, ui->edtTextTemplate, ui->edtTextOutput, kTextFilter},
        {ExportKind::Csv, ui->edtCsvTemplate, ui->edtCsvOutput, kCsvFilter},
    };
    for (const KindFields& k : kinds_) {
        for (TRichField* field : {k.Template, k.Output}) {
            field->SetMode(FieldMode::SingleLine);
            // Trims a path as soon as its field is left.
            connect(field, &TRichField::Exited, this, [field] { PathOf(field); });
        }
    }
    const QPushButton* templateBrowse[] = {ui->btnHtmlTemplateBrowse, ui->btnJavaScriptTemplateBrowse,
                                           ui->btnTextTemplateBrowse, ui->btnCsvTemplateBrowse};
    const QPushButton* outputBrowse[] = {ui->btnHtmlOutputBrowse, ui->btnJavaScriptOutputBrowse,
                                         ui->btnTextOutputBrowse, ui->btnCsvOutputBrowse};
    for (size_t i = 0; i < kinds_.size(); ++i) {
        const ExportKind kind = kinds_[i].Kind;
        // The lambdas capture the kind, not the entry, and look the fields up again on each click.
        connect(templateBrowse[i], &QPushButton::clicked, this, [this, kind] { BrowseTemplate(FieldsOf(kind)); });
        connect(outputBrowse[i], &QPushButton::clicked, this, [this, kind] { BrowseOutput(FieldsOf(kind)); });
    }
    connect(ui->btnHtmlExport, &QPushButton::clicked, this, &TfrmExport::btnHtmlExportClick);
    connect(ui->btnJavaScriptExport, &QPushButton::clicked, this, &TfrmExport::btnJavaScriptExportClick);
    connect(ui->btnTextExport, &QPushButton::clicked, this, &TfrmExport::btnTextExportClick);
    connect(ui->btnCsvExport, &QPushButton::clicked, this, &TfrmExport::btnCsvExportClick);

    // Fixed size: the layout's own size, no resizing.
    adjustSize();
    // At least 520 pixels wide, e.g. a layout 480 wide becomes 520 and one 600 wide stays 600. The
    // height is the layout's hint.
    setFixedSize(std::max(width(), 520), sizeHint().height());
}

TfrmExport::~TfrmExport() = default;

void TfrmExport::CreateToolBar() {
    QToolBar* bar = ui::AddToolWindowBar(this, QStringLiteral("Tools"), QStringLiteral("tbrExport"));
    btnSave = ui::AddToolButton(bar, this, "btnSave", "feed-save", "Export", &TfrmExport::btnSaveClick);
    btnExit = ui::AddToolButton(bar, this, "btnExit", "exit", "Close", &TfrmExport::btnExitClick);
}

const TfrmExport::KindFields& TfrmExport::FieldsOf(ExportKind kind) const {
    // The search result is dereferenced unchecked, so kind must be one of the four kinds entered
    // in the constructor.
    return *std::find_if(kinds_.begin(), kinds_.end(), [kind](const KindFields& k) { return k.Kind == kind; });
}

// --- Showing ---------------------------------------------------------------------------

void TfrmExport::ShowModal() { ui::RunModal(this, ModalScript, ui::ModalEnd::Close); }

void TfrmExport::showEvent(QShowEvent* event) {
    // Only program-made showings refill the fields; a spontaneous show, such as the window system
    // restoring the window, keeps what was typed.
    if (!event->spontaneous()) FormShow();
    QMainWindow::showEvent(event);
}

void TfrmExport::closeEvent(QCloseEvent* event) {
    StoreWindowPlace();
    QMainWindow::closeEvent(event);
}

// Places the window before filling it, and always starts on the HTML tab, whichever tab was shown
// last.
void TfrmExport::FormShow() {
    PlaceWindow();
    FillFields();
    ui->pgcExport->setCurrentWidget(ui->tabHtml);
}

void TfrmExport::FillFields() {
    const feed::TFeedInfo* info = core::CurrentFeed ? core::CurrentFeed->FeedInfo.get() : nullptr;
    for (const KindFields& k : kinds_) {
        const RememberedPaths paths = PathsOf(k.Kind);
        // The open feed's own path wins when it is non-empty; otherwise the global path is used,
        // or an empty string when there are no settings.
        const auto pick = [&](std::string feed::TFeedInfo::*own, std::string core::TProgramSettings::*global) {
            if (info && !(info->*own).empty()) return info->*own;
            return core::Settings ? (*core::Settings).*global : std::string();
        };
        k.Template->SetText(Q(pick(paths.FeedTemplate, paths.GlobalTemplate)));
        k.Output->SetText(Q(pick(paths.FeedOutput, paths.GlobalOutput)));
    }
}

void TfrmExport::PlaceWindow() {
    if (!core::Settings) return;
    ui::RestoreWindowPlace(this, core::Settings->Place("export"));
}

void TfrmExport::StoreWindowPlace() {
    if (core::Settings) ui::StoreWindowPlace(this, core::Settings->Place("export"));
}

// --- Browsing --------------------------------------------------------------------------

void TfrmExport::BrowseTemplate(const KindFields& fields) {
    const QString current = Q(PathOf(fields.Template));
    // The dialog starts in the folder of the current path, or in no given folder when the field is
    // empty. An empty result means the dialog was cancelled, and the field keeps its text.
    const QString chosen = dlgOpen->Execute(current.isEmpty() ? QString() : QFileInfo(current).path(), current,
                                            QString::fromLatin1(fields.Filter));
    if (!chosen.isEmpty()) fields.Template->SetText(chosen);
}

void TfrmExport::BrowseOutput(const KindFields& fields) {
    const QString current = Q(PathOf(fields.Output));
    const QString chosen = dlgSave->Execute(current.isEmpty() ? QString() : QFileInfo(current).path(), current,
                                            QString::fromLatin1(fields.Filter));
    if (!chosen.isEmpty()) fields.Output->SetText(chosen);
}

// --- Exporting -------------------------------------------------------------------------

void TfrmExport::btnHtmlExportClick() { RunExport(ExportKind::Html); }
void TfrmExport::btnJavaScriptExportClick() { RunExport(ExportKind::JavaScript); }
void TfrmExport::btnTextExportClick() { RunExport(ExportKind::Text); }
void TfrmExport::btnCsvExportClick() { RunExport(ExportKind::Csv); }

void TfrmExport::btnSaveClick() {
    // Tab index to kind: 0 HTML, 1 JavaScript, 2 text, 3 CSV, following the tab order. Any other
    // index exports nothing.
    switch (ui->pgcExport->currentIndex()) {
        case 0: RunExport(ExportKind::Html); break;
        case 1: RunExport(ExportKind::JavaScript); break;
        case 2: RunExport(ExportKind::Text); break;
        case 3: RunExport(ExportKind::Csv); break;
        default: break;
    }
}

void TfrmExport::btnExitClick() { close(); }

void TfrmExport::RunExport(exporter::ExportKind kind) {
    const KindFields& fields = FieldsOf(kind);
    const std::string templatePath = PathOf(fields.Template);
    const std::string outputPath = PathOf(fields.Output);
    // With no open feed the status stays TemplateUnreadable, so the error message is shown and
    // nothing is remembered.
    exporter::ExportStatus status = exporter::ExportStatus::TemplateUnreadable;
    if (core::CurrentFeed) {
        // The whole window, tool bar included: messages run while a large feed is filled.
        const ui::BusyWhile busy(this);
        status = exporter::ExportFeed(*core::CurrentFeed->Channel, kind, templatePath, outputPath);
    }
    // Any status but Exported shows the exporter's message for it and leaves every remembered path
    // as it was.
    if (status != exporter::ExportStatus::Exported) {
        dlgMessage->Execute(TMsgKind::Error, TMsgButtons::Ok, QString::fromUtf8(exporter::ExportMessage(status)));
        return;
    }
    const RememberedPaths paths = PathsOf(kind);
    if (core::Settings) {
        (*core::Settings).*paths.GlobalTemplate = templatePath;
        (*core::Settings).*paths.GlobalOutput = outputPath;
    }
    // This is reached only with an open feed, since without one the status cannot be Exported. The
    // feed's own info and its list entry are each updated when they exist.
    for (feed::TFeedInfo* info : {core::CurrentFeed->FeedInfo.get(), ListEntry()}) {
        if (!info) continue;
        info->*paths.FeedTemplate = templatePath;
        info->*paths.FeedOutput = outputPath;
    }
    // Success is reported with the exporter's own message for Exported.
    dlgMessage->Execute(TMsgKind::Information, TMsgButtons::Ok, QString::fromUtf8(exporter::ExportMessage(status)));
}
