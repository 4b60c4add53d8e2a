#pragma once
// The editor of the XML source window. It shows either a rich document (the
// coloured view built from RTF) or plain text that it colours itself, block
// by block as the blocks come into view, with the same colours: a large feed
// opens in a moment instead of waiting for a rich document of millions of
// runs. Only the blocks on screen are ever laid out, whatever the size.

#include <QPlainTextEdit>
#include <QString>
#include <memory>
#include <string>

class QContextMenuEvent;
class QKeyEvent;
class QMenu;
class QMimeData;
class QPaintEvent;
class QResizeEvent;
class QTextBlock;
class QTextCharFormat;
class QTextDocument;

class TSourceEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TSourceEditor(QWidget* parent = nullptr);
    ~TSourceEditor() override;

    // An empty document in the editor's font, to be filled and handed to ShowDocument.
    std::unique_ptr<QTextDocument> NewDocument() const;
    // Shows `document` as it is and takes it over; its undo history starts empty.
    void ShowDocument(std::unique_ptr<QTextDocument> document);
    // Shows `text` (lines split at CR LF, LF or CR) in the editor's font. With
    // `colour`, every tag is drawn bold in its element's colour, as the
    // coloured rich view draws it, also while the text is being edited.
    void ShowPlainText(const QString& text, bool colour);
    // The same for UTF-8 text, which is given up: the text goes into the
    // document a piece at a time, so that it is never held whole in UTF-16
    // beside the document.
    void ShowPlainText(std::string text, bool colour);

    // The text with CR LF between lines.
    QString Text() const;
    // True while the editor colours the tags of plain text itself.
    bool Colouring() const { return colouring_; }
    // The format the character at `position` is drawn with: its own format,
    // with the tag colour on top when the editor colours the text itself.
    QTextCharFormat ShownFormat(int position);

    // The edit pop-up of a right click: Undo, Cut, Copy, Paste, Delete, Select All.
    QMenu* PopupMenu() const { return pumSource; }

    // The margin left of the text that numbers its lines, and its width in pixels.
    QWidget* LineNumbers() const { return lineNumbers_; }
    int LineNumberWidth() const;
    // Puts the caret on a line and column (both counted from 1, kept inside the text) and shows it.
    void PlaceCaret(int line, int column);
    // The caret's line and column, counted from 1.
    int CaretLine() const;
    int CaretColumn() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    struct TagState {
        bool Open = false;  // inside a tag
        int Colour = 0;     // the open tag's colour in the colour table
    };

    void TakeDocument(std::unique_ptr<QTextDocument> document);
    void CreatePopupMenu();
    void UpdatePopupMenu();
    // Where the text stands at the start of `block`: inside a tag or not.
    TagState StateBefore(const QTextBlock& block) const;
    // Colours `block` when its colours are out of date, starting from
    // `state`, which it leaves as it stands at the block's end.
    void ColourBlock(const QTextBlock& block, TagState& state);
    void ColourVisibleBlocks();

    friend class TLineNumberArea;
    void PaintLineNumbers(QPaintEvent* event);
    void UpdateLineNumberWidth();
    QWidget* lineNumbers_ = nullptr;

    bool colouring_ = false;
    // Counts the document's changes; a block whose user state holds the
    // current count has up-to-date colours.
    int generation_ = 0;
    QMenu* pumSource = nullptr;
};
