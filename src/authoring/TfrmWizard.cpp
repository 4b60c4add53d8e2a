/*
 * Runs a nine-page feed creation wizard. Each page's title, explanation, field caption, field
 * mode, error text and button captions come from two static tables indexed by page number 0 to 8.
 * ShowPage lays out a page from those tables and loads its field from the string that Store maps
 * the page to. The four button slots move between pages by switching on WizardPage, and they save
 * the field through StoreField before moving forward. Item pages 5 to 7 repeat for each item,
 * indexed by CurrentItem up to LastItem and below kMaxItems, and Finish packs the answers into a
 * TWizardFeed, hands it to Build, offers to save and marks the run kBuilt so that closing skips
 * the exit question.
 */
#include "authoring/TfrmWizard.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/PasteCleanup.h"
#include "ui/ModalRun.h"
#include "ui/TextField.h"

// The wizard's input field: a paste always arrives as one line (its line
// breaks become blanks), also on the pages whose field takes several lines.
class TWizardField : public TRichField {
public:
    using TRichField::TRichField;
    // The wizard's own edit pop-up, shown on a right press.
    QMenu* Popup = nullptr;

protected:
    // Every context-menu request is accepted, so the field's built-in menu never appears; with no
    // Popup set nothing is shown at all.
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (Popup) Popup->popup(event->globalPos());
        event->accept();
    }

    // A source with no text, a read-only field or an empty paste leaves the field unchanged.
    void insertFromMimeData(const QMimeData* source) override {
        if (!source || !source->hasText() || isReadOnly()) return;
        QString pasted = source->text();
        if (pasted.isEmpty()) return;
        // Windows and classic Mac line ends become LF first, so the cleanup only meets one kind of
        // break; for example "a\r\nb\rc" turns into "a\nb\nc".
        pasted.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QString cleaned =
            QString::fromStdString(core::CleanPasteText(pasted.toStdString(), core::PasteMode::SingleLine));
        // insertText replaces any selection at the caret, and setting the cursor back leaves the
        // caret after the pasted text.
        QTextCursor cursor = textCursor();
        cursor.insertText(cleaned);
        setTextCursor(cursor);
    }
};

namespace {

// Fixed dialog geometry in pixels: a 120-wide picture strip on the left of the 545 by 392 client
// area, 73-wide buttons with their top at y 352, and the field starting at y 236.
constexpr int kClientWidth = 545;
constexpr int kClientHeight = 392;
constexpr int kPictureWidth = 120;
constexpr int kButtonWidth = 73;
constexpr int kButtonTop = 352;
constexpr int kFieldTop = 236;

// One page of the wizard: the text shown above the field, the field's caption, whether the field
// takes several lines, and the message shown when the field is left empty.
struct PageText {
    const char* title;
    QString description;
    const char* field;  // empty: the page has no field
    bool multiLine;
    const char* error;
};

// Paragraph break used inside the longer page descriptions.
const QString kBreak = QStringLiteral("\n\n");

// Pages run from 0 to 8, and page is used as an index without a range check, so it must be one of
// those.
const PageText& Page(int page) {
    static const PageText kPages[] = {
        {"Introduction",
         QStringLiteral("Welcome to the Quorvane feed creation wizard.") + kBreak +
             "This wizard will walk you through the creation of a new feed. "
             "Use the 'Back' and 'Next' buttons to navigate through the wizard's screens. "
             "When you are done you will have the option to save your new feed, "
             "before returning to Quorvane's main screen.",
         "", false, ""},
        {"Feed Title",
         "Every feed needs a title. "
         "If you have a website that contains the same information as this RSS feed, "
         "the title of this feed should be the same as the title of that webpage. "
         "Enter the feed's title below.",
         "Title", false, "You must enter a title for the feed"},
        {"Feed Description",
         "Your feed also needs a description. "
         "The description is a phrase or sentence that describes the contents of the RSS feed.",
         "Description", true, "You must enter a description for the feed"},
        {"Feed Link",
         "Each feed also needs a link. "
         "The link field must contain the URL (web address) to the webpage that corresponds to this RSS feed. "
         "That webpage typically has the full version of the information that this feed summarizes.",
         "Link", false, "You must enter a link for the feed"},
        {"Item Introduction",
         QStringLiteral("Every RSS feed should have at least one item. "
                        "Each item in a feed represent a piece of information like a news article, "
                        "an announcement, or other informational update. "
                        "The item is typically a synopsis or summary of the full story.") +
             kBreak +
             "Click on the 'Finish' button if you want to manually create your items (without help from the wizard).",
         "", false, ""},
        {"Item Title",
         "An Item's title is sort of like the headline for the item. "
         "The Title is typically what users of your feed will read, and decide if they should continue, "
         "and read the item's description.",
         "Title", false, "You must enter a title for each item"},
        {"Item Description",
         "The item's description contains the actual text for this item. "
         "The description may contain something like a news article, "
         "or an announcement. "
         "The description is typically a synopsis or summary of the full story.",
         "Description", true, "You must enter a description for each item"},
        {"Item Link",
         "Each item should have a link associated with it. "
         "An Item's link should be an URL (web address) which points to the webpage, "
         "that contains the full version of the information that this item represents. "
         "Users of your RRS feed who want more information about this item, will follow this link "
         "to read more about it.",
         "Link", false, "You must enter a link for each item"},
        {"Finalize",
         QStringLiteral("The basic requirements of an new RSS feed are now complete. "
                        "There are many other optional fields that you can add to your new feed, "
                        "with Quorvane's regular screens.  For example you may choose to add a small image "
                        "to your feed, to give it a more professional look. ") +
             kBreak +
             "You now have the choice of adding more items to your feed, by clicking on the 'Add Item' button, "
             "or you can click on the 'Finish' button to save you new RSS feed, and exit the feed creation wizard.",
         "", false, ""},
    };
    return kPages[page];
}

// Captions of btnOne..btnFour per page; empty: hidden.
const char* const kButtons[9][4] = {
    {"", "Next", "Cancel", ""},     {"Back", "Next", "Cancel", ""}, {"Back", "Next", "Cancel", ""},
    {"Back", "Next", "Cancel", ""}, {"Back", "Next", "Cancel", "Finish"}, {"Back", "Next", "Cancel", ""},
    {"Back", "Next", "Cancel", ""}, {"Back", "Next", "Cancel", ""}, {"Back", "Finish", "Cancel", "Add Item"},
};

// Shown when Add Item is pressed while the last allowed item is current.
const char* const kTooManyItems =
    "The feed creation wizard only supports 20 items.  To add more items, finish this feed wizard session and "
    "manually add the additional items using the 'Items' tab.";
// closeEvent asks this on any close before Finish; Finish asks kSaveQuestion once, after Build has
// run.
const char* const kExitQuestion = "Are you sure you want to exit the Feed Creation Wizard?";
const char* const kSaveQuestion = "Your new feed has been created. Would you like to save it now?";

// The picture down the left edge: a sky at dusk over a feed sign and a stack
// of pages, drawn here.
QPixmap WizardPicture() {
    // The pixmap is 120 wide and as tall as the client area, matching imgWizard's geometry.
    QPixmap picture(kPictureWidth, kClientHeight);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kClientHeight);
    sky.setColorAt(0.0, QColor(24, 52, 110));
    sky.setColorAt(0.6, QColor(64, 120, 190));
    sky.setColorAt(1.0, QColor(250, 190, 110));
    p.fillRect(picture.rect(), sky);
    // Pages of a feed, fanned out.
    for (int i = 0; i < 4; ++i) {
        // Each of the four pages is drawn around the point (60, 260), turned by -12, -4, 4 and 12
        // degrees in turn; save and restore undo the transform after each page.
        p.save();
        p.translate(60, 260);
        p.rotate(-12 + i * 8);
        p.setPen(QPen(QColor(90, 90, 110), 1));
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawRect(QRectF(-30, -40, 60, 80));
        p.setPen(QPen(QColor(150, 160, 180), 2));
        // Five text lines, 12 pixels apart, inside the 60 by 80 page.
        for (int line = 0; line < 5; ++line) p.drawLine(QPointF(-22, -28 + line * 12), QPointF(22, -28 + line * 12));
        p.restore();
    }
    // The feed sign: an orange tile with a dot and two arcs.
    const QRectF tile(28, 70, 64, 64);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 130, 30));
    p.drawRoundedRect(tile, 12, 12);
    p.setBrush(Qt::white);
    // The dot sits 17 pixels in from the tile's lower left corner, at (45, 117), and both arcs are
    // centred on it.
    p.drawEllipse(QPointF(tile.left() + 17, tile.bottom() - 17), 6, 6);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
    for (const int r : {22, 38}) {
        const QRectF arc(tile.left() + 17 - r, tile.bottom() - 17 - r, 2 * r, 2 * r);
        // Angles are in sixteenths of a degree, so 0 to 90 * 16 draws the quarter circle from the
        // right round to the top, first with radius 22 and then with radius 38.
        p.drawArc(arc, 0, 90 * 16);
    }
    // A few stars.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    for (const QPointF star : {QPointF(14, 20), QPointF(96, 34), QPointF(52, 14), QPointF(104, 150), QPointF(18, 170)})
        p.drawEllipse(star, 1.5, 1.5);
    // Painting ends before the pixmap is returned.
    p.end();
    return picture;
}

}  // namespace

TfrmWizard::TfrmWizard(QWidget* parent) : QDialog(parent) {
    setObjectName("frmWizard");
    setWindowTitle("Feed Creation Wizard");
    // The size is fixed because every child below is placed at absolute coordinates rather than
    // through a layout.
    setFixedSize(kClientWidth, kClientHeight);
    dlgMessage = new TMessageDialog(this);
    dlgMessage->setObjectName("dlgMessage");

    imgWizard = new QLabel(this);
    imgWizard->setObjectName("imgWizard");
    imgWizard->setGeometry(0, 0, kPictureWidth, kClientHeight);
    imgWizard->setPixmap(WizardPicture());

    // The page column starts 16 pixels right of the picture and keeps a 16-pixel right margin:
    // left 136, width 393.
    const int left = kPictureWidth + 16;
    const int width = kClientWidth - left - 16;
    lblTitle = new QLabel(this);
    lblTitle->setObjectName("lblTitle");
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(21);
    lblTitle->setFont(titleFont);
    lblTitle->setAlignment(Qt::AlignCenter);
    lblTitle->setGeometry(left, 12, width, 30);

    lblDescription = new QLabel(this);
    lblDescription->setObjectName("lblDescription");
    QFont bold = lblDescription->font();
    bold.setBold(true);
    lblDescription->setFont(bold);
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDescription->setGeometry(left, 52, width, 155);

    lblField = new QLabel(this);
    lblField->setObjectName("lblField");
    // The caption and the item counter share one row just above the field, each taking half the
    // column (196 pixels).
    lblField->setGeometry(left, kFieldTop - 22, width / 2, 18);
    lblXofX = new QLabel(this);
    lblXofX->setObjectName("lblXofX");
    lblXofX->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblXofX->setGeometry(left + width / 2, kFieldTop - 22, width / 2, 18);

    auto* frame = new QFrame(this);
    frame->setObjectName("pnlField");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    // The sunken frame holds the field with a 2-pixel margin; ShowPage sets the frame's geometry
    // and visibility for each page.
    pnlField = frame;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(2, 2, 2, 2);
    redField = new TWizardField(frame);
    redField->setObjectName("redField");
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(13);
    redField->setFont(arial);
    layout->addWidget(redField);
    // The wizard watches the field's keys so that Enter can act as Next on single-line pages.
    redField->installEventFilter(this);
    // Its entries are always enabled; each acts on the field.
    auto* popup = new QMenu(this);
    popup->setObjectName("pumEdit");
    // Adds one named entry whose trigger first focuses the field and then runs the action on it,
    // so the edit lands in the field even when focus was elsewhere.
    auto entry = [this, popup](const char* name, const char* caption, auto action) {
        QAction* a = popup->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, action] {
            redField->setFocus();
            action(redField);
        });
    };
    entry("mnuUndo", "Undo", [](TRichField* f) { f->undo(); });
    popup->addSeparator();
    entry("mnuCut", "Cut", [](TRichField* f) { f->cut(); });
    entry("mnuCopy", "Copy", [](TRichField* f) { f->copy(); });
    entry("mnuPaste", "Paste", [](TRichField* f) { f->paste(); });
    entry("mnuDelete", "Delete", [](TRichField* f) { f->textCursor().removeSelectedText(); });
    popup->addSeparator();
    entry("mnuSelectAll", "Select All", [](TRichField* f) { f->selectAll(); });
    redField->Popup = popup;
    // Leaving the field trims its blanks straight away, not only when the page is stored.
    connect(redField, &TRichField::Exited, this, &TfrmWizard::TrimField);

    // All four buttons share their width and their click wiring; ShowPage sets their captions,
    // visibility and positions.
    auto button = [this](const char* name, void (TfrmWizard::*slot)()) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        b->setFixedWidth(kButtonWidth);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    btnOne = button("btnOne", &TfrmWizard::btnOneClick);
    btnTwo = button("btnTwo", &TfrmWizard::btnTwoClick);
    btnThree = button("btnThree", &TfrmWizard::btnThreeClick);
    btnFour = button("btnFour", &TfrmWizard::btnFourClick);
    // Gives the item lists their slots before any page is shown.
    ResetRun();
}

TfrmWizard::~TfrmWizard() = default;

TRichField* TfrmWizard::Field() const { return redField; }

// Maps 1 to 4 to the four buttons; any other number yields btnFour.
QPushButton* TfrmWizard::Button(int number) const {
    switch (number) {
        case 1: return btnOne;
        case 2: return btnTwo;
        case 3: return btnThree;
        default: return btnFour;
    }
}

// Clears every answer of a run; CurrentItem and LastItem at -1 mean that no item has been started
// yet.
void TfrmWizard::ResetRun() {
    WizardPage = 0;
    CurrentItem = -1;
    LastItem = -1;
    FeedTitle.clear();
    FeedDescription.clear();
    FeedLink.clear();
    // Each list holds kMaxItems empty strings up front, so Store can return a pointer into any
    // item slot without growing the list.
    ItemTitles = ItemDescriptions = ItemLinks = QStringList(kMaxItems, QString());
}

void TfrmWizard::ShowModal() {
    ResetRun();
    ShowPage(0);
    // Centres the window on the parent's geometry; without a parent it keeps its default place.
    if (QWidget* owner = parentWidget()) {
        const QPoint centre = owner->geometry().center();
        move(centre.x() - width() / 2, centre.y() - height() / 2);
    }
    ui::RunModal(this, ModalScript);
}

// Maps a page to the string its field edits: pages 1 to 3 to the channel fields, pages 5 to 7 to
// the current item's slot. Every other page, and any item page before an item exists, maps to
// null.
QString* TfrmWizard::Store(int page) {
    switch (page) {
        case 1: return &FeedTitle;
        case 2: return &FeedDescription;
        case 3: return &FeedLink;
        case 5: return CurrentItem >= 0 ? &ItemTitles[CurrentItem] : nullptr;
        case 6: return CurrentItem >= 0 ? &ItemDescriptions[CurrentItem] : nullptr;
        case 7: return CurrentItem >= 0 ? &ItemLinks[CurrentItem] : nullptr;
        default: return nullptr;
    }
}

void TfrmWizard::ShowPage(int page) {
    WizardPage = page;
    const PageText& text = Page(page);
    lblTitle->setText(text.title);
    lblDescription->setText(text.description);
    // An empty caption in the table marks a page without a field, and then both the caption and
    // the frame are hidden.
    const bool hasField = *text.field != 0;
    lblField->setText(text.field);
    lblField->setVisible(hasField);
    pnlField->setVisible(hasField);
    redField->SetMode(text.multiLine ? FieldMode::MultiLine : FieldMode::SingleLine);
    // A multi-line field gets 100 pixels; a single-line field gets its size hint plus 4 for the
    // frame's 2-pixel margins above and below.
    const int fieldHeight = text.multiLine ? 100 : redField->sizeHint().height() + 4;
    pnlField->setGeometry(kPictureWidth + 16, kFieldTop, kClientWidth - kPictureWidth - 32, fieldHeight);
    const QString* store = Store(page);
    // Pages without a store show an empty field, so no text carries over from the previous page.
    redField->SetText(store ? *store : QString());
    const bool itemPage = page >= 5 && page <= 7;
    // The counter only appears on item pages once there are at least two items; for example,
    // CurrentItem 1 and LastItem 2 read "2 of 3".
    lblXofX->setVisible(itemPage && LastItem > 0);
    lblXofX->setText(QStringLiteral("%1 of %2").arg(CurrentItem + 1).arg(LastItem + 1));

    std::vector<QPushButton*> shown;
    for (int i = 0; i < 4; ++i) {
        QPushButton* b = Button(i + 1);
        const QString caption = kButtons[page][i];
        b->setText(caption);
        b->setVisible(!caption.isEmpty());
        // btnTwo is the default button on every page, and turning autoDefault off keeps focus
        // changes from moving that role to another button.
        b->setDefault(i == 1);
        b->setAutoDefault(false);
        if (!caption.isEmpty()) shown.push_back(b);
    }
    // Left edges for two, three or four visible buttons, 96 pixels apart so that the 73-wide
    // buttons keep 23 pixels between them. Each row is centred on x 332.5, the middle of the page
    // column; for example, 248 to 417 for two buttons.
    static const int kLefts2[] = {248, 344};
    static const int kLefts3[] = {200, 296, 392};
    static const int kLefts4[] = {152, 248, 344, 440};
    // Every row of kButtons holds two to four captions, so one of the three position rows always
    // applies, and the shown buttons take those places in table order.
    const int* lefts = shown.size() == 2 ? kLefts2 : shown.size() == 3 ? kLefts3 : kLefts4;
    for (size_t i = 0; i < shown.size(); ++i) shown[i]->move(lefts[i], kButtonTop);
    // Focus goes to the field when the page has one, otherwise to btnTwo, the button that moves
    // on.
    if (hasField) redField->setFocus(Qt::OtherFocusReason);
    else btnTwo->setFocus(Qt::OtherFocusReason);
}

// Strips spaces, tabs, CRs and LFs from both ends only, so "  News\n" becomes "News"; the field is
// rewritten only when something was cut.
void TfrmWizard::TrimField() {
    const QString text = redField->Text();
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    if (start != 0 || end != text.size()) redField->SetText(text.mid(start, end - start));
}

bool TfrmWizard::StoreField() {
    TrimField();
    const QString text = redField->Text();
    // Because of the trim above, an all-blank answer counts as empty: the page stays, shows its
    // own error and returns focus to the field.
    if (text.isEmpty()) {
        dlgMessage->Execute(TMsgKind::Error, TMsgButtons::Ok, Page(WizardPage).error);
        redField->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // A page without a store accepts any non-empty text without keeping it.
    if (QString* store = Store(WizardPage)) *store = text;
    return true;
}

// Back: page 5 of the first item returns to the item introduction, page 5 of a later item goes to
// the previous item's title page, and every other page from 1 on goes one page back. Page 0 has no
// Back.
void TfrmWizard::btnOneClick() {
    switch (WizardPage) {
        case 5:
            if (CurrentItem == 0) ShowPage(4);
            else {
                --CurrentItem;
                ShowPage(5);
            }
            break;
        case 1: case 2: case 3: case 4: case 6: case 7: case 8: ShowPage(WizardPage - 1); break;
        default: break;
    }
}

// Next: pages with a field store it first and stay where they are when it is empty.
void TfrmWizard::btnTwoClick() {
    switch (WizardPage) {
        case 0: ShowPage(1); break;
        case 1: case 2: case 3: case 5: case 6:
            if (StoreField()) ShowPage(WizardPage + 1);
            break;
        case 4:
            // Only the first visit starts item 0; coming back from the item pages keeps the
            // current item.
            if (CurrentItem < 0) CurrentItem = LastItem = 0;
            ShowPage(5);
            break;
        case 7:
            if (!StoreField()) break;
            // After an item's link page comes the title page of the next item already entered, or
            // the finalize page after the last item.
            if (CurrentItem < LastItem) {
                ++CurrentItem;
                ShowPage(5);
            } else {
                ShowPage(8);
            }
            break;
        // On page 8 this button is captioned Finish.
        case 8: Finish(); break;
        default: break;
    }
}

// Cancel goes through closeEvent and its exit question.
void TfrmWizard::btnThreeClick() { close(); }

void TfrmWizard::btnFourClick() {
    // Button four is Finish on the item introduction and Add Item on the finalize page; on every
    // other page it is hidden and this does nothing.
    if (WizardPage == 4) {
        Finish();
    } else if (WizardPage == 8) {
        // Item indices run from 0 to 19, so Add Item while item 19 is current only warns.
        if (CurrentItem >= kMaxItems - 1) {
            dlgMessage->Execute(TMsgKind::Warning, TMsgButtons::Ok, kTooManyItems);
            return;
        }
        ++CurrentItem;
        // LastItem grows with the new item, so it is counted from now on and shown in the counter.
        LastItem = std::max(LastItem, CurrentItem);
        ShowPage(5);
    }
}

void TfrmWizard::Finish() {
    TWizardFeed result;
    result.Title = FeedTitle;
    result.Description = FeedDescription;
    result.Link = FeedLink;
    // Finish from the item introduction hands over no items and flags them to be made by hand;
    // from the finalize page, items 0 through LastItem go over in order.
    result.ItemsByHand = WizardPage == 4;
    if (!result.ItemsByHand) {
        for (int i = 0; i <= LastItem; ++i) result.Items.push_back({ItemTitles[i], ItemDescriptions[i], ItemLinks[i]});
    }
    // Build runs before the save question, so the feed already exists in the main window when
    // SaveFeedAs is called.
    if (Build) Build(result);
    if (dlgMessage->Execute(TMsgKind::Confirmation, TMsgButtons::YesNo, kSaveQuestion) == TMsgResult::Yes &&
        SaveFeedAs)
        SaveFeedAs();
    // kBuilt is not a page; it only tells closeEvent to close without asking.
    WizardPage = kBuilt;
    close();
}

void TfrmWizard::closeEvent(QCloseEvent* event) {
    // Declining keeps the wizard open on its current page with every answer intact.
    if (WizardPage != kBuilt &&
        dlgMessage->Execute(TMsgKind::Confirmation, TMsgButtons::YesNo, kExitQuestion) != TMsgResult::Yes) {
        event->ignore();
        return;
    }
    event->accept();
}

// Escape closes the way the close button does, with the question.
void TfrmWizard::reject() { close(); }

bool TfrmWizard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == redField && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter in a one-line field is the default button.
        if (enter && redField->Mode() == FieldMode::SingleLine && !(key->modifiers() & Qt::ControlModifier)) {
            btnTwoClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
