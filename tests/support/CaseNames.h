#pragma once
// A table's case prints as its name, so a parameterised test's listing and its
// failures say which case in words instead of dumping the case's bytes. A file
// brings this in with `using test_support::operator<<;` inside the namespace of
// its case types; a case type with a PrintTo of its own keeps that one.

#include <ostream>

namespace test_support {

template <class Case>
auto operator<<(std::ostream& os, const Case& c) -> decltype(os << c.name) {
    return os << c.name;
}

template <class Case>
auto operator<<(std::ostream& os, const Case& c) -> decltype(os << c.Name) {
    return os << c.Name;
}

}  // namespace test_support
