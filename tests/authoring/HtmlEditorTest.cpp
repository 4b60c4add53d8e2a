// The HTML description editor as the main window opens it, with its link and
// symbol dialogs, driven through keys, clicks and the dialog seams.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

#include "authoring/HtmlEditField.h"
#include "authoring/TfrmHtmlEditor.h"
#include "authoring/TfrmLinkInfo.h"
#include "authoring/TfrmSymbols.h"
#include "main/MainWindowFixture.h"
#include "ui/SpellChecker.h"

namespace {

using main_test::MainWindowTest;

// The prompt the editor shows when it is closed with unsaved changes; the tests compare it word
// for word.
const char* const kSaveQuestion =
    "Changes have been made to the description. Do you want to save them before closing?";
const QString kLinked = QStringLiteral("Read <a href=\"http://example.org/a\">Go</a> now<br>\r\n<b>bold</b>");

// Builds a two-item RSS 2.0 feed around the given channel description. The description goes in
// entity-escaped, so a test passes "&lt;b&gt;" to make the field show "<b>"; the second item's
// escaped i tags make its field read "second <i>item</i>".
std::string Feed(const std::string& channelDescription) {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>T</title><link>http://e.org/</link>"
           "<description>" + channelDescription + "</description>"
           "<item><title>First</title><description>first item</description></item>"
           "<item><title>Second</title><description>second &lt;i&gt;item&lt;/i&gt;</description></item>"
           "</channel></rss>";
}

// Each test loads a feed into the main window, then drives the HTML editor through the script hook
// that the main window calls while the editor is open.
class HtmlEditorTest : public MainWindowTest {
protected:
    // The Feeds page is made current, so the editor works on the channel description unless a test
    // switches to Items afterwards.
    void Open(const std::string& description = "") {
        ShowWindow();
        ShowFeedText(Feed(description));
        form->pgcMain->setCurrentWidget(form->tabFeeds);
    }

    // Runs `script` inside the editor the main window opens.
    void Edit(const std::function<void(TfrmHtmlEditor&)>& script) {
        // The check after OpenHtmlEditor relies on the call running the script before it returns;
        // the flag proves the editor really opened.
        bool ran = false;
        window->HtmlEditorScript = [&](TfrmHtmlEditor& editor) {
            ran = true;
            script(editor);
        };
        window->OpenHtmlEditor();
        EXPECT_TRUE(ran);
    }

    // Positions count characters of the editor's plain text, so in "ab" position 1 lies between a
    // and b.
    static void PlaceCaret(TfrmHtmlEditor& editor, int position) {
        QTextCursor c = editor.Editor()->textCursor();
        c.setPosition(position);
        editor.Editor()->setTextCursor(c);
    }

    // The anchor goes to `from` and the caret to `to`; in "pick me", Select(editor, 5, 7) selects
    // "me".
    static void Select(TfrmHtmlEditor& editor, int from, int to) {
        QTextCursor c = editor.Editor()->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        editor.Editor()->setTextCursor(c);
    }

    // The focus comes first so the key clicks arrive as real typing and pass through the editor's
    // own key handling (link dialog, plain text at link ends).
    static void Type(TfrmHtmlEditor& editor, const QString& text) {
        editor.Editor()->setFocus();
        QTest::keyClicks(editor.Editor(), text);
    }
};

// The escaped description is shown as rich text: the tags vanish from the plain text, "<br>" with
// CR LF becomes one paragraph break, and the single link is listed by its text and address while
// nothing counts as changed yet.
TEST_F(HtmlEditorTest, ChannelDescriptionIsShownFormattedWithItsLinks) {
    Open("Read &lt;a href=\"http://example.org/a\"&gt;Go&lt;/a&gt; now&lt;br&gt;\r\n&lt;b&gt;bold&lt;/b&gt;");
    Edit([](TfrmHtmlEditor& editor) {
        EXPECT_EQ(editor.windowTitle(), "Feed Description HTML Editor");
        EXPECT_EQ(editor.Editor()->toPlainText(), "Read Go now\nbold");
        EXPECT_EQ(editor.Links.LinkTexts, QStringList{"Go"});
        EXPECT_EQ(editor.Links.LinkUrls, QStringList{"http://example.org/a"});
        EXPECT_FALSE(editor.DescriptionChanged);
        EXPECT_GE(editor.minimumWidth(), 426);
        EXPECT_GE(editor.minimumHeight(), 300);
        EXPECT_EQ(editor.Editor()->objectName(), "redHtmlEditor");
    });
    // After the editor closes, the main window shows the page that holds the description field and
    // gives that field the focus.
    EXPECT_EQ(form->pgcFeed->currentWidget(), form->tabFeedsRequired);
    EXPECT_EQ(window->focusWidget(), form->edtFeedDescription);
}

// Row 1 is the second item, whose field holds the unescaped HTML; the editor shows only its plain
// text.
TEST_F(HtmlEditorTest, ItemsPageEditsTheSelectedItem) {
    Open();
    form->pgcMain->setCurrentWidget(form->tabItems);
    form->lstItems->setCurrentRow(1);
    ASSERT_EQ(form->edtItemDescription->Text(), "second <i>item</i>");
    Edit([](TfrmHtmlEditor& editor) {
        EXPECT_EQ(editor.windowTitle(), "Item Description HTML Editor");
        EXPECT_EQ(editor.Editor()->toPlainText(), "second item");
        editor.mnuFileSaveClick();
    });
    EXPECT_EQ(form->pgcItem->currentWidget(), form->tabItemsRequired);
    EXPECT_EQ(window->focusWidget(), form->edtItemDescription);
}

// The Images page has no description to edit, so the editor never opens and the script never runs.
TEST_F(HtmlEditorTest, ImagePageOpensNothing) {
    Open();
    form->pgcMain->setCurrentWidget(form->tabImages);
    bool ran = false;
    window->HtmlEditorScript = [&](TfrmHtmlEditor&) { ran = true; };
    window->OpenHtmlEditor();
    EXPECT_FALSE(ran);
}

// Exit on an untouched editor asks nothing, writes the original text back as it was and leaves the
// feed unmodified.
TEST_F(HtmlEditorTest, OpeningAndClosingUntouchedWritesAndAsksNothing) {
    Open("a &lt;b&gt;b&lt;/b&gt;");
    Edit([](TfrmHtmlEditor& editor) {
        editor.mnuFileExitClick();
        EXPECT_FALSE(editor.isVisible());
        EXPECT_TRUE(editor.dlgMessage->shown.empty());
    });
    EXPECT_EQ(form->edtFeedDescription->Text(), "a <b>b</b>");
    EXPECT_FALSE(core::FeedChanged);
}

// Cancel in the save prompt keeps the editor open with its link list intact. Save then writes the
// typed "!" with the link rebuilt from that list, closes, and asks no second question.
TEST_F(HtmlEditorTest, ClosePromptCancelKeepsTheWindowAndSaveStillWritesLinks) {
    Open("Read &lt;a href=\"http://example.org/a\"&gt;Go&lt;/a&gt; now");
    Edit([](TfrmHtmlEditor& editor) {
        editor.Editor()->moveCursor(QTextCursor::End);
        Type(editor, "!");
        EXPECT_TRUE(editor.DescriptionChanged);
        // The queued answer is what the message dialog returns for its next prompt, so no real
        // dialog waits for a user.
        editor.dlgMessage->QueueAnswer(TMsgResult::Cancel);
        editor.mnuFileExitClick();
        ASSERT_EQ(editor.dlgMessage->shown.size(), 1u);
        EXPECT_EQ(editor.dlgMessage->shown[0].Text, kSaveQuestion);
        EXPECT_EQ(editor.dlgMessage->shown[0].Kind, TMsgKind::Warning);
        EXPECT_EQ(editor.dlgMessage->shown[0].Buttons, TMsgButtons::YesNoCancel);
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.Links.Count(), 1);
        editor.mnuFileSaveClick();
        EXPECT_FALSE(editor.isVisible());
        EXPECT_EQ(editor.dlgMessage->shown.size(), 1u);  // Save asks nothing
    });
    EXPECT_EQ(form->edtFeedDescription->Text(), "Read <a href=\"http://example.org/a\">Go</a> now!");
    EXPECT_TRUE(core::FeedChanged);
}

// `answer` is given to the save prompt; `written` says whether the typed "s" must reach the
// description field and mark the feed changed.
struct PromptCase {
    const char* name;
    TMsgResult answer;
    bool written;
};

// Lets gtest print a case by its name rather than its raw bytes.
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class ClosePromptTest : public HtmlEditorTest, public testing::WithParamInterface<PromptCase> {};

// Closing through the window itself, not through Exit, still asks. Yes writes "texts" and marks
// the feed changed; No leaves "text" and the flag unset.
TEST_P(ClosePromptTest, AnswerDecidesWhatIsWritten) {
    Open("text");
    Edit([](TfrmHtmlEditor& editor) {
        editor.Editor()->moveCursor(QTextCursor::End);
        Type(editor, "s");
        editor.dlgMessage->QueueAnswer(GetParam().answer);
        editor.close();
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_EQ(form->edtFeedDescription->Text(), GetParam().written ? "texts" : "text");
    EXPECT_EQ(core::FeedChanged, GetParam().written);
}

// The name lambda makes the instances show up as Yes and No in the test list.
INSTANTIATE_TEST_SUITE_P(HtmlEditor, ClosePromptTest,
                         testing::Values(PromptCase{"Yes", TMsgResult::Yes, true}, PromptCase{"No", TMsgResult::No, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// In "one two three four", positions 0 to 3 are "one", 4 to 7 "two", 8 to 13 "three", 9 to 11 "hr"
// and 14 to 18 "four". Formats only add, so Bold twice stays bold. Normal on "hr" drops the bold,
// and Black then leaves it with no font tag at all, which splits "three" into two formatted runs.
// Tags close in the order they opened, as the expected text shows.
TEST_F(HtmlEditorTest, FormattingOnlyAddsAndNormalTakesItBack) {
    Open("one two three four");
    Edit([](TfrmHtmlEditor& editor) {
        Select(editor, 0, 3);
        editor.mnuFormatBoldClick();
        editor.mnuFormatBoldClick();  // no toggle: still bold
        editor.mnuFormatItalicsClick();
        Select(editor, 4, 7);
        editor.mnuFormatUnderlineClick();
        editor.mnuFormatRedClick();
        Select(editor, 8, 13);
        editor.mnuFormatBoldClick();
        editor.mnuFormatGreenClick();
        Select(editor, 9, 11);
        editor.mnuFormatNormalClick();  // colour stays
        editor.mnuFormatBlackClick();
        Select(editor, 14, 18);
        editor.mnuFormatBlueClick();
        EXPECT_TRUE(editor.DescriptionChanged);
        editor.mnuFileSaveClick();
    });
    EXPECT_EQ(form->edtFeedDescription->Text(),
              "<b><i>one</b></i> <u><font color=\"#FF0000\">two</u></font> "
              "<b><font color=\"#00FF00\">t</b></font>hr<b><font color=\"#00FF00\">ee</b></font> "
              "<font color=\"#0000FF\">four</font>");
}

// Bold at a bare caret applies to the non-breaking space inserted next, written as the entity
// inside b tags; the x typed after it comes out plain.
TEST_F(HtmlEditorTest, NonBreakingSpaceIsStruckOutAndTypingGoesOnPlain) {
    Open("ab");
    Edit([](TfrmHtmlEditor& editor) {
        PlaceCaret(editor, 1);
        editor.mnuFormatBoldClick();
        editor.mnuInsertNbspClick();
        Type(editor, "x");
        editor.mnuFileSaveClick();
    });
    EXPECT_EQ(form->edtFeedDescription->Text(), "a<b>&nbsp;</b>xb");
}

// A character typed at position 0 or at the very end of a link lands outside the anchor.
TEST_F(HtmlEditorTest, TypingAtEitherEndOfALinkIsPlainText) {
    Open("&lt;a href=\"http://e.org/\"&gt;Go&lt;/a&gt;");
    Edit([](TfrmHtmlEditor& editor) {
        PlaceCaret(editor, 0);
        Type(editor, "<");
        editor.Editor()->moveCursor(QTextCursor::End);
        Type(editor, ">");
        EXPECT_EQ(editor.Editor()->toPlainText(), "<Go>");
        editor.mnuFileSaveClick();
    });
    EXPECT_EQ(form->edtFeedDescription->Text(), "<<a href=\"http://e.org/\">Go</a>>");
}

// In "x Going y", position 4 falls between the o and i of "Going". Typing there inserts nothing;
// instead the link dialog opens with that link's text and address, and EditingLink is off again
// once the dialog has closed.
TEST_F(HtmlEditorTest, TypingInsideALinkOpensItsDialogAndChangesNothing) {
    Open("x &lt;a href=\"http://e.org/go\"&gt;Going&lt;/a&gt; y");
    Edit([](TfrmHtmlEditor& editor) {
        QString shownText, shownUrl;
        editor.frmLinkInfo->ModalScript = [&](TfrmLinkInfo& dialog) {
            shownText = dialog.LinkText()->Text();
            shownUrl = dialog.LinkUrl()->Text();
            EXPECT_EQ(dialog.windowTitle(), "Link Information");
            EXPECT_EQ(dialog.focusWidget(), dialog.LinkText());
        };
        PlaceCaret(editor, 4);
        Type(editor, "z");
        EXPECT_EQ(editor.Editor()->toPlainText(), "x Going y");
        EXPECT_EQ(shownText, "Going");
        EXPECT_EQ(shownUrl, "http://e.org/go");
        EXPECT_FALSE(editor.EditingLink);
    });
}

TEST_F(HtmlEditorTest, EditedAddressReplacesTheLinksOldOne) {
    Open("x &lt;a href=\"http://e.org/old\"&gt;Going&lt;/a&gt; y");
    Edit([](TfrmHtmlEditor& editor) {
        editor.frmLinkInfo->ModalScript = [](TfrmLinkInfo& dialog) {
            dialog.LinkUrl()->SetText("http://e.org/new");
            QTest::mouseClick(dialog.findChild<QToolButton*>("btnApply"), Qt::LeftButton);
            EXPECT_FALSE(dialog.isVisible());
        };
        // A click inside the link opens it for editing.
        THtmlEditField* field = editor.Editor();
        // The rectangle of position 4 gives a point inside "Going", so the click lands on the link
        // itself.
        QTextCursor c = field->textCursor();
        c.setPosition(4);
        const QPoint inside = field->cursorRect(c).center();
        QTest::mouseClick(field->viewport(), Qt::LeftButton, Qt::NoModifier, inside);
        // Applying the dialog replaces the stored address, and Save writes it into the same
        // anchor.
        EXPECT_EQ(editor.Links.LinkUrls, QStringList{"http://e.org/new"});
        editor.mnuFileSaveClick();
    });
    EXPECT_EQ(form->edtFeedDescription->Text(), "x <a href=\"http://e.org/new\">Going</a> y");
}

// Link texts are compared with case: a second "Go" is refused with an error, and the dialog stays
// open with the typed address kept, while "GO" is taken. Enter in either field applies. The new
// link goes at the caret, here the end.
TEST_F(HtmlEditorTest, DuplicateLinkTextIsRefusedButOtherCaseIsTaken) {
    Open("&lt;a href=\"http://e.org/\"&gt;Go&lt;/a&gt; and");
    Edit([](TfrmHtmlEditor& editor) {
        editor.Editor()->moveCursor(QTextCursor::End);
        editor.frmLinkInfo->ModalScript = [](TfrmLinkInfo& dialog) {
            // A new link starts with empty text and an address holding just the scheme.
            EXPECT_EQ(dialog.LinkText()->Text(), "");
            EXPECT_EQ(dialog.LinkUrl()->Text(), "http://");
            dialog.LinkText()->SetText("Go");
            dialog.LinkUrl()->SetText("http://e.org/2");
            dialog.LinkText()->setFocus();
            QTest::keyClick(dialog.LinkText(), Qt::Key_Return);  // Enter applies
            ASSERT_EQ(dialog.dlgMessage->shown.size(), 1u);
            EXPECT_EQ(dialog.dlgMessage->shown[0].Text,
                      "Duplicate link text is not allowed.  Please modify the link's text field.");
            EXPECT_EQ(dialog.dlgMessage->shown[0].Kind, TMsgKind::Error);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.LinkUrl()->Text(), "http://e.org/2");
            dialog.LinkText()->SetText("GO");
            QTest::keyClick(dialog.LinkUrl(), Qt::Key_Return);
            EXPECT_FALSE(dialog.isVisible());
        };
        editor.mnuInsertLinkClick();
        EXPECT_EQ(editor.Links.LinkTexts, (QStringList{"Go", "GO"}));
        EXPECT_TRUE(editor.DescriptionChanged);
        editor.mnuFileSaveClick();
    });
    EXPECT_EQ(form->edtFeedDescription->Text(),
              "<a href=\"http://e.org/\">Go</a> and<a href=\"http://e.org/2\">GO</a>");
}

// The selection becomes the new link's text; Close discards the dialog, so no link is added and
// nothing counts as changed.
TEST_F(HtmlEditorTest, LinkDialogTakesTheSelectedTextAndCloseChangesNothing) {
    Open("pick me");
    Edit([](TfrmHtmlEditor& editor) {
        Select(editor, 5, 7);
        editor.frmLinkInfo->ModalScript = [](TfrmLinkInfo& dialog) {
            EXPECT_EQ(dialog.LinkText()->Text(), "me");
            QTest::mouseClick(dialog.findChild<QToolButton*>("btnClose"), Qt::LeftButton);
        };
        editor.mnuInsertLinkClick();
        EXPECT_FALSE(editor.DescriptionChanged);
        EXPECT_EQ(editor.Links.Count(), 0);
    });
}

TEST_F(HtmlEditorTest, SymbolCellRowTwoColumnNineInsertsTheCopyrightSign) {
    Open("ab");
    Edit([](TfrmHtmlEditor& editor) {
        PlaceCaret(editor, 1);
        editor.frmSymbols->ModalScript = [](TfrmSymbols& dialog) {
            QTableWidget* grid = dialog.Grid();
            EXPECT_EQ(grid->rowCount(), 8);
            EXPECT_EQ(grid->columnCount(), 16);
            EXPECT_EQ(grid->item(0, 0)->text(), QString(QChar(0x20AC)));  // code 128
            EXPECT_EQ(grid->item(7, 15)->text(), QString(QChar(0xFF)));
            const QRect cell = grid->visualRect(grid->model()->index(2, 9));
            QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::NoModifier, cell.center());
            EXPECT_TRUE(dialog.isVisible());
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            EXPECT_FALSE(dialog.isVisible());
        };
        editor.mnuInsertSymbolClick();
        EXPECT_EQ(editor.Editor()->toPlainText(), QString("a") + QChar(169) + "b");
        EXPECT_FALSE(editor.DescriptionChanged);
        editor.mnuFileSaveClick();
    });
    EXPECT_EQ(form->edtFeedDescription->Text(), QString("a") + QChar(169) + "b");
}

// The menu captions are checked in order, accelerators included. Only buttons named "btn…" count:
// each needs an icon, shows no caption, and has a tool tip that can differ from its menu caption.
TEST_F(HtmlEditorTest, MenusAndToolbarInTheirOrderWithHints) {
    Open();
    Edit([](TfrmHtmlEditor& editor) {
        QStringList captions;
        for (QAction* menu : editor.menuBar()->actions())
            for (QAction* entry : menu->menu()->actions()) captions << entry->text();
        EXPECT_EQ(captions, (QStringList{"&Save", "E&xit", "&Normal", "&Bold", "&Italics", "&Underline", "Blac&k",
                                         "&Red", "&Green", "B&lue", "&Non-breaking Space", "&Symbol", "&Link"}));
        QStringList hints;
        for (QToolButton* b : editor.findChild<QToolBar*>("tlbHtmlEditor")->findChildren<QToolButton*>()) {
            if (b->objectName().startsWith("btn")) {
                hints << b->toolTip();
                EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
                EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
            }
        }
        EXPECT_EQ(hints, (QStringList{"Apply and Close", "Close", "Normal", "Bold", "Italic", "Underline", "Black",
                                      "Red", "Green", "Blue", "Non-breaking space", "Symbol", "Link"}));
    });
}

// Clipboard text with an upper-case BR tag and mixed line ends arrives as three plain lines at the
// caret, and Save writes each break as "<br>" with CR LF.
TEST_F(HtmlEditorTest, PasteArrivesAsPlainLinesAtTheCaret) {
    Open("ab");
    Edit([](TfrmHtmlEditor& editor) {
        PlaceCaret(editor, 1);
        QApplication::clipboard()->setText("x<BR>\r\ny\nz");
        editor.mnuPasteClick();
        EXPECT_EQ(editor.Editor()->toPlainText(), "ax\ny\nzb");
        EXPECT_FALSE(editor.DescriptionChanged);  // the pop-up changes nothing by itself
        editor.mnuFileSaveClick();
    });
    EXPECT_EQ(form->edtFeedDescription->Text(), "ax<br>\r\ny<br>\r\nzb");
}

// A right press opens the editor's own pop-up, with Undo hidden and the five edit entries enabled.
// The menu is hidden before Select All is triggered as a plain action, which selects the whole
// text without counting as a change.
TEST_F(HtmlEditorTest, RightPressShowsTheEditorsOwnPopup) {
    Open("text");
    Edit([](TfrmHtmlEditor& editor) {
        THtmlEditField* field = editor.Editor();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), field->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(field->viewport(), &event);
        QMenu* popup = editor.EditPopup();
        EXPECT_TRUE(popup->isVisible());
        EXPECT_FALSE(popup->findChild<QAction*>("mnuUndo")->isVisible());
        for (const char* name : {"mnuCut", "mnuCopy", "mnuPaste", "mnuDelete", "mnuSelectAll"})
            EXPECT_TRUE(popup->findChild<QAction*>(name)->isEnabled()) << name;
        popup->hide();
        popup->findChild<QAction*>("mnuSelectAll")->trigger();
        EXPECT_EQ(field->textCursor().selectedText(), "text");
        EXPECT_FALSE(editor.DescriptionChanged);
    });
}

// The live spell checker watches the editor's field only while the editor is open; afterwards the
// pointer serves only as the key to look up.
TEST_F(HtmlEditorTest, SpellCheckerWatchesTheFieldWhileTheEditorLives) {
    Open();
    const THtmlEditField* field = nullptr;
    Edit([&](TfrmHtmlEditor& editor) {
        field = editor.Editor();
        EXPECT_TRUE(window->splLive->IsAttached(field));
    });
    EXPECT_FALSE(window->splLive->IsAttached(field));
}

// A maximised editor stores nothing, so the default place keeps Top at -1. A stored height of
// 20000 cannot fit on the screen, so that place is refused, while the place reached by moving is
// stored on close. A fitting place {Top 50, Left 60, Height 350, Width 480} comes back with its
// size, 480 wide by 350 high.
TEST_F(HtmlEditorTest, MaximisedEditorKeepsNoPlaceAndOffScreenPlaceIsIgnored) {
    Open();
    core::Settings->Place("htmlEdit") = core::TWindowPlace{};
    Edit([](TfrmHtmlEditor& editor) {
        editor.showMaximized();
        editor.close();
    });
    EXPECT_EQ(core::Settings->Place("htmlEdit").Top, -1);

    core::Settings->Place("htmlEdit") = core::TWindowPlace{100, 100, 20000, 500};
    QSize shown;
    Edit([&](TfrmHtmlEditor& editor) {
        shown = editor.size();
        editor.move(30, 40);
        editor.close();
    });
    EXPECT_NE(shown.height(), 20000);
    EXPECT_EQ(core::Settings->Place("htmlEdit").Left, 30);
    EXPECT_EQ(core::Settings->Place("htmlEdit").Top, 40);

    core::Settings->Place("htmlEdit") = core::TWindowPlace{50, 60, 350, 480};
    Edit([&](TfrmHtmlEditor& editor) { shown = editor.size(); });
    EXPECT_EQ(shown, QSize(480, 350));
}

// `itemsPage` switches to the Items page before `open` performs the user action being tested.
struct OpenerCase {
    const char* name;
    bool itemsPage;
    std::function<void(TfrmMain&, main_test::TMainForm&)> open;
};

void PrintTo(const OpenerCase& c, std::ostream* os) { *os << c.name; }

class EditorOpenerTest : public HtmlEditorTest, public testing::WithParamInterface<OpenerCase> {};

// The count is waited for rather than read at once, and exactly one opening is expected, so an
// opener that fires twice fails too.
TEST_P(EditorOpenerTest, OpensTheEditor) {
    Open("x");
    if (GetParam().itemsPage) form->pgcMain->setCurrentWidget(form->tabItems);
    int opened = 0;
    window->HtmlEditorScript = [&](TfrmHtmlEditor&) { ++opened; };
    GetParam().open(*window, *form);
    EXPECT_TRUE(main_test::WaitFor([&] { return opened == 1; })) << opened;
}

INSTANTIATE_TEST_SUITE_P(
    HtmlEditor, EditorOpenerTest,
    testing::Values(
        OpenerCase{"ToolsMenu", false, [](TfrmMain& w, main_test::TMainForm&) { w.findChild<QAction*>("mnuEditHtml")->trigger(); }},
        OpenerCase{"FeedButton", false,
                   [](TfrmMain& w, main_test::TMainForm&) {
                       QTest::mouseClick(w.findChild<QToolButton*>("btnFeedEditHtml"), Qt::LeftButton);
                   }},
        OpenerCase{"ItemButton", true,
                   [](TfrmMain& w, main_test::TMainForm&) {
                       QTest::mouseClick(w.findChild<QToolButton*>("btnItemEditHtml"), Qt::LeftButton);
                   }},
        OpenerCase{"DoublePressOnDescription", false,
                   [](TfrmMain& w, main_test::TMainForm& f) {
                       // The description field's page is shown, and zeroing LastDescriptionPress
                       // clears any earlier press, so only the presses made here can form the
                       // double press.
                       f.pgcFeed->setCurrentWidget(f.tabFeedsRequired);
                       w.LastDescriptionPress = 0;
                       QTest::mousePress(f.edtFeedDescription->viewport(), Qt::LeftButton);
                       QTest::mouseRelease(f.edtFeedDescription->viewport(), Qt::LeftButton);
                       QTest::mousePress(f.edtFeedDescription->viewport(), Qt::LeftButton);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
