// The XML source window driven through its widgets: rendering in both of
// its forms, the "Original" page, view commands, reload, save, the close
// prompt, the parse error, pastes, printing, placement and modal showing.
#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QScreen>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "SourceWindowFixture.h"
#include "core/TextHelpers.h"
#include "../support/CaseNames.h"

namespace tools_test {
namespace {
using test_support::operator<<;

using feed::test::ReadAll;

// --- Rendering -------------------------------------------------------------------------

// The window shows every text in one of two forms: a rich document (ordinary
// feeds) or plain text it colours itself (large feeds). Both must look alike.
struct FormCase {
    const char* name;
    bool large;
};

// Runs each test twice, once per rendering form. Only SetUp differs between the two cases; the
// window is built the same way in both.
class SourceFormTest : public SourceWindowTest, public testing::WithParamInterface<FormCase> {
protected:
    void SetUp() override {
        SourceWindowTest::SetUp();
        // Any text longer than one byte now counts as large, so kCompactFeed goes into the
        // self-coloured plain-text form. This must happen after the base SetUp has built the
        // window and before ShowWindow renders the text.
        if (GetParam().large) window->LargeSourceSize = 1;
    }
};

// Both forms must give the same indented text and the same colours. Colouring() reports the form
// the editor ended up in, and it must match the case.
TEST_P(SourceFormTest, ShowsTheFeedIndentedWithTagsColouredByElement) {
    ShowWindow();
    EXPECT_EQ(editor->Text(), kIndentedFeed);
    EXPECT_EQ(editor->Colouring(), GetParam().large);
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(form->pgcSource->currentWidget(), form->tabSource);
    EXPECT_FALSE(window->SourceChanged);

    // Each entry checks the look of the first character where its text begins. "\"2.0\">" checks
    // that an attribute value keeps its tag's colour. "News<" checks that text between tags stays
    // plain. "5 &gt;" checks that an escaped ">" in text does not start a tag.
    const struct {
        const char* text;
        Look look;
    } expected[] = {
        {"<?xml", {true, kNavy}},          {"<rss version", {true, kMaroon}}, {"\"2.0\">", {true, kMaroon}},
        {"<channel>", {true, kPurple}},   {"<title>News", {true, kNavy}},    {"News<", {false, ""}},
        {"</title>", {true, kNavy}},      {"<image>", {true, kGreen}},       {"</image>", {true, kGreen}},
        {"<item>", {true, kRed}},         {"</item>", {true, kRed}},         {"5 &gt;", {false, ""}},
        {"</channel>", {true, kPurple}},  {"</rss>", {true, kMaroon}},
    };
    for (const auto& e : expected) {
        const int at = PositionOf(*editor, QString::fromUtf8(e.text));
        // Stops before LookAt is called with -1, which would read a position that is not in the
        // document.
        ASSERT_GE(at, 0) << e.text;
        EXPECT_EQ(LookAt(*editor, at), e.look) << e.text;
    }
}

// Text an edit may leave: a tag across a line end, "<" inside a tag, ">" in
// text, names that only start like the coloured ones, an attribute on item.
const QString kTrickyText = QStringLiteral(
    "<rss\r\nversion=\"2.0\"><channel >a > b<item attr=\"1\"><x<y>text</item>\r\n"
    "<items></items><rssx/><image\r\n><channel>\\{par}</channel><!-- c -->\r\n"
    "<item>\r\n<title>t</title></item></rss>\r\nlast <open");

// This compares the two forms character by character on text that is not well-formed XML. Only the
// tag colouring rules decide the result.
TEST_P(SourceFormTest, ColouredViewOfEditedTextLooksAlikeInBothForms) {
    ShowWindow();
    // selectAll followed by insertPlainText replaces the whole shown feed with kTrickyText,
    // exactly as typed.
    editor->selectAll();
    editor->insertPlainText(kTrickyText);
    form->mnuViewColorized->trigger();
    // Switching to the coloured view must not reindent or otherwise rewrite edited text.
    ASSERT_EQ(editor->Text(), kTrickyText);

    // The rich form of the same text is the reference.
    TfrmSource reference;
    // The text is put in with false and then coloured from the menu. The next assert checks that
    // this really gave the rich document, which serves as the reference.
    reference.Editor()->ShowPlainText(kTrickyText, false);
    reference.mnuViewColorizedClick();
    ASSERT_FALSE(reference.Editor()->Colouring());
    // Equal counts make each position in one document the same character in the other, so the loop
    // can compare them index by index.
    ASSERT_EQ(reference.Editor()->document()->characterCount(), editor->document()->characterCount());
    // i + 1 stops before the paragraph separator that QTextDocument always keeps at the end.
    for (int i = 0; i + 1 < editor->document()->characterCount(); ++i) {
        // Line ends are skipped because they have no look of their own to compare.
        if (editor->document()->characterAt(i) == QChar::ParagraphSeparator) continue;
        ASSERT_EQ(LookAt(*editor, i), LookAt(*reference.Editor(), i))
            << "character " << i << " '" << QString(editor->document()->characterAt(i)).toStdString() << "'";
    }
    // The rss tag is split by a CRLF. Its second line must still be coloured as part of the tag.
    EXPECT_EQ(LookAt(*editor, PositionOf(*editor, "version=")), (Look{true, kMaroon})) << "a tag goes on after a line end";
    EXPECT_EQ(LookAt(*editor, PositionOf(*editor, "a > b")), (Look{false, ""}));
    // An item tag that carries an attribute is drawn navy like other tags, not red like a bare
    // <item>.
    EXPECT_EQ(LookAt(*editor, PositionOf(*editor, "<item attr")), (Look{true, kNavy}));
    // A name that only begins with "rss" still takes the rss colour, so this pins the rule to the
    // start of the name.
    EXPECT_EQ(LookAt(*editor, PositionOf(*editor, "<rssx")), (Look{true, kMaroon}));
}

TEST_P(SourceFormTest, PlainViewDrawsEverythingInOneColour) {
    ShowWindow();
    // Plain view keeps the indented text but drops bold and every colour. Switching back to
    // Colorized must restore them.
    form->mnuViewPlain->trigger();
    EXPECT_EQ(editor->Text(), kIndentedFeed);
    EXPECT_FALSE(editor->Colouring());
    for (const char* text : {"<rss", "<channel>", "<item>", "News"})
        EXPECT_EQ(LookAt(*editor, PositionOf(*editor, text)), (Look{false, ""})) << text;
    form->mnuViewColorized->trigger();
    EXPECT_EQ(LookAt(*editor, PositionOf(*editor, "<item>")), (Look{true, kRed}));
}

// CaseName builds each instance's test name from the case's name field.
INSTANTIATE_TEST_SUITE_P(Forms, SourceFormTest,
                         testing::Values(FormCase{"RichDocument", false}, FormCase{"PlainTextColouredInView", true}),
                         feed::test::CaseName<FormCase>);

TEST_F(SourceWindowTest, LargeTextIsColouredAgainWhileTyping) {
    window->LargeSourceSize = 1;
    ShowWindow();
    // The Enter key starts a new last line, so that line holds just "<item>x".
    TypeAtEnd("\n<item>x");
    EXPECT_TRUE(window->SourceChanged);
    // Painting colours the lines in view.
    editor->viewport()->repaint();
    const QList<QTextLayout::FormatRange> drawn = editor->document()->lastBlock().layout()->formats();
    // Exactly one format range is expected: the 6 characters of "<item>", starting at 0 in the
    // block and drawn red. The "x" after it gets no range.
    ASSERT_EQ(drawn.size(), 1);
    EXPECT_EQ(drawn[0].start, 0);
    EXPECT_EQ(drawn[0].length, 6);
    EXPECT_EQ(drawn[0].format.foreground().color().name(), kRed);
    // characterCount counts the final paragraph separator, so count-2 is the last "x" and count-8
    // is the "<" of "<item>". For the 7 characters "<item>x", that is 8 back from the end.
    EXPECT_EQ(LookAt(*editor, editor->document()->characterCount() - 8), (Look{true, kRed}));
    EXPECT_EQ(LookAt(*editor, editor->document()->characterCount() - 2), (Look{false, ""}));
    TypeAtEnd("<b");
    // "<b" has no closing ">", but an open tag at the end is still coloured as a tag.
    EXPECT_EQ(LookAt(*editor, editor->document()->characterCount() - 2), (Look{true, kNavy})) << "an open tag";
}

TEST_F(SourceWindowTest, RenderingIsNoEditAndLeavesNoUndo) {
    // Covers both forms: the real threshold gives the rich document, and 1 gives the plain-text
    // form.
    for (size_t limit : {TfrmSource::kLargeSourceSize, size_t{1}}) {
        window->LargeSourceSize = limit;
        ShowWindow();
        // Lets queued work finish, so that late formatting would show up as a change or an undo
        // step.
        QApplication::processEvents();
        EXPECT_FALSE(window->SourceChanged) << limit;
        EXPECT_FALSE(editor->document()->isUndoAvailable()) << limit;
        form->mnuViewReformat->trigger();
        form->mnuFileReload->trigger();
        QApplication::processEvents();
        EXPECT_FALSE(window->SourceChanged) << limit;
        // Hiding the window makes the next ShowWindow render the text afresh under the new limit.
        window->hide();
    }
}

// --- The "Original" page ----------------------------------------------------------------

TEST_F(SourceWindowTest, OriginalPageShowsTheRawTextOnlyWhenThereIsOne) {
    // The raw text mixes CRLF line ends with mismatched tag case. The page must show it as stored,
    // apart from line ends.
    core::RawSourceText = "<rss>\r\n<channel><TITLE>raw</title>";
    ShowWindow();
    const int rawIndex = form->pgcSource->indexOf(form->tabRaw);
    EXPECT_TRUE(form->pgcSource->isTabVisible(rawIndex));
    EXPECT_EQ(form->pgcSource->tabText(rawIndex), "Original");
    // CRLF reads back as "\n" from toPlainText. <TITLE> keeps its case, so the raw page is not
    // repaired.
    EXPECT_EQ(form->redRaw->toPlainText(), "<rss>\n<channel><TITLE>raw</title>");
    EXPECT_TRUE(form->redRaw->isReadOnly());
    EXPECT_EQ(form->pgcSource->currentWidget(), form->tabSource);

    // The Original page is left chosen on purpose. The next showing must return to the Source page
    // anyway.
    form->pgcSource->setCurrentWidget(form->tabRaw);
    window->hide();
    core::RawSourceText.clear();
    ShowWindow();
    // With no raw text the page is hidden and emptied, not just left over from the previous
    // showing.
    EXPECT_FALSE(form->pgcSource->isTabVisible(rawIndex)) << "a feed never read from a file or the web";
    EXPECT_TRUE(form->redRaw->toPlainText().isEmpty());
    EXPECT_EQ(form->pgcSource->currentWidget(), form->tabSource);
}

TEST_F(SourceWindowTest, LargeOriginalTextIsPutOnItsPageWhenThePageIsChosen) {
    // A limit of 16 bytes makes the raw text below count as large, so it is only loaded when its
    // page is chosen.
    window->LargeSourceSize = 16;
    core::RawSourceText = "<rss>\r\n<channel><TITLE>caf\xC3\xA9</title>\r\n";
    ShowWindow();
    EXPECT_TRUE(form->pgcSource->isTabVisible(form->pgcSource->indexOf(form->tabRaw)));
    EXPECT_TRUE(form->redRaw->toPlainText().isEmpty()) << "not yet: the page was not chosen";
    form->pgcSource->setCurrentWidget(form->tabRaw);
    // The multi-byte character must come through whole once the page is chosen.
    EXPECT_EQ(form->redRaw->toPlainText(), QString::fromUtf8("<rss>\n<channel><TITLE>caf\xC3\xA9</title>\n"));
    EXPECT_TRUE(form->redRaw->isReadOnly());
    window->hide();
    core::RawSourceText.clear();
}

// Large texts go into the editor a megabyte at a time: characters of several
// bytes that straddle a piece's end and every kind of line end arrive whole.
TEST_F(SourceWindowTest, LargeTextArrivesWholeWhateverItsCharactersAndLineEnds) {
    std::string text;
    // Builds more than 3 MB, so the text spans several one-megabyte pieces. Each line holds
    // characters of two, three and four bytes, and i % 3 cycles the line end through CRLF, LF and
    // CR.
    for (int i = 0; text.size() < 3 * 1024 * 1024; ++i)
        text += "<a>caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80" + std::to_string(i) + (i % 3 == 0 ? "</a>\r\n" : i % 3 == 1 ? "</a>\n" : "</a>\r");
    // The text is first given as a QString, which is already decoded.
    editor->ShowPlainText(QString::fromStdString(text), true);
    const QString whole = editor->Text();
    // The same text is then given as raw std::string bytes, which go in piece by piece. Both must
    // give the same editor text, or a character or line end was split at a piece boundary.
    editor->ShowPlainText(text, true);
    EXPECT_EQ(editor->Text(), whole);
    EXPECT_TRUE(editor->Colouring());
    EXPECT_FALSE(editor->document()->isUndoAvailable()) << "showing a text is no edit to undo";
}

// --- View commands ----------------------------------------------------------------------

struct ViewCase {
    const char* name;
    const char* action;
    bool editedBefore;
};

class ViewCommandTest : public SourceWindowTest, public testing::WithParamInterface<ViewCase> {};

TEST_P(ViewCommandTest, KeepsTheChangedStateAndTheText) {
    const ViewCase& c = GetParam();
    ShowWindow();
    // Typing an extra element marks the source as changed, which the view command must then keep.
    if (c.editedBefore) TypeAtEnd("\n<extra><a>b</a></extra>");
    const QString before = editor->Text();
    ASSERT_EQ(window->SourceChanged, c.editedBefore);

    // The action is looked up by its object name from the case, so the same body tests all three
    // menu entries.
    window->findChild<QAction*>(c.action)->trigger();

    EXPECT_EQ(window->SourceChanged, c.editedBefore);
    const bool reformat = std::string(c.action) == "mnuViewReformat";
    // Only Reformat rewrites the text, and it must give exactly what core::IndentXml gives for the
    // text as shown. The other two commands leave it as it was.
    const QString expected =
        reformat ? QString::fromStdString(core::IndentXml(before.toStdString())) : before;
    EXPECT_EQ(editor->Text(), expected);
    if (reformat && c.editedBefore) {
        // The element typed after </rss> is indented as its own tree, starting at level zero, with
        // CRLF line ends.
        EXPECT_TRUE(editor->Text().endsWith("</rss>\r\n<extra>\r\n    <a>b</a>\r\n</extra>"));
    }
    // The busy cursor set during the command must be restored, or the application is left with an
    // override cursor.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Views, ViewCommandTest,
                         testing::Values(ViewCase{"ColorizedUnchanged", "mnuViewColorized", false},
                                         ViewCase{"ColorizedEdited", "mnuViewColorized", true},
                                         ViewCase{"PlainUnchanged", "mnuViewPlain", false},
                                         ViewCase{"PlainEdited", "mnuViewPlain", true},
                                         ViewCase{"ReformatUnchanged", "mnuViewReformat", false},
                                         ViewCase{"ReformatEdited", "mnuViewReformat", true}),
                         feed::test::CaseName<ViewCase>);

// --- Reload, save and the close prompt -----------------------------------------------

TEST_F(SourceWindowTest, ReloadRepairsTheOpenedTextAndDropsEdits) {
    // Uppercase RSS and TITLE with lowercase closing tags, plus markup inside a description. The
    // window first shows this exactly as opened.
    core::SourceText = "<?xml version=\"1.0\"?><RSS version=\"2.0\"><channel><TITLE>News</title>"
                       "<description>a <b>bold</b> word</description></channel></rss>";
    ShowWindow();
    EXPECT_TRUE(editor->Text().contains("<TITLE>News</title>"));
    TypeAtEnd("\nedited");
    ASSERT_TRUE(window->SourceChanged);

    // Clicking the tool button exercises the same path the user takes, not just the menu action.
    QTest::mouseClick(window->findChild<QToolButton*>("btnReload"), Qt::LeftButton);

    EXPECT_FALSE(window->SourceChanged);
    EXPECT_FALSE(editor->Text().contains("edited"));
    // After reload, tag names are lowercased to match, and the description's inner markup is
    // escaped instead of being left as tags.
    EXPECT_TRUE(editor->Text().contains("<rss version=\"2.0\">")) << editor->Text().toStdString();
    EXPECT_TRUE(editor->Text().contains("<title>News</title>"));
    EXPECT_TRUE(editor->Text().contains("a &lt;b&gt;bold&lt;/b&gt; word"));
    EXPECT_EQ(LookAt(*editor, PositionOf(*editor, "<channel>")), (Look{true, kPurple}));

    form->mnuFileExit->trigger();
    // Reload clears SourceChanged, so closing asks nothing and SourceSaved stays false.
    EXPECT_TRUE(window->dlgMessage->shown.empty()) << "nothing to save after a reload";
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(core::SourceSaved);
}

TEST_F(SourceWindowTest, SaveHandsBackThePlainTextAndCloses) {
    ShowWindow();
    TypeAtEnd("\n<!-- mine -->");

    QTest::mouseClick(window->findChild<QToolButton*>("btnSave"), Qt::LeftButton);

    EXPECT_TRUE(core::SourceSaved);
    // Saving hands back the shown text, not the compact original. The typed Enter arrives as
    // "\r\n".
    EXPECT_EQ(core::SourceText, (kIndentedFeed + "\r\n<!-- mine -->").toStdString());
    EXPECT_FALSE(window->SourceChanged);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->dlgMessage->shown.empty());
    // The window's place is stored on a save-and-close as well.
    EXPECT_EQ(core::Settings->Place("source").Width, window->width());
}

TEST_F(SourceWindowTest, SaveWithoutEditsStillCountsAsSaved) {
    ShowWindow();
    form->mnuFileSave->trigger();
    EXPECT_TRUE(core::SourceSaved);
    // Even with no edit, saving replaces core::SourceText with the indented text and sets
    // SourceSaved.
    EXPECT_EQ(core::SourceText, kIndentedFeed.toStdString());
}

TEST_F(SourceWindowTest, AVeryLargeDocumentComesBackWhole) {
    std::string feed = "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel><title>News</title>";
    const std::string words(1000, 'w');
    int items = 0;
    // Grows the feed to 512 KB past kLargeSourceSize with 1000-character descriptions, so the
    // window must use the large form. items counts what was written.
    while (feed.size() < TfrmSource::kLargeSourceSize + 512 * 1024)
        feed += "<item><title>Item " + std::to_string(++items) + "</title><description>" + words + "</description></item>";
    feed += "</channel></rss>";
    core::SourceText = feed;

    ShowWindow();
    EXPECT_TRUE(editor->Colouring()) << "a text this large is coloured as it comes into view";
    TypeAtEnd("\n<!-- end -->");
    form->mnuFileSave->trigger();

    ASSERT_TRUE(core::SourceSaved);
    const std::string& saved = core::SourceText;
    // Indentation and CRLF line ends make the saved text longer than the compact input.
    EXPECT_GT(saved.size(), feed.size());
    EXPECT_NE(saved.find("<title>Item " + std::to_string(items) + "</title>"), std::string::npos);
    EXPECT_TRUE(saved.ends_with("</rss>\r\n<!-- end -->")) << saved.substr(saved.size() - 40);
    feed::TFeed parsed;
    // Parsing the saved text back proves nothing was lost or cut. The comment appended after
    // </rss> still loads.
    ASSERT_EQ(parsed.LoadFromStream(saved), feed::kLoaded);
    EXPECT_EQ(parsed.Channel->Items.size(), static_cast<size_t>(items));
    EXPECT_EQ(parsed.Channel->Items.back()->Description, words);
}

TEST_F(SourceWindowTest, ClosingUnchangedAsksNothing) {
    ShowWindow();
    QTest::mouseClick(window->findChild<QToolButton*>("btnExit"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->dlgMessage->shown.empty());
    EXPECT_FALSE(core::SourceSaved);
    // Closing without changes leaves core::SourceText as the compact text it was opened with.
    EXPECT_EQ(core::SourceText, kCompactFeed);
}

enum class CloseBy { ExitMenu, CloseButton, Caption };

struct PromptCase {
    const char* name;
    CloseBy by;
    TMsgResult answer;
    bool closes;
    bool saved;
};

class ClosePromptTest : public SourceWindowTest, public testing::WithParamInterface<PromptCase> {};

TEST_P(ClosePromptTest, AsksToSaveAChangedSource) {
    const PromptCase& c = GetParam();
    ShowWindow();
    // Place and size are set first, so the assertions below can check what gets stored on the
    // close attempt.
    window->move(20, 30);
    window->resize(500, 400);
    TypeAtEnd("\nchanged");
    // The queued answer is returned by the next message the window shows, without any real dialog
    // appearing.
    window->dlgMessage->QueueAnswer(c.answer);

    // Three different ways of closing must all reach the same prompt.
    switch (c.by) {
        case CloseBy::ExitMenu: form->mnuFileExit->trigger(); break;
        case CloseBy::CloseButton: QTest::mouseClick(window->findChild<QToolButton*>("btnExit"), Qt::LeftButton); break;
        case CloseBy::Caption: window->close(); break;
    }

    ASSERT_EQ(window->dlgMessage->shown.size(), 1u);
    EXPECT_EQ(window->dlgMessage->shown[0].Kind, TMsgKind::Warning);
    EXPECT_EQ(window->dlgMessage->shown[0].Buttons, TMsgButtons::YesNoCancel);
    EXPECT_EQ(window->dlgMessage->shown[0].Text,
              "Changes have been made to the feed's source. Do you want to save them before closing?");
    // Yes and No both close the window. Cancel keeps it open, and the text stays unsaved.
    EXPECT_EQ(window->isVisible(), !c.closes);
    EXPECT_EQ(core::SourceSaved, c.saved);
    EXPECT_EQ(core::SourceText, c.saved ? (kIndentedFeed + "\r\nchanged").toStdString() : kCompactFeed);

    const core::TWindowPlace& place = core::Settings->Place("source");
    // Left and Top are compared with the window's actual position, while width and height are
    // compared with the sizes set above.
    EXPECT_EQ(place.Left, window->x()) << "stored on every close attempt";
    EXPECT_EQ(place.Top, window->y());
    EXPECT_EQ(place.Width, 500);
    EXPECT_EQ(place.Height, 400);
}

INSTANTIATE_TEST_SUITE_P(
    Prompt, ClosePromptTest,
    testing::Values(PromptCase{"YesSaves", CloseBy::ExitMenu, TMsgResult::Yes, true, true},
                    PromptCase{"NoDiscards", CloseBy::CloseButton, TMsgResult::No, true, false},
                    PromptCase{"CancelStaysOpen", CloseBy::Caption, TMsgResult::Cancel, false, false}),
    feed::test::CaseName<PromptCase>);

// A maximised window's geometry is not kept. Width stays -1, the same value a place with nothing
// stored has.
TEST_F(SourceWindowTest, MaximisedPlaceIsNotStored) {
    ShowWindow();
    window->showMaximized();
    QApplication::processEvents();
    window->close();
    EXPECT_EQ(core::Settings->Place("source").Width, -1);
}

// --- Placement ---------------------------------------------------------------------------

struct PlaceCase {
    const char* name;
    int top, left, height, width;
    bool widerThanTheScreen;
    bool applied;
};

class PlaceTest : public SourceWindowTest, public testing::WithParamInterface<PlaceCase> {};

// A stored place is applied only when it fits the screen. Otherwise the window keeps its designed
// size.
TEST_P(PlaceTest, RestoresAStoredPlaceThatFitsTheScreen) {
    const PlaceCase& c = GetParam();
    core::TWindowPlace& place = core::Settings->Place("source");
    place.Top = c.top;
    place.Left = c.left;
    place.Height = c.height;
    // A width equal to the whole primary screen counts as not fitting.
    place.Width = c.widerThanTheScreen ? QGuiApplication::primaryScreen()->geometry().width() : c.width;
    // The size is taken before showing, so it is the designed size the window falls back to.
    const QSize designed = window->size();

    ShowWindow();

    if (c.applied) {
        EXPECT_EQ(window->size(), QSize(c.width, c.height));
        EXPECT_EQ(window->pos(), QPoint(c.left, c.top));
    } else {
        EXPECT_EQ(window->size(), designed);
    }
}

// The rejected cases cover nothing stored (all -1), a negative top, and a width as wide as the
// screen.
INSTANTIATE_TEST_SUITE_P(Places, PlaceTest,
                         testing::Values(PlaceCase{"Fits", 10, 20, 300, 400, false, true},
                                         PlaceCase{"NothingStored", -1, -1, -1, -1, false, false},
                                         PlaceCase{"AboveTheScreen", -5, 20, 300, 400, false, false},
                                         PlaceCase{"WiderThanTheScreen", 10, 20, 300, 0, true, false}),
                         feed::test::CaseName<PlaceCase>);

// --- The parse error -------------------------------------------------------------------

TEST_F(SourceWindowTest, ParseErrorIsShownOnActivationAndOnDemand) {
    core::SourceError = "line 3, column 7: end tag does not match";
    // The Error entry stays hidden until a showing finds core::SourceError set.
    EXPECT_FALSE(form->mnuViewError->isVisible());
    ShowWindow();

    ASSERT_EQ(window->dlgMessage->shown.size(), 1u);
    EXPECT_EQ(window->dlgMessage->shown[0].Kind, TMsgKind::Error);
    EXPECT_EQ(window->dlgMessage->shown[0].Buttons, TMsgButtons::Ok);
    EXPECT_EQ(window->dlgMessage->shown[0].Text, "line 3, column 7: end tag does not match");
    EXPECT_TRUE(form->mnuViewError->isVisible());

    // Coming back to the window does not show it again; "&Error" does.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(window->dlgMessage->shown.size(), 1u);
    form->mnuViewError->trigger();
    ASSERT_EQ(window->dlgMessage->shown.size(), 2u);
    EXPECT_EQ(window->dlgMessage->shown[1].Text, "line 3, column 7: end tag does not match");

    // A later showing without an error shows none and hides "&Error".
    window->hide();
    core::SourceError.clear();
    ShowWindow();
    EXPECT_EQ(window->dlgMessage->shown.size(), 2u);
    EXPECT_FALSE(form->mnuViewError->isVisible());
}

// --- Typing and pasting ----------------------------------------------------------------

struct PasteCase {
    const char* name;
    QString clipboard;
    QString landed;
};

class PasteTest : public SourceWindowTest, public testing::WithParamInterface<PasteCase> {};

// Pasted line breaks become CRLF, and some HTML break tags are turned into line ends.
TEST_P(PasteTest, PastedLineBreaksBecomeCrLf) {
    const PasteCase& c = GetParam();
    ShowWindow();
    QApplication::clipboard()->setText(c.clipboard);
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);

    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);

    // Each case's landed text is appended after the shown feed, since the cursor sits at the end.
    EXPECT_EQ(editor->Text(), kIndentedFeed + c.landed);
    EXPECT_TRUE(window->SourceChanged);
    // One undo must take back the whole converted paste, not part of it.
    editor->undo();
    EXPECT_EQ(editor->Text(), kIndentedFeed) << "one undo step";
}

// A <br> of either case followed by a line end becomes one CRLF. <p> gives a line end before its
// text, and </p> gives two after. A <br> with no line end after it is kept.
INSTANTIATE_TEST_SUITE_P(
    Pastes, PasteTest,
    testing::Values(PasteCase{"BreakTagWithLineFeed", "a<br>\nb", "a\r\nb"},
                    PasteCase{"BreakTagWithCrLf", "a<BR>\r\nb", "a\r\nb"},
                    PasteCase{"BareLineEnds", "a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd"},
                    PasteCase{"ParagraphTags", "<p>a</p>b", "\r\na\r\n\r\nb"},
                    PasteCase{"BreakTagInLineStays", "a<br>b", "a<br>b"}),
    feed::test::CaseName<PasteCase>);

TEST_F(SourceWindowTest, EnterEndsTheLine) {
    ShowWindow();
    TypeAtEnd("x");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "y");
    // Shift+Enter must give the same CRLF as Enter, not a different kind of break.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(editor, "z");
    EXPECT_EQ(editor->Text(), kIndentedFeed + "x\r\ny\r\nz");
}

TEST_F(SourceWindowTest, EditPopUpActsOnTheEditor) {
    ShowWindow();
    QApplication::clipboard()->setText("pasted<br>\nline");
    editor->moveCursor(QTextCursor::End);
    QMenu* popup = editor->PopupMenu();
    ASSERT_NE(popup, nullptr);
    // Emitting aboutToShow refreshes which entries are enabled without opening the menu.
    emit popup->aboutToShow();
    const auto entry = [popup](const char* name) { return popup->findChild<QAction*>(name); };
    // Undo is off because rendering left no undo step. Copy is off because nothing is selected.
    // Paste is on because the clipboard has text.
    EXPECT_FALSE(entry("mnuUndo")->isEnabled());
    EXPECT_FALSE(entry("mnuCopy")->isEnabled());
    EXPECT_TRUE(entry("mnuPaste")->isEnabled());
    EXPECT_TRUE(entry("mnuSelectAll")->isEnabled());

    entry("mnuPaste")->trigger();
    // The popup's Paste applies the same "<br>\n" to CRLF conversion as Ctrl+V.
    EXPECT_EQ(editor->Text(), kIndentedFeed + "pasted\r\nline");
    emit popup->aboutToShow();
    EXPECT_TRUE(entry("mnuUndo")->isEnabled());

    entry("mnuSelectAll")->trigger();
    emit popup->aboutToShow();
    EXPECT_TRUE(entry("mnuDelete")->isEnabled());
    entry("mnuDelete")->trigger();
    EXPECT_TRUE(editor->Text().isEmpty());
    // Undo brings back everything, including the pasted text, after Delete emptied the editor.
    entry("mnuUndo")->trigger();
    EXPECT_EQ(editor->Text(), kIndentedFeed + "pasted\r\nline");
}

// --- Printing ------------------------------------------------------------------------------

TEST_F(SourceWindowTest, PrintsTheSourceToTheChosenPrinter) {
    core::CurrentFeed->Channel->Title = "Printed feed";
    ShowWindow();
    const std::string pdf = folder.File("source.pdf");
    // The queued file name answers the print dialog, and printing then writes a PDF there.
    window->dlgPrint->QueueAnswer(QString::fromStdString(pdf));

    QTest::mouseClick(window->findChild<QToolButton*>("btnPrint"), Qt::LeftButton);

    EXPECT_EQ(window->dlgPrint->shownCount, 1);
    const std::string printed = ReadAll(pdf);
    EXPECT_EQ(printed.substr(0, 5), "%PDF-");
    // The document title, as the PDF writer stores it: UTF-16 with its byte order mark.
    std::string title = "\xfe\xff";
    // Each ASCII character is preceded by a zero byte, after the "\xfe\xff" byte order mark.
    for (const char c : std::string("Printed feed - XML Source")) title += std::string{'\0', c};
    EXPECT_NE(printed.find("/Title (" + title + ")"), std::string::npos);
    // The title is the channel title followed by " - XML Source".
    EXPECT_EQ(TfrmSource::PrintTitle(), "Printed feed - XML Source");

    const std::string cancelled = folder.File("cancelled.pdf");
    // An empty answer cancels the dialog. No file is written, and the window stays open.
    window->dlgPrint->QueueAnswer(QString());
    form->mnuFilePrint->trigger();
    EXPECT_EQ(window->dlgPrint->shownCount, 2);
    EXPECT_FALSE(std::filesystem::exists(cancelled));
    EXPECT_TRUE(window->isVisible());
}

// --- Window -----------------------------------------------------------------------------

TEST_F(SourceWindowTest, MenusAndToolBarCarryTheirTexts) {
    // Checks the window title, the menu, action and button texts, and the Source tab's caption, as
    // the user sees them.
    EXPECT_EQ(window->windowTitle(), "RSS XML Source");
    const struct {
        const char* name;
        const char* text;
    } actions[] = {{"mnuFileReload", "&Reload"},       {"mnuFileSave", "&Save"},
                   {"mnuFilePrint", "&Print"},         {"mnuFileExit", "E&xit"},
                   {"mnuViewReformat", "&Reformat"},   {"mnuViewColorized", "&Colorized"},
                   {"mnuViewPlain", "&Plain"},         {"mnuViewError", "&Error"}};
    // Actions are found by object name, so a missing name fails here rather than crashing on a
    // null pointer.
    for (const auto& a : actions) {
        auto* action = window->findChild<QAction*>(a.name);
        ASSERT_NE(action, nullptr) << a.name;
        EXPECT_EQ(action->text(), a.text);
    }
    EXPECT_EQ(form->mnuFile->title(), "&File");
    EXPECT_EQ(form->mnuView->title(), "&View");
    const struct {
        const char* name;
        const char* text;
    } buttons[] = {{"btnSave", "Save and Close"}, {"btnExit", "Close"}, {"btnReload", "Reload Source"}, {"btnPrint", "Print"}};
    for (const auto& b : buttons) {
        auto* button = window->findChild<QToolButton*>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), b.text);
    }
    EXPECT_EQ(form->pgcSource->tabText(form->pgcSource->indexOf(form->tabSource)), "Source");
}

TEST_F(SourceWindowTest, ModalShowingEndsWhenTheWindowCloses) {
    int scripted = 0;
    // The script runs while the window is shown modally. Saving from inside it closes the window
    // and ends ShowModal.
    window->ModalScript = [&](TfrmSource& shown) {
        ++scripted;
        EXPECT_TRUE(shown.isVisible());
        EXPECT_TRUE(shown.isModal());
        shown.mnuFileSaveClick();
    };
    window->ShowModal();
    EXPECT_EQ(scripted, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_TRUE(core::SourceSaved);

    // A script that leaves the window open still ends the showing.
    core::SourceSaved = false;
    // Cancel keeps the window open on close, yet ShowModal still returns with the window hidden
    // and nothing saved.
    window->ModalScript = [&](TfrmSource& shown) {
        ++scripted;
        shown.dlgMessage->QueueAnswer(TMsgResult::Cancel);
        QTest::keyClicks(shown.Editor(), "x");
        shown.close();
    };
    window->ShowModal();
    EXPECT_EQ(scripted, 2);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(core::SourceSaved);

    // Without a script, a scripted run closes the window untouched.
    window->ModalScript = nullptr;
    window->ShowModal();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(core::SourceSaved);
    // ModalShowings counts all three calls, including the one with no script.
    EXPECT_EQ(window->ModalShowings, 3);
}

}  // namespace
}  // namespace tools_test
