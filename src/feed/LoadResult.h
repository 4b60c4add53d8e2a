#pragma once
// What a load or a save came to. A result starts out as a failure and is true
// only once the work is done, so a path that forgets to fill it in cannot
// report success.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <utility>

namespace feed {

// The numbers are what the command line exits with and what callers have
// always compared against: 0 loaded, 1 not read or download failed, 2 not an
// XML text, 3 repair or parse failed, 4 the feed cannot be read, 5 an
// unexpected error.
enum class LoadStatus : int {
    Loaded = 0,
    NotRead = 1,
    NotXml = 2,
    Unreadable = 3,
    NotAFeed = 4,
    Unexpected = 5,
};

inline constexpr LoadStatus kLoaded = LoadStatus::Loaded;
inline constexpr LoadStatus kNotRead = LoadStatus::NotRead;
inline constexpr LoadStatus kNotXml = LoadStatus::NotXml;
inline constexpr LoadStatus kUnreadable = LoadStatus::Unreadable;
inline constexpr LoadStatus kNotAFeed = LoadStatus::NotAFeed;
inline constexpr LoadStatus kUnexpected = LoadStatus::Unexpected;

// The number of a status (the command line's exit code).
constexpr int StatusCode(LoadStatus status) {
    return static_cast<int>(status);
}

struct LoadResult {
    LoadResult() = default;
    // A status without a message; lets a load return its status directly.
    LoadResult(LoadStatus status) : Status(status) {}
    LoadResult(LoadStatus status, std::string message, size_t line = 0, size_t column = 0)
        : Status(status), Message(std::move(message)), Line(line), Column(column) {}

    LoadStatus Status = LoadStatus::Unexpected;
    // The parser's description of a parse error, or why a download failed
    // ("HTTP status 404 Not Found"); empty for every other outcome.
    std::string Message;
    // Where a parse error was found, counted from 1 in characters; 0 for
    // every other outcome.
    size_t Line = 0;
    size_t Column = 0;

    explicit operator bool() const { return Status == LoadStatus::Loaded; }
    int Code() const { return StatusCode(Status); }
    // "Line 4, column 14: what went wrong" for a parse error, the message
    // otherwise (an empty text when there is none).
    std::string Describe() const;
};

inline bool operator==(const LoadResult& result, LoadStatus status) {
    return result.Status == status;
}

enum class SaveStatus : int {
    Saved = 0,
    NotWritten = 3,  // the command line's exit code for a file it could not write
};

struct SaveResult {
    SaveResult() = default;
    SaveResult(SaveStatus status) : Status(status) {}

    SaveStatus Status = SaveStatus::NotWritten;

    explicit operator bool() const { return Status == SaveStatus::Saved; }
    int Code() const { return static_cast<int>(Status); }
};

// Test frameworks and logs print results by name rather than as raw bytes.
void PrintTo(LoadStatus status, std::ostream* os);
void PrintTo(const LoadResult& result, std::ostream* os);
void PrintTo(SaveStatus status, std::ostream* os);
void PrintTo(const SaveResult& result, std::ostream* os);

}  // namespace feed
