// The load of a feed file with and without keeping the elements the program
// does not edit, for bench/extensions.sh: each round loads the same bytes both
// ways (in turn, so a slow moment of the machine hits both), then the medians.
//
//   quorvane-extensions-bench FEED [ROUNDS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "feed/FeedModel.h"
#include "feed/FileIo.h"

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Seconds one load takes, and how many elements it kept.
double TimedLoad(const std::string& bytes, bool keep, size_t& kept) {
    std::string copy = bytes;
    feed::TFeed feed;
    feed.KeepExtensions = keep;
    feed.XmlDoc->KeepRawSource = false;
    const auto start = std::chrono::steady_clock::now();
    const feed::LoadResult result = feed.LoadFromFileBytes(std::move(copy));
    const auto end = std::chrono::steady_clock::now();
    if (!result) {
        std::fprintf(stderr, "the feed does not load: status %d %s\n", result.Code(), result.Describe().c_str());
        std::exit(1);
    }
    kept = feed.Channel->Extensions.size() + feed.Channel->Image->Extensions.size();
    for (const auto& item : feed.Channel->Items) kept += item->Extensions.size();
    return std::chrono::duration<double>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FEED [ROUNDS]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::optional<std::string> bytes = feed::ReadFileBytes(argv[1]);
    if (!bytes) {
        std::fprintf(stderr, "%s cannot be read\n", argv[1]);
        return 1;
    }
    size_t kept = 0;
    TimedLoad(*bytes, true, kept);  // warm-up
    std::vector<double> without;
    std::vector<double> with;
    for (int r = 0; r < rounds; ++r) {
        without.push_back(TimedLoad(*bytes, false, kept));
        with.push_back(TimedLoad(*bytes, true, kept));
    }
    const double a = Median(without);
    const double b = Median(with);
    std::printf("%.2f MiB  kept %zu elements  load without %.3f s  with %.3f s  cost %+.1f%%\n",
                static_cast<double>(bytes->size()) / 1048576.0, kept, a, b, (b / a - 1) * 100);
    return 0;
}
