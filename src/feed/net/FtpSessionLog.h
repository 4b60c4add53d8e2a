#pragma once
// The texts of an upload session: the lines of its log (each starts with a
// blank and follows a time stamp) and the status shown for each stage.

#include <string>
#include <vector>

namespace feed {

struct TFTPInfo;

// The opening lines: session start, then the destination with the password
// as six asterisks whatever its length, then the connection attempt.
std::vector<std::string> FtpOpeningLines(const TFTPInfo& destination);

// The status text and log lines once a stage is reached (1..4).
std::string FtpStageStatus(int stage);
std::vector<std::string> FtpStageLines(int stage, const std::string& directory = {});

// The status text and log lines of a session that failed at a stage (0..4);
// for stage 4 the status is an empty text (the one shown stays).
std::string FtpFailureStatus(int stage);
std::vector<std::string> FtpFailureLines(int stage);

inline constexpr const char* kFtpSuccessStatus = "Upload Successful";
inline constexpr const char* kFtpSuccessLine = " Upload Successful";

}  // namespace feed
