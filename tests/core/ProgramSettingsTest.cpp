/*
 * Tests how TProgramSettings saves and loads its XML settings file: defaults, exact output text,
 * how each kind of value is parsed, recovery from damaged files, the old settings.ini file, the
 * global settings, and password scrambling. The fixture points the program folder at a fresh
 * temporary directory before each test and clears it afterwards. Member-pointer tables name the
 * fields, so FillSettings, FillFeed and the ExpectSame helpers can set and compare them in loops.
 * The parameterized suites run one test body over each row of a case table. Several tests pin the
 * exact saved text, so any change to key order, indentation or line ends in the writer must be
 * made here too.
 */
#include "core/ProgramSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ProgramFolder.h"
#include "feed/TestSupport.h"
#include "../support/CaseNames.h"

namespace core {
namespace {
using test_support::operator<<;

namespace fs = std::filesystem;
using feed::TFeedInfo;
using feed::TFTPInfo;
using feed::test::ReadAll;
using feed::test::TempDir;
using feed::test::WriteAll;

// Each test gets its own program folder.
class ProgramSettingsTest : public testing::Test {
protected:
    // The folder must be set before a TProgramSettings is built, because its default paths are
    // made from the program folder. TearDown sets it back to "" so later tests don't keep pointing
    // at this test's directory.
    void SetUp() override { SetProgramFolder(dir_.Path().string()); }
    void TearDown() override { SetProgramFolder(""); }

    // The trailing slash matches how default paths are joined: a directory /tmp/x gives "/tmp/x/",
    // and the default skin becomes "/tmp/x/Skins/Default/skin.ini".
    std::string Folder() const { return dir_.Path().string() + "/"; }
    // A name relative to this test's temporary directory, such as "settings" or
    // "Feeds/sample.xml".
    std::string File(const std::string& name) const { return dir_.File(name); }

    // Writes a settings file with the given children of the root and loads it into `s`.
    feed::LoadStatus LoadChildren(TProgramSettings& s, const std::string& children) {
        // The file gets the same declaration, CR LF and root element that the writer uses, so only
        // `children` differs from a real save. The load status is returned so callers can expect
        // kLoaded or kUnexpected.
        const std::string path = File("settings");
        WriteAll(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<programSettings>" + children +
                           "</programSettings>\r\n");
        return s.LoadFromFile(path);
    }

    // One temporary directory per fixture instance; every path in a test is built from it.
    TempDir dir_;
};

// Every field, listed independently of the implementation, so a key the
// settings forget to read or write shows up as a field that did not survive.
const std::vector<std::string TProgramSettings::*> kTextFields = {
    &TProgramSettings::Skin,
    &TProgramSettings::LastOpenPath,
    &TProgramSettings::LastSavePath,
    &TProgramSettings::LastImageOpenPath,
    &TProgramSettings::LastImageSavePath,
    &TProgramSettings::LastExportHtmlTemplate,
    &TProgramSettings::LastExportHtmlOutput,
    &TProgramSettings::LastExportJavaScriptTemplate,
    &TProgramSettings::LastExportJavaScriptOutput,
    &TProgramSettings::LastExportTextTemplate,
    &TProgramSettings::LastExportTextOutput,
    &TProgramSettings::LastExportCsvTemplate,
    &TProgramSettings::LastExportCsvOutput,
    &TProgramSettings::LastFtpServer,
    &TProgramSettings::LastFtpUsername,
    &TProgramSettings::LastFtpPassword,
    &TProgramSettings::LastFtpMode,
    &TProgramSettings::LastFtpPath,
    &TProgramSettings::SpellDictionary,
    &TProgramSettings::DefFeedLanguage,
    &TProgramSettings::DefFeedWebmaster,
    &TProgramSettings::DefFeedManagingEditor,
    &TProgramSettings::DefFeedCopyright,
    &TProgramSettings::DefFeedRating,
    &TProgramSettings::DefFeedCategory,
    &TProgramSettings::DefFeedCategoryDomain,
    &TProgramSettings::DefFeedDocs,
    &TProgramSettings::DefFeedCloudDomain,
    &TProgramSettings::DefFeedCloudPort,
    &TProgramSettings::DefFeedCloudPath,
    &TProgramSettings::DefFeedCloudRegisterProcedure,
    &TProgramSettings::DefFeedCloudProtocol,
    &TProgramSettings::DefFeedTextInputTitle,
    &TProgramSettings::DefFeedTextInputDescription,
    &TProgramSettings::DefFeedTextInputName,
    &TProgramSettings::DefFeedTextInputLink,
    &TProgramSettings::DefFeedTtl,
    &TProgramSettings::DefItemLink,
    &TProgramSettings::DefItemAuthor,
    &TProgramSettings::DefItemGuid,
    &TProgramSettings::DefItemGuidIsPermaLink,
    &TProgramSettings::DefItemCategory,
    &TProgramSettings::DefItemCategoryDomain,
    &TProgramSettings::DefItemSource,
    &TProgramSettings::DefItemSourceUrl,
    &TProgramSettings::DefItemEnclosureUrl,
    &TProgramSettings::DefItemEnclosureLength,
    &TProgramSettings::DefItemEnclosureType,
    &TProgramSettings::DefItemComments,
};
// FillSettings gives each of these the opposite of its default from the saved default text (spell
// keys -1, disableSkins 0, feedFilenamesOnly -1). A key that was not written or not read therefore
// comes back as its default and fails the comparison.
const std::vector<bool TProgramSettings::*> kBoolFields = {
    &TProgramSettings::SpellEnableLive,   &TProgramSettings::SpellIgnoreUpper,
    &TProgramSettings::SpellIgnoreNumber, &TProgramSettings::SpellIgnoreInternet,
    &TProgramSettings::SpellIgnoreQuoted, &TProgramSettings::SpellIgnoreAbbr,
    &TProgramSettings::SpellAutoCorrect,  &TProgramSettings::SpellAutoCorrectCaps,
    &TProgramSettings::DisableSkins,      &TProgramSettings::FeedFilenamesOnly,
};
// FillSettings sets these to 7..12, which are outside the defaults of 0 and 1.
const std::vector<int TProgramSettings::*> kIntFields = {
    &TProgramSettings::FeedSmartDateDate, &TProgramSettings::FeedSmartDateDateX,
    &TProgramSettings::FeedSmartDateTime, &TProgramSettings::ItemSmartDateDate,
    &TProgramSettings::ItemSmartDateDateX, &TProgramSettings::ItemSmartDateTime,
};
// LocalFile comes first, so FillFeed gives it "feed0 ..." and never an empty value. This matters
// because a save drops feeds whose LocalFile is empty.
const std::vector<std::string TFeedInfo::*> kFeedTextFields = {
    &TFeedInfo::LocalFile,
    &TFeedInfo::RemoteFile,
    &TFeedInfo::LocalImageFile,
    &TFeedInfo::LastExportHtmlTemplate,
    &TFeedInfo::LastExportHtmlOutput,
    &TFeedInfo::LastExportJavaScriptTemplate,
    &TFeedInfo::LastExportJavaScriptOutput,
    &TFeedInfo::LastExportTextTemplate,
    &TFeedInfo::LastExportTextOutput,
    &TFeedInfo::LastExportCsvTemplate,
    &TFeedInfo::LastExportCsvOutput,
    &TFeedInfo::DefLink,
    &TFeedInfo::DefAuthor,
    &TFeedInfo::DefGuid,
    &TFeedInfo::DefGuidIsPermaLink,
    &TFeedInfo::DefCategory,
    &TFeedInfo::DefCategoryDomain,
    &TFeedInfo::DefSource,
    &TFeedInfo::DefSourceUrl,
    &TFeedInfo::DefEnclosureUrl,
    &TFeedInfo::DefEnclosureLength,
    &TFeedInfo::DefEnclosureType,
    &TFeedInfo::DefComments,
};
// FillFeed sets these to base+i+2: 2..7 for the first feed and 12..17 for the second, none equal
// to the defaults 0 or 1.
const std::vector<int TFeedInfo::*> kFeedIntFields = {
    &TFeedInfo::FeedSmartDateDate, &TFeedInfo::FeedSmartDateDateX, &TFeedInfo::FeedSmartDateTime,
    &TFeedInfo::ItemSmartDateDate, &TFeedInfo::ItemSmartDateDateX, &TFeedInfo::ItemSmartDateTime,
};
// Applied to both FeedFtp and ImageFtp. Password is included, so the round trip also covers
// scrambling and unscrambling.
const std::vector<std::string TFTPInfo::*> kFtpFields = {
    &TFTPInfo::Server, &TFTPInfo::Username, &TFTPInfo::Password, &TFTPInfo::Mode, &TFTPInfo::Path, &TFTPInfo::Filename,
};
// Aggregate order Top, Left, Height, Width; the brace assignment {10, 20, 30, 40} in
// WindowValuesThatAreNoNumbersMeanNoPlace depends on it.
const std::vector<int TWindowPlace::*> kPlaceFields = {
    &TWindowPlace::Top, &TWindowPlace::Left, &TWindowPlace::Height, &TWindowPlace::Width};

// A distinct value for every field, with markup and non-ASCII characters.
std::string Distinct(const std::string& tag, size_t i) {
    // The index keeps every value unique, so two fields swapped by the reader or writer would
    // show. The markup characters test escaping and the multibyte characters test UTF-8.
    // Distinct("s", 0) is "s0 é€ <&\"'> 日本", and EveryKeySurvivesSaveAndLoad looks for it escaped
    // as &lt;&amp;&quot;&apos;&gt;.
    return tag + std::to_string(i) + " é€ <&\"'> 日本";
}

// Fills one feed so that nothing in it equals a default.
void FillFeed(TFeedInfo& info, const std::string& tag, int base) {
    for (size_t i = 0; i < kFeedTextFields.size(); ++i) info.*kFeedTextFields[i] = Distinct(tag, i);
    for (size_t i = 0; i < kFeedIntFields.size(); ++i) info.*kFeedIntFields[i] = base + static_cast<int>(i) + 2;
    for (size_t i = 0; i < kFtpFields.size(); ++i) {
        // The "-feedFtp" and "-imageFtp" tags keep the two FTP blocks distinct, so reading one
        // block into the other would fail.
        info.FeedFtp.*kFtpFields[i] = Distinct(tag + "-feedFtp", i);
        info.ImageFtp.*kFtpFields[i] = Distinct(tag + "-imageFtp", i);
    }
    // The opposite of the default autoPubDate of -1 in the saved default text.
    info.AutoPubDate = false;
}

// Fills a TProgramSettings with values that differ from the defaults and from each other, for the
// round-trip and SetDefaults tests.
void FillSettings(TProgramSettings& s) {
    for (size_t i = 0; i < kTextFields.size(); ++i) s.*kTextFields[i] = Distinct("s", i);
    s.SpellEnableLive = s.SpellIgnoreUpper = s.SpellIgnoreNumber = s.SpellIgnoreInternet = false;
    s.SpellIgnoreQuoted = s.SpellIgnoreAbbr = s.SpellAutoCorrect = s.SpellAutoCorrectCaps = false;
    s.DisableSkins = true;
    s.FeedFilenamesOnly = false;
    for (size_t i = 0; i < kIntFields.size(); ++i) s.*kIntFields[i] = static_cast<int>(i) + 7;
    // Day 6 is the top of the 0..6 day range, and hours 0 and 23 are the ends of the hours that
    // are written out.
    s.SetDefFeedSkipDays(1, true);
    s.SetDefFeedSkipDays(6, true);
    s.SetDefFeedSkipHours(0, true);
    s.SetDefFeedSkipHours(13, true);
    s.SetDefFeedSkipHours(23, true);
    // Place values run -185, -148, -111, -74, -37, 0, 37, ..., one for each field in turn. This
    // covers negative values and zero, and no two values are the same.
    int value = -5;
    for (std::string_view prefix : kWindowPrefixes)
        for (int TWindowPlace::*field : kPlaceFields) s.Place(prefix).*field = value++ * 37;
    // Two feeds with bases 0 and 10, so their numbers don't overlap.
    for (int n = 0; n < 2; ++n) {
        auto info = std::make_unique<TFeedInfo>();
        FillFeed(*info, "feed" + std::to_string(n), n * 10);
        s.Feeds.push_back(std::move(info));
    }
}

void ExpectSameFeed(const TFeedInfo& a, const TFeedInfo& b) {
    // `<< i` adds the table index to a failure, which names the field that did not survive.
    for (size_t i = 0; i < kFeedTextFields.size(); ++i) EXPECT_EQ(a.*kFeedTextFields[i], b.*kFeedTextFields[i]) << i;
    for (size_t i = 0; i < kFeedIntFields.size(); ++i) EXPECT_EQ(a.*kFeedIntFields[i], b.*kFeedIntFields[i]) << i;
    for (size_t i = 0; i < kFtpFields.size(); ++i) {
        EXPECT_EQ(a.FeedFtp.*kFtpFields[i], b.FeedFtp.*kFtpFields[i]) << i;
        EXPECT_EQ(a.ImageFtp.*kFtpFields[i], b.ImageFtp.*kFtpFields[i]) << i;
    }
    EXPECT_EQ(a.AutoPubDate, b.AutoPubDate);
}

// Compares every listed field, each skip flag up to kHourCount and kDayCount, each window place,
// and the feeds in order.
void ExpectSameSettings(const TProgramSettings& a, const TProgramSettings& b) {
    for (size_t i = 0; i < kTextFields.size(); ++i) EXPECT_EQ(a.*kTextFields[i], b.*kTextFields[i]) << i;
    for (size_t i = 0; i < kBoolFields.size(); ++i) EXPECT_EQ(a.*kBoolFields[i], b.*kBoolFields[i]) << i;
    for (size_t i = 0; i < kIntFields.size(); ++i) EXPECT_EQ(a.*kIntFields[i], b.*kIntFields[i]) << i;
    for (int h = 0; h < TProgramSettings::kHourCount; ++h) EXPECT_EQ(a.DefFeedSkipHours(h), b.DefFeedSkipHours(h)) << h;
    for (int d = 0; d < TProgramSettings::kDayCount; ++d) EXPECT_EQ(a.DefFeedSkipDays(d), b.DefFeedSkipDays(d)) << d;
    for (std::string_view prefix : kWindowPrefixes)
        for (int TWindowPlace::*field : kPlaceFields) EXPECT_EQ(a.Place(prefix).*field, b.Place(prefix).*field) << prefix;
    // ASSERT rather than EXPECT, so a size mismatch stops before the loop indexes past the shorter
    // list.
    ASSERT_EQ(a.Feeds.size(), b.Feeds.size());
    for (size_t i = 0; i < a.Feeds.size(); ++i) {
        // Tags the messages from ExpectSameFeed with the feed's index.
        SCOPED_TRACE("feed " + std::to_string(i));
        ExpectSameFeed(*a.Feeds[i], *b.Feeds[i]);
    }
}

TEST_F(ProgramSettingsTest, EveryKeySurvivesSaveAndLoad) {
    TProgramSettings written;
    FillSettings(written);
    ASSERT_TRUE(written.SaveToFile(File("settings")));

    TProgramSettings read;
    // kLoaded shows that the file written a moment ago reads back without any damage being
    // reported.
    ASSERT_EQ(read.LoadFromFile(File("settings")), feed::kLoaded);
    ExpectSameSettings(written, read);

    // Stored as UTF-8 text, escaped by the document only; passwords never in plain.
    const std::string text = ReadAll(File("settings"));
    // The markup is escaped with named entities only.
    EXPECT_NE(text.find("<skin>s0 é€ &lt;&amp;&quot;&apos;&gt; 日本</skin>"), std::string::npos);
    // No numeric character references appear, so non-ASCII text is stored as raw UTF-8 bytes.
    EXPECT_EQ(text.find("&#"), std::string::npos);
    // Each password holds Distinct text, so finding it in the file would mean it was stored
    // unscrambled.
    EXPECT_EQ(text.find(written.LastFtpPassword), std::string::npos);
    EXPECT_EQ(text.find(written.Feeds[0]->FeedFtp.Password), std::string::npos);
    EXPECT_EQ(text.find(written.Feeds[1]->ImageFtp.Password), std::string::npos);

    // Saving what was read gives the same file.
    ASSERT_TRUE(read.SaveToFile(File("again")));
    EXPECT_EQ(ReadAll(File("again")), text);
}

TEST_F(ProgramSettingsTest, DefaultsPointIntoTheProgramFolder) {
    // Built after SetUp has set the program folder, so its defaults lie under the temporary
    // directory.
    const TProgramSettings s;
    const std::string f = Folder();
    EXPECT_EQ(s.Skin, f + "Skins/Default/skin.ini");
    EXPECT_EQ(s.LastOpenPath, f + "Feeds");
    EXPECT_EQ(s.LastImageSavePath, f + "Feeds");
    EXPECT_EQ(s.LastExportHtmlTemplate, f + "Templates/BasicWebpage.htm");
    EXPECT_EQ(s.LastExportCsvOutput, f + "Export/CSVfile.csv");
    EXPECT_TRUE(s.Feeds.empty());
    // -1 in each place field is the default for a window with no stored position.
    for (std::string_view prefix : kWindowPrefixes)
        for (int TWindowPlace::*field : kPlaceFields) EXPECT_EQ(s.Place(prefix).*field, -1) << prefix;
}

TEST_F(ProgramSettingsTest, SetDefaultsRestoresEverythingButTheFeeds) {
    TProgramSettings s;
    FillSettings(s);
    // SetDefaults keeps the feed list; the size check below proves both feeds are still there.
    s.SetDefaults();
    const TProgramSettings fresh;
    ASSERT_EQ(s.Feeds.size(), 2u);
    // Cleared by hand, because `fresh` has no feeds and ExpectSameSettings compares the lists.
    s.Feeds.clear();
    ExpectSameSettings(s, fresh);
}

// The whole file of a default save with one known feed: declaration, order
// of keys, CR LF, two blanks per level, empty values as empty elements.
TEST_F(ProgramSettingsTest, DefaultSaveWritesExactlyThisText) {
    // A fixed folder keeps the expected text independent of the temporary path. File() still
    // writes into dir_ because it uses dir_'s own path, and TearDown clears the folder.
    SetProgramFolder("/opt/quorvane");
    TProgramSettings s;
    // The markup in the server name must appear below as &amp; &lt; &gt;.
    s.LastFtpServer = "ftp.example.com & <co>";
    auto info = std::make_unique<TFeedInfo>();
    info->LocalFile = "/home/me/news.xml";
    // Scrambled bit-reversed and last byte first: 'B' is 01000010, which reverses to itself (66),
    // and 'A' 01000001 reverses to 10000010 (130), giving "066130".
    info->FeedFtp.Password = "AB";
    s.Feeds.push_back(std::move(info));
    s.Feeds.push_back(std::make_unique<TFeedInfo>());  // never saved: no line in the file
    ASSERT_TRUE(s.SaveToFile(File("settings")));

    // Keys such as lastFtpProtocol, lastFtpPort, feedFtpProtocol and feedFtpPort appear here but
    // are not in the field tables, so this text is what pins their place and default.
    std::string expected = R"(<?xml version="1.0" encoding="UTF-8"?>
<programSettings>
  <skin>/opt/quorvane/Skins/Default/skin.ini</skin>
  <lastOpenPath>/opt/quorvane/Feeds</lastOpenPath>
  <lastSavePath>/opt/quorvane/Feeds</lastSavePath>
  <lastImageOpenPath>/opt/quorvane/Feeds</lastImageOpenPath>
  <lastImageSavePath>/opt/quorvane/Feeds</lastImageSavePath>
  <lastExportHtmlTemplate>/opt/quorvane/Templates/BasicWebpage.htm</lastExportHtmlTemplate>
  <lastExportHtmlOutput>/opt/quorvane/Export/Webpage.htm</lastExportHtmlOutput>
  <lastExportJavaScriptTemplate>/opt/quorvane/Templates/BasicJavaScript.js</lastExportJavaScriptTemplate>
  <lastExportJavaScriptOutput>/opt/quorvane/Export/JavaScript.js</lastExportJavaScriptOutput>
  <lastExportTextTemplate>/opt/quorvane/Templates/BasicTextfile.txt</lastExportTextTemplate>
  <lastExportTextOutput>/opt/quorvane/Export/Textfile.txt</lastExportTextOutput>
  <lastExportCsvTemplate>/opt/quorvane/Templates/BasicCSVfile.csv</lastExportCsvTemplate>
  <lastExportCsvOutput>/opt/quorvane/Export/CSVfile.csv</lastExportCsvOutput>
  <lastFtpServer>ftp.example.com &amp; &lt;co&gt;</lastFtpServer>
  <lastFtpUsername></lastFtpUsername>
  <lastFtpPassword></lastFtpPassword>
  <lastFtpMode>pasv</lastFtpMode>
  <lastFtpPath></lastFtpPath>
  <lastFtpProtocol>ftp</lastFtpProtocol>
  <lastFtpPort></lastFtpPort>
  <spellEnableLive>-1</spellEnableLive>
  <spellIgnoreUpper>-1</spellIgnoreUpper>
  <spellIgnoreNumber>-1</spellIgnoreNumber>
  <spellIgnoreInternet>-1</spellIgnoreInternet>
  <spellIgnoreQuoted>-1</spellIgnoreQuoted>
  <spellIgnoreAbbr>-1</spellIgnoreAbbr>
  <spellAutoCorrect>-1</spellAutoCorrect>
  <spellAutoCorrectCaps>-1</spellAutoCorrectCaps>
  <spellDictionary>en_US.dic</spellDictionary>
  <feedSmartDateDate>0</feedSmartDateDate>
  <feedSmartDateDateX>1</feedSmartDateDateX>
  <feedSmartDateTime>0</feedSmartDateTime>
  <itemSmartDateDate>0</itemSmartDateDate>
  <itemSmartDateDateX>1</itemSmartDateDateX>
  <itemSmartDateTime>0</itemSmartDateTime>
  <defFeedLanguage></defFeedLanguage>
  <defFeedWebmaster></defFeedWebmaster>
  <defFeedManagingEditor></defFeedManagingEditor>
  <defFeedCopyright></defFeedCopyright>
  <defFeedRating></defFeedRating>
  <defFeedCategory></defFeedCategory>
  <defFeedCategoryDomain></defFeedCategoryDomain>
  <defFeedDocs>https://www.rssboard.org/rss-specification</defFeedDocs>
  <defFeedCloudDomain></defFeedCloudDomain>
  <defFeedCloudPort></defFeedCloudPort>
  <defFeedCloudPath></defFeedCloudPath>
  <defFeedCloudRegisterProcedure></defFeedCloudRegisterProcedure>
  <defFeedCloudProtocol></defFeedCloudProtocol>
  <defFeedTextInputTitle></defFeedTextInputTitle>
  <defFeedTextInputDescription></defFeedTextInputDescription>
  <defFeedTextInputName></defFeedTextInputName>
  <defFeedTextInputLink></defFeedTextInputLink>
  <defFeedTtl></defFeedTtl>
  <defItemLink></defItemLink>
  <defItemAuthor></defItemAuthor>
  <defItemGuid></defItemGuid>
  <defItemGuidIsPermaLink>True</defItemGuidIsPermaLink>
  <defItemCategory></defItemCategory>
  <defItemCategoryDomain></defItemCategoryDomain>
  <defItemSource></defItemSource>
  <defItemSourceUrl></defItemSourceUrl>
  <defItemEnclosureUrl></defItemEnclosureUrl>
  <defItemEnclosureLength></defItemEnclosureLength>
  <defItemEnclosureType></defItemEnclosureType>
  <defItemComments></defItemComments>
  <disableSkins>0</disableSkins>
  <feedFilenamesOnly>-1</feedFilenamesOnly>
  <windows>
    <mainTop>-1</mainTop>
    <mainLeft>-1</mainLeft>
    <mainHeight>-1</mainHeight>
    <mainWidth>-1</mainWidth>
    <htmlEditTop>-1</htmlEditTop>
    <htmlEditLeft>-1</htmlEditLeft>
    <htmlEditHeight>-1</htmlEditHeight>
    <htmlEditWidth>-1</htmlEditWidth>
    <preferencesTop>-1</preferencesTop>
    <preferencesLeft>-1</preferencesLeft>
    <preferencesHeight>-1</preferencesHeight>
    <preferencesWidth>-1</preferencesWidth>
    <aboutTop>-1</aboutTop>
    <aboutLeft>-1</aboutLeft>
    <aboutHeight>-1</aboutHeight>
    <aboutWidth>-1</aboutWidth>
    <searchTop>-1</searchTop>
    <searchLeft>-1</searchLeft>
    <searchHeight>-1</searchHeight>
    <searchWidth>-1</searchWidth>
    <sourceTop>-1</sourceTop>
    <sourceLeft>-1</sourceLeft>
    <sourceHeight>-1</sourceHeight>
    <sourceWidth>-1</sourceWidth>
    <ftpTop>-1</ftpTop>
    <ftpLeft>-1</ftpLeft>
    <ftpHeight>-1</ftpHeight>
    <ftpWidth>-1</ftpWidth>
    <exportTop>-1</exportTop>
    <exportLeft>-1</exportLeft>
    <exportHeight>-1</exportHeight>
    <exportWidth>-1</exportWidth>
    <symbolTop>-1</symbolTop>
    <symbolLeft>-1</symbolLeft>
    <symbolHeight>-1</symbolHeight>
    <symbolWidth>-1</symbolWidth>
  </windows>
  <feed>
    <localFile>/home/me/news.xml</localFile>
    <remoteFile></remoteFile>
    <localImageFile></localImageFile>
    <lastExportHtmlTemplate></lastExportHtmlTemplate>
    <lastExportHtmlOutput></lastExportHtmlOutput>
    <lastExportJavaScriptTemplate></lastExportJavaScriptTemplate>
    <lastExportJavaScriptOutput></lastExportJavaScriptOutput>
    <lastExportTextTemplate></lastExportTextTemplate>
    <lastExportTextOutput></lastExportTextOutput>
    <lastExportCsvTemplate></lastExportCsvTemplate>
    <lastExportCsvOutput></lastExportCsvOutput>
    <feedSmartDateDate>0</feedSmartDateDate>
    <feedSmartDateDateX>1</feedSmartDateDateX>
    <feedSmartDateTime>0</feedSmartDateTime>
    <itemSmartDateDate>0</itemSmartDateDate>
    <itemSmartDateDateX>1</itemSmartDateDateX>
    <itemSmartDateTime>0</itemSmartDateTime>
    <autoPubDate>-1</autoPubDate>
    <defLink></defLink>
    <defAuthor></defAuthor>
    <defGuid></defGuid>
    <defGuidIsPermaLink>True</defGuidIsPermaLink>
    <defCategory></defCategory>
    <defCategoryDomain></defCategoryDomain>
    <defSource></defSource>
    <defSourceUrl></defSourceUrl>
    <defEnclosureUrl></defEnclosureUrl>
    <defEnclosureLength></defEnclosureLength>
    <defEnclosureType></defEnclosureType>
    <defComments></defComments>
    <feedFtpServer></feedFtpServer>
    <feedFtpUsername></feedFtpUsername>
    <feedFtpPassword>066130</feedFtpPassword>
    <feedFtpMode>pasv</feedFtpMode>
    <feedFtpPath></feedFtpPath>
    <feedFtpFilename></feedFtpFilename>
    <feedFtpProtocol>ftp</feedFtpProtocol>
    <feedFtpPort></feedFtpPort>
    <imageFtpServer></imageFtpServer>
    <imageFtpUsername></imageFtpUsername>
    <imageFtpPassword></imageFtpPassword>
    <imageFtpMode>pasv</imageFtpMode>
    <imageFtpPath></imageFtpPath>
    <imageFtpFilename></imageFtpFilename>
    <imageFtpProtocol>ftp</imageFtpProtocol>
    <imageFtpPort></imageFtpPort>
  </feed>
</programSettings>)";
    // The raw literal uses bare LF, so a CR is inserted before each one to match the CR LF the
    // writer uses. The literal ends at </programSettings> with no newline, so the saved file must
    // end there too.
    std::string crlf;
    for (char c : expected) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    EXPECT_EQ(ReadAll(File("settings")), crlf);
}

// One row of the boolean table. Each bool is the value expected for that key after loading `text`,
// and the comments give the value a key falls back to when the text is no boolean.
struct BooleanCase {
    std::string name;
    std::string text;
    bool spell;              // fallback true
    bool disableSkins;       // fallback false
    bool feedFilenamesOnly;  // fallback false
    bool autoPubDate;        // fallback true
};
// Gives gtest the case name to print, instead of dumping the struct's bytes.
void PrintTo(const BooleanCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsBooleanTest : public ProgramSettingsTest, public testing::WithParamInterface<BooleanCase> {};

// Checks that -1, 1 and any case of "true" read as true, that 0 and "false" read as false, and
// that any other text gives each key its own fallback.
TEST_P(SettingsBooleanTest, ReadsNumbersTrueFalseAndElseTheKeysFallback) {
    const BooleanCase& c = GetParam();
    TProgramSettings s;
    // The opposite of each fallback, so a fallback is told apart from "left alone".
    s.SpellIgnoreAbbr = false;
    s.DisableSkins = true;
    s.FeedFilenamesOnly = true;
    const std::string v = c.text;
    // The same text goes into four keys, one of them inside <feed>, so the program-level reader
    // and the per-feed reader are both tested.
    ASSERT_EQ(LoadChildren(s, "<spellIgnoreAbbr>" + v + "</spellIgnoreAbbr><disableSkins>" + v +
                                  "</disableSkins><feedFilenamesOnly>" + v + "</feedFilenamesOnly><feed><autoPubDate>" +
                                  v + "</autoPubDate></feed>"),
              feed::kLoaded);
    EXPECT_EQ(s.SpellIgnoreAbbr, c.spell);
    EXPECT_EQ(s.DisableSkins, c.disableSkins);
    EXPECT_EQ(s.FeedFilenamesOnly, c.feedFilenamesOnly);
    // The <feed> element creates a feed even though it has no localFile.
    ASSERT_EQ(s.Feeds.size(), 1u);
    EXPECT_EQ(s.Feeds[0]->AutoPubDate, c.autoPubDate);
}

// In the "Yes" and "Empty" rows the keys differ: the spell key and autoPubDate fall back to true,
// while disableSkins and feedFilenamesOnly fall back to false, which also undoes the true set
// before the load.
const BooleanCase kBooleanCases[] = {
    {"MinusOne", "-1", true, true, true, true},
    {"Zero", "0", false, false, false, false},
    {"One", "1", true, true, true, true},
    {"UpperTrue", "TRUE", true, true, true, true},
    {"LowerFalse", "false", false, false, false, false},
    {"Yes", "yes", true, false, false, true},
    {"Empty", "", true, false, false, true},
};
// CaseName turns each row's `name` into the test name, such as Values/SettingsBooleanTest.Yes.
INSTANTIATE_TEST_SUITE_P(Values, SettingsBooleanTest, testing::ValuesIn(kBooleanCases),
                         feed::test::CaseName<BooleanCase>);

// One row of the bad-value table; `check` is optional, and nullptr means the common checks in the
// test body are enough.
struct BadValueCase {
    std::string name;
    std::string element;  // stands between a key that is read and one that is not
    std::function<void(const TProgramSettings&)> check;
};
void PrintTo(const BadValueCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsBadValueTest : public ProgramSettingsTest, public testing::WithParamInterface<BadValueCase> {};

// Checks that a bad value ends the whole load with kUnexpected: keys read before it keep their
// values, and keys and feeds after it are not read.
TEST_P(SettingsBadValueTest, StopsReadingAtTheValue) {
    const BadValueCase& c = GetParam();
    TProgramSettings s;
    EXPECT_EQ(LoadChildren(s, "<skin>before</skin><feedSmartDateDate>3</feedSmartDateDate>" + c.element +
                                  "<itemSmartDateDate>4</itemSmartDateDate><defFeedLanguage>after</defFeedLanguage>"
                                  "<feed><localFile>late.xml</localFile></feed>"),
              feed::kUnexpected);
    // "before" and 3 come before the bad element, so they were read.
    EXPECT_EQ(s.Skin, "before");
    EXPECT_EQ(s.FeedSmartDateDate, 3);
    // itemSmartDateDate 4 and defFeedLanguage "after" come after the bad element, so they keep
    // their defaults.
    EXPECT_EQ(s.ItemSmartDateDate, 0);
    EXPECT_EQ(s.DefFeedLanguage, "");
    // A loop rather than a size check, because the InsideAFeed case adds a feed of its own.
    for (const auto& info : s.Feeds) EXPECT_NE(info->LocalFile, "late.xml");
    if (c.check) c.check(s);
}

// Number keys stop the read on a word, an empty value, a fraction, or a number too big for an int.
const BadValueCase kBadValueCases[] = {
    {"SmartDateWord", "<feedSmartDateDateX>x</feedSmartDateDateX><feedSmartDateTime>5</feedSmartDateTime>",
     [](const TProgramSettings& s) {
         // "x" stops the read, so feedSmartDateDateX keeps its default 1 and the 5 that follows it
         // is never read.
         EXPECT_EQ(s.FeedSmartDateDateX, 1);
         EXPECT_EQ(s.FeedSmartDateTime, 0);
     }},
    {"SmartDateEmpty", "<itemSmartDateTime></itemSmartDateTime>", nullptr},
    {"SmartDateFraction", "<itemSmartDateDateX>1.5</itemSmartDateDateX>", nullptr},
    {"SmartDateTooLarge", "<itemSmartDateDateX>99999999999</itemSmartDateDateX>", nullptr},
    {"HourTwentyFive", "<defFeedSkipHours><hour>3</hour><hour>25</hour><hour>5</hour></defFeedSkipHours>",
     [](const TProgramSettings& s) {
         EXPECT_TRUE(s.DefFeedSkipHours(3));
         EXPECT_FALSE(s.DefFeedSkipHours(5));
     }},
    {"HourNegative", "<defFeedSkipHours><hour>-1</hour></defFeedSkipHours>", nullptr},
    {"HourWord", "<defFeedSkipHours><hour>x</hour></defFeedSkipHours>", nullptr},
    {"UnknownDay", "<defFeedSkipDays><day>monday</day><day>Funday</day><day>Friday</day></defFeedSkipDays>",
     [](const TProgramSettings& s) {
         EXPECT_TRUE(s.DefFeedSkipDays(1));
         EXPECT_FALSE(s.DefFeedSkipDays(5));
     }},
    // A feed whose reading stops keeps what was read of it.
    {"InsideAFeed",
     "<feed><localFile>a.xml</localFile><feedSmartDateDateX>2</feedSmartDateDateX>"
     "<itemSmartDateDate>?</itemSmartDateDate><defLink>lost</defLink></feed>",
     [](const TProgramSettings& s) {
         // The feed is still in the list even though its read stopped at "?". localFile and
         // feedSmartDateDateX were read before the bad value, and defLink after it was not.
         ASSERT_EQ(s.Feeds.size(), 1u);
         EXPECT_EQ(s.Feeds[0]->LocalFile, "a.xml");
         EXPECT_EQ(s.Feeds[0]->FeedSmartDateDateX, 2);
         EXPECT_EQ(s.Feeds[0]->DefLink, "");
     }},
};
INSTANTIATE_TEST_SUITE_P(Values, SettingsBadValueTest, testing::ValuesIn(kBadValueCases),
                         feed::test::CaseName<BadValueCase>);

// Checks that the root name doesn't matter, that key names match in any case, that a later
// duplicate overrides an earlier one, that unknown elements and comments are skipped, and that
// blanks around numbers and day names are ignored.
TEST_F(ProgramSettingsTest, ReadsKeysInAnyCaseLastOneWinsUnknownIgnored) {
    TProgramSettings s;
    const std::string path = File("settings");
    WriteAll(path,
             "<?xml version=\"1.0\"?>\n<anyRoot><SKIN>first</SKIN><skin>second</skin><LASTOPENPATH>p</LASTOPENPATH>"
             "<unknownKey>z</unknownKey><!-- note --><defFeedSkipHours> <hour> 24 </hour> </defFeedSkipHours>"
             "<defFeedSkipDays><!-- none --><DAY>SATURDAY</DAY></defFeedSkipDays>"
             "<Feed><LOCALFILE>x.xml</LOCALFILE><FEEDFTPPASSWORD>066130</FEEDFTPPASSWORD></Feed>"
             "<feed><remoteFile>http://example.com/</remoteFile></feed></anyRoot>");
    EXPECT_EQ(s.LoadFromFile(path), feed::kLoaded);
    EXPECT_EQ(s.Skin, "second");
    EXPECT_EQ(s.LastOpenPath, "p");
    // " 24 " is read as hour 24 once the blanks are trimmed.
    EXPECT_TRUE(s.DefFeedSkipHours(24));
    EXPECT_TRUE(s.DefFeedSkipDays(6));
    ASSERT_EQ(s.Feeds.size(), 2u);
    EXPECT_EQ(s.Feeds[0]->LocalFile, "x.xml");
    // The scrambled "066130" is unscrambled to "AB" as it is read.
    EXPECT_EQ(s.Feeds[0]->FeedFtp.Password, "AB");
    // Kept in the list although it has no file.
    EXPECT_EQ(s.Feeds[1]->LocalFile, "");
    EXPECT_EQ(s.Feeds[1]->RemoteFile, "http://example.com/");
}

// Unlike smart-date numbers, a bad window value doesn't stop the read: the field becomes -1 and
// reading goes on to later keys.
TEST_F(ProgramSettingsTest, WindowValuesThatAreNoNumbersMeanNoPlace) {
    TProgramSettings s;
    s.MainPlace = {10, 20, 30, 40};
    s.FtpPlace.Width = 50;
    s.SymbolPlace.Height = 60;
    ASSERT_EQ(LoadChildren(s, "<windows><mainTop>abc</mainTop><mainLeft>12</mainLeft><mainHeight>7px</mainHeight>"
                              "<ftpWidth></ftpWidth><symbolHeight>99999999999</symbolHeight>"
                              "<searchTop>-25</searchTop></windows><skin>after</skin>"),
              feed::kLoaded);
    // Each bad value gives -1: a word ("abc"), a number with a unit ("7px"), an empty value, and a
    // number too big for an int.
    EXPECT_EQ(s.MainPlace.Top, -1);
    EXPECT_EQ(s.MainPlace.Left, 12);
    EXPECT_EQ(s.MainPlace.Height, -1);
    // The file has no mainWidth, so the 40 set before the load stays.
    EXPECT_EQ(s.MainPlace.Width, 40);
    EXPECT_EQ(s.FtpPlace.Width, -1);
    EXPECT_EQ(s.SymbolPlace.Height, -1);
    // A negative number is a valid position and is kept.
    EXPECT_EQ(s.Place("search").Top, -25);
    EXPECT_EQ(s.Skin, "after");
}

TEST_F(ProgramSettingsTest, PlacesAndSkipFlagsCheckTheirNamesAndIndexes) {
    TProgramSettings s;
    // Place() matches names in any case and returns the member itself, not a copy.
    EXPECT_EQ(&s.Place("ftp"), &s.FtpPlace);
    EXPECT_EQ(&s.Place("HTMLEDIT"), &s.HtmlEditPlace);
    // An unknown window name throws instead of creating a new place.
    EXPECT_THROW(s.Place("mainWindow"), std::out_of_range);
    // Hours go from 0 to 24 and days from 0 to 6; an index outside these ranges throws for both
    // reading and setting.
    EXPECT_THROW(s.DefFeedSkipHours(25), std::out_of_range);
    EXPECT_THROW(s.SetDefFeedSkipHours(-1, true), std::out_of_range);
    EXPECT_THROW(s.DefFeedSkipDays(7), std::out_of_range);
    EXPECT_THROW(s.SetDefFeedSkipDays(-1, true), std::out_of_range);
    s.SetDefFeedSkipHours(24, true);
    EXPECT_TRUE(s.DefFeedSkipHours(24));
}

// One row of the skip-writing table: the days and hours to set, and the exact text expected
// between itemSmartDateTime and defFeedLanguage.
struct SkipCase {
    std::string name;
    std::vector<int> days;
    std::vector<int> hours;
    std::string expected;  // the skip elements as written, empty for none
};
void PrintTo(const SkipCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsSkipWriteTest : public ProgramSettingsTest, public testing::WithParamInterface<SkipCase> {};

TEST_P(SettingsSkipWriteTest, WritesOnlyWhatIsSet) {
    const SkipCase& c = GetParam();
    TProgramSettings s;
    for (int d : c.days) s.SetDefFeedSkipDays(d, true);
    for (int h : c.hours) s.SetDefFeedSkipHours(h, true);
    ASSERT_TRUE(s.SaveToFile(File("settings")));
    const std::string text = ReadAll(File("settings"));
    // The skip elements are written between these two keys, so the test cuts out that span. For
    // the Nothing case, `from + before.size()` equals `to`, and the span is "".
    const std::string before = "<itemSmartDateTime>0</itemSmartDateTime>\r\n";
    const size_t from = text.find(before);
    const size_t to = text.find("  <defFeedLanguage>");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(text.substr(from + before.size(), to - from - before.size()), c.expected);
}

// Hour 24 can be set but is never written, either alone or among other hours. Days and hours are
// written in ascending order whatever order they were set in, and days come before hours.
const SkipCase kSkipCases[] = {
    {"Nothing", {}, {}, ""},
    {"HourTwentyFourAlone", {}, {24}, ""},
    {"DaysOnly",
     {6, 0},
     {},
     "  <defFeedSkipDays>\r\n    <day>Sunday</day>\r\n    <day>Saturday</day>\r\n  </defFeedSkipDays>\r\n"},
    {"HoursAscendingWithoutTwentyFour",
     {},
     {23, 24, 0, 9},
     "  <defFeedSkipHours>\r\n    <hour>0</hour>\r\n    <hour>9</hour>\r\n    <hour>23</hour>\r\n"
     "  </defFeedSkipHours>\r\n"},
    {"DaysThenHours",
     {3},
     {12},
     "  <defFeedSkipDays>\r\n    <day>Wednesday</day>\r\n  </defFeedSkipDays>\r\n"
     "  <defFeedSkipHours>\r\n    <hour>12</hour>\r\n  </defFeedSkipHours>\r\n"},
};
INSTANTIATE_TEST_SUITE_P(Values, SettingsSkipWriteTest, testing::ValuesIn(kSkipCases), feed::test::CaseName<SkipCase>);

// Feeds with an empty LocalFile are dropped on save. The others keep their order, and RemoteFile
// checks that the entries didn't shift.
TEST_F(ProgramSettingsTest, FeedWithoutLocalFileIsDroppedOnSave) {
    TProgramSettings s;
    for (const char* file : {"one.xml", "", "three.xml"}) {
        auto info = std::make_unique<TFeedInfo>();
        info->LocalFile = file;
        info->RemoteFile = std::string("http://example.com/") + file;
        s.Feeds.push_back(std::move(info));
    }
    ASSERT_TRUE(s.SaveToFile(File("settings")));
    TProgramSettings read;
    ASSERT_EQ(read.LoadFromFile(File("settings")), feed::kLoaded);
    ASSERT_EQ(read.Feeds.size(), 2u);
    EXPECT_EQ(read.Feeds[0]->LocalFile, "one.xml");
    EXPECT_EQ(read.Feeds[1]->LocalFile, "three.xml");
    EXPECT_EQ(read.Feeds[1]->RemoteFile, "http://example.com/three.xml");
}

// One row of the first-run table; `sample` says whether Feeds/sample.xml exists in the program
// folder.
struct FirstRunCase {
    std::string name;
    std::string settingsBytes;  // empty: no settings file
    bool sample;
};
void PrintTo(const FirstRunCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsFirstRunTest : public ProgramSettingsTest, public testing::WithParamInterface<FirstRunCase> {};

// When there is no settings file or the file can't be read, LoadFromFile reports kUnexpected, and
// the settings equal a fresh object. The only difference is one feed pointing at the sample file,
// added when that file exists.
TEST_P(SettingsFirstRunTest, KeepsDefaultsAndFindsTheSample) {
    const FirstRunCase& c = GetParam();
    if (c.sample) {
        fs::create_directories(dir_.Path() / "Feeds");
        WriteAll(File("Feeds/sample.xml"), "<rss version=\"2.0\"><channel></channel></rss>");
    }
    // An empty string means no file is written at all. The ZeroBytes case in the damage table
    // writes an empty file instead.
    if (!c.settingsBytes.empty()) WriteAll(File("settings"), c.settingsBytes);
    TProgramSettings s;
    EXPECT_EQ(s.LoadFromFile(File("settings")), feed::kUnexpected);
    // The expected object is built in a lambda, so the sample feed is added only in the cases that
    // have it.
    ExpectSameSettings(s, [&] {
        TProgramSettings fresh;
        if (c.sample) {
            fresh.Feeds.push_back(std::make_unique<TFeedInfo>());
            fresh.Feeds.back()->LocalFile = Folder() + "Feeds/sample.xml";
        }
        return fresh;
    }());
}

const FirstRunCase kFirstRunCases[] = {
    {"NoFileWithSample", "", true},
    {"NoFileWithoutSample", "", false},
    {"NotXmlWithoutSample", "this is no settings file", false},
    {"MismatchedTagsWithSample", "<programSettings><skin>x</lastOpenPath></programSettings>", true},
};
INSTANTIATE_TEST_SUITE_P(Values, SettingsFirstRunTest, testing::ValuesIn(kFirstRunCases),
                         feed::test::CaseName<FirstRunCase>);

// A settings file as the program writes it, with feeds a.xml .. e.xml, to be damaged.
std::string WholeSettingsText(const std::string& folder) {
    TProgramSettings s;
    s.Skin = "my skin";
    s.DefFeedTtl = "60";
    for (const char* name : {"a.xml", "b.xml", "c.xml", "d.xml", "e.xml"}) {
        s.Feeds.push_back(std::make_unique<TFeedInfo>());
        s.Feeds.back()->LocalFile = name;
        s.Feeds.back()->FeedFtp.Server = std::string("ftp.") + name;
    }
    EXPECT_TRUE(s.SaveToFile(folder + "whole"));
    return ReadAll(folder + "whole");
}

// One row of the damage table: how to damage the text, which feeds must come back, and whether the
// early keys survive.
struct DamageCase {
    std::string name;
    // Turns the whole text into the damaged one.
    std::function<std::string(const std::string&)> damage;
    std::vector<std::string> feeds;  // the LocalFile of each feed read back, in order
    // True when Skin and DefFeedTtl come back and KeysRecovered is above zero.
    bool keys;                       // the settings before the feeds come back
};
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

// Where the n-th (0-based) feed entry starts.
size_t FeedStart(const std::string& text, int n) {
    size_t at = text.find("<feed>");
    while (n-- > 0) at = text.find("<feed>", at + 1);
    return at;
}

const DamageCase kDamageCases[] = {
    {"CutInTheThirdFeed", [](const std::string& t) { return t.substr(0, FeedStart(t, 2) + 40); },
     {"a.xml", "b.xml"}, true},
    {"CutAfterTheLastFeed", [](const std::string& t) { return t.substr(0, t.rfind("</programSettings>")); },
     {"a.xml", "b.xml", "c.xml", "d.xml", "e.xml"}, true},
    {"GarbageInTheSecondFeed",
     [](const std::string& t) {
         std::string d = t;
         // The literal operator keeps the NUL inside and counts the bytes itself.
         using namespace std::string_literals;
         d.insert(FeedStart(t, 1) + 30, "\x01<\xff\x00<</>garbage"s);
         return d;
     },
     {"a.xml", "c.xml", "d.xml", "e.xml"}, true},
    {"MismatchedTagBeforeTheFeeds",
     [](const std::string& t) {
         std::string d = t;
         const size_t skin = d.find("</skin>");
         // 7 is the length of "</skin>"; the replacement has the same length, so the rest of the
         // file doesn't move.
         d.replace(skin, 7, "</skim>");
         return d;
     },
     {"a.xml", "b.xml", "c.xml", "d.xml", "e.xml"}, false},
    {"ZeroBytes", [](const std::string&) { return std::string(); }, {"sample"}, false},
    {"RandomBytes", [](const std::string&) { return std::string("\x8b\x1f\x00\x00\xfe<\x07>", 8); }, {"sample"}, false},
};

class SettingsDamageTest : public ProgramSettingsTest, public testing::WithParamInterface<DamageCase> {};

// A damaged file gives back every setting before the damage and every whole
// feed entry; the sample stands in only when no feed came back.
TEST_P(SettingsDamageTest, ReadsWhatIsWhole) {
    const DamageCase& c = GetParam();
    fs::create_directories(dir_.Path() / "Feeds");
    WriteAll(File("Feeds/sample.xml"), "<rss version=\"2.0\"><channel></channel></rss>");
    WriteAll(File("settings"), c.damage(WholeSettingsText(Folder())));

    TProgramSettings s;
    TSettingsRecovery recovery;
    EXPECT_EQ(s.LoadFromFile(File("settings"), &recovery), feed::kUnexpected);
    EXPECT_TRUE(recovery.Damaged);
    std::vector<std::string> feeds;
    for (const auto& info : s.Feeds)
        feeds.push_back(info->LocalFile == Folder() + "Feeds/sample.xml" ? "sample" : info->LocalFile);
    EXPECT_EQ(feeds, c.feeds);
    // Only when real feeds came back: they must be counted, and the first one must carry its own
    // FTP server.
    if (c.feeds != std::vector<std::string>{"sample"}) {
        EXPECT_EQ(recovery.FeedsRecovered, static_cast<int>(c.feeds.size()));
        EXPECT_EQ(s.Feeds.front()->FeedFtp.Server, "ftp." + c.feeds.front());
    }
    EXPECT_EQ(s.Skin == "my skin" && s.DefFeedTtl == "60", c.keys);
    EXPECT_EQ(recovery.KeysRecovered > 0, c.keys);
}

INSTANTIATE_TEST_SUITE_P(Values, SettingsDamageTest, testing::ValuesIn(kDamageCases), feed::test::CaseName<DamageCase>);

// LoadSettings reports damage through the global SettingsDamage. It copies the damaged bytes next
// to the settings file and returns false; a clean load returns true and clears the damage.
TEST_F(ProgramSettingsTest, ADamagedFileIsKeptAsideAndNeverOverwrittenByALaterDamage) {
    const std::string whole = WholeSettingsText(Folder());
    // `first` ends at the second feed, so it holds one whole feed; `second` ends at the fourth
    // feed and holds three.
    const std::string first = whole.substr(0, FeedStart(whole, 1));
    const std::string second = whole.substr(0, FeedStart(whole, 3));

    WriteAll(File("settings"), first);
    TProgramSettings s;
    EXPECT_FALSE(LoadSettings(s));
    ASSERT_TRUE(SettingsDamage.Damaged);
    EXPECT_EQ(SettingsDamage.CopyPath, File("settings.damaged"));
    EXPECT_EQ(ReadAll(File("settings.damaged")), first);
    const std::string warning = SettingsDamageText(SettingsDamage);
    EXPECT_NE(warning.find("damaged"), std::string::npos) << warning;
    // The warning names the number of recovered feeds and the path of the copy.
    EXPECT_NE(warning.find("1 feed of the feed list"), std::string::npos) << warning;
    EXPECT_NE(warning.find(File("settings.damaged")), std::string::npos) << warning;

    // Saving keeps what was recovered; the copy stays as it was.
    ASSERT_TRUE(SaveSettings(s));
    TProgramSettings again;
    EXPECT_TRUE(LoadSettings(again));
    EXPECT_FALSE(SettingsDamage.Damaged);
    EXPECT_EQ(SettingsDamageText(SettingsDamage), "");
    ASSERT_EQ(again.Feeds.size(), 1u);
    EXPECT_EQ(again.Skin, "my skin");

    // A second damaged load goes to settings.damaged.2, and the first copy keeps its bytes.
    WriteAll(File("settings"), second);
    TProgramSettings third;
    EXPECT_FALSE(LoadSettings(third));
    EXPECT_EQ(SettingsDamage.CopyPath, File("settings.damaged.2"));
    EXPECT_EQ(ReadAll(File("settings.damaged")), first);
    EXPECT_EQ(ReadAll(File("settings.damaged.2")), second);
    EXPECT_EQ(third.Feeds.size(), 3u);
}

// When only settings.ini exists, LoadSettings reads it and renames it to settings.
TEST_F(ProgramSettingsTest, OldSettingsIniIsRenamedAndRead) {
    WriteAll(File("settings.ini"), "<programSettings><skin>legacy</skin></programSettings>");
    TProgramSettings s;
    EXPECT_TRUE(LoadSettings(s));
    EXPECT_EQ(s.Skin, "legacy");
    EXPECT_TRUE(fs::exists(File("settings")));
    EXPECT_FALSE(fs::exists(File("settings.ini")));
}

// When settings already exists, it is read and settings.ini stays where it is.
TEST_F(ProgramSettingsTest, SettingsIniIsLeftAloneWhenSettingsExist) {
    WriteAll(File("settings.ini"), "<programSettings><skin>legacy</skin></programSettings>");
    WriteAll(File("settings"), "<programSettings><skin>current</skin></programSettings>");
    TProgramSettings s;
    EXPECT_TRUE(LoadSettings(s));
    EXPECT_EQ(s.Skin, "current");
    EXPECT_TRUE(fs::exists(File("settings.ini")));
}

TEST_F(ProgramSettingsTest, GlobalSettingsAreSavedToAndLoadedFromTheProgramFolder) {
    // With the global Settings empty, SaveSettings() and LoadSettings() both return false.
    Settings.reset();
    EXPECT_FALSE(SaveSettings());
    EXPECT_FALSE(LoadSettings());

    Settings = std::make_unique<TProgramSettings>();
    Settings->DefFeedTtl = "60";
    EXPECT_TRUE(SaveSettings());
    Settings = std::make_unique<TProgramSettings>();
    EXPECT_TRUE(LoadSettings());
    EXPECT_EQ(Settings->DefFeedTtl, "60");
    // Reset so the global doesn't carry over into other tests.
    Settings.reset();
}

TEST_F(ProgramSettingsTest, FailedSaveReportsThreeAndLeavesTheTargetAlone) {
    TProgramSettings s;
    // Saving into a folder that doesn't exist fails and doesn't create the folder.
    EXPECT_FALSE(s.SaveToFile(File("missing-folder/settings")));
    EXPECT_FALSE(fs::exists(File("missing-folder")));

    // A folder in the way cannot be replaced by the file.
    fs::create_directories(dir_.Path() / "settings" / "keep");
    EXPECT_FALSE(s.SaveToFile(File("settings")));
    EXPECT_TRUE(fs::is_directory(dir_.Path() / "settings" / "keep"));
    // No temporary file left behind.
    size_t entries = 0;
    // The only entry left is the "settings" directory, so the failed save left no temporary file
    // in the folder.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_.Path())) ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST_F(ProgramSettingsTest, SaveReplacesTheWholeOldFile) {
    // An old file much longer than a default save, so any leftover tail would show.
    WriteAll(File("settings"), std::string(100000, 'x'));
    TProgramSettings s;
    ASSERT_TRUE(s.SaveToFile(File("settings")));
    TProgramSettings read;
    EXPECT_EQ(read.LoadFromFile(File("settings")), feed::kLoaded);
    // `'x' + std::string(10, 'x')` is a run of eleven x's; none may remain once the new, shorter
    // text has replaced the file.
    EXPECT_EQ(ReadAll(File("settings")).find('x' + std::string(10, 'x')), std::string::npos);
}

// A file that declares windows-1252 is converted to UTF-8 as it is read. The expected values show
// 0xA9 read as © and 0x80 as €.
TEST_F(ProgramSettingsTest, ReadsAnOlderWindows1252File) {
    // 0xE9 is "é" in Windows-1252; "151" is the scrambled byte 0xE9.
    WriteAll(File("settings"),
             "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<programSettings>\r\n"
             "  <skin>C:\\Caf\xE9\\Skin.ini</skin>\r\n  <lastFtpPassword>151</lastFtpPassword>\r\n"
             "  <defFeedCopyright>\xA9 2005 \x80</defFeedCopyright>\r\n</programSettings>\r\n");
    TProgramSettings s;
    EXPECT_EQ(s.LoadFromFile(File("settings")), feed::kLoaded);
    EXPECT_EQ(s.Skin, "C:\\Café\\Skin.ini");
    EXPECT_EQ(s.LastFtpPassword, "é");
    EXPECT_EQ(s.DefFeedCopyright, "© 2005 €");
}

// With no encoding declared, a byte that is not valid UTF-8 is read as Windows-1252: 0xE9 becomes
// é.
TEST_F(ProgramSettingsTest, ReadsEightBitBytesWithoutDeclaredEncodingAsWindows1252) {
    WriteAll(File("settings"), "<programSettings><defItemAuthor>Jos\xE9</defItemAuthor></programSettings>");
    TProgramSettings s;
    EXPECT_EQ(s.LoadFromFile(File("settings")), feed::kLoaded);
    EXPECT_EQ(s.DefItemAuthor, "José");
}

// Each byte is written as three decimal digits of its bit-reversed value, starting with the last
// byte: 0x01 gives 128, and 0xFF and 0x00 reverse to themselves.
TEST(PasswordScrambleTest, ScramblesEachByteReversedLastByteFirst) {
    EXPECT_EQ(ScramblePassword("AB"), "066130");
    EXPECT_EQ(ScramblePassword(""), "");
    EXPECT_EQ(ScramblePassword(std::string(1, '\x01')), "128");
    EXPECT_EQ(ScramblePassword(std::string(1, '\xFF')), "255");
    EXPECT_EQ(ScramblePassword(std::string(1, '\0')), "000");
    // UTF-8 bytes: "é" is C3 A9; A9 reversed is 149, C3 reversed is 195.
    EXPECT_EQ(ScramblePassword("é"), "149195");
}

TEST(PasswordScrambleTest, RoundTrips) {
    // Covers multibyte UTF-8, an emoji, markup and a trailing blank. Each scrambled string must be
    // three digits per byte and unscramble back to the same bytes.
    for (const std::string password : {"", "A", "secret", "pässwörd", "<&\"'>", "日本語 🙂", "with blank "}) {
        SCOPED_TRACE(password);
        const std::string scrambled = ScramblePassword(password);
        EXPECT_EQ(scrambled.size(), password.size() * 3);
        EXPECT_EQ(UnscramblePassword(scrambled), password);
    }
}

// One row of the unscramble table: scrambled text in, expected password bytes out.
struct UnscrambleCase {
    std::string name;
    std::string scrambled;
    std::string password;
};
void PrintTo(const UnscrambleCase& c, std::ostream* os) {
    *os << c.name;
}

class UnscrambleTest : public testing::TestWithParam<UnscrambleCase> {};

TEST_P(UnscrambleTest, Reads) {
    EXPECT_EQ(UnscramblePassword(GetParam().scrambled), GetParam().password);
}

// Digits after the last full group of three are ignored ("06" and the "12" of "06613012"). A group
// that is no number counts as 0, so "abc" gives a NUL byte.
const UnscrambleCase kUnscrambleCases[] = {
    {"Example", "066130", "AB"},
    {"Empty", "", ""},
    {"ShortOfAGroup", "06", ""},
    {"CharactersAfterTheLastGroupIgnored", "06613012", "AB"},
    {"NoNumberCountsAsZero", "abc130", std::string("A") + '\0'},
    {"AboveByteUsesLowEightBits", "322130", "AB"},  // 322 = 256 + 66
    {"OldWindows1252Byte", "151", "é"},
    {"StrayByteAboveSeven", "999", "ç"},  // 999 & 255 = 0xE7, its own reverse; read as Windows-1252
};
INSTANTIATE_TEST_SUITE_P(Values, UnscrambleTest, testing::ValuesIn(kUnscrambleCases),
                         feed::test::CaseName<UnscrambleCase>);


// Upload protocol and port are saved and read back, both program-wide and per feed. A file without
// those keys gives protocol "ftp" and an empty port.
TEST_F(ProgramSettingsTest, UploadProtocolAndPortSurviveAndAreFtpWhenMissing) {
    TProgramSettings written;
    written.LastFtpProtocol = "sftp";
    written.LastFtpPort = "2222";
    auto info = std::make_unique<TFeedInfo>();
    info->LocalFile = "/home/me/news.xml";
    info->FeedFtp.Protocol = "ftps";
    info->FeedFtp.Port = "990";
    info->ImageFtp.Protocol = "sftp";
    written.Feeds.push_back(std::move(info));
    ASSERT_TRUE(written.SaveToFile(File("settings")));
    TProgramSettings read;
    ASSERT_EQ(read.LoadFromFile(File("settings")), feed::kLoaded);
    EXPECT_EQ(read.LastFtpProtocol, "sftp");
    EXPECT_EQ(read.LastFtpPort, "2222");
    ASSERT_EQ(read.Feeds.size(), 1u);
    EXPECT_EQ(read.Feeds[0]->FeedFtp.Protocol, "ftps");
    EXPECT_EQ(read.Feeds[0]->FeedFtp.Port, "990");
    EXPECT_EQ(read.Feeds[0]->ImageFtp.Protocol, "sftp");

    // A file written before these keys existed.
    TProgramSettings older;
    // Written without any protocol or port keys; the checks below expect "ftp" for the protocols
    // and "" for the port.
    ASSERT_EQ(LoadChildren(older, "<lastFtpServer>h</lastFtpServer><feed><localFile>a.xml</localFile>"
                                  "<feedFtpServer>h</feedFtpServer></feed>"),
              feed::kLoaded);
    EXPECT_EQ(older.LastFtpProtocol, "ftp");
    ASSERT_EQ(older.Feeds.size(), 1u);
    EXPECT_EQ(older.Feeds[0]->FeedFtp.Protocol, "ftp");
    EXPECT_EQ(older.Feeds[0]->ImageFtp.Protocol, "ftp");
    EXPECT_EQ(older.Feeds[0]->FeedFtp.Port, "");
}

}  // namespace
}  // namespace core
