#pragma once
// The channel editor's form: the editor with its "Required" page, and its
// "Optional" page, a form of its own, added as the second page.

#include <QTabWidget>

#include "ui_TChannelEditor.h"
#include "ui_TChannelOptional.h"

struct TChannelEditorForm : Ui::TChannelEditor, Ui::TChannelOptional {
    QWidget* tabFeedsOptional = nullptr;

    void setupUi(QTabWidget* editor) {
        Ui::TChannelEditor::setupUi(editor);
        tabFeedsOptional = new QWidget(editor);
        Ui::TChannelOptional::setupUi(tabFeedsOptional);
        editor->insertTab(1, tabFeedsOptional, QStringLiteral("Optional"));
    }
};
