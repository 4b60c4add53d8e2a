#pragma once
// Every control of the preferences window by its name: the window's form
// holds the menu and the tabs, and each page of the tabs has a form of its
// own, set up on that page in tab order.

#include "ui_TPrefAllFeedFields.h"
#include "ui_TPrefAllItemFields.h"
#include "ui_TPrefAllSmartDate.h"
#include "ui_TPrefCurrentItemFields.h"
#include "ui_TPrefCurrentSmartDate.h"
#include "ui_TPrefDisplay.h"
#include "ui_TPrefSpellChecking.h"
#include "ui_TfrmPreferences.h"

struct TPreferencesForm : Ui::TfrmPreferences,
                          Ui::TPrefCurrentItemFields,
                          Ui::TPrefCurrentSmartDate,
                          Ui::TPrefAllFeedFields,
                          Ui::TPrefAllItemFields,
                          Ui::TPrefAllSmartDate,
                          Ui::TPrefSpellChecking,
                          Ui::TPrefDisplay {
    // Builds the window's form on `window`, then each page's form on its page.
    void setupUi(QMainWindow* window) {
        Ui::TfrmPreferences::setupUi(window);
        Ui::TPrefCurrentItemFields::setupUi(tabCurrentItemFields);
        Ui::TPrefCurrentSmartDate::setupUi(tabCurrentSmartDate);
        Ui::TPrefAllFeedFields::setupUi(tabAllFeedFields);
        Ui::TPrefAllItemFields::setupUi(tabAllItemFields);
        Ui::TPrefAllSmartDate::setupUi(tabAllSmartDate);
        Ui::TPrefSpellChecking::setupUi(tabSpellChecking);
        Ui::TPrefDisplay::setupUi(tabDisplay);
    }
};
