#include "core/ProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

#include "core/ProgramSettings.h"
#include "feed/TestSupport.h"
#include "../support/CaseNames.h"

namespace core {
namespace {
using test_support::operator<<;

namespace fs = std::filesystem;
using feed::test::ReadAll;
using feed::test::TempDir;
using feed::test::WriteAll;

// Every file below `root`, relative to it.
std::set<std::string> FilesUnder(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        files.insert(fs::relative(entry.path(), root).string());
    return files;
}

// A program folder with the shipped sample feed, and a home whose XDG folders
// point into the test's own folder.
class ProgramFolderTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Program() + "Feeds");
        WriteAll(Program() + "Feeds/sample.xml", "<rss version=\"2.0\"><channel/></rss>");
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
        setenv("XDG_CONFIG_HOME", (dir_.Path() / "home/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir_.Path() / "home/data").c_str(), 1);
        SetProgramFolder(Program());
    }
    void TearDown() override {
        SetProgramFolder("");
        SetWritableCheck({});
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    }

    virtual std::string Program() const { return dir_.Path().string() + "/program/"; }
    std::string Config() const { return dir_.Path().string() + "/home/config/quorvane/"; }
    std::string UserData() const { return dir_.Path().string() + "/home/data/quorvane/"; }

    // Pretends the program folder is read-only, as it is for a user of an installed copy.
    void MakeProgramFolderReadOnly() {
        const std::string program = Program();
        SetWritableCheck([program](const std::string& folder) { return folder != program; });
    }

    TempDir dir_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

// Where each file lives, relative to the folder its kind of file belongs in.
enum class Base { Program, Config, UserData };
struct PlaceCase {
    const char* name;
    std::string (*where)();
    Base installedBase;
    const char* relative;
};

const PlaceCase kPlaceCases[] = {
    {"Settings", &SettingsFile, Base::Config, "settings"},
    {"FtpLog", &FtpLogFile, Base::Config, "FtpUpload.log"},
    {"KnownHosts", &KnownHostsFile, Base::Config, "known_hosts"},
    {"Export", &ExportFolder, Base::UserData, "Export/"},
    {"Feeds", &FeedsFolder, Base::UserData, "Feeds"},
    {"UserFolder", &UserFolder, Base::UserData, ""},
    {"Skins", &SkinsFolder, Base::Program, "Skins/"},
    {"Help", &HelpFolder, Base::Program, "Help/"},
    {"Templates", &TemplatesFolder, Base::Program, "Templates/"},
    {"Dictionaries", &DictionariesFolder, Base::Program, "Dictionaries/"},
    {"LanguageCodes", &LanguageCodesFile, Base::Program, "LanguageCodes.txt"},
};

class ProgramFolderPlaceTest : public ProgramFolderTest, public testing::WithParamInterface<PlaceCase> {};

TEST_P(ProgramFolderPlaceTest, WritableFolderKeepsEverythingInTheProgramFolder) {
    EXPECT_FALSE(InstalledCopy());
    EXPECT_EQ(GetParam().where(), Program() + GetParam().relative);
    EXPECT_FALSE(fs::exists(dir_.Path() / "home")) << "a portable copy leaves the home folder alone";
}

TEST_P(ProgramFolderPlaceTest, ReadOnlyFolderSendsTheUsersFilesToTheXdgFolders) {
    MakeProgramFolderReadOnly();
    EXPECT_TRUE(InstalledCopy());
    const PlaceCase& c = GetParam();
    const std::string base = c.installedBase == Base::Config     ? Config()
                             : c.installedBase == Base::UserData ? UserData()
                                                                 : Program();
    EXPECT_EQ(c.where(), base + c.relative);
}

INSTANTIATE_TEST_SUITE_P(Places, ProgramFolderPlaceTest, testing::ValuesIn(kPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramFolderTest, ReadOnlyFolderMakesTheUsersFoldersItNames) {
    MakeProgramFolderReadOnly();
    SettingsFile();
    ExportFolder();
    EXPECT_TRUE(fs::is_directory(Config()));
    EXPECT_TRUE(fs::is_directory(UserData() + "Export"));
}

TEST_F(ProgramFolderTest, MissingProgramFolderCountsAsPortable) {
    // Only a refusal to write means read-only; tests and tools name folders that do not exist.
    SetProgramFolder("/nonexistent/quorvane");
    EXPECT_FALSE(InstalledCopy());
    EXPECT_EQ(SettingsFile(), "/nonexistent/quorvane/settings");
}

TEST_F(ProgramFolderTest, FolderWithoutWritePermissionIsReadOnly) {
    // Root writes through any permission, so this form of read-only folder can
    // only be seen by another user; the desktop tests run the program on a
    // read-only mount, which holds for root too.
    if (geteuid() == 0) GTEST_SKIP() << "running as root: permissions do not stop writing";
    fs::permissions(Program(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(InstalledCopy());
    EXPECT_EQ(SettingsFile(), Config() + "settings");
    fs::permissions(Program(), fs::perms::owner_all);
}

TEST_F(ProgramFolderTest, SampleFeedIsTheShippedOneInAPortableCopy) {
    EXPECT_EQ(SampleFeedFile(), Program() + "Feeds/sample.xml");
    EXPECT_FALSE(fs::exists(UserData()));
}

TEST_F(ProgramFolderTest, SampleFeedOfAReadOnlyCopyIsTheUsersOwnCopy) {
    MakeProgramFolderReadOnly();
    const std::string own = UserData() + "Feeds/sample.xml";
    EXPECT_EQ(SampleFeedFile(), own);
    EXPECT_EQ(ReadAll(own), ReadAll(Program() + "Feeds/sample.xml"));
    // A copy the user has changed is theirs: it is never copied over.
    WriteAll(own, "changed");
    EXPECT_EQ(SampleFeedFile(), own);
    EXPECT_EQ(ReadAll(own), "changed");
}

TEST_F(ProgramFolderTest, SampleFeedIsEmptyWhenTheProgramHasNone) {
    MakeProgramFolderReadOnly();
    fs::remove(Program() + "Feeds/sample.xml");
    EXPECT_EQ(SampleFeedFile(), "");
}

TEST_F(ProgramFolderTest, ReadOnlyCopyWritesSettingsUnderTheConfigFolderOnly) {
    MakeProgramFolderReadOnly();
    const std::set<std::string> before = FilesUnder(Program());
    TProgramSettings settings;
    EXPECT_FALSE(LoadSettings(settings));  // first run: no settings file yet
    ASSERT_EQ(settings.Feeds.size(), 1u);
    EXPECT_EQ(settings.Feeds[0]->LocalFile, UserData() + "Feeds/sample.xml");
    EXPECT_EQ(settings.LastExportCsvOutput, UserData() + "Export/CSVfile.csv");
    EXPECT_EQ(settings.LastExportCsvTemplate, Program() + "Templates/BasicCSVfile.csv");
    ASSERT_TRUE(SaveSettings(settings));

    EXPECT_TRUE(fs::is_regular_file(Config() + "settings"));
    EXPECT_EQ(FilesUnder(Program()), before) << "nothing is written into a read-only program folder";
    TProgramSettings again;
    EXPECT_TRUE(LoadSettings(again));
    ASSERT_EQ(again.Feeds.size(), 1u);
    EXPECT_EQ(again.Feeds[0]->LocalFile, UserData() + "Feeds/sample.xml");
}

// An installation: bin/ beside share/quorvane/. Its bin/ is read-only for its
// users; for the one who installed it (root) it may be writable, and it still
// counts as installed, so root's settings do not land in /usr/bin.
class InstalledLayoutTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        fs::create_directories(Share() + "Skins");
        ProgramFolderTest::SetUp();
        fs::rename(Program() + "Feeds", Share() + "Feeds");
    }
    std::string Program() const override { return dir_.Path().string() + "/prefix/bin/"; }
    std::string Share() const { return dir_.Path().string() + "/prefix/share/quorvane/"; }
};

TEST_F(InstalledLayoutTest, WritableInstallationStillReadsItsDataFromShare) {
    EXPECT_TRUE(InstalledCopy());
    EXPECT_EQ(DataFolder(), Share());
    EXPECT_EQ(SkinsFolder(), Share() + "Skins/");
    EXPECT_EQ(LanguageCodesFile(), Share() + "LanguageCodes.txt");
    EXPECT_EQ(SettingsFile(), Config() + "settings");
    EXPECT_EQ(SampleFeedFile(), UserData() + "Feeds/sample.xml");
    EXPECT_TRUE(fs::is_regular_file(UserData() + "Feeds/sample.xml"));
}

TEST_F(InstalledLayoutTest, BinFolderWithoutShareIsPortable) {
    fs::remove_all(dir_.Path() / "prefix/share");
    EXPECT_FALSE(InstalledCopy());
    EXPECT_EQ(DataFolder(), Program());
    EXPECT_EQ(SettingsFile(), Program() + "settings");
}

}  // namespace
}  // namespace core
