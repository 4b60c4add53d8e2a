// Description HTML to the HTML editor's document and back, on a large
// description. Prints the median and best milliseconds of each direction.
#include "authoring/HtmlRichText.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// About `bytes` of description text made of everything the editor knows.
QString MakeDescription(int bytes) {
    // One piece holds bold, italic, underlined and coloured text, a non-breaking space, a link, a
    // paragraph tag, non-ASCII characters and a line break ending in CR LF.
    const QString piece = QStringLiteral(
        "The <b>quick</b> brown <i>fox</i> jumps over the <u>lazy</u> dog, "
        "<font color=\"#FF0000\">red</font> and <font color=\"#0000FF\">blue</font> news&nbsp;today: "
        "<a href=\"http://example.org/story\">read more</a> or <p>keep</p> caf\u00e9 \u20ac.<br>\r\n");
    QString html;
    int n = 0;
    // Appends pieces until the UTF-8 size reaches `bytes`; a size of 0 or less returns an empty
    // string. Only the newest link still ends in story", so the replace numbers each link once:
    // story0, story1 and so on.
    while (html.toUtf8().size() < bytes) {
        html += piece;
        html.replace(QStringLiteral("story\""), QStringLiteral("story%1\"").arg(n++));
    }
    return html;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // Upper middle of the sorted values; the default 11 rounds take index 5.
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Without a display setting, Qt draws offscreen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int kb = argc > 1 ? std::atoi(argv[1]) : 100;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 11;
    const QString html = MakeDescription(kb * 1024);

    std::vector<double> toRtf, toDoc, toHtml;
    QString back;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        // Each round gets a fresh link table, filled by HtmlToRichText and used by both later
        // steps.
        authoring::TLinkTable links;
        const QString rtf = authoring::HtmlToRichText(html, links);
        toRtf.push_back(t.nsecsElapsed() / 1e6);
        QTextDocument doc;
        authoring::LoadRichText(rtf, links, 0, doc);
        // The timer is not restarted after the RTF step, so this figure is the RTF conversion plus
        // the document load.
        toDoc.push_back(t.nsecsElapsed() / 1e6);
        // Restarted here so toHtml times only RichTextToHtml.
        t.restart();
        back = authoring::RichTextToHtml(doc, links);
        toHtml.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("description: %lld bytes (UTF-8), %d rounds\n", static_cast<long long>(html.toUtf8().size()),
                rounds);
    std::printf("HtmlToRichText (RTF text only):   median %7.2f ms  best %7.2f ms\n", Median(toRtf),
                *std::min_element(toRtf.begin(), toRtf.end()));
    std::printf("HTML -> editor document:          median %7.2f ms  best %7.2f ms\n", Median(toDoc),
                *std::min_element(toDoc.begin(), toDoc.end()));
    std::printf("RichTextToHtml (document -> HTML): median %7.2f ms  best %7.2f ms\n", Median(toHtml),
                *std::min_element(toHtml.begin(), toHtml.end()));
    // Compares the result of the last round only. The exit status depends on this comparison
    // alone; the 50 ms target is only printed.
    const bool same = back == html;
    std::printf("round trip unchanged: %s\n", same ? "yes" : "NO");
    const bool pass = Median(toDoc) < 50 && Median(toHtml) < 50;
    std::printf("target (< 50 ms each way): %s\n", pass ? "PASS" : "MISS");
    return same ? 0 : 1;
}
