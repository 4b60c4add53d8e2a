#pragma once
// A main window over a program folder of its own, for the tool windows that
// work on it (search, preferences). Controls are found by their names only.

#include <QApplication>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "MainPages.h"
#include "core/Globals.h"
#include "core/ProgramFolder.h"
#include "core/ProgramSettings.h"
#include "feed/FeedModel.h"
#include "feed/TestSupport.h"
#include "ui/DialogSeams.h"
#include "ui/TextField.h"

namespace tools_test {

namespace fs = std::filesystem;

class MainToolTest : public testing::Test {
protected:
    void SetUp() override {
        SetDialogsScripted(true);
        const fs::path shipped = QUORVANE_PROGRAM_DIR;
        for (const char* name : {"Help", "Skins", "Feeds", "LanguageCodes.txt"}) {
            std::error_code ec;
            fs::copy(shipped / name, folder.Path() / name, fs::copy_options::recursive, ec);
        }
        BeforeGlobals();
        core::SetProgramFolder(folder.Path().string());
        core::InitGlobals();
        window = std::make_unique<TfrmMain>();
    }

    void TearDown() override {
        window.reset();
        core::SetProgramFolder("");
        SetDialogsScripted(false);
    }

    // Lets a test prepare the folder before the settings are read.
    virtual void BeforeGlobals() {}

    void ShowWindow() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Makes a feed read from XML text the open feed and fills every page from
    // it, as opening a file does; the feed counts as unchanged.
    void ShowFeedText(const std::string& xml, const std::string& localFile = "shown.xml") {
        auto shown = std::make_unique<feed::TFeed>();
        ASSERT_EQ(shown->LoadFromText(xml), feed::kLoaded);
        shown->FeedInfo->LocalFile = (folder.Path() / localFile).string();
        core::CurrentFeed = std::move(shown);
        window->Channel().ShowChannel();
        window->Image().FillImagePage();
        window->Items().ShowItemList();
        core::FeedChanged = false;
    }

    template <typename T>
    T* Find(const char* name) const {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QString FieldText(const char* name) const { return Find<TRichField>(name)->Text(); }

    feed::TFeedChannel& Channel() const { return *core::CurrentFeed->Channel; }

    feed::test::TempDir folder;
    std::unique_ptr<TfrmMain> window;
};

}  // namespace tools_test
