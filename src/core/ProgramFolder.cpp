#include "core/ProgramFolder.h"

#include <QStandardPaths>
#include <QString>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unistd.h>

namespace core {
namespace {

namespace fs = std::filesystem;

std::mutex gFolderLock;
std::string gFolderOverride;
std::function<bool(const std::string&)> gWritableCheck;

std::string FolderOfExecutable() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return "./";
    std::string path(buffer, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Only a refusal counts as read-only: a folder that does not exist (tests
// name made-up program folders) is not a sign of an installation.
bool FileSystemAllowsWriting(const std::string& folder) {
    if (access(folder.c_str(), W_OK) == 0) return true;
    return errno != EACCES && errno != EROFS && errno != EPERM;
}

bool FolderIsWritable(const std::string& folder) {
    std::function<bool(const std::string&)> check;
    {
        std::lock_guard lock(gFolderLock);
        check = gWritableCheck;
    }
    return check ? check(folder) : FileSystemAllowsWriting(folder);
}

// share/quorvane/ of the installation whose bin/ is `program`, or an empty
// text when `program` is not such a bin/ folder.
std::string InstalledDataFolder(const std::string& program) {
    const fs::path bin = fs::path(program).parent_path();
    if (bin.filename() != "bin") return {};
    const std::string data = (bin.parent_path() / "share" / "quorvane").string() + "/";
    return IsFolder(data) ? data : std::string();
}

// `folder` (with a trailing "/"), made when missing; a failure shows later,
// when a file in it cannot be written.
std::string Made(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder;
}

std::string UserLocation(QStandardPaths::StandardLocation location) {
    return WithSlash(QStandardPaths::writableLocation(location).toStdString()) + "quorvane/";
}

// The folder of the per-user configuration files.
std::string ConfigFolder() {
    return InstalledCopy() ? Made(UserLocation(QStandardPaths::GenericConfigLocation)) : ProgramFolder();
}

}  // namespace

std::string ProgramFolder() {
    std::lock_guard lock(gFolderLock);
    if (!gFolderOverride.empty()) return gFolderOverride;
    static const std::string folder = FolderOfExecutable();
    return folder;
}

void SetProgramFolder(const std::string& folder) {
    std::lock_guard lock(gFolderLock);
    gFolderOverride = WithSlash(folder);
}

bool InstalledCopy() {
    const std::string program = ProgramFolder();
    return !FolderIsWritable(program) || !InstalledDataFolder(program).empty();
}

void SetWritableCheck(std::function<bool(const std::string& folder)> check) {
    std::lock_guard lock(gFolderLock);
    gWritableCheck = std::move(check);
}

std::string DataFolder() {
    const std::string program = ProgramFolder();
    const std::string installed = InstalledDataFolder(program);
    return installed.empty() ? program : installed;
}

std::string SkinsFolder() { return DataFolder() + "Skins/"; }
std::string HelpFolder() { return DataFolder() + "Help/"; }
std::string TemplatesFolder() { return DataFolder() + "Templates/"; }
std::string DictionariesFolder() { return DataFolder() + "Dictionaries/"; }
std::string LanguageCodesFile() { return DataFolder() + "LanguageCodes.txt"; }

std::string UserFolder() {
    return InstalledCopy() ? Made(UserLocation(QStandardPaths::GenericDataLocation)) : ProgramFolder();
}

std::string FeedsFolder() { return UserFolder() + "Feeds"; }

std::string ExportFolder() {
    const std::string folder = UserFolder() + "Export/";
    return InstalledCopy() ? Made(folder) : folder;
}

std::string SettingsFile() { return ConfigFolder() + "settings"; }
std::string FtpLogFile() { return ConfigFolder() + "FtpUpload.log"; }
std::string KnownHostsFile() { return ConfigFolder() + "known_hosts"; }

std::string SampleFeedFile() {
    const std::string shipped = DataFolder() + "Feeds/sample.xml";
    if (!InstalledCopy()) return shipped;
    const std::string own = Made(FeedsFolder() + "/") + "sample.xml";
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(own, ec))) {
        if (!fs::copy_file(shipped, own, ec)) return {};
        // The copy is the user's to edit, whatever the permissions of the shipped file.
        fs::permissions(own, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    }
    return own;
}

}  // namespace core
