#pragma once
// Switches of the exporter for its tests.

namespace exporter::internal {

// Items are filled through records taken apart once (true, the default) or
// always token by token; both give the same output.
extern bool gCompiledRecords;

}  // namespace exporter::internal
