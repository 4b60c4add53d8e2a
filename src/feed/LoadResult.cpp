#include "feed/LoadResult.h"

#include <ostream>

namespace feed {
namespace {

const char* NameOf(LoadStatus status) {
    switch (status) {
        case LoadStatus::Loaded: return "Loaded";
        case LoadStatus::NotRead: return "NotRead";
        case LoadStatus::NotXml: return "NotXml";
        case LoadStatus::Unreadable: return "Unreadable";
        case LoadStatus::NotAFeed: return "NotAFeed";
        case LoadStatus::Unexpected: return "Unexpected";
    }
    // Reached only for a value outside the enumerators, since each named status returns inside the
    // switch.
    return "?";
}

}  // namespace

std::string LoadResult::Describe() const {
    if (Line == 0) return Message;
    return "Line " + std::to_string(Line) + ", column " + std::to_string(Column) + ": " + Message;
}

void PrintTo(LoadStatus status, std::ostream* os) {
    *os << NameOf(status) << " (" << StatusCode(status) << ")";
}

void PrintTo(const LoadResult& result, std::ostream* os) {
    PrintTo(result.Status, os);
    const std::string text = result.Describe();
    // An empty description adds nothing, so a plain status prints only its name and code.
    if (!text.empty()) *os << ": " << text;
}

void PrintTo(SaveStatus status, std::ostream* os) {
    *os << (status == SaveStatus::Saved ? "Saved" : "NotWritten");
}

void PrintTo(const SaveResult& result, std::ostream* os) {
    PrintTo(result.Status, os);
}

}  // namespace feed
