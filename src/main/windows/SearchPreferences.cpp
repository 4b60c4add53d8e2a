// The ways into the search and preferences windows.
#include "MainPages.h"
#include "TToolWindows.h"

void TToolWindows::ShowSearch() {
    main_.dlgMessage->Execute(TMsgKind::Information, TMsgButtons::Ok, "Search is not available yet.");
}

void TToolWindows::ShowPreferences() {
    main_.dlgMessage->Execute(TMsgKind::Information, TMsgButtons::Ok, "Preferences are not available yet.");
}
