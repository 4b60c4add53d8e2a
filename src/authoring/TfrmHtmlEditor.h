#pragma once
// The HTML description editor: shows a description field's HTML as formatted
// text (bold, italic, underline, four colours, links, non-breaking spaces,
// symbols), and on Save writes the HTML of the edited text back into the
// field. It reads and writes the field only; the field's own exit handling
// moves the text into the feed.

#include <QMainWindow>
#include <functional>
#include <memory>

#include "authoring/HtmlRichText.h"
#include "ui/DialogSeams.h"

namespace Ui {
class TfrmHtmlEditor;
}
class QAction;
class QCloseEvent;
class QKeyEvent;
class QMenu;
class QTextCharFormat;
class QToolButton;
class THtmlEditField;
class TRichField;
class TSpellChecker;
class TfrmLinkInfo;
class TfrmSymbols;

class TfrmHtmlEditor : public QMainWindow {
    Q_OBJECT

public:
    // Edits `description` (the channel's when `channel`, else the item's);
    // `checker`, when given, checks the spelling as the user types.
    TfrmHtmlEditor(TRichField* description, bool channel, TSpellChecker* checker, QWidget* parent = nullptr);
    ~TfrmHtmlEditor() override;

    TMessageDialog* dlgMessage;
    TfrmLinkInfo* frmLinkInfo;
    TfrmSymbols* frmSymbols;

    // The addresses of the links in the text (LinkTexts, LinkUrls).
    authoring::TLinkTable Links;
    // The text was changed since it was loaded or last applied.
    bool DescriptionChanged = false;
    // The link dialog is open for the link at the caret.
    bool EditingLink = false;

    // Shows the window modally and returns once it has closed.
    void ShowModal();
    // Plays the user during the modal showing (tests); see ui::RunModal.
    std::function<void(TfrmHtmlEditor&)> ModalScript;

    // The description field's HTML into the editor.
    void LoadDescription();
    // The editor's HTML into the description field; the feed counts as
    // changed when the field's text changed.
    void ApplyDescription();

    THtmlEditField* Editor() const;
    QMenu* EditPopup() const { return pumEdit; }
    QAction* Action(const char* name) const;

public slots:
    void mnuFileSaveClick();
    void mnuFileExitClick();
    void mnuFormatNormalClick();
    void mnuFormatBoldClick();
    void mnuFormatItalicsClick();
    void mnuFormatUnderlineClick();
    void mnuFormatBlackClick();
    void mnuFormatRedClick();
    void mnuFormatGreenClick();
    void mnuFormatBlueClick();
    void mnuInsertNbspClick();
    void mnuInsertSymbolClick();
    void mnuInsertLinkClick();
    void mnuCutClick();
    void mnuCopyClick();
    void mnuPasteClick();
    void mnuDeleteClick();
    void mnuSelectAllClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateCommands();
    void CreatePopup();
    void PlaceWindow();
    void StoreWindowPlace();
    // Typing and clicking next to links.
    bool redHtmlEditorKeyDown(QKeyEvent* event);
    void redHtmlEditorMouseDown();
    // Opens the link dialog, for the link at the caret when EditingLink is set.
    void OpenLinkDialog();
    bool ApplyLink(const QString& text, const QString& url);
    // The formatting of the character at `position` (its break for a line end).
    QTextCharFormat FormatOfCharAt(int position) const;
    bool LinkBefore(int position) const;
    int TextEnd() const;
    void MergeFormat(const QTextCharFormat& format);
    void SetColour(const QColor* colour);

    std::unique_ptr<Ui::TfrmHtmlEditor> ui;
    TRichField* description_;
    bool channel_;
    TSpellChecker* checker_;
    QMenu* pumEdit = nullptr;
    // The link being edited: its text and address when the dialog opened.
    QString editedText_;
    QString editedUrl_;
};
