// Times the XML source window on one feed file: writing the feed's XML (what
// ViewSource does before the window opens), opening the window until its
// first paint, scrolling, typing, the "Colorized" view and taking the text
// back as Save does. Prints one line of milliseconds.
//
// usage: quorvane-source-bench FEED.xml [auto|rich|large|open]
//   auto   the window's own choice by size (the default)
//   rich   always the rich document built from RTF
//   large  always plain text coloured as it comes into view
//   open   only what View Source does: the feed loaded from its file as the
//          editor loads it, its XML written, the window opened and painted,
//          then closed; for measuring the peak memory of the whole process

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <sys/resource.h>

#include "SourceEditor.h"
#include "TfrmSource.h"
#include "core/Globals.h"
#include "core/ProgramSettings.h"
#include "feed/FeedModel.h"

namespace {

double Lap(QElapsedTimer& timer) {
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    return ms;
}

// Lets the window run until it has nothing left to do, then paints it.
void Settle(TfrmSource& window) {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    window.Editor()->viewport()->repaint();
}

// The process's resident and peak resident memory in MB, as "rss/peak".
std::string MemoryNow() {
    std::ifstream status("/proc/self/status");
    std::string line, rss = "?", peak = "?";
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string key;
        long kb = 0;
        fields >> key >> kb;
        if (key == "VmRSS:") rss = std::to_string(kb / 1024);
        if (key == "VmHWM:") peak = std::to_string(kb / 1024);
    }
    return rss + "/" + peak + " MB";
}

// Opens the source window as View Source does and closes it again; 0 when
// the window showed the feed.
int OpenOnly(const char* path) {
    core::Settings = std::make_unique<core::TProgramSettings>();
    feed::SetEventPump([] { QApplication::processEvents(); });
    core::CurrentFeed = std::make_unique<feed::TFeed>();
    core::CurrentFeed->FeedInfo->LocalFile = path;
    if (core::CurrentFeed->LoadFromFile() != feed::kLoaded) {
        std::fprintf(stderr, "%s: the feed does not load\n", path);
        return 1;
    }
    std::fprintf(stderr, "loaded      %s\n", MemoryNow().c_str());
    core::CurrentFeed->BuildXml();
    core::SourceText = core::CurrentFeed->XmlDoc->WriteToString(feed::XmlLayout::Compact);
    core::RawSourceText = core::CurrentFeed->XmlDoc->RawSource;
    std::fprintf(stderr, "xml written %s\n", MemoryNow().c_str());
    int blocks = 0;
    {
        TfrmSource window;
        window.resize(900, 700);
        window.show();
        Settle(window);
        std::fprintf(stderr, "shown       %s\n", MemoryNow().c_str());
        blocks = window.Editor()->document()->blockCount();
        window.close();
    }
    core::CurrentFeed.reset();
    core::Settings.reset();
    feed::SetEventPump({});
    return blocks > 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FEED.xml [auto|rich|large]\n", argv[0]);
        return 2;
    }
    const std::string mode = argc > 2 ? argv[2] : "auto";

    if (mode == "open") return OpenOnly(argv[1]);

    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    core::Settings = std::make_unique<core::TProgramSettings>();
    feed::SetEventPump([] { QApplication::processEvents(); });
    core::CurrentFeed = std::make_unique<feed::TFeed>();
    if (core::CurrentFeed->LoadFromFileBytes(bytes.str()) != feed::kLoaded) {
        std::fprintf(stderr, "%s: the feed does not load\n", argv[1]);
        return 1;
    }

    QElapsedTimer timer;
    timer.start();
    core::CurrentFeed->BuildXml();
    core::SourceText = core::CurrentFeed->XmlDoc->WriteToString(feed::XmlLayout::Compact);
    const double build = Lap(timer);

    TfrmSource window;
    if (mode == "rich") window.LargeSourceSize = std::numeric_limits<size_t>::max();
    if (mode == "large") window.LargeSourceSize = 1;
    window.resize(900, 700);
    Lap(timer);
    window.show();
    Settle(window);
    const double open = Lap(timer);

    TSourceEditor* editor = window.Editor();
    QScrollBar* bar = editor->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    Settle(window);
    const double scroll = Lap(timer);

    QTest::keyClicks(editor, "<x>");
    Settle(window);
    const double type = Lap(timer);

    window.mnuViewColorizedClick();
    Settle(window);
    const double colorize = Lap(timer);

    const std::string saved = editor->Text().toStdString();
    const double save = Lap(timer);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%-6s %9zu bytes %7d lines %-5s  build %6.0f  open %6.0f  scroll %5.0f  type %5.0f  colorize %6.0f  "
                "save %5.0f ms  peak %5ld MB\n",
                mode.c_str(), core::SourceText.size(), editor->document()->blockCount(),
                editor->Colouring() ? "large" : "rich", build, open, scroll, type, colorize, save,
                usage.ru_maxrss / 1024);
    window.hide();
    core::CurrentFeed.reset();
    core::Settings.reset();
    feed::SetEventPump({});
    return saved.empty() ? 1 : 0;
}
