#pragma once
// Where the program's files live. A portable copy (the build folder, a copy
// the user may write to) keeps everything in its program folder: the settings,
// feeds, templates, skins, help pages, dictionaries, the FTP log and Export/.
// An installed copy reads its data from share/quorvane/ beside its bin/ folder
// and keeps each user's files in the user's XDG folders. These functions are
// the only code that knows where a file lives.

#include <functional>
#include <string>

namespace core {

// The folder of the running program with a trailing "/", as the file system
// spells it (case kept: the file system is case-sensitive).
std::string ProgramFolder();

// Makes ProgramFolder answer `folder` (a trailing "/" is added when missing);
// an empty text goes back to the folder of the running program. For tests.
void SetProgramFolder(const std::string& folder);

// True for an installed copy: the program folder cannot be written to by this
// user (permissions or a read-only file system), or it is the bin/ folder of
// an installation, with share/quorvane/ beside it. False for a portable copy.
bool InstalledCopy();

// Replaces the test of whether a folder can be written to, so tests that run
// with every permission can see a read-only program folder; an empty function
// goes back to asking the file system.
void SetWritableCheck(std::function<bool(const std::string& folder)> check);

// --- Data shipped with the program (read-only in an installed copy) ---

// The folder of the shipped data with a trailing "/": the program folder, or
// share/quorvane/ of an installed copy (the program folder when that is missing).
std::string DataFolder();
std::string SkinsFolder();
std::string HelpFolder();
std::string TemplatesFolder();
std::string DictionariesFolder();
std::string LanguageCodesFile();

// --- Each user's files ---

// The folder of the user's own files with a trailing "/": the program folder,
// or the user's data folder (~/.local/share/quorvane/) of an installed copy,
// made when missing. Relative remembered folders are read against it.
std::string UserFolder();
// The folder the user's feeds start in (Feeds/ of UserFolder), without a trailing "/".
std::string FeedsFolder();
// The folder export outputs go to by default, with a trailing "/", made when missing.
std::string ExportFolder();
// The settings file: in the program folder, or the user's config folder
// (~/.config/quorvane/, made when missing) of an installed copy.
std::string SettingsFile();
// The FTP session log, beside the settings file.
std::string FtpLogFile();
// The SSH host keys accepted for SFTP uploads, beside the settings file.
std::string KnownHostsFile();
// The sample feed the list of known feeds starts with on a first run. An
// installed copy gives the user a copy of its own, made when missing, so it can
// be edited and saved. Empty when the program has no sample feed.
std::string SampleFeedFile();

}  // namespace core
