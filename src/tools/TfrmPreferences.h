#pragma once
// The "Preferences" window: the defaults that new feeds and new items receive
// (for all feeds, and for the feed selected in the feeds list), the smart-date
// rules, the spelling options and two display options. Saving writes the
// settings file and applies the spelling and display options at once.

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/DialogSeams.h"

namespace editor {
class TCompoundPanel;
}
namespace feed {
struct TFeedInfo;
}
class QCloseEvent;
class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;
class TRichField;
struct TPreferencesForm;

class TfrmPreferences : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmPreferences(QWidget* parent = nullptr);
    ~TfrmPreferences() override;

    TMessageDialog* dlgMessage;

    // Shows the window modally and returns once it has closed.
    void ShowModal();
    // Runs once each modal showing has started, inside its loop, in place of
    // the user; a window it leaves open is then hidden. With scripted dialogs
    // and no script, a showing ends at once, so no test ever blocks.
    std::function<void(TfrmPreferences&)> ModalScript;

    TPreferencesForm* Form() const { return ui.get(); }

    // Something was edited since the window was shown or saved.
    bool PreferencesChanged = false;

    // Fills every control from the settings and the current feed's entry.
    void FormShow();
    // Writes every control back, applies the spelling options and the
    // display options and writes the settings file.
    void SavePreferences();

    // The list of dictionaries: the ".dic" files with their ".aff" beside
    // them in the program's "Dictionaries" folder and the system's Hunspell
    // folders, each once, as (text shown, file name) pairs: the language's
    // name where the language list knows its code, else the file name.
    static std::vector<std::pair<QString, QString>> DictionaryChoices();

public slots:
    void mnuSaveClick();
    void mnuExitClick();
    void btnHelpClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RuleControls {
        QComboBox* Date;
        QSpinBox* X;
        QLabel* XLabel;
        QComboBox* Time;
    };

    void CreateToolBar();
    void BindFields();
    void BindPanels();
    void BindRule(const RuleControls& rule);
    void PlaceWindow();
    void StoreWindowPlace();
    // What a user's choice of a date rule does to its X box.
    void DateRuleChosen(const RuleControls& rule);
    // Selects a stored rule as a user's choice would, then puts X in its box.
    void ShowRule(const RuleControls& rule, int date, int x, int time);
    void FillSkipLists();
    void FillLanguageList();
    void FillDictionaryList();
    void FillSummaries();
    bool SkipFlagsDiffer() const;
    // The entry of the feed selected in the main window's feeds list, or null.
    feed::TFeedInfo* SelectedEntry() const;
    // The focus to the menu bar, so the field being edited is written first.
    void LeaveField();
    void Changed();

    std::unique_ptr<TPreferencesForm> ui;
    QToolButton* btnSave = nullptr;
    QToolButton* btnExit = nullptr;
    QToolButton* btnHelp = nullptr;
    std::vector<editor::TCompoundPanel*> panels_;
    std::vector<RuleControls> rules_;  // all feeds' feed and item, current feed's feed and item
    bool filling_ = false;
    bool shownDisableSkins_ = false;
    bool shownFeedFilenamesOnly_ = false;
};
