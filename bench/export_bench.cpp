// Template export on large feeds: a feed of N items is built in memory and
// exported through a template of about thirty lines to a file, as the export
// window and quorvane-cli do. Prints, per size, the median and best time,
// the output size and the peak memory the export added to the process, then
// the ratio of the times between the two sizes; bench/export.sh runs it.
//
// Usage: quorvane-export-bench [ITEMS...] (default 20000 200000)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Exporter.h"
#include "feed/FeedModel.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A web page of 32 lines with every feed token and a record of eleven lines.
const char* const kTemplate =
    "<!DOCTYPE html>\n"
    "<html>\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<title>~~~FeedTitle~~~</title>\n"
    "<style>body { font-family: sans-serif; } .date { color: #666; }</style>\n"
    "</head>\n"
    "<body>\n"
    "<header>\n"
    "<a href=\"~~~FeedImageLink~~~\"><img src=\"~~~FeedImageUrl~~~\" alt=\"~~~FeedImageTitle~~~\"></a>\n"
    "<h1><a href=\"~~~FeedLink~~~\">~~~FeedTitle~~~</a></h1>\n"
    "<p>~~~FeedDescription~~~</p>\n"
    "<p class=\"date\">~~~FeedPubLongDate~~~ ~~~FeedPubLongTime~~~ (~~~FeedPubDate~~~)</p>\n"
    "</header>\n"
    "<main>\n"
    "~~~BeginItemsRecord~~~\n"
    "<article class=\"odd\">\n"
    "<h2><a href=\"~~~ItemLink~~~\">~~~ItemTitle~~~</a></h2>\n"
    "<p class=\"date\">~~~ItemPubLongDate~~~ ~~~ItemPubShortTime~~~</p>\n"
    "<div>~~~ItemDescription~~~</div>\n"
    "<p><a href=\"~~~ItemEnclosureUrl~~~\">Listen</a> <small>~~~ItemGuid~~~</small></p>\n"
    "</article>\n"
    "~~~BeginAlternateItemsRecord~~~\n"
    "<article class=\"even\">\n"
    "<h2><a href=\"~~~ItemLink~~~\">~~~ItemTitle~~~</a></h2>\n"
    "<p class=\"date\">~~~ItemPubShortDate~~~ ~~~ItemPubLongTime~~~</p>\n"
    "<div>~~~ItemDescription~~~</div>\n"
    "</article>\n"
    "~~~EndItemsRecord~~~\n"
    "</main>\n"
    "</body>\n"
    "</html>\n";

// Builds a channel with fixed channel fields and `items` items whose texts all carry the index n,
// so no two records are alike; with 0 the channel has no items. The caller owns the channel
// through the returned pointer.
std::unique_ptr<feed::TFeedChannel> MakeChannel(int items) {
    auto channel = std::make_unique<feed::TFeedChannel>();
    channel->Title = "Bench News";
    channel->Description = "Everything that happened, every day";
    channel->Link = "http://example.com/";
    channel->PubDate = "Tue, 01 Jun 2004 10:00:00 +0200";
    channel->Image->Url = "http://example.com/logo.png";
    channel->Image->Title = "Logo";
    channel->Image->Link = "http://example.com/";
    for (int i = 0; i < items; ++i) {
        auto item = std::make_unique<feed::TFeedItem>();
        const std::string n = std::to_string(i);
        // The escape puts a character outside ASCII, two bytes in UTF-8, into every title.
        item->Title = "Item number " + n + ": caf\u00e9 news of the day";
        item->Link = "http://example.com/items/" + n + ".html";
        item->Guid = "http://example.com/items/" + n;
        item->EnclosureUrl = "http://example.com/audio/" + n + ".mp3";
        // Day 1 + i % 28 stays in 1..28 and hour i % 24 in 0..23; for i = 30 this gives "Wed, 3
        // Jun 2004 6:15:00 GMT", with the hour not padded to two digits.
        item->PubDate = "Wed, " + std::to_string(1 + i % 28) + " Jun 2004 " + std::to_string(i % 24) + ":15:00 GMT";
        item->Description = "<p>The story of item " + n +
                            ", told at some length so that the record carries a paragraph of text "
                            "like a real feed does.</p>\n<p>It has two paragraphs, a <a href=\"http://example.com/"
                            "\">link</a> and \"quotes\".</p>";
        channel->Items.push_back(std::move(item));
    }
    return channel;
}

// A figure of /proc/self/status in KiB (VmRSS, VmHWM), or -1.
long StatusKiB(const char* key) {
    // Returns -1 when the file cannot be opened or no line starts with the key.
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    // rfind with position 0 only matches at the start of the line; strtol skips the spaces after
    // the colon and stops at " kB", so "VmRSS:   12345 kB" gives 12345.
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

// Starts the peak resident size over from the current size.
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    // On Linux, writing 5 to this file resets the peak resident size to the current one. The
    // stream's state reports whether the write went through.
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// CPU time of this process in milliseconds: what the export costs, less
// disturbed than the wall time by other work on a shared machine.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Seconds and nanoseconds become milliseconds: 2 s and 500000000 ns give 2500.
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Figures {
    double cpuMs = 0;   // median CPU time of the export
    double fillMs = 0;  // median of the filling alone, into a sink that only counts
    double medianMs = 0;
    double bestMs = 0;
    double outputMB = 0;
    // Stays -1 when no run could reset the peak, and is then printed as -1.0.
    double peakExtraMB = -1;
};

// Makes two passes over the same channel: `runs` full exports to a file, then `runs` fillings that
// produce no file. runs must be at least 1, or the sorted vectors are empty when indexed; main
// never passes less than 1.
Figures Measure(int items, const std::string& templatePath, const std::string& outputPath, int runs) {
    const auto channel = MakeChannel(items);
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    Figures f;
    std::vector<double> ms;
    std::vector<double> cpu;
    for (int run = 0; run < runs; ++run) {
        // Each run starts without the previous run's file at outputPath.
        fs::remove(outputPath);
        // The resident size is read before the reset, so the peak measured after the export minus
        // this figure is what the export added.
        const long rssBefore = StatusKiB("VmRSS");
        const bool peakReset = ResetPeak();
        const auto start = Clock::now();
        const double cpuStart = CpuMs();
        const exporter::ExportStatus status =
            exporter::ExportFeed(*channel, exporter::ExportKind::Html, templatePath, outputPath, locale);
        const auto end = Clock::now();
        if (status != exporter::ExportStatus::Exported) {
            std::fprintf(stderr, "export failed: %s\n", exporter::ExportMessage(status));
            // The first failed export ends the whole program with status 1.
            std::exit(1);
        }
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        cpu.push_back(CpuMs() - cpuStart);
        if (peakReset) {
            // KiB to MiB: a peak of 150000 KiB after 100000 KiB resident gives 48.8. The largest
            // figure over all runs is kept.
            const double extra = (StatusKiB("VmHWM") - rssBefore) / 1024.0;
            f.peakExtraMB = std::max(f.peakExtraMB, extra);
        }
    }
    std::sort(ms.begin(), ms.end());
    // Index size / 2 is the middle of an odd count, index 2 of 5 runs; for an even count it is the
    // upper of the two middle values.
    f.medianMs = ms[ms.size() / 2];
    std::sort(cpu.begin(), cpu.end());
    f.cpuMs = cpu[cpu.size() / 2];

    // The template is read back from the file, so the filling pass works on exactly the text the
    // export read.
    std::ifstream in(templatePath);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> fill;
    for (int run = 0; run < runs; ++run) {
        size_t bytes = 0;
        const auto start = Clock::now();
        // The sink only adds up piece sizes and keeps nothing, so fillMs leaves out all file
        // writing.
        exporter::FillTemplate(*channel, exporter::ExportKind::Html, text, locale,
                               [&](std::string_view piece) { bytes += piece.size(); });
        fill.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(fill.begin(), fill.end());
    f.fillMs = fill[fill.size() / 2];
    f.bestMs = ms.front();
    // Sized from the last run's file, in MiB.
    f.outputMB = static_cast<double>(fs::file_size(outputPath)) / (1024.0 * 1024.0);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    // Each size goes through atoi and is raised to at least 1, so a non-numeric argument becomes 1
    // item.
    for (int i = 1; i < argc; ++i) sizes.push_back(std::max(1, std::atoi(argv[i])));
    if (sizes.empty()) sizes = {20000, 200000};
    // QUORVANE_BENCH_RUNS sets the run count, at least 1; without it, 5.
    const int runs = std::getenv("QUORVANE_BENCH_RUNS") ? std::max(1, std::atoi(std::getenv("QUORVANE_BENCH_RUNS"))) : 5;

    const fs::path folder = fs::temp_directory_path() / ("quorvane-export-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string templatePath = (folder / "template.htm").string();
    // The temporary stream is closed at the end of this statement, so the whole template is on
    // disk before any Measure call.
    std::ofstream(templatePath) << kTemplate;
    const std::string outputPath = (folder / "out.htm").string();

    // Counts the newlines of kTemplate, 32.
    std::printf("template: %d lines; %d runs per size\n",
                static_cast<int>(std::count(kTemplate, kTemplate + std::char_traits<char>::length(kTemplate), '\n')),
                runs);
    std::vector<Figures> all;
    for (const int items : sizes) {
        const Figures f = Measure(items, templatePath, outputPath, runs);
        all.push_back(f);
        std::printf(
            "%7d items  export median %7.1f ms  best %7.1f ms  cpu %7.1f ms  (filling alone %7.1f ms)  "
            "output %6.1f MB  peak extra %5.1f MB (%.2fx output)\n",
            items, f.medianMs, f.bestMs, f.cpuMs, f.fillMs, f.outputMB, f.peakExtraMB,
            f.outputMB > 0 ? f.peakExtraMB / f.outputMB : 0.0);
    }
    // Each later size is compared with the first: with the defaults, 200000/20000 has an items
    // ratio of 10.0, so a time ratio near 10 means time grew in proportion to the item count.
    for (size_t i = 1; i < all.size(); ++i)
        std::printf("ratio %d/%d items: time %.2f, cpu %.2f (items ratio %.1f)\n", sizes[i], sizes[0],
                    all[i].medianMs / all[0].medianMs, all[i].cpuMs / all[0].cpuMs,
                    static_cast<double>(sizes[i]) / sizes[0]);
    fs::remove_all(folder);
    return 0;
}
