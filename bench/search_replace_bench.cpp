// Replace All of the search window over every item of a large feed, in the
// real main window: every item holds the text twice (title and description),
// so each item is selected, searched and written back. Prints the time per
// run (median and best) and the count the window reported;
// bench/search_replace.sh runs it.
//
// Usage: quorvane-search-bench [ITEMS] [ROUNDS]
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "MainPages.h"
#include "TfrmSearch.h"
#include "core/Globals.h"
#include "core/ProgramFolder.h"
#include "core/ProgramSettings.h"
#include "ui/Application.h"
#include "ui/DialogSeams.h"
#include "ui/TextField.h"
#include "ui_TfrmSearch.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Processor time of this process so far (user and system), in seconds: on a
// busy machine the figure that says what the work itself costs.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event queue until it is empty.
void Settle() {
    bool done = false;
    QTimer::singleShot(0, [&] { done = true; });
    while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

std::string FeedText(int items) {
    std::string xml = "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel><title>Bench</title>"
                      "<link>http://example.com/</link><description>Search bench</description>\n";
    for (int i = 0; i < items; ++i) {
        const std::string n = std::to_string(i);
        xml += "<item><title>Item " + n + " alpha</title><description>Text about alpha for item " + n +
               ", with a few more words so the field is not tiny.</description><link>http://example.com/" + n +
               "</link><pubDate>Mon, 01 Jun 2026 10:00:00 GMT</pubDate></item>\n";
    }
    return xml + "</channel></rss>\n";
}

}  // namespace

int main(int argc, char** argv) {
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    TApplication app(argc, argv);
    SetDialogsScripted(true);

    // A program folder of its own, so the benchmark never touches real settings.
    const fs::path folder = fs::temp_directory_path() / ("quorvane-search-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    core::SetProgramFolder(folder.string() + "/");
    core::InitGlobals();
    const std::string xml = FeedText(items);
    int status = 0;
    {
        TfrmMain window;
        window.show();
        Settle();
        std::vector<double> times;
        std::vector<double> cpu;
        QString reported;
        for (int round = 0; round < rounds && status == 0; ++round) {
            auto feed = std::make_unique<feed::TFeed>();
            if (feed->LoadFromText(xml) != feed::kLoaded) {
                std::fprintf(stderr, "the feed did not load\n");
                status = 1;
                break;
            }
            core::CurrentFeed = std::move(feed);
            window.Channel().ShowChannel();
            window.Image().FillImagePage();
            window.Items().ShowItemList();
            core::FeedChanged = false;
            window.findChild<QTabWidget*>("pgcMain")->setCurrentWidget(window.findChild<QWidget*>("tabItems"));
            window.findChild<QAction*>("mnuEditSearch")->trigger();
            Settle();
            auto* search = window.findChild<TfrmSearch*>();
            search->Form()->chkAll->setChecked(true);
            search->Form()->edtFind->SetText("ALPHA");
            search->Form()->edtReplace->SetText("beta");
            search->dlgMessage->shown.clear();

            const auto start = Clock::now();
            const double cpuStart = CpuSeconds();
            search->btnReplaceAllClick();
            Settle();
            times.push_back(Seconds(Clock::now() - start));
            cpu.push_back(CpuSeconds() - cpuStart);

            reported = search->dlgMessage->shown.empty() ? QString() : search->dlgMessage->shown.back().Text;
            const auto& last = *core::CurrentFeed->Channel->Items.back();
            if (search->ReplaceCount != 2 * items || last.Description.find("beta") == std::string::npos) {
                std::fprintf(stderr, "Replace All missed matches: %s\n", reported.toUtf8().constData());
                status = 1;
            }
            search->close();
            core::FeedChanged = false;
        }
        if (status == 0) {
            std::sort(times.begin(), times.end());
            std::sort(cpu.begin(), cpu.end());
            std::printf("items: %d, replacements per run: %d\n", items, 2 * items);
            std::printf("message: %s\n", reported.toUtf8().constData());
            std::printf("replace all  median %8.2f s   best %8.2f s   (%zu runs)\n", times[times.size() / 2],
                        times.front(), times.size());
            std::printf("processor    median %8.2f s   best %8.2f s\n", cpu[cpu.size() / 2], cpu.front());
        }
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return status;
}
