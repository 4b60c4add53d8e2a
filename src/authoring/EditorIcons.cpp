/*
 * Draws each formatting command's picture at run time into a transparent 22-pixel square.
 * FormatIcon picks a drawing by the two-letter code: the plain and style codes draw a single
 * letter through Letter, and the four colour codes use ColourLetter, which puts a bold letter over
 * a bar. The link and non-breaking-space codes draw lines of their own, and a code matched by no
 * branch leaves the square transparent.
 */
#include "authoring/EditorIcons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "authoring/HtmlRichText.h"

namespace authoring {
namespace {

// Width and height of every picture in pixels; Letter and ColourLetter also place their shapes by
// it.
constexpr int kSize = 22;

// A letter centred in the picture.
void Letter(QPainter& p, const QString& text, bool bold, bool italic, bool underline, const QColor& colour) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(16);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    p.setFont(font);
    p.setPen(colour);
    // The text box stops 2 pixels short of the bottom, which lifts the letter a little off the
    // lower edge where ColourLetter draws its bar.
    p.drawText(QRect(0, 0, kSize, kSize - 2), Qt::AlignCenter, text);
}

// A letter over a bar of the colour it gives.
void ColourLetter(QPainter& p, const QColor& colour) {
    Letter(p, QStringLiteral("A"), true, false, false, QColor(40, 40, 40));
    // The bar fills rows 17 to 20 with a 3-pixel margin on each side, just below the letter's
    // shortened box.
    p.fillRect(QRect(3, 17, kSize - 6, 4), colour);
    p.setPen(QColor(60, 60, 60));
    p.drawRect(QRect(3, 17, kSize - 7, 3));
}

}  // namespace

QIcon FormatIcon(const QString& code) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor ink(40, 40, 40);
    if (code == u"NL") {
        Letter(p, QStringLiteral("A"), false, false, false, ink);
    } else if (code == u"BD") {
        Letter(p, QStringLiteral("B"), true, false, false, ink);
    } else if (code == u"IS") {
        Letter(p, QStringLiteral("I"), false, true, false, ink);
    } else if (code == u"UL") {
        Letter(p, QStringLiteral("U"), false, false, true, ink);
    } else if (code == u"BK") {
        ColourLetter(p, Qt::black);
    } else if (code == u"RD") {
        ColourLetter(p, kRed);
    } else if (code == u"GN") {
        ColourLetter(p, kGreen);
    } else if (code == u"BL") {
        ColourLetter(p, kBlue);
    } else if (code == u"NB") {
        // An open box: the space that does not break.
        QPen pen(ink, 2);
        p.setPen(pen);
        p.drawLine(4, 10, 4, 16);
        p.drawLine(4, 16, 18, 16);
        p.drawLine(18, 16, 18, 10);
        p.setPen(QPen(kRed, 2));
        p.drawLine(3, 13, 19, 13);
    } else if (code == u"SY") {
        Letter(p, QStringLiteral("\u00a9"), false, false, false, ink);
    } else if (code == u"LK") {
        // Two chain rings.
        QPen pen(kLinkColour, 2.2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.save();
        p.translate(8, 13);
        p.rotate(-45);
        p.drawRoundedRect(QRectF(-6, -3, 12, 6), 3, 3);
        p.restore();
        p.save();
        p.translate(14, 9);
        p.rotate(-45);
        p.drawRoundedRect(QRectF(-6, -3, 12, 6), 3, 3);
        p.restore();
    }
    // Painting must end before the pixmap is handed to QIcon, so the icon gets the finished
    // picture.
    p.end();
    return QIcon(pixmap);
}

}  // namespace authoring
