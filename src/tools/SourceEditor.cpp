/*
 * A plain-text editor for XML source, with line numbers painted beside it, optional tag colouring,
 * and cleaned pastes. Text enters through ShowPlainText or ShowDocument. Both end in TakeDocument,
 * which gives the editor a fresh document under a plain-text layout and resets generation_ and the
 * undo history. Text reads the document back with CR LF line ends. When colouring is on, each
 * paint colours only the visible blocks: StateBefore finds whether a tag is open where the first
 * visible block starts, and ColourBlock carries that state from block to block, setting layout
 * formats without touching the text.
 */
#include "SourceEditor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <array>

#include "core/PasteCleanup.h"

namespace {

// The colour table of the coloured rich view: 1 red (item), 2 green (image),
// 3 navy (any other tag), 4 maroon (rss), 5 purple (channel).
constexpr int kNavy = 3;

// Index 0 is left default. A colour outside 1..5 falls back to navy, so every tag gets a bold
// coloured format.
const QTextCharFormat& TagFormat(int colour) {
    static const std::array<QTextCharFormat, 6> formats = [] {
        const std::array<QColor, 6> colours = {QColor(), QColor(255, 0, 0), QColor(0, 255, 0),
                                               QColor(0, 0, 128), QColor(128, 0, 0), QColor(128, 0, 128)};
        std::array<QTextCharFormat, 6> made;
        for (size_t i = 1; i < made.size(); ++i) {
            made[i].setFontWeight(QFont::Bold);
            made[i].setForeground(colours[i]);
        }
        return made;
    }();
    return formats[colour > 0 && colour < 6 ? static_cast<size_t>(colour) : kNavy];
}

// The colour of a tag whose text after the "<" is `rest`, decided where the
// tag opens, exactly as the rich view decides it.
int TagColour(QStringView rest) {
    // The tests start right after the "<". So "<item>" and "</item>" are red, but "<item attr>"
    // and "< item>" are navy. The rss test matches any tag starting with rss, such as "<rss
    // version=...>".
    const auto starts = [rest](const char16_t* prefix) { return rest.startsWith(QStringView(prefix)); };
    if (starts(u"item>") || starts(u"/item>")) return 1;
    if (starts(u"image>") || starts(u"/image>")) return 2;
    if (starts(u"channel>") || starts(u"/channel>")) return 5;
    if (starts(u"rss") || starts(u"/rss")) return 4;
    return kNavy;
}

// The text with every CR LF and CR made a LF, in one pass: replacing them
// one by one moves the rest of a large text for each line.
QString WithLineFeeds(const QString& text) {
    // A text without CR is returned unchanged.
    if (!text.contains(QLatin1Char('\r'))) return text;
    // Each CR or CR LF becomes one LF, so the result is never longer than the input. One buffer of
    // the input's size is enough and is truncated at the end: "a\r\nb\rc" (6 characters) becomes
    // "a\nb\nc" (5 characters).
    QString lines(text.size(), Qt::Uninitialized);
    QChar* out = lines.data();
    const QChar* in = text.constData();
    const QChar* end = in + text.size();
    while (in < end) {
        if (*in == QLatin1Char('\r')) {
            *out++ = QLatin1Char('\n');
            // Skips the LF of a CR LF pair; a lone CR at the very end still becomes LF.
            if (++in < end && *in == QLatin1Char('\n')) ++in;
        } else {
            *out++ = *in++;
        }
    }
    lines.truncate(out - lines.constData());
    return lines;
}

bool IsEnterKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

}  // namespace

// The line numbers beside the text; the editor paints them.
class TLineNumberArea : public QWidget {
public:
    explicit TLineNumberArea(TSourceEditor* editor) : QWidget(editor), editor_(editor) {
        setObjectName(QStringLiteral("lineNumbers"));
    }
    QSize sizeHint() const override { return {editor_->LineNumberWidth(), 0}; }

protected:
    // Painting is left to the editor, which knows the block geometry, the font and the caret line.
    void paintEvent(QPaintEvent* event) override { editor_->PaintLineNumbers(event); }

private:
    TSourceEditor* editor_;
};

TSourceEditor::TSourceEditor(QWidget* parent) : QPlainTextEdit(parent) {
    lineNumbers_ = new TLineNumberArea(this);
    // The area widens when the line count gains a digit. updateRequest scrolls the numbers along
    // with the text when dy is set, otherwise repaints the strip beside the updated rect. It
    // rechecks the width when the whole viewport is redrawn.
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateLineNumberWidth(); });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy) lineNumbers_->scroll(0, dy);
        else lineNumbers_->update(0, rect.y(), lineNumbers_->width(), rect.height());
        if (rect.contains(viewport()->rect())) UpdateLineNumberWidth();
    });
    // Repainted on each caret move, so the bold number follows the caret's line.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { lineNumbers_->update(); });
    setFont(QFont(QStringLiteral("Arial"), 10));
    // The XML colours are made for a light page; a dark skin would hide the tags.
    setStyleSheet(QStringLiteral("TSourceEditor { color: #000000; background-color: #ffffff; }"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    CreatePopupMenu();
    TakeDocument(NewDocument());
    UpdateLineNumberWidth();
}

// --- Line numbers -------------------------------------------------------------------------

int TSourceEditor::LineNumberWidth() const {
    // Counts the digits of the highest line number, with at least three: 42 lines give 3 digits,
    // and 12345 lines give 5. Then adds 8 pixels of padding.
    int digits = 1;
    for (int lines = std::max(1, blockCount()); lines >= 10; lines /= 10) ++digits;
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 3);
}

void TSourceEditor::UpdateLineNumberWidth() {
    // The left viewport margin makes room for the strip. It is set only when the width has
    // changed.
    if (viewportMargins().left() != LineNumberWidth()) setViewportMargins(LineNumberWidth(), 0, 0, 0);
    const QRect area = contentsRect();
    // The area sits over that margin, inside the widget's contents rect rather than the viewport.
    lineNumbers_->setGeometry(QRect(area.left(), area.top(), LineNumberWidth(), area.height()));
}

void TSourceEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    UpdateLineNumberWidth();
}

void TSourceEditor::PaintLineNumbers(QPaintEvent* event) {
    QPainter painter(lineNumbers_);
    painter.fillRect(event->rect(), QColor(236, 236, 236));
    painter.setPen(QColor(110, 110, 110));
    painter.setFont(font());
    const int caretLine = textCursor().blockNumber();
    QTextBlock block = firstVisibleBlock();
    // Starts at the first visible block, its top moved into viewport coordinates by contentOffset.
    // It walks down until past the repaint rect and draws only the blocks that overlap it.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int width = lineNumbers_->width() - 4;
    while (block.isValid() && top <= event->rect().bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        if (block.isVisible() && top + height >= event->rect().top()) {
            QFont number = font();
            number.setBold(block.blockNumber() == caretLine);
            painter.setFont(number);
            // The width is 4 pixels short of the area, which leaves a gap between the
            // right-aligned numbers and the text.
            painter.drawText(0, top, width, fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        }
        top += height;
        block = block.next();
    }
}

void TSourceEditor::PlaceCaret(int line, int column) {
    QTextBlock block = document()->findBlockByNumber(std::clamp(line, 1, std::max(1, blockCount())) - 1);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + std::clamp(column - 1, 0, std::max(0, block.length() - 1)));
    setTextCursor(cursor);
    centerCursor();
    lineNumbers_->update();
}

int TSourceEditor::CaretLine() const { return textCursor().blockNumber() + 1; }
int TSourceEditor::CaretColumn() const { return textCursor().positionInBlock() + 1; }

TSourceEditor::~TSourceEditor() = default;

std::unique_ptr<QTextDocument> TSourceEditor::NewDocument() const {
    auto document = std::make_unique<QTextDocument>();
    // Uses the editor's font, so the text and the line numbers share the same metrics.
    document->setDefaultFont(font());
    return document;
}

void TSourceEditor::ShowDocument(std::unique_ptr<QTextDocument> document) {
    // A document passed in keeps its own formats and is never coloured.
    colouring_ = false;
    TakeDocument(std::move(document));
}

void TSourceEditor::ShowPlainText(const QString& text, bool colour) {
    auto document = NewDocument();
    document->setPlainText(WithLineFeeds(text));
    colouring_ = colour;
    TakeDocument(std::move(document));
}

// Takes the string by value and converts line ends in the same buffer: a CR followed by LF is
// dropped, and any other CR becomes LF. For example "a\r\nb\r" becomes "a\nb\n".
void TSourceEditor::ShowPlainText(std::string text, bool colour) {
    // Line ends become LF in place, as the document splits blocks at LF only.
    size_t kept = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') text[kept++] = text[i];
        else if (i + 1 >= text.size() || text[i + 1] != '\n') text[kept++] = '\n';
    }
    text.resize(kept);
    auto document = NewDocument();
    // Undo is off during the load, so the inserted pieces build no undo history.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    // Text is inserted in pieces of 1 MiB of bytes, so no single QString of the whole text is
    // built.
    constexpr size_t kPiece = 1 << 20;
    for (size_t from = 0; from < text.size();) {
        size_t to = std::min(text.size(), from + kPiece);
        // Pieces end after a whole UTF-8 sequence.
        while (to < text.size() && (static_cast<unsigned char>(text[to]) & 0xC0) == 0x80) ++to;
        cursor.insertText(QString::fromUtf8(text.data() + from, static_cast<qsizetype>(to - from)));
        from = to;
    }
    // Swapping with an empty string releases the buffer before the document is handed over; clear
    // alone would keep the capacity.
    std::string().swap(text);
    document->setUndoRedoEnabled(true);
    colouring_ = colour;
    TakeDocument(std::move(document));
}

// The document is laid out only now, by the plain-text layout, which lays
// out a block when it is shown; a rich layout would lay out all of it.
void TSourceEditor::TakeDocument(std::unique_ptr<QTextDocument> document) {
    // The editor's first document belongs to its text control, which deletes
    // it in setDocument: a guarded pointer tells whether it is still there.
    const QPointer<QTextDocument> previous = this->document();
    QTextDocument* taken = document.release();
    // From here the editor owns the document through QObject parenting, and the unique_ptr no
    // longer does.
    taken->setParent(this);
    taken->setDocumentLayout(new QPlainTextDocumentLayout(taken));
    taken->clearUndoRedoStacks();
    taken->setModified(false);
    // Block user states start at -1, so with generation 0 a block counts as coloured only after
    // ColourBlock has run on it.
    generation_ = 0;
    setDocument(taken);
    if (lineNumbers_) UpdateLineNumberWidth();
    // Each content change bumps generation_, so every block's stored state falls behind and is
    // coloured again at its next paint.
    connect(taken, &QTextDocument::contentsChange, this, [this](int, int, int) { ++generation_; });
    // A replaced document is deleted only while it still exists and is parented to this editor,
    // which covers every document that TakeDocument took before.
    if (previous && previous != taken && previous->parent() == this) delete previous;
}

QString TSourceEditor::Text() const {
    QString text;
    // characterCount already counts one separator per block, and blockCount adds room for the
    // second character of each CR LF.
    text.reserve(document()->characterCount() + document()->blockCount());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // Line ends go only between blocks: the blocks "a" and "b" give "a\r\nb".
        if (block != document()->begin()) text += QStringLiteral("\r\n");
        text += block.text();
    }
    // A line break inside a paragraph is a line end of the text too.
    if (text.contains(QChar::LineSeparator)) text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

// Returns the format as painted: the character format stored in the document, merged with any
// colouring range that covers the position. The block is coloured on the spot, so this also works
// for blocks that were never painted.
QTextCharFormat TSourceEditor::ShownFormat(int position) {
    const QTextBlock block = document()->findBlock(position);
    QTextCharFormat format;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().contains(position)) {
            format = it.fragment().charFormat();
            break;
        }
    }
    if (colouring_ && block.isValid()) {
        TagState state = StateBefore(block);
        ColourBlock(block, state);
        const int offset = position - block.position();
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (offset >= range.start && offset < range.start + range.length) format.merge(range.format);
    }
    return format;
}

// --- Colouring plain text --------------------------------------------------------------

// A ">" ends any tag; the first "<" after the last ">" opens one, and the
// "<"s after it belong to that tag.
TSourceEditor::TagState TSourceEditor::StateBefore(const QTextBlock& block) const {
    // Walks back to the nearest earlier block that has a ">". Scanning then starts just after its
    // last ">", or at the document start when no earlier block has one.
    QTextBlock start = document()->firstBlock();
    int from = 0;
    for (QTextBlock previous = block.previous(); previous.isValid(); previous = previous.previous()) {
        const int closing = previous.text().lastIndexOf(QLatin1Char('>'));
        if (closing >= 0) {
            start = previous;
            from = closing + 1;
            break;
        }
    }
    TagState state;
    // Scans forward up to but not including the block, and the first "<" found opens a tag.
    // Example: "<item" then "text" before the block gives no ">", so the scan starts at the first
    // block, finds "<" at 0, and the tag is open and red.
    for (QTextBlock scanned = start; scanned.isValid() && scanned != block; scanned = scanned.next(), from = 0) {
        const QString text = scanned.text();
        const int opening = text.indexOf(QLatin1Char('<'), from);
        if (opening >= 0) {
            state.Open = true;
            state.Colour = TagColour(QStringView(text).mid(opening + 1));
            break;
        }
    }
    return state;
}

void TSourceEditor::ColourBlock(const QTextBlock& block, TagState& state) {
    const QString text = block.text();
    const int length = static_cast<int>(text.size());
    QList<QTextLayout::FormatRange> ranges;
    int tagStart = 0;
    // Example with no tag open: "a<b>c<item" gives the range (1,3) in navy for "<b>". The "<" at 5
    // opens a tag still open at the line's end, and it is navy, because "item" is not followed by
    // ">".
    for (int i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (!state.Open) {
            if (c == QLatin1Char('<')) {
                state.Open = true;
                state.Colour = TagColour(QStringView(text).mid(i + 1));
                tagStart = i;
            }
        } else if (c == QLatin1Char('>')) {
            ranges.append({tagStart, i + 1 - tagStart, TagFormat(state.Colour)});
            state.Open = false;
        }
    }
    // An unclosed tag is coloured to the end of the line and stays open for the next block. A tag
    // carried in open with no ">" on this line colours the whole line, since tagStart is 0.
    if (state.Open && length > tagStart) ranges.append({tagStart, length - tagStart, TagFormat(state.Colour)});

    // Ranges are always computed, because the state must be carried to the next block; they are
    // applied only when the block was not already coloured at this generation.
    if (block.userState() == generation_) return;
    QTextBlock coloured = block;
    coloured.layout()->setFormats(ranges);
    coloured.setUserState(generation_);
    // Lays the block out again with its new formats; this changes no text.
    document()->markContentsDirty(block.position(), block.length());
}

void TSourceEditor::ColourVisibleBlocks() {
    QTextBlock block = firstVisibleBlock();
    if (!block.isValid()) return;
    TagState state = StateBefore(block);
    qreal top = contentOffset().y();
    const qreal bottom = viewport()->rect().bottom();
    // Stops once a block's top passes the viewport's bottom, so only visible blocks get coloured
    // on a paint.
    while (block.isValid() && top <= bottom) {
        ColourBlock(block, state);
        top += blockBoundingRect(block).height();
        block = block.next();
    }
}

void TSourceEditor::paintEvent(QPaintEvent* event) {
    // Colouring runs before the base paint, so new formats show in this same paint.
    if (colouring_) ColourVisibleBlocks();
    QPlainTextEdit::paintEvent(event);
}

// --- Keys and pastes ------------------------------------------------------------------

void TSourceEditor::keyPressEvent(QKeyEvent* event) {
    // Shift+Enter ends the line as Enter does, never with a soft line break.
    if (IsEnterKey(event) && (event->modifiers() & Qt::ShiftModifier) && !(event->modifiers() & Qt::ControlModifier)) {
        // A read-only editor still takes Shift+Enter and does nothing with it.
        if (!isReadOnly()) {
            QTextCursor cursor = textCursor();
            cursor.insertBlock();
            setTextCursor(cursor);
            ensureCursorVisible();
        }
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool TSourceEditor::canInsertFromMimeData(const QMimeData* source) const {
    return source && source->hasText() && !isReadOnly();
}

// Every paste (keys, pop-up, drag and drop) lands cleaned: break tags that
// end a line and raw line ends of any kind become CR LF line ends.
void TSourceEditor::insertFromMimeData(const QMimeData* source) {
    if (!canInsertFromMimeData(source)) return;
    const QString pasted = source->text();
    if (pasted.isEmpty()) return;
    const QString cleaned = QString::fromStdString(
        core::CleanPasteText(pasted.toStdString(), core::PasteMode::MultiLine));
    QTextCursor cursor = textCursor();
    // One edit block, so a single undo removes the whole paste.
    cursor.beginEditBlock();
    cursor.insertText(cleaned);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

// --- Edit pop-up ----------------------------------------------------------------------

void TSourceEditor::CreatePopupMenu() {
    pumSource = new QMenu(this);
    pumSource->setObjectName(QStringLiteral("pumSource"));
    // Each action first gives the focus back to the editor, then acts on its cursor.
    const auto addEntry = [this](const char* name, const QString& text, auto act) {
        QAction* action = pumSource->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, act] {
            setFocus(Qt::OtherFocusReason);
            act();
        });
    };
    addEntry("mnuUndo", QStringLiteral("Undo"), [this] { undo(); });
    pumSource->addSeparator();
    addEntry("mnuCut", QStringLiteral("Cut"), [this] { cut(); });
    addEntry("mnuCopy", QStringLiteral("Copy"), [this] { copy(); });
    addEntry("mnuPaste", QStringLiteral("Paste"), [this] { paste(); });
    addEntry("mnuDelete", QStringLiteral("Delete"), [this] {
        QTextCursor cursor = textCursor();
        cursor.removeSelectedText();
        setTextCursor(cursor);
    });
    pumSource->addSeparator();
    addEntry("mnuSelectAll", QStringLiteral("Select All"), [this] { selectAll(); });
    // Enabled states are set each time the menu opens, from the read-only flag, the selection, the
    // undo stack and the clipboard.
    connect(pumSource, &QMenu::aboutToShow, this, &TSourceEditor::UpdatePopupMenu);
}

void TSourceEditor::UpdatePopupMenu() {
    const bool editable = !isReadOnly();
    const bool selection = textCursor().hasSelection();
    const auto enable = [this](const char* name, bool enabled) {
        if (QAction* action = pumSource->findChild<QAction*>(QString::fromLatin1(name))) action->setEnabled(enabled);
    };
    enable("mnuUndo", editable && document()->isUndoAvailable());
    enable("mnuCut", editable && selection);
    enable("mnuCopy", selection);
    enable("mnuDelete", editable && selection);
    // Paste is enabled only when the clipboard holds non-empty text.
    enable("mnuPaste", editable && !QApplication::clipboard()->text().isEmpty());
    enable("mnuSelectAll", !document()->isEmpty());
}

void TSourceEditor::contextMenuEvent(QContextMenuEvent* event) {
    // Shows this editor's own menu in place of the standard QPlainTextEdit one.
    pumSource->popup(event->globalPos());
    event->accept();
}
