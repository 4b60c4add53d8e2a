#pragma once
// Description HTML and the formatted text of the HTML editor. A description
// may use a small set of tags (line breaks, bold, italic, underline, three
// font colours, non-breaking spaces and links); everything else in it is
// plain text to the editor and comes back out unchanged.
//
// The editor's document is a QTextDocument. The RTF text in between is kept
// as a form of its own so that it can be checked and saved; the conversions
// use no widgets.

#include <QColor>
#include <QString>
#include <QStringList>

class QTextCharFormat;
class QTextDocument;

namespace authoring {

// The link addresses of one editor session: text i goes with address i.
struct TLinkTable {
    QStringList LinkTexts;
    QStringList LinkUrls;

    void Append(const QString& text, const QString& url);
    // Index of the first entry whose text equals `text`, or -1.
    int Find(const QString& text, Qt::CaseSensitivity cs) const;
    int Count() const { return static_cast<int>(LinkTexts.size()); }
};

// The editor's colours; any other colour counts as the default one.
inline const QColor kRed{255, 0, 0};
inline const QColor kGreen{0, 255, 0};
inline const QColor kBlue{0, 0, 255};
inline const QColor kLinkColour{128, 0, 128};

// The start of every RTF document HtmlToRichText writes.
extern const char* const kRtfHeader;

// The RTF document of a description: the header, the text with the tags of
// the subset turned into control words, and "}". Each recognised link
// (<a href="address">text</a>, exactly in this form) is appended to `links`
// with its text as the editor shows it and its address as written. An anchor
// whose address holds a double quote or starts a script ("javascript:",
// "vbscript:", "data:") is not a link: it stays visible text.
QString HtmlToRichText(const QString& html, TLinkTable& links);

// Replaces the content of `doc` with an RTF text written by HtmlToRichText
// (other RTF reads as far as it uses the same control words). The k-th link
// of the text carries the address of entry firstLink + k of `links`, or none
// when the table has no such entry.
void LoadRichText(const QString& rtf, const TLinkTable& links, int firstLink, QTextDocument& doc);

// HtmlToRichText followed by LoadRichText: what the editor shows for `html`.
void LoadHtml(const QString& html, TLinkTable& links, QTextDocument& doc);

// The description HTML of the editor's text. Each line break becomes "<br>"
// CR LF; control characters (tabs too) are dropped; a struck-out character is
// "&nbsp;"; a link run becomes an anchor with the address it carries (or,
// without one, with the first unused table entry of the same text). Other
// characters, "<", ">" and "&" included, are written as they are. The
// document is not changed.
QString RichTextToHtml(const QTextDocument& doc, const TLinkTable& links);

// The character of a Windows-1252 code (0..255).
QChar Cp1252Char(int code);

// Char formats of the editor's vocabulary.
QTextCharFormat PlainFormat();
QTextCharFormat LinkFormat(const QString& url);
// True when the format carries the link colour.
bool IsLinkFormat(const QTextCharFormat& format);

}  // namespace authoring
