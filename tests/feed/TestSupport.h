#pragma once
// Small helpers shared by the engine's tests.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "feed/text/Dates.h"
#include "../support/TempDir.h"

namespace feed::test {

// Zones written as POSIX TZ rules, so results do not depend on the machine's
// zone database or its own setting.
constexpr const char* kUtc = "UTC0";
constexpr const char* kPlusTwo = "EET-2";                          // +0200 all year
constexpr const char* kHelsinki = "EET-2EEST,M3.5.0/3,M10.5.0/4";  // +0200, +0300 in summer
constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";      // +0100, +0200 in summer
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";         // -0500, -0400 in summer
constexpr const char* kIndia = "IST-5:30";                         // +0530
// Local mean time, as zones had it before their first standard offset.
constexpr const char* kMeanTimeEast = "LMT-5:53:28";  // +05:53:28
constexpr const char* kMeanTimeWest = "LMT+0:17:30";  // -00:17:30

// Sets TZ for the lifetime of the object and puts the previous value back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* previous = std::getenv("TZ")) previous_ = previous;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (previous_) setenv("TZ", previous_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

// Fixes the clock for the lifetime of the object, then restores the real one.
class ScopedClock {
public:
    explicit ScopedClock(DateTime now) { SetClock([now] { return now; }); }
    ~ScopedClock() { SetClock({}); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

using TempDir = test_support::TempDir;

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Names parameterised cases after their `name` member.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

}  // namespace feed::test
