// The editing core on a large feed, in the real main window: opening a feed
// file until the editors are filled and the window answers input again,
// saving it, and switching between two items. Prints one line per figure
// (median and best in milliseconds); bench/editing.sh runs it.
//
// Usage: quorvane-editing-bench FEED [ROUNDS]
#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "MainPages.h"
#include "core/Globals.h"
#include "core/ProgramFolder.h"
#include "core/ProgramSettings.h"
#include "ui/Application.h"
#include "ui/DialogSeams.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs the event queue until it is empty: the moment the window answers input again.
void Settle() {
    bool done = false;
    QTimer::singleShot(0, [&] { done = true; });
    while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void Report(const char* name, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    std::printf("%-12s median %8.2f ms   best %8.2f ms   (%zu runs)\n", name, samples[samples.size() / 2],
                samples.front(), samples.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FEED [ROUNDS]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    TApplication app(argc, argv);
    SetDialogsScripted(true);

    // A program folder of its own, so the benchmark never touches real settings.
    const fs::path folder = fs::temp_directory_path() / ("quorvane-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path feedFile = folder / "large.xml";
    fs::copy_file(argv[1], feedFile, fs::copy_options::overwrite_existing);
    core::SetProgramFolder(folder.string() + "/");
    core::InitGlobals();
    int status = 0;
    {
        TfrmMain window;
        window.show();
        Settle();
        Ui::TfrmMain* form = window.Form();

        std::vector<double> open;
        std::vector<double> save;
        std::vector<double> itemSwitch;
        for (int round = 0; round < rounds; ++round) {
            // Open from the untitled feed each time, so every round is a whole load.
            core::FeedChanged = false;
            window.Feeds().NewFeed();
            Settle();
            window.dlgOpen->QueueAnswer(QString::fromStdString(feedFile.string()));
            const auto start = Clock::now();
            window.Feeds().OpenFeed();
            Settle();
            open.push_back(Ms(Clock::now() - start));
            if (core::CurrentFeed->Channel->Items.size() < 2 || window.Items().Form().lstItems->count() < 2) {
                std::fprintf(stderr, "the feed did not open\n");
                status = 1;
                break;
            }

            window.dlgMessage->QueueAnswer(TMsgResult::Yes);  // an incomplete feed is saved anyway
            const auto saveStart = Clock::now();
            const bool saved = window.Feeds().SaveFeed(false);
            save.push_back(Ms(Clock::now() - saveStart));
            if (!saved) {
                std::fprintf(stderr, "the feed was not saved\n");
                status = 1;
                break;
            }

            window.Form()->pgcMain->setCurrentWidget(form->tabItems);
            Settle();
            for (int i = 0; i < 20; ++i) {
                const auto switchStart = Clock::now();
                window.Items().Form().lstItems->setCurrentRow(i % 2 == 0 ? 1 : 0);
                Settle();
                itemSwitch.push_back(Ms(Clock::now() - switchStart));
            }
            window.Form()->pgcMain->setCurrentWidget(form->tabFeeds);
        }
        if (status == 0) {
            std::printf("items: %zu, file: %.1f MB\n", core::CurrentFeed->Channel->Items.size(),
                        static_cast<double>(fs::file_size(feedFile)) / 1e6);
            Report("open", open);
            Report("save", save);
            Report("item switch", itemSwitch);
        }
        core::FeedChanged = false;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return status;
}
