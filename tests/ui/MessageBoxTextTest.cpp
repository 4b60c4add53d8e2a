// The message box's layout of a text: columns lined up with tabs become a
// table, whatever the number of tabs between them; other texts stay plain.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "ui/DialogSeams.h"

namespace {

// The cells of each table row, "|" between cells.
QStringList Rows(const QString& html) {
    QStringList rows;
    static const QRegularExpression row(QStringLiteral("<tr>(.*?)</tr>"));
    static const QRegularExpression cell(QStringLiteral("<td[^>]*>(.*?)</td>"));
    for (auto r = row.globalMatch(html); r.hasNext();) {
        QStringList cells;
        const QString inner = r.next().captured(1);
        for (auto c = cell.globalMatch(inner); c.hasNext();) cells << c.next().captured(1);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

TEST(MessageBoxText, TabbedColumnsBecomeATableAndOtherTextStaysPlain) {
    bool rich = true;
    EXPECT_EQ(MessageBoxText(QStringLiteral("Save <b>now</b>?\r\nYes"), rich), QStringLiteral("Save <b>now</b>?\r\nYes"));
    EXPECT_FALSE(rich);

    const QString html = MessageBoxText(
        QStringLiteral("Keys:\r\n\r\nNew\t<Ctrl><Enter>\r\nSave Current Feed\t\t<Ctrl>S\r\n"), rich);
    EXPECT_TRUE(rich);
    EXPECT_EQ(Rows(html), (QStringList{"Keys:", "&nbsp;", "New|&lt;Ctrl&gt;&lt;Enter&gt;",
                                       "Save Current Feed|&lt;Ctrl&gt;S"}));
}

}  // namespace
