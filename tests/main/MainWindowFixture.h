#pragma once
// A main window over a program folder of its own: a temporary copy of the
// shipped program folder, dialogs answered by the test, globals made fresh.

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "MainPages.h"
#include "core/Globals.h"
#include "core/ProgramFolder.h"
#include "core/ProgramSettings.h"
#include "feed/TestSupport.h"
#include "support/QtPrinters.h"
#include "ui/DialogSeams.h"

namespace main_test {

namespace fs = std::filesystem;

// Copies the shipped program folder (help, skins, language list, sample feed).
inline void CopyProgramFolder(const fs::path& target) {
    const fs::path shipped = QUORVANE_PROGRAM_DIR;
    for (const char* name : {"Help", "Skins", "Feeds", "LanguageCodes.txt"}) {
        std::error_code ec;
        fs::copy(shipped / name, target / name, fs::copy_options::recursive, ec);
    }
}

// Polls until the condition holds or about five seconds have passed.
inline bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 500 && !condition(); ++i) QTest::qWait(10);
    return condition();
}

// Every control of the main window by its name, whichever page or editor
// holds it: the forms of the shell and of each page, and the two time pickers.
struct TMainForm : Ui::TfrmMain, Ui::TFeedsPage, TChannelEditorForm, Ui::TItemsPage, TItemEditorForm, Ui::TImagePage {
    explicit TMainForm(const ::TfrmMain& window) {
        static_cast<Ui::TfrmMain&>(*this) = *window.Form();
        static_cast<Ui::TFeedsPage&>(*this) = window.Feeds().Form();
        static_cast<TChannelEditorForm&>(*this) = window.Channel().Form();
        static_cast<Ui::TItemsPage&>(*this) = window.Items().Form();
        static_cast<TItemEditorForm&>(*this) = window.ItemEditor().Form();
        static_cast<Ui::TImagePage&>(*this) = window.Image().Form();
        const Ui::TTimePicker& feedTime = window.Channel().Date().TimePicker()->Form();
        const Ui::TTimePicker& itemTime = window.ItemEditor().Date().TimePicker()->Form();
        pnlFeedTimePicker = window.Channel().Date().TimePicker();
        edtFeedTimeHour = feedTime.edtTimeHour;
        edtFeedTimeMinute = feedTime.edtTimeMinute;
        edtFeedTimeSecond = feedTime.edtTimeSecond;
        EdtFeedTimeAmPm = feedTime.EdtTimeAmPm;
        pnlItemTimePicker = window.ItemEditor().Date().TimePicker();
        edtItemTimeHour = itemTime.edtTimeHour;
        edtItemTimeMinute = itemTime.edtTimeMinute;
        edtItemTimeSecond = itemTime.edtTimeSecond;
        EdtItemTimeAmPm = itemTime.EdtTimeAmPm;
    }
    QFrame* pnlFeedTimePicker;
    QLineEdit *edtFeedTimeHour, *edtFeedTimeMinute, *edtFeedTimeSecond, *EdtFeedTimeAmPm;
    QFrame* pnlItemTimePicker;
    QLineEdit *edtItemTimeHour, *edtItemTimeMinute, *edtItemTimeSecond, *EdtItemTimeAmPm;
};

// What a command visibly did: lines added to or removed from the two lists,
// boxes and dialogs shown, and whether the open feed's file was written.
struct TEffect {
    int feedLines = 0;
    int itemLines = 0;
    int messages = 0;
    int opens = 0;
    int saves = 0;
    int inputs = 0;
    bool written = false;
    bool operator==(const TEffect&) const = default;
};

inline void PrintTo(const TEffect& e, std::ostream* os) {
    *os << "{feedLines " << e.feedLines << ", itemLines " << e.itemLines << ", messages " << e.messages << ", opens "
        << e.opens << ", saves " << e.saves << ", inputs " << e.inputs << ", written " << e.written << "}";
}

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        SetDialogsScripted(true);
        CopyProgramFolder(folder.Path());
        BeforeGlobals();
        core::SetProgramFolder(folder.Path().string());
        core::InitGlobals();
        window = std::make_unique<TfrmMain>();
        mainForm = std::make_unique<TMainForm>(*window);
        form = mainForm.get();
    }

    void TearDown() override {
        mainForm.reset();
        window.reset();  // runs the shutdown: settings written, globals freed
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

    // Starts watching what the next commands do; Effect() tells it.
    void WatchEffects() {
        watched_ = Counts();
        watchedFile_ = core::CurrentFeed->FeedInfo->LocalFile;
        watchedTime_ = WriteTime(watchedFile_);
    }
    TEffect Effect() const {
        TEffect now = Counts();
        const TEffect& was = watched_;
        return {now.feedLines - was.feedLines, now.itemLines - was.itemLines, now.messages - was.messages,
                now.opens - was.opens,         now.saves - was.saves,         now.inputs - was.inputs,
                WriteTime(watchedFile_) != watchedTime_};
    }

    template <typename T>
    T* Find(const char* name) const {
        T* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    feed::test::TempDir folder;
    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<TMainForm> mainForm;

private:
    TEffect Counts() const {
        return {form->lstFeeds->count(),
                form->lstItems->count(),
                static_cast<int>(window->dlgMessage->shown.size()),
                static_cast<int>(window->dlgOpen->shown.size()),
                static_cast<int>(window->dlgSave->shown.size()),
                static_cast<int>(window->dlgInput->shown.size()),
                false};
    }
    static fs::file_time_type WriteTime(const std::string& file) {
        std::error_code ec;
        const fs::file_time_type time = fs::last_write_time(file, ec);
        return ec ? fs::file_time_type::min() : time;
    }
    TEffect watched_;
    std::string watchedFile_;
    fs::file_time_type watchedTime_;

public:
    TMainForm* form = nullptr;
};

}  // namespace main_test
