// The program as a user gets it: installed with `cmake --install`, validated by
// the desktop's own tools, and started on the offscreen platform with a home
// folder of the test's own, as an installed copy, a portable copy and a
// portable copy on a read-only file system.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>

#include "feed/TestSupport.h"
#include "../support/CaseNames.h"

namespace desktop_test {
namespace {
using test_support::operator<<;

namespace fs = std::filesystem;
using feed::test::ReadAll;
using feed::test::TempDir;
using feed::test::WriteAll;

// Application id shared by the names of the desktop entry, the metainfo file and every icon file.
const char* const kId = "org.quorvane.Quorvane";
// Square sizes of the PNG icons installed under hicolor, one folder per size.
const int kSides[] = {16, 22, 24, 32, 48, 64, 128, 256};

struct Result {
    // Stays -1 when the process crashed or was killed, so a check against 0 fails as it would for
    // any error.
    int exitCode = -1;
    // False when the timeout elapsed and the process had to be killed.
    bool finished = false;
    std::string out;
    std::string err;
};

// Runs a program to completion and collects both output streams. They are read only after exit, so
// they are complete. The default timeout of 120000 ms (two minutes) leaves room for a full
// install.
Result RunCommand(const QString& program, const QStringList& arguments,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(), int timeoutMs = 120000) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Result result;
    result.finished = process.waitForFinished(timeoutMs);
    // After a timeout the child is killed and waited for again, so QProcess is never destroyed
    // while the child still runs.
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    // Under CrashExit the exit code has no meaning, so -1 is stored instead.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

// Every file and folder below `root`, relative to it.
std::set<std::string> Tree(const fs::path& root) {
    // Entries are relative to root, for example "bin/quorvane", and include folders as well as
    // files. A sorted set lets two snapshots be compared with ==.
    std::set<std::string> files;
    std::error_code ec;
    // With the error_code overloads, a missing or unreadable root ends the walk instead of
    // throwing; a missing root yields an empty set.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        files.insert(fs::relative(it->path(), root).string());
    return files;
}

// Looks the tool up on PATH; an empty result means it is not installed.
bool HasTool(const char* name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

std::string FeedXml(const std::string& title) {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + title +
           "</title><link>http://example.com/</link><description>About " + title +
           "</description></channel></rss>";
}

// Each test gets its own temporary folder holding the prefix, the home, staging areas and copies,
// and the folder is removed together with the fixture.
class InstalledProgramTest : public testing::Test {
protected:
    // Installs the build into `prefix` (below `destdir` when one is given).
    static Result Install(const fs::path& prefix, const fs::path& destdir = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // cmake --install reads DESTDIR and puts it in front of every install path, so the files
        // land below destdir/prefix instead of in the prefix itself.
        if (!destdir.empty()) environment.insert("DESTDIR", QString::fromStdString(destdir.string()));
        return RunCommand(QUORVANE_CMAKE, {"--install", QUORVANE_BUILD_DIR, "--prefix", QString::fromStdString(prefix.string())},
                   environment);
    }

    // An ASSERT inside a void helper ends only the helper. After a failed install the caller goes
    // on and fails its own checks on the missing files.
    void InstallIntoPrefix() {
        const Result installed = Install(Prefix());
        ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    }

    fs::path Prefix() const { return dir_.Path() / "prefix"; }
    fs::path Home() const { return dir_.Path() / "home"; }
    // The config and data folders of the test's home, matching the XDG variables that
    // UserEnvironment sets.
    fs::path Config() const { return Home() / ".config/quorvane"; }
    fs::path UserData() const { return Home() / ".local/share/quorvane"; }

    // The environment of a user whose home is the test's: the XDG folders inside
    // it, the offscreen platform.
    QProcessEnvironment UserEnvironment() const {
        // Starts from the real environment so that PATH and library paths still work, then
        // overrides every variable that says where user files go.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString home = QString::fromStdString(Home().string());
        fs::create_directories(Home() / "runtime");
        // owner_all gives the runtime folder mode 0700, which Qt expects of XDG_RUNTIME_DIR;
        // otherwise it writes a warning to stderr.
        fs::permissions(Home() / "runtime", fs::perms::owner_all);
        environment.insert("HOME", home);
        environment.insert("XDG_CONFIG_HOME", home + "/.config");
        environment.insert("XDG_DATA_HOME", home + "/.local/share");
        environment.insert("XDG_CACHE_HOME", home + "/.cache");
        environment.insert("XDG_STATE_HOME", home + "/.local/state");
        environment.insert("XDG_RUNTIME_DIR", home + "/runtime");
        // The offscreen platform lets the GUI program start without a display.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        return environment;
    }

    TempDir dir_;
};

// --- The installed files -----------------------------------------------------------------

TEST_F(InstalledProgramTest, InstallPutsEveryFileInItsPlace) {
    InstallIntoPrefix();
    const std::string id = kId;
    // Paths are relative to the prefix. Dictionaries is a folder and is only checked for
    // existence.
    std::vector<std::string> expected = {
        "bin/quorvane",
        "bin/quorvane-cli",
        "share/quorvane/Feeds/sample.xml",
        "share/quorvane/Skins/Default/skin.ini",
        "share/quorvane/Skins/Dark/skin.ini",
        "share/quorvane/Help/index.html",
        "share/quorvane/Templates/BasicWebpage.htm",
        "share/quorvane/Templates/BasicCSVfile.csv",
        "share/quorvane/LanguageCodes.txt",
        "share/quorvane/Dictionaries",
        "share/applications/" + id + ".desktop",
        "share/metainfo/" + id + ".metainfo.xml",
        "share/icons/hicolor/scalable/apps/" + id + ".svg",
    };
    // Adds one PNG per size; for example, side 48 gives share/icons/hicolor/48x48/apps/<id>.png.
    for (int side : kSides) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        expected.push_back("share/icons/hicolor/" + size + "/apps/" + id + ".png");
    }
    for (const std::string& file : expected) EXPECT_TRUE(fs::exists(Prefix() / file)) << file;

    const std::set<std::string> tree = Tree(Prefix());
    for (const std::string& file : tree) {
        // find matches ".keep" anywhere in the path, so a placeholder file at any depth fails the
        // test.
        EXPECT_EQ(file.find(".keep"), std::string::npos) << file;
        EXPECT_NE(file, "share/quorvane/Export") << "Export/ is each user's, never shipped";
    }
    // Requires the owner execute bit on the installed program.
    EXPECT_TRUE(fs::status(Prefix() / "bin/quorvane").permissions() != fs::perms::none &&
                (fs::status(Prefix() / "bin/quorvane").permissions() & fs::perms::owner_exec) != fs::perms::none);
}

TEST_F(InstalledProgramTest, IconPngsHaveTheSizesTheirFoldersName) {
    InstallIntoPrefix();
    for (int side : kSides) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        // A missing file loads as a null image of size 0x0, which then fails the size check below.
        const QImage icon(QString::fromStdString(
            (Prefix() / ("share/icons/hicolor/" + size + "/apps/" + kId + ".png")).string()));
        EXPECT_EQ(icon.size(), QSize(side, side)) << size;
        EXPECT_TRUE(icon.hasAlphaChannel()) << size;
    }
    const std::string svg = ReadAll((Prefix() / "share/icons/hicolor/scalable/apps" / (std::string(kId) + ".svg")).string());
    // The scalable icon declares a 256-unit square view box, matching the largest PNG.
    EXPECT_NE(svg.find("viewBox=\"0 0 256 256\""), std::string::npos);
}

TEST_F(InstalledProgramTest, InstallWithDestdirStaysInsideIt) {
    const fs::path stage = dir_.Path() / "stage";
    // Prefix /usr with a staging folder, so nothing is written to the real /usr.
    const Result installed = Install("/usr", stage);
    ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    EXPECT_TRUE(fs::is_regular_file(stage / "usr/bin/quorvane"));
    EXPECT_TRUE(fs::is_regular_file(stage / "usr/share/applications" / (std::string(kId) + ".desktop")));
    EXPECT_TRUE(fs::is_regular_file(stage / "usr/share/quorvane/Feeds/sample.xml"));
    // rfind("usr", 0) returns 0 only when an entry starts with "usr", so "usr" itself and
    // everything below it pass, while any other top-level entry fails.
    for (const std::string& top : Tree(stage))
        EXPECT_EQ(top.rfind("usr", 0), 0u) << top << " lies outside the prefix";
}

TEST_F(InstalledProgramTest, DesktopEntryPassesDesktopFileValidate) {
    // A missing tool fails the test rather than skipping it, so a machine without the tool cannot
    // pass silently.
    if (!HasTool("desktop-file-validate")) GTEST_FAIL() << "desktop-file-validate missing: run scripts/install-deps";
    InstallIntoPrefix();
    const QString entry = QString::fromStdString((Prefix() / "share/applications" / (std::string(kId) + ".desktop")).string());
    const Result checked = RunCommand("desktop-file-validate", {entry});
    EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
    // Validation messages go to the output streams, so empty output is required on top of the exit
    // code.
    EXPECT_EQ(checked.out + checked.err, "") << "no warnings either";

    const std::string text = ReadAll(entry.toStdString());
    // Each line is matched together with its newline, so a longer value after the same key does
    // not match. The %F field code lets the desktop pass several files at once.
    for (const char* line : {"Name=Quorvane\n", "GenericName=Feed Editor\n", "Exec=quorvane %F\n",
                             "Icon=org.quorvane.Quorvane\n",
                             "MimeType=application/rss+xml;application/atom+xml;application/xml;text/xml;\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(InstalledProgramTest, MetainfoPassesAppstreamValidation) {
    if (!HasTool("appstreamcli")) GTEST_FAIL() << "appstreamcli missing: run scripts/install-deps";
    InstallIntoPrefix();
    const QString metainfo =
        QString::fromStdString((Prefix() / "share/metainfo" / (std::string(kId) + ".metainfo.xml")).string());
    // --no-net keeps the validator off the network, so URLs named in the file are not fetched.
    const Result checked = RunCommand("appstreamcli", {"validate", "--no-net", metainfo});
    EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
    // The metainfo names the desktop entry that is installed beside it.
    EXPECT_NE(ReadAll(metainfo.toStdString()).find("<launchable type=\"desktop-id\">org.quorvane.Quorvane.desktop<"),
              std::string::npos);
}

TEST_F(InstalledProgramTest, HelpAndVersionPrintAndEnd) {
    InstallIntoPrefix();
    const QString program = QString::fromStdString((Prefix() / "bin/quorvane").string());
    // Runs in the test's home, so any settings written by the program would appear under Config().
    const Result version = RunCommand(program, {"--version"}, UserEnvironment());
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, "Quorvane 1.0.2.0\n");

    const Result help = RunCommand(program, {"--help"}, UserEnvironment());
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_NE(help.out.find("Usage: "), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("[FILE...]"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;

    // An unknown option must end with a non-zero exit code and name the option on stderr.
    const Result wrong = RunCommand(program, {"--no-such-option"}, UserEnvironment());
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_NE(wrong.err.find("no-such-option"), std::string::npos) << wrong.err;
    // All three runs shared one home; a config folder that still does not exist shows that none of
    // them wrote settings.
    EXPECT_FALSE(fs::exists(Config())) << "an answer to --help or --version writes nothing";
}

// --- Starting the program ----------------------------------------------------------------

enum class Copy { Installed, Portable, PortableReadOnly };

struct StartCase {
    const char* name;
    Copy copy;
};

// One case per kind of copy. The read-only case needs mount namespaces and skips where they are
// not available.
const StartCase kStartCases[] = {
    {"Installed", Copy::Installed},
    {"Portable", Copy::Portable},
    {"PortableOnReadOnlyFileSystem", Copy::PortableReadOnly},
};

// Adds the portable copy and the read-only probe to the fixture, parametrised over the three kinds
// of copy.
class StartTest : public InstalledProgramTest, public testing::WithParamInterface<StartCase> {
protected:
    // A portable copy: the program beside the shipped data, as the build makes it.
    fs::path MakePortableCopy() {
        // QUORVANE_PROGRAM_DIR is the build's folder holding the program and its data side by
        // side.
        const fs::path shipped = QUORVANE_PROGRAM_DIR;
        const fs::path copy = dir_.Path() / "portable";
        fs::create_directories(copy);
        // fs::copy without an error_code throws when a name is missing, which fails the test. The
        // recursive option copies folders with their contents.
        for (const char* name : {"quorvane", "Feeds", "Skins", "Help", "Templates", "Dictionaries", "Export",
                                 "LanguageCodes.txt"})
            fs::copy(shipped / name, copy / name, fs::copy_options::recursive);
        return copy;
    }

    // A read-only file system for root too: the folder is bind-mounted over
    // itself read-only in a mount namespace of the program's own.
    static bool ReadOnlyMountsWork() {
        TempDir probe;
        // unshare -rm runs the shell as root in new user and mount namespaces. The script
        // bind-mounts the probe folder onto itself, remounts it read-only and exits 0 only if
        // touch then fails. "$0" is the folder given after the script.
        const Result tried = RunCommand("unshare", {"-rm", "sh", "-c",
                                             "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && "
                                             "! touch \"$0/x\" 2>/dev/null",
                                             QString::fromStdString(probe.Path().string())});
        return tried.exitCode == 0;
    }
};

TEST_P(StartTest, StartsWithTheFilesGivenAndWritesTheSettingsWhereTheyBelong) {
    const Copy copy = GetParam().copy;
    // Skipped rather than failed, because the capability depends on the machine rather than on the
    // program.
    if (copy == Copy::PortableReadOnly && !ReadOnlyMountsWork())
        GTEST_SKIP() << "this machine allows no mount namespace (unshare -rm) for a read-only program folder";

    fs::path program;
    fs::path programFolder;  // what the program must leave alone (all of the prefix when installed)
    fs::path settings;
    // An installed copy keeps its settings in the XDG config folder. A portable copy keeps them
    // beside the program unless its folder is read-only; then they fall back to the config folder.
    if (copy == Copy::Installed) {
        InstallIntoPrefix();
        program = Prefix() / "bin/quorvane";
        programFolder = Prefix();
        settings = Config() / "settings";
    } else {
        programFolder = MakePortableCopy();
        program = programFolder / "quorvane";
        settings = copy == Copy::Portable ? programFolder / "settings" : Config() / "settings";
    }
    const fs::path docs = dir_.Path() / "docs";
    fs::create_directories(docs);
    WriteAll((docs / "first.xml").string(), FeedXml("First"));
    WriteAll((docs / "second.xml").string(), FeedXml("Second"));
    // Snapshot of the program folder taken before start, compared with a second one after exit.
    const std::set<std::string> before = Tree(programFolder);

    QProcess process;
    process.setProcessEnvironment(UserEnvironment());
    // With docs as the working folder, the relative "first.xml" resolves there. second.xml is
    // given as an absolute path, so both argument forms are exercised.
    process.setWorkingDirectory(QString::fromStdString(docs.string()));
    const QStringList files = {"first.xml", QString::fromStdString((docs / "second.xml").string())};
    if (copy == Copy::PortableReadOnly) {
        // The shell mounts the copy read-only inside the new namespace, then execs the program
        // with the files appended as "$@". After exec, the process that QProcess watches is the
        // program itself.
        process.start("unshare", QStringList{"-rm", "sh", "-c",
                                             "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && "
                                             "exec \"$0/quorvane\" \"$@\"",
                                             QString::fromStdString(programFolder.string())} +
                                     files);
    } else {
        process.start(QString::fromStdString(program.string()), files);
    }
    ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();

    // Opening the first file writes the settings (the folder it came from), adding the
    // second writes them again.
    bool listed = false;
    // Polls up to 600 times at 100 ms each, about a minute, and stops early once the program ends.
    // The settings count as written only when second.xml appears, which happens after both files
    // were added.
    for (int i = 0; i < 600 && !listed && process.state() == QProcess::Running; ++i) {
        process.waitForFinished(100);
        listed = fs::exists(settings) && ReadAll(settings.string()).find("second.xml") != std::string::npos;
    }
    process.terminate();  // as the session ends: the program shuts down as on exit
    const bool ended = process.waitForFinished(30000);
    // After 30 s without an end the program is killed, and ended stays false, so the assertion
    // below fails.
    if (!ended) process.kill();
    const std::string errors = process.readAllStandardError().toStdString();
    // listed is checked before ended, so the failure that says more is reported first, together
    // with stderr.
    ASSERT_TRUE(listed) << "the settings never listed the files given; stderr:\n" << errors;
    ASSERT_TRUE(ended) << errors;
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << errors;
    EXPECT_EQ(process.exitCode(), 0) << errors;

    const std::string text = ReadAll(settings.string());
    // Both paths are stored as absolute paths, including first.xml, which was given relative to
    // the working folder.
    EXPECT_NE(text.find("<localFile>" + (docs / "first.xml").string() + "</localFile>"), std::string::npos) << text;
    EXPECT_NE(text.find("<localFile>" + (docs / "second.xml").string() + "</localFile>"), std::string::npos) << text;
    // The last open path is the docs folder with a trailing slash.
    EXPECT_NE(text.find("<lastOpenPath>" + docs.string() + "/</lastOpenPath>"), std::string::npos) << text;

    std::set<std::string> after = Tree(programFolder);
    // The settings file is the only entry a portable copy may add. It is removed from the snapshot
    // so the final comparison shows that nothing else changed.
    if (copy == Copy::Portable) {
        EXPECT_TRUE(after.count("settings"));
        after.erase("settings");
        EXPECT_FALSE(fs::exists(Config())) << "a portable copy leaves the home folder alone";
    } else {
        // The user's own copy of the sample feed starts the list; Export/ waits for exports.
        EXPECT_TRUE(fs::is_regular_file(UserData() / "Feeds/sample.xml"));
        EXPECT_TRUE(fs::is_directory(UserData() / "Export"));
        EXPECT_NE(text.find("<localFile>" + (UserData() / "Feeds/sample.xml").string() + "</localFile>"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find((UserData() / "Export/Webpage.htm").string()), std::string::npos) << text;
    }
    // For the installed copy this compares the whole prefix.
    EXPECT_EQ(after, before) << "nothing else is written into the program's folder";
}

// Each case is named after its row, for example Copies/StartTest.StartsWith…/Portable.
INSTANTIATE_TEST_SUITE_P(Copies, StartTest, testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace desktop_test
