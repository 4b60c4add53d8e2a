#pragma once
// A main window over a program folder of its own, for the tool windows that
// work on it (search, preferences): the main window's own fixture, with two
// helpers those tests share.

#include <QString>

#include "feed/FeedModel.h"
#include "main/MainWindowFixture.h"
#include "ui/TextField.h"

namespace tools_test {

namespace fs = std::filesystem;

class MainToolTest : public main_test::MainWindowTest {
protected:
    // The text of the main window's field of that name.
    QString FieldText(const char* name) const { return Find<TRichField>(name)->Text(); }

    feed::TFeedChannel& Channel() const { return *core::CurrentFeed->Channel; }
};

}  // namespace tools_test
