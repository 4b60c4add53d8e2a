// Tab from the last control of each sub-page goes on to the next control of
// the window, never back to the first field of the page.
#include <QTabBar>
#include <QTabWidget>

#include "MainWindowFixture.h"
#include "../support/CaseNames.h"

namespace main_test {
namespace {
using test_support::operator<<;

struct TabCase {
    std::string name;
    const char* page;     // the main tab
    const char* subPage;  // the sub-page shown
    const char* last;     // its last control
    const char* next;     // where Tab goes from there
};

class TabOrderTest : public MainWindowTest, public testing::WithParamInterface<TabCase> {};

TEST_P(TabOrderTest, TabLeavesTheSubPageForTheNextControl) {
    const TabCase& c = GetParam();
    ShowWindow();
    ShowFeedText("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>T</title>"
                 "<item><title>One</title></item></channel></rss>");
    form->pgcMain->setCurrentWidget(Find<QWidget>(c.page));
    // The sub-page and every page it sits in are shown.
    for (QWidget* page = Find<QWidget>(c.subPage); page && page->parentWidget(); page = page->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget())) tabs->setCurrentWidget(page);
    QWidget* last = Find<QWidget>(c.last);
    last->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), last);
    QTest::keyClick(last, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // A tab control takes the focus on its tab bar.
    QWidget* next = Find<QWidget>(c.next);
    if (auto* tabs = qobject_cast<QTabWidget*>(next)) next = tabs->findChild<QTabBar*>();
    QWidget* got = QApplication::focusWidget();
    EXPECT_EQ(got, next) << got->objectName().toStdString() << " in "
                         << (got->parentWidget() ? got->parentWidget()->objectName().toStdString() : "");
}

INSTANTIATE_TEST_SUITE_P(
    Pages, TabOrderTest,
    testing::Values(
        TabCase{"FeedRequired", "tabFeeds", "tabFeedsRequired", "btnFeedSmartDate", "chkFeedAutoDate"},
        TabCase{"FeedOptional", "tabFeeds", "tabFeedsOptional", "edtFeedTtl", "chkFeedAutoDate"},
        TabCase{"FeedPodcast", "tabFeeds", "tabFeedsPodcast", "cmbFeedItunesType", "chkFeedAutoDate"},
        TabCase{"AutoDateToItsPage", "tabFeeds", "tabFeedsRequired", "chkFeedAutoDate", "pgcMain"},
        TabCase{"ItemRequired", "tabItems", "tabItemsRequired", "btnItemSmartDate", "pgcMain"},
        TabCase{"ItemOptional", "tabItems", "tabItemsOptional", "edtItemComments", "pgcMain"},
        TabCase{"ItemPodcast", "tabItems", "tabItemsPodcast", "edtItemContentEncoded", "pgcMain"},
        TabCase{"Image", "tabImages", "tabImagesImage", "edtImageHeight", "pgcMain"},
        TabCase{"ImageCrop", "tabImages", "tabImageCrop", "btnImageCrop", "pgcMain"}),
    feed::test::CaseName<TabCase>);

}  // namespace
}  // namespace main_test
