#pragma once
// The XML source window on its own: fresh settings, an open feed for the
// print title, dialogs answered by the test, and the shared texts reset.

#include <QApplication>
#include <QTest>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "SourceEditor.h"
#include "TfrmSource.h"
#include "core/Globals.h"
#include "core/ProgramSettings.h"
#include "feed/FeedModel.h"
#include "feed/TestSupport.h"
#include "support/QtPrinters.h"
#include "ui/DialogSeams.h"
#include "ui_TfrmSource.h"

namespace tools_test {

// A feed as the writer puts it down for the source view: declaration, then
// the whole tree on one line.
inline const std::string kCompactFeed =
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
    "<rss version=\"2.0\"><channel><title>News</title><description>Daily</description>"
    "<link>http://example.com/</link><image><url>http://example.com/a.png</url><title>Logo</title>"
    "<link>http://example.com/</link></image><item><title>One</title><description>5 &gt; 3</description>"
    "</item><item><title>Two</title></item></channel></rss>";

// How the window shows kCompactFeed: a tag per line, four blanks per level,
// a blank line (indented like the item) before the first item and an empty
// line after each item.
inline const QString kIndentedFeed = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
    "<rss version=\"2.0\">\r\n"
    "    <channel>\r\n"
    "        <title>News</title>\r\n"
    "        <description>Daily</description>\r\n"
    "        <link>http://example.com/</link>\r\n"
    "        <image>\r\n"
    "            <url>http://example.com/a.png</url>\r\n"
    "            <title>Logo</title>\r\n"
    "            <link>http://example.com/</link>\r\n"
    "        </image>\r\n"
    "        \r\n"
    "        <item>\r\n"
    "            <title>One</title>\r\n"
    "            <description>5 &gt; 3</description>\r\n"
    "        </item>\r\n"
    "\r\n"
    "        <item>\r\n"
    "            <title>Two</title>\r\n"
    "        </item>\r\n"
    "\r\n"
    "    </channel>\r\n"
    "</rss>");

// What a character looks like: bold or not, and its colour ("" for the default).
struct Look {
    bool Bold = false;
    QString Colour;
    bool operator==(const Look&) const = default;
};

inline void PrintTo(const Look& look, std::ostream* out) {
    *out << (look.Bold ? "bold " : "plain ") << (look.Colour.isEmpty() ? "default" : look.Colour.toStdString());
}

inline Look LookAt(TSourceEditor& editor, int position) {
    const QTextCharFormat format = editor.ShownFormat(position);
    return {format.fontWeight() >= QFont::Bold,
            format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color().name() : QString()};
}

// The first place `text` stands in the editor's document, or -1.
inline int PositionOf(TSourceEditor& editor, const QString& text) {
    const QTextCursor found = editor.document()->find(text);
    return found.isNull() ? -1 : found.selectionStart();
}

inline const QString kNavy = QStringLiteral("#000080");
inline const QString kRed = QStringLiteral("#ff0000");
inline const QString kGreen = QStringLiteral("#00ff00");
inline const QString kMaroon = QStringLiteral("#800000");
inline const QString kPurple = QStringLiteral("#800080");

class SourceWindowTest : public testing::Test {
protected:
    void SetUp() override {
        SetDialogsScripted(true);
        core::Settings = std::make_unique<core::TProgramSettings>();
        core::CurrentFeed = std::make_unique<feed::TFeed>();
        core::CurrentFeed->Channel->Title = "News";
        core::SourceText = kCompactFeed;
        core::RawSourceText.clear();
        core::SourceError.clear();
        core::SourceSaved = false;
        window = std::make_unique<TfrmSource>();
        form = window->Form();
        editor = window->Editor();
    }

    void TearDown() override {
        window.reset();
        core::CurrentFeed.reset();
        core::Settings.reset();
        core::SourceText.clear();
        core::RawSourceText.clear();
        core::SourceError.clear();
        core::SourceSaved = false;
        SetDialogsScripted(false);
    }

    void ShowWindow() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Types at the end of the text, as the user would; "\n" is the Enter key.
    void TypeAtEnd(const QString& text) {
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) QTest::keyClick(editor, Qt::Key_Return);
            QTest::keyClicks(editor, lines[i]);
        }
    }

    feed::test::TempDir folder;
    std::unique_ptr<TfrmSource> window;
    Ui::TfrmSource* form = nullptr;
    TSourceEditor* editor = nullptr;
};

}  // namespace tools_test
