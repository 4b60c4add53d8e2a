#pragma once
// The item editor's form: the editor with its "Required" page, and its
// "Optional" page, a form of its own, added as the second page.

#include <QTabWidget>

#include "ui_TItemEditor.h"
#include "ui_TItemOptional.h"

struct TItemEditorForm : Ui::TItemEditor, Ui::TItemOptional {
    QWidget* tabItemsOptional = nullptr;

    void setupUi(QTabWidget* editor) {
        Ui::TItemEditor::setupUi(editor);
        tabItemsOptional = new QWidget(editor);
        Ui::TItemOptional::setupUi(tabItemsOptional);
        editor->insertTab(1, tabItemsOptional, QStringLiteral("Optional"));
    }
};
