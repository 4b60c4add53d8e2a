#pragma once
// The "RSS XML Source" window: shows the feed's XML (core::SourceText)
// indented and coloured by element, lets the user edit it and hands the
// edited text back through core::SourceText and core::SourceSaved. It only
// edits text; its callers parse the result.

#include <QMainWindow>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "ui/DialogSeams.h"

namespace Ui {
class TfrmSource;
}
class QCloseEvent;
class QEvent;
class QHideEvent;
class QShowEvent;
class QToolButton;
class TSourceEditor;

class TfrmSource : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmSource(QWidget* parent = nullptr);
    ~TfrmSource() override;

    TMessageDialog* dlgMessage;
    TPrintDialog* dlgPrint;

    // The editor's text was changed by the user since it was last loaded.
    bool SourceChanged = false;

    // Texts of this size (in UTF-8 bytes) and larger are shown as plain text
    // that the editor colours as it scrolls, instead of as a rich document.
    static constexpr size_t kLargeSourceSize = 4 * 1024 * 1024;
    size_t LargeSourceSize = kLargeSourceSize;

    // Shows the window modally and returns once it has closed.
    void ShowModal();
    // Runs once each modal showing has started, inside its loop, in place of
    // the user; a window it leaves open is then hidden without a prompt.
    // With scripted dialogs and no script, a showing ends that way at once,
    // as if the user closed the window untouched, so no test ever blocks.
    std::function<void(TfrmSource&)> ModalScript;
    // Modal showings so far.
    int ModalShowings = 0;
    // The next showings present core::SourceText as it was read, not indented:
    // a feed being fixed by hand is shown as the file holds it, so that the
    // error's line and column point at what the user sees.
    bool ShowAsRead = false;

    Ui::TfrmSource* Form() const { return ui.get(); }
    TSourceEditor* Editor() const;

    // The document title printed with the source: the channel title and " - XML Source".
    static QString PrintTitle();

public slots:
    void mnuFileReloadClick();
    void mnuFileSaveClick();
    void mnuFilePrintClick();
    void mnuFileExitClick();
    void mnuViewReformatClick();
    void mnuViewColorizedClick();
    void mnuViewPlainClick();
    void mnuViewErrorClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateToolBar();
    // The showing's work: render core::SourceText, place the window, fill
    // the "Original" page, start unchanged on the "Source" page.
    void FormShow();
    // Shows SourceError once per showing, when there is one.
    void FormActivate();
    void PlaceWindow();
    void StoreWindowPlace();
    // Renders an XML text into the editor, coloured or in one colour; false
    // when rendering failed (the editor then holds what it held).
    bool ShowXml(std::string xml, bool colour);
    // Fills the "Original" page from core::RawSourceText.
    void ShowRawSource();
    // What every failed rendering shows: the indented SourceText as plain text.
    void ShowFallback();
    // A view command on the editor's own text; SourceChanged stays as it was.
    void ApplyView(bool reformat, bool colour);
    void ShowSourceError();
    // Puts the caret where SourceError says the text went wrong ("Line 3, column 7: ...").
    void PlaceCaretAtError();
    void redSourceChange();

    std::unique_ptr<Ui::TfrmSource> ui;
    QToolButton* btnSave = nullptr;
    QToolButton* btnExit = nullptr;
    QToolButton* btnReload = nullptr;
    QToolButton* btnPrint = nullptr;
    // True while the window puts text into the editor itself.
    bool rendering_ = false;
    bool errorShown_ = false;
    // A large original text is put on its page only when the page is first shown.
    bool rawPending_ = false;
};
