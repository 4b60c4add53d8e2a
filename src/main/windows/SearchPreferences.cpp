// The ways into the search and preferences windows.
#include "MainPages.h"
#include "TToolWindows.h"
#include "TfrmPreferences.h"
#include "TfrmSearch.h"

void TToolWindows::ShowSearch() {
    // Any existing direct child of this window class is reused, found by type rather than by
    // object name, so one instance is made on first use.
    auto* window = main_.findChild<TfrmSearch*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) window = new TfrmSearch(&main_);
    window->ShowSearch();
}

void TToolWindows::ShowPreferences() {
    auto* window = main_.findChild<TfrmPreferences*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) window = new TfrmPreferences(&main_);
    window->ShowModal();
}
