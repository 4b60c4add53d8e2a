#pragma once
// The "Export RSS Feed" window: one tab per kind of output (HTML,
// JavaScript, text, CSV), each with a template file and an output file; its
// Export runs the exporter of that kind on the open feed and remembers the
// two paths, globally and for the feed, when the output was written.

#include <QMainWindow>
#include <functional>
#include <memory>

#include "Exporter.h"
#include "ui/DialogSeams.h"

namespace Ui {
class TfrmExport;
}
class QCloseEvent;
class QHideEvent;
class QShowEvent;
class QToolButton;
class TRichField;

class TfrmExport : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmExport(QWidget* parent = nullptr);
    ~TfrmExport() override;

    TMessageDialog* dlgMessage;
    TFileDialog* dlgOpen;
    TFileDialog* dlgSave;

    // Shows the window modally and returns once it has closed.
    void ShowModal();
    // Runs once each modal showing has started, inside its loop, in place of
    // the user; a window it leaves open is then hidden. With scripted
    // dialogs and no script, a showing ends at once, so no test ever blocks.
    std::function<void(TfrmExport&)> ModalScript;

    Ui::TfrmExport* Form() const { return ui.get(); }

    // Exports with the paths of one kind's tab; what the tab's Export button does.
    void RunExport(exporter::ExportKind kind);

public slots:
    void btnHtmlExportClick();
    void btnJavaScriptExportClick();
    void btnTextExportClick();
    void btnCsvExportClick();
    // The tool bar's Export: the exporter of the tab shown.
    void btnSaveClick();
    void btnExitClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct KindFields {
        exporter::ExportKind Kind;
        TRichField* Template;
        TRichField* Output;
        const char* Filter;
    };

    void CreateToolBar();
    void FormShow();
    void PlaceWindow();
    void StoreWindowPlace();
    // Fills the eight fields from the open feed's entry, else from the settings.
    void FillFields();
    void BrowseTemplate(const KindFields& fields);
    void BrowseOutput(const KindFields& fields);
    const KindFields& FieldsOf(exporter::ExportKind kind) const;

    std::unique_ptr<Ui::TfrmExport> ui;
    QToolButton* btnSave = nullptr;
    QToolButton* btnExit = nullptr;
    std::vector<KindFields> kinds_;
};
