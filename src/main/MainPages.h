#pragma once
// Every page and editor of the main window with its generated form, for the
// code that reaches across pages (the shell and the pages themselves).

#include "TStatusBar.h"
#include "TfrmMain.h"
#include "windows/TToolWindows.h"
#include "channel/TChannelEditor.h"
#include "dates/TDatePanel.h"
#include "dates/TTimePicker.h"
#include "feeds/TFeedsPage.h"
#include "image/TImagePage.h"
#include "items/TItemEditor.h"
#include "items/TItemsPage.h"
#include "podcast/TPodcastPage.h"
#include "channel/TChannelEditorForm.h"
#include "ui_TFeedsPage.h"
#include "ui_TImagePage.h"
#include "items/TItemEditorForm.h"
#include "ui_TItemsPage.h"
#include "ui_TTimePicker.h"
#include "ui_TfrmMain.h"
