/*
 * Runs the preferences window, which edits the program settings, the selected feed entry's item
 * defaults and the open feed's date rules. FormShow copies the stored values into the fields while
 * filling_ is set, so the change signals this causes do not count as edits. Edits to fields,
 * boxes, lists and rules set PreferencesChanged through Changed. SavePreferences writes every
 * control back, saves the settings and updates the main window where a shown option changed.
 * Groups of related fields sit in compound panels that show a one-line summary until opened, and
 * closing by any path asks to save pending changes.
 */
#include "TfrmPreferences.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>
#include <algorithm>
#include <climits>
#include <cstdint>

#include "EditorFields.h"
#include "TPreferencesForm.h"
#include "TfrmMain.h"
#include "core/Globals.h"
#include "core/ProgramSettings.h"
#include "core/SmartDate.h"
#include "core/TextHelpers.h"
#include "feed/FeedModel.h"
#include "feed/text/TextRoutines.h"
#include "ui/BusyGuards.h"
#include "ui/EditPopup.h"
#include "ui/ModalRun.h"
#include "ui/SpellChecker.h"
#include "ui/TextField.h"
#include "ui/ToolWindowBar.h"
#include "ui/WindowPlace.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }


// A numeric field's text once it is left: the absolute value of a signed
// 32-bit number, "0" for any other text, an empty text as it is. The lowest
// number has its absolute value written out, one above the highest.
std::string NumericFieldText(const std::string& trimmed) {
    // Examples: "-42" gives "42", "+7" gives "7", "12a" gives "0", and "-2147483648" passes the
    // range check and gives "2147483648".
    if (trimmed.empty()) return trimmed;
    size_t at = 0;
    if (trimmed[0] == '-' || trimmed[0] == '+') ++at;
    // A sign alone is not a number. More than ten digits cannot fit in 32 bits, and the cap also
    // keeps the running value well inside int64_t while it is built.
    if (at == trimmed.size() || trimmed.size() - at > 10) return "0";
    int64_t value = 0;
    for (; at < trimmed.size(); ++at) {
        const char c = trimmed[at];
        if (c < '0' || c > '9') return "0";
        value = value * 10 + (c - '0');
    }
    if (trimmed[0] == '-') value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return "0";
    return std::to_string(value < 0 ? -value : value);
}

// The date rules whose X box shows, with the highest X each allows.
int MostXOf(int dateRule) {
    // The seven rules from kDateXthWeekday upward share one maximum. A result of 0 tells
    // DateRuleChosen to hide the X box and its label.
    if (dateRule >= core::kDateXthWeekday && dateRule < core::kDateXthWeekday + 7) return core::kMostWeekdaysInMonth;
    if (dateRule == core::kDateXthDay) return core::kMostDaysInMonth;
    return 0;
}

}  // namespace

TfrmPreferences::TfrmPreferences(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<TPreferencesForm>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::Dialog);
    dlgMessage = new TMessageDialog(this);
    new TEditPopup(this);
    CreateToolBar();
    // The order is fixed: 0 and 1 are the feed and item rules for all feeds, and 2 and 3 are those
    // of the current feed. FormShow and SavePreferences address them by index.
    rules_ = {
        {ui->cmbAllFeedSmartDateDate, ui->spnAllFeedSmartDateDateX, ui->lblAllFeedSmartDateDateX,
         ui->cmbAllFeedSmartDateTime},
        {ui->cmbAllItemSmartDateDate, ui->spnAllItemSmartDateDateX, ui->lblAllItemSmartDateDateX,
         ui->cmbAllItemSmartDateTime},
        {ui->cmbCurFeedSmartDateDate, ui->spnCurFeedSmartDateDateX, ui->lblCurFeedSmartDateDateX,
         ui->cmbCurFeedSmartDateTime},
        {ui->cmbCurItemSmartDateDate, ui->spnCurItemSmartDateDateX, ui->lblCurItemSmartDateDateX,
         ui->cmbCurItemSmartDateTime},
    };
    // rules_ must be filled before binding, since each handler captures its RuleControls by value.
    for (const RuleControls& rule : rules_) BindRule(rule);
    BindFields();
    BindPanels();
    connect(ui->mnuSave, &QAction::triggered, this, &TfrmPreferences::mnuSaveClick);
    connect(ui->mnuExit, &QAction::triggered, this, &TfrmPreferences::mnuExitClick);
    // A press on the menu bar reaches eventFilter, which leaves the field being edited before any
    // menu action runs.
    ui->mbrPreferences->installEventFilter(this);
    setFixedSize(444, 490);
}

TfrmPreferences::~TfrmPreferences() = default;

void TfrmPreferences::CreateToolBar() {
    QToolBar* bar = ui::AddToolWindowBar(this, QStringLiteral("Preferences"), QStringLiteral("tbrPreferences"));
    btnSave = ui::AddToolButton(bar, this, "btnSave", "feed-save", "Apply and Close", &TfrmPreferences::mnuSaveClick);
    btnExit = ui::AddToolButton(bar, this, "btnExit", "exit", "Close", &TfrmPreferences::mnuExitClick);
    btnHelp = ui::AddToolButton(bar, this, "btnHelp", "whats-this", "Help", &TfrmPreferences::btnHelpClick);
}

// --- Binding -----------------------------------------------------------------------------

void TfrmPreferences::BindFields() {
    // Only the text of these fields is passed through NumericFieldText when it is left.
    const QSet<QString> numeric = {QStringLiteral("edtDefFeedTtl"), QStringLiteral("edtDefFeedCloudPort"),
                                   QStringLiteral("edtDefItemEnclosureLength"), QStringLiteral("edtDefEnclosureLength")};
    for (TRichField* field : findChildren<TRichField*>()) {
        field->SetMode(FieldMode::SingleLine);
        // Fields whose names end in "Values" are the compound panels' summaries. They get
        // single-line mode but no exit handling, so they never mark a change.
        if (field->objectName().endsWith(QStringLiteral("Values"))) continue;  // the summaries
        const bool isNumber = numeric.contains(field->objectName());
        // On leaving a field, its text is cleaned and, for numeric fields, normalised. A rewrite
        // alone does not count as an edit: the document's modified flag is saved before SetText
        // and put back after it. Only a real edit marks the preferences changed, and the flag is
        // then cleared so leaving again without typing marks nothing.
        connect(field, &TRichField::Exited, this, [this, field, isNumber] {
            std::string value(feed::TrimControls(S(field->Text())));
            if (isNumber) value = NumericFieldText(value);
            if (Q(value) != field->Text()) {
                const bool edited = field->document()->isModified();
                field->SetText(Q(value));
                field->document()->setModified(edited);
            }
            if (field->document()->isModified()) {
                Changed();
                field->document()->setModified(false);
            }
        });
    }
    // Every check box marks a change, including the perma-link and spelling boxes. Changed ignores
    // toggles made while filling_ is set.
    for (QCheckBox* box : findChildren<QCheckBox*>()) connect(box, &QCheckBox::toggled, this, [this] { Changed(); });
    // The spelling sub-options are usable only while live checking is on. A setChecked in FormShow
    // that changes the box updates them as well.
    connect(ui->chkSpellEnableLive, &QCheckBox::toggled, this, [this](bool on) {
        for (QCheckBox* box : {ui->chkSpellIgnoreUpper, ui->chkSpellIgnoreNumber, ui->chkSpellIgnoreInternet,
                               ui->chkSpellIgnoreQuoted, ui->chkSpellIgnoreAbbr, ui->chkSpellAutoCorrect,
                               ui->chkSpellAutoCorrectCaps})
            box->setEnabled(on);
    });
    // activated fires only on a user's choice, not on setCurrentIndex, so the lists filled by
    // FormShow mark nothing.
    connect(ui->cmbDefFeedLanguage, &QComboBox::activated, this, [this] { Changed(); });
    connect(ui->cmbSpellDictionary, &QComboBox::activated, this, [this] { Changed(); });
    // The dictionary box is editable only so that it can show a stored name missing from the list
    // (see FillDictionaryList); the user cannot type into it.
    ui->cmbSpellDictionary->lineEdit()->setReadOnly(true);
    for (QListWidget* list : {ui->lstDefFeedSkipHours, ui->lstDefFeedSkipDays})
        connect(list, &QListWidget::itemChanged, this, [this] {
            // itemChanged also fires for setCheckState while filling. A change is marked only when
            // the check marks differ from the stored settings, so ticking a box and unticking it
            // again marks nothing.
            if (SkipFlagsDiffer()) Changed();
        });
}

void TfrmPreferences::BindRule(const RuleControls& rule) {
    // A user's choice of date rule shows or hides the X box and resets X to 1 before marking the
    // change. While filling_ is set, the handler does nothing.
    connect(rule.Date, &QComboBox::currentIndexChanged, this, [this, rule] {
        if (filling_) return;
        DateRuleChosen(rule);
        Changed();
    });
    connect(rule.Time, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    connect(rule.X, &QSpinBox::valueChanged, this, [this] { Changed(); });
    // The X box and its label start hidden until a rule that takes a count is chosen.
    rule.X->hide();
    rule.XLabel->hide();
}

void TfrmPreferences::BindPanels() {
    const auto text = [](TRichField* field) { return S(field->Text()); };
    // Each Compound ties a summary field, its toggle button, the panel frame, the field that takes
    // the focus, the close button and a function that builds the summary.
    struct Compound {
        TRichField* Summary;
        QToolButton* Button;
        QFrame* Panel;
        QWidget* First;
        QToolButton* Close;
        std::function<std::string()> SummaryText;
    };
    // The builders capture field pointers by value, so each summary reads the fields' text at the
    // moment it is rebuilt.
    const auto categoryOf = [text](TRichField* category, TRichField* domain) {
        return [=] { return feed::CategorySummary(text(category), text(domain)); };
    };
    const auto guidOf = [text](TRichField* guid, QCheckBox* permaLink) {
        return [=] {
            feed::TFeedItem parts;
            parts.Guid = text(guid);
            // The perma-link state is passed as the text "true" or "false", the same form
            // SavePreferences stores.
            parts.GuidIsPermaLink = permaLink->isChecked() ? "true" : "false";
            return feed::GuidSummary(parts);
        };
    };
    const auto sourceOf = [text](TRichField* source, TRichField* url) {
        return [=] {
            feed::TFeedItem parts;
            parts.Source = text(source);
            parts.SourceUrl = text(url);
            return feed::SourceSummary(parts);
        };
    };
    const auto enclosureOf = [text](TRichField* url, TRichField* length, TRichField* type) {
        return [=] {
            feed::TFeedItem parts;
            parts.EnclosureUrl = text(url);
            parts.EnclosureLength = text(length);
            parts.EnclosureType = text(type);
            return feed::EnclosureSummary(parts);
        };
    };
    const std::vector<Compound> compounds = {
        {ui->edtDefFeedCategoryValues, ui->btnDefFeedCategoryValues, ui->pnlDefFeedCategory, ui->edtDefFeedCategory,
         ui->btnDefFeedCategoryClose, categoryOf(ui->edtDefFeedCategory, ui->edtDefFeedCategoryDomain)},
        {ui->edtDefFeedCloudValues, ui->btnDefFeedCloudValues, ui->pnlDefFeedCloud, ui->edtDefFeedCloudDomain,
         ui->btnDefFeedCloudClose,
         [=, this] {
             feed::TFeedChannel parts;
             parts.CloudDomain = text(ui->edtDefFeedCloudDomain);
             parts.CloudPort = text(ui->edtDefFeedCloudPort);
             parts.CloudPath = text(ui->edtDefFeedCloudPath);
             parts.CloudRegisterProcedure = text(ui->edtDefFeedCloudRegisterProcedure);
             parts.CloudProtocol = text(ui->edtDefFeedCloudProtocol);
             return feed::CloudSummary(parts);
         }},
        {ui->edtDefFeedTextInputValues, ui->btnDefFeedTextInputValues, ui->pnlDefFeedTextInput,
         ui->edtDefFeedTextInputTitle, ui->btnDefFeedTextInputClose,
         [=, this] {
             feed::TFeedChannel parts;
             parts.TextInputTitle = text(ui->edtDefFeedTextInputTitle);
             parts.TextInputDescription = text(ui->edtDefFeedTextInputDescription);
             parts.TextInputName = text(ui->edtDefFeedTextInputName);
             parts.TextInputLink = text(ui->edtDefFeedTextInputLink);
             return feed::TextInputSummary(parts);
         }},
        {ui->edtDefItemSourceValues, ui->btnDefItemSourceValues, ui->pnlDefItemSource, ui->edtDefItemSource,
         ui->btnDefItemSourceClose, sourceOf(ui->edtDefItemSource, ui->edtDefItemSourceUrl)},
        {ui->edtDefItemGuidValues, ui->btnDefItemGuidValues, ui->pnlDefItemGuid, ui->edtDefItemGuid,
         ui->btnDefItemGuidClose, guidOf(ui->edtDefItemGuid, ui->chkDefItemGuidIsPermaLink)},
        {ui->edtDefItemEnclosureValues, ui->btnDefItemEnclosureValues, ui->pnlDefItemEnclosure,
         ui->edtDefItemEnclosureUrl, ui->btnDefItemEnclosureClose,
         enclosureOf(ui->edtDefItemEnclosureUrl, ui->edtDefItemEnclosureLength, ui->edtDefItemEnclosureType)},
        {ui->edtDefItemCategoryValues, ui->btnDefItemCategoryValues, ui->pnlDefItemCategory, ui->edtDefItemCategory,
         ui->btnDefItemCategoryClose, categoryOf(ui->edtDefItemCategory, ui->edtDefItemCategoryDomain)},
        {ui->edtDefSourceValues, ui->btnDefSourceValues, ui->pnlDefSource, ui->edtDefSource, ui->btnDefSourceClose,
         sourceOf(ui->edtDefSource, ui->edtDefSourceUrl)},
        {ui->edtDefGuidValues, ui->btnDefGuidValues, ui->pnlDefGuid, ui->edtDefGuid, ui->btnDefGuidClose,
         guidOf(ui->edtDefGuid, ui->chkDefGuidIsPermaLink)},
        {ui->edtDefEnclosureValues, ui->btnDefEnclosureValues, ui->pnlDefEnclosure, ui->edtDefEnclosureUrl,
         ui->btnDefEnclosureClose, enclosureOf(ui->edtDefEnclosureUrl, ui->edtDefEnclosureLength, ui->edtDefEnclosureType)},
        {ui->edtDefCategoryValues, ui->btnDefCategoryValues, ui->pnlDefCategory, ui->edtDefCategory,
         ui->btnDefCategoryClose, categoryOf(ui->edtDefCategory, ui->edtDefCategoryDomain)},
    };
    for (const Compound& c : compounds) {
        // A click on the summary toggles the panel, typing into it opens it, and leaving it runs
        // Leave. panels_ keeps every panel so that FormShow can hide them, FillSummaries can
        // rebuild them and eventFilter can close them.
        auto* panel = new editor::TCompoundPanel({c.Summary, c.Button, c.Panel, c.First, c.Close}, c.SummaryText, this);
        connect(panel, &editor::TCompoundPanel::Clicked, panel, &editor::TCompoundPanel::Toggle);
        connect(panel, &editor::TCompoundPanel::KeyTyped, panel, &editor::TCompoundPanel::Open);
        connect(panel, &editor::TCompoundPanel::Left, panel, &editor::TCompoundPanel::Leave);
        panels_.push_back(panel);
    }
    // A press on the empty area of a fields page closes that page's open panels.
    for (QWidget* page : {ui->tabAllFeedFields, ui->tabAllItemFields, ui->tabCurrentItemFields})
        page->installEventFilter(this);
}

bool TfrmPreferences::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        // A press on the menu bar leaves the current field so its value is cleaned and counted
        // before a menu command saves or closes.
        if (watched == ui->mbrPreferences) {
            LeaveField();
        } else {
            // Only open panels whose frame sits directly on the pressed page are closed. The press
            // still goes on to the base filter.
            for (editor::TCompoundPanel* panel : panels_)
                if (panel->IsOpen() && panel->Panel()->parentWidget() == watched) panel->Close();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- Showing -------------------------------------------------------------------------------

void TfrmPreferences::ShowModal() {
    // The fields are filled before the modal run begins, so a ModalScript sees the stored values.
    FormShow();
    ui::RunModal(this, ModalScript);
}

void TfrmPreferences::PlaceWindow() {
    if (!core::Settings) return;
    ui::RestoreWindowPlace(this, core::Settings->Place("preferences"));
}

void TfrmPreferences::StoreWindowPlace() {
    if (core::Settings) ui::StoreWindowPlace(this, core::Settings->Place("preferences"));
}

void TfrmPreferences::FormShow() {
    // Without settings the window keeps whatever the fields last held.
    if (!core::Settings) return;
    const ui::WaitCursor wait;
    filling_ = true;
    const core::TProgramSettings& s = *core::Settings;
    // Each showing starts with every compound panel closed.
    for (editor::TCompoundPanel* panel : panels_) panel->Panel()->hide();
    PlaceWindow();
    FillSkipLists();
    FillLanguageList();

    const auto set = [](TRichField* field, const std::string& value) { field->SetText(Q(value)); };
    set(ui->edtDefFeedWebmaster, s.DefFeedWebmaster);
    set(ui->edtDefFeedManagingEditor, s.DefFeedManagingEditor);
    set(ui->edtDefFeedCopyright, s.DefFeedCopyright);
    set(ui->edtDefFeedRating, s.DefFeedRating);
    set(ui->edtDefFeedCategory, s.DefFeedCategory);
    set(ui->edtDefFeedCategoryDomain, s.DefFeedCategoryDomain);
    set(ui->edtDefFeedDocs, s.DefFeedDocs);
    set(ui->edtDefFeedCloudDomain, s.DefFeedCloudDomain);
    set(ui->edtDefFeedCloudPort, s.DefFeedCloudPort);
    set(ui->edtDefFeedCloudPath, s.DefFeedCloudPath);
    set(ui->edtDefFeedCloudRegisterProcedure, s.DefFeedCloudRegisterProcedure);
    set(ui->edtDefFeedCloudProtocol, s.DefFeedCloudProtocol);
    set(ui->edtDefFeedTextInputTitle, s.DefFeedTextInputTitle);
    set(ui->edtDefFeedTextInputDescription, s.DefFeedTextInputDescription);
    set(ui->edtDefFeedTextInputName, s.DefFeedTextInputName);
    set(ui->edtDefFeedTextInputLink, s.DefFeedTextInputLink);
    set(ui->edtDefFeedTtl, s.DefFeedTtl);
    set(ui->edtDefItemLink, s.DefItemLink);
    set(ui->edtDefItemAuthor, s.DefItemAuthor);
    set(ui->edtDefItemSource, s.DefItemSource);
    set(ui->edtDefItemSourceUrl, s.DefItemSourceUrl);
    set(ui->edtDefItemGuid, s.DefItemGuid);
    // PermaLinkValue turns the stored text into the box's checked state.
    ui->chkDefItemGuidIsPermaLink->setChecked(feed::PermaLinkValue(s.DefItemGuidIsPermaLink));
    set(ui->edtDefItemEnclosureUrl, s.DefItemEnclosureUrl);
    set(ui->edtDefItemEnclosureLength, s.DefItemEnclosureLength);
    set(ui->edtDefItemEnclosureType, s.DefItemEnclosureType);
    set(ui->edtDefItemComments, s.DefItemComments);
    set(ui->edtDefItemCategory, s.DefItemCategory);
    set(ui->edtDefItemCategoryDomain, s.DefItemCategoryDomain);

    // Without a selected feed the current feed's pages show empty defaults and
    // cannot be edited.
    const feed::TFeedInfo* entry = SelectedEntry();
    // Without a selected entry, a default-constructed entry supplies the empty values shown.
    const feed::TFeedInfo blank;
    const feed::TFeedInfo& e = entry ? *entry : blank;
    set(ui->edtDefLink, e.DefLink);
    set(ui->edtDefAuthor, e.DefAuthor);
    set(ui->edtDefSource, e.DefSource);
    set(ui->edtDefSourceUrl, e.DefSourceUrl);
    set(ui->edtDefGuid, e.DefGuid);
    ui->chkDefGuidIsPermaLink->setChecked(feed::PermaLinkValue(e.DefGuidIsPermaLink));
    set(ui->edtDefEnclosureUrl, e.DefEnclosureUrl);
    set(ui->edtDefEnclosureLength, e.DefEnclosureLength);
    set(ui->edtDefEnclosureType, e.DefEnclosureType);
    set(ui->edtDefComments, e.DefComments);
    set(ui->edtDefCategory, e.DefCategory);
    set(ui->edtDefCategoryDomain, e.DefCategoryDomain);
    ui->pgcCurrentFeed->setEnabled(entry != nullptr);
    // Summaries are rebuilt only after every field they read has been set.
    FillSummaries();

    // A change of the live-checking box here runs its toggled handler, which enables or disables
    // the sub-options to match.
    ui->chkSpellEnableLive->setChecked(s.SpellEnableLive);
    ui->chkSpellIgnoreUpper->setChecked(s.SpellIgnoreUpper);
    ui->chkSpellIgnoreNumber->setChecked(s.SpellIgnoreNumber);
    ui->chkSpellIgnoreInternet->setChecked(s.SpellIgnoreInternet);
    ui->chkSpellIgnoreQuoted->setChecked(s.SpellIgnoreQuoted);
    ui->chkSpellIgnoreAbbr->setChecked(s.SpellIgnoreAbbr);
    ui->chkSpellAutoCorrect->setChecked(s.SpellAutoCorrect);
    ui->chkSpellAutoCorrectCaps->setChecked(s.SpellAutoCorrectCaps);
    FillDictionaryList();

    // The date handlers run during these four calls and may mark changes; the flag is cleared
    // again at the end of FormShow.
    filling_ = false;  // a stored rule shows its X box as a user's choice would
    ShowRule(rules_[0], s.FeedSmartDateDate, s.FeedSmartDateDateX, s.FeedSmartDateTime);
    ShowRule(rules_[1], s.ItemSmartDateDate, s.ItemSmartDateDateX, s.ItemSmartDateTime);
    // The current feed's rules come from the open feed's own entry, not from the entry selected in
    // the list. Without an open feed they come from the blank entry.
    const feed::TFeedInfo* own = core::CurrentFeed ? core::CurrentFeed->FeedInfo.get() : &blank;
    ShowRule(rules_[2], own->FeedSmartDateDate, own->FeedSmartDateDateX, own->FeedSmartDateTime);
    ShowRule(rules_[3], own->ItemSmartDateDate, own->ItemSmartDateDateX, own->ItemSmartDateTime);
    filling_ = true;

    ui->chkDisableSkins->setChecked(s.DisableSkins);
    ui->chkFeedFilenamesOnly->setChecked(s.FeedFilenamesOnly);
    // The shown values are kept so SavePreferences touches the main window only when one of these
    // options actually changes.
    shownDisableSkins_ = s.DisableSkins;
    shownFeedFilenamesOnly_ = s.FeedFilenamesOnly;

    for (QTabWidget* pages : {ui->pgcPreferences, ui->pgcFieldDefaults, ui->pgcCurrentFeed, ui->pgcAllFeeds})
        pages->setCurrentIndex(0);
    filling_ = false;
    // Cleared last, because the rule calls above may have set it.
    PreferencesChanged = false;
}

void TfrmPreferences::FillSkipLists() {
    const core::TProgramSettings& s = *core::Settings;
    for (int hour = 0; hour < 24; ++hour)
        ui->lstDefFeedSkipHours->item(hour)->setCheckState(s.DefFeedSkipHours(hour) ? Qt::Checked : Qt::Unchecked);
    for (int day = 0; day < core::TProgramSettings::kDayCount; ++day)
        ui->lstDefFeedSkipDays->item(day)->setCheckState(s.DefFeedSkipDays(day) ? Qt::Checked : Qt::Unchecked);
}

bool TfrmPreferences::SkipFlagsDiffer() const {
    // While filling, or without settings, nothing counts as differing.
    if (filling_ || !core::Settings) return false;
    const core::TProgramSettings& s = *core::Settings;
    for (int hour = 0; hour < 24; ++hour)
        if ((ui->lstDefFeedSkipHours->item(hour)->checkState() == Qt::Checked) != s.DefFeedSkipHours(hour)) return true;
    for (int day = 0; day < core::TProgramSettings::kDayCount; ++day)
        if ((ui->lstDefFeedSkipDays->item(day)->checkState() == Qt::Checked) != s.DefFeedSkipDays(day)) return true;
    return false;
}

void TfrmPreferences::FillLanguageList() {
    QComboBox* list = ui->cmbDefFeedLanguage;
    list->clear();
    for (const std::string& line : core::LanguageCodes) list->addItem(Q(line));
    const std::string line = core::LanguageLineOfCode(core::Settings->DefFeedLanguage);
    // With no language line for the stored code, nothing is selected. A line missing from the list
    // also gives findText's -1.
    list->setCurrentIndex(line.empty() ? -1 : list->findText(Q(line), Qt::MatchExactly));
}

std::vector<std::pair<QString, QString>> TfrmPreferences::DictionaryChoices() {
    std::vector<std::pair<QString, QString>> choices;
    for (const QString& name : TSpellChecker::DictionaryNames()) {
        // "en_US.dic" is the language code "en-us".
        const std::string code = S(QFileInfo(name).completeBaseName().toLower().replace(QLatin1Char('_'), QLatin1Char('-')));
        const std::string line = core::LanguageLineOfCode(code);
        QString shown = name;
        if (!line.empty()) {
            // The entry shows the part of the language line before its last ": ". A line without
            // one has rfind return npos, so substr keeps the whole line.
            const size_t colon = line.rfind(": ");
            shown = Q(line.substr(0, colon));
        }
        choices.emplace_back(shown, name);
    }
    return choices;
}

void TfrmPreferences::FillDictionaryList() {
    QComboBox* list = ui->cmbSpellDictionary;
    list->clear();
    for (const auto& [shown, name] : DictionaryChoices()) list->addItem(shown, name);
    const QString stored = Q(core::Settings->SpellDictionary);
    // An empty stored name selects the default dictionary. A stored name not in the list leaves no
    // selection and shows the name as edit text; SavePreferences then keeps the stored name, since
    // it writes only when an entry is selected.
    const int at = list->findData(stored.isEmpty() ? TSpellChecker::kDefaultDictionary : stored);
    list->setCurrentIndex(at);
    if (at < 0) list->setEditText(stored);
}

void TfrmPreferences::FillSummaries() {
    for (editor::TCompoundPanel* panel : panels_) panel->RebuildSummary();
}

void TfrmPreferences::ShowRule(const RuleControls& rule, int date, int x, int time) {
    // A stored rule outside the lists counts as the first entry.
    rule.Date->setCurrentIndex(date >= 0 && date < rule.Date->count() ? date : 0);
    // DateRuleChosen runs first: it sets the X range and resets X to 1. The stored x is then
    // applied only when the rule takes a count, and a value above the maximum is clamped by the
    // spin box.
    DateRuleChosen(rule);
    rule.Time->setCurrentIndex(time >= 0 && time < rule.Time->count() ? time : 0);
    if (!rule.X->isHidden()) rule.X->setValue(x);
}

void TfrmPreferences::DateRuleChosen(const RuleControls& rule) {
    const int most = MostXOf(rule.Date->currentIndex());
    rule.X->setVisible(most > 0);
    rule.XLabel->setVisible(most > 0);
    if (most == 0) return;
    // The maximum is set before the value, and each new count rule starts again at 1.
    rule.X->setMaximum(most);
    rule.X->setValue(1);
}

feed::TFeedInfo* TfrmPreferences::SelectedEntry() const {
    if (!core::Settings) return nullptr;
    int row = core::CurrentFeedIndex;
    // The main window's feed list decides the selection when it exists; otherwise the open feed's
    // index is used. No row, or a row past the known feeds, gives nullptr.
    if (frmMain)
        if (const auto* list = frmMain->findChild<QListWidget*>(QStringLiteral("lstFeeds"))) row = list->currentRow();
    if (row < 0 || row >= static_cast<int>(core::Settings->Feeds.size())) return nullptr;
    return core::Settings->Feeds[static_cast<size_t>(row)].get();
}

// --- Editing and closing -------------------------------------------------------------------

void TfrmPreferences::Changed() {
    if (!filling_) PreferencesChanged = true;
}

void TfrmPreferences::LeaveField() {
    // The focus goes to the menu bar so the field being edited is left and
    // written; a panel that held it is closed on the way. A window that is not
    // active gets no focus events, so the field is told directly as well.
    QWidget* focus = focusWidget();
    ui->mbrPreferences->setFocus(Qt::OtherFocusReason);
    // Read-only fields are never told. If the focus change has already run the exit handler, a
    // second run finds the modified flag cleared and marks nothing more.
    if (auto* field = qobject_cast<TRichField*>(focus); field && !field->isReadOnly()) emit field->Exited();
}

void TfrmPreferences::mnuSaveClick() {
    // Leaving first cleans the last edited field before its text is read.
    LeaveField();
    SavePreferences();
    // Cleared so that closeEvent does not ask about changes just saved.
    PreferencesChanged = false;
    close();
}

void TfrmPreferences::mnuExitClick() {
    // Leaving first lets a pending edit count toward closeEvent's question.
    LeaveField();
    close();
}

void TfrmPreferences::btnHelpClick() {
    if (frmMain) frmMain->mnuHelpWhatsThisClick();
    else QWhatsThis::enterWhatsThisMode();
}

void TfrmPreferences::closeEvent(QCloseEvent* event) {
    StoreWindowPlace();
    // Every way of closing comes here, so the field is left and the question asked just once, in
    // one place. Any answer but Yes discards the changes, and the close is never refused.
    LeaveField();
    if (PreferencesChanged &&
        dlgMessage->Execute(TMsgKind::Warning, TMsgButtons::YesNo,
                            QStringLiteral("Do you want to save your changes before closing?")) == TMsgResult::Yes)
        SavePreferences();
    // Cleared so the next showing starts with no pending change.
    PreferencesChanged = false;
    QMainWindow::closeEvent(event);
}

// --- Saving -------------------------------------------------------------------------------

void TfrmPreferences::SavePreferences() {
    if (!core::Settings) return;
    core::TProgramSettings& s = *core::Settings;
    const auto text = [](TRichField* field) { return S(field->Text()); };
    const auto permaLink = [](QCheckBox* box) { return std::string(box->isChecked() ? "true" : "false"); };

    // All feeds: feed fields and item fields.
    for (int hour = 0; hour < 24; ++hour)
        s.SetDefFeedSkipHours(hour, ui->lstDefFeedSkipHours->item(hour)->checkState() == Qt::Checked);
    for (int day = 0; day < core::TProgramSettings::kDayCount; ++day)
        s.SetDefFeedSkipDays(day, ui->lstDefFeedSkipDays->item(day)->checkState() == Qt::Checked);
    // With no language selected, the stored language is kept.
    if (ui->cmbDefFeedLanguage->currentIndex() >= 0)
        s.DefFeedLanguage = core::CodeOfLanguageLine(S(ui->cmbDefFeedLanguage->currentText()));
    s.DefFeedWebmaster = text(ui->edtDefFeedWebmaster);
    s.DefFeedManagingEditor = text(ui->edtDefFeedManagingEditor);
    s.DefFeedCopyright = text(ui->edtDefFeedCopyright);
    s.DefFeedRating = text(ui->edtDefFeedRating);
    s.DefFeedCategory = text(ui->edtDefFeedCategory);
    s.DefFeedCategoryDomain = text(ui->edtDefFeedCategoryDomain);
    s.DefFeedDocs = text(ui->edtDefFeedDocs);
    s.DefFeedCloudDomain = text(ui->edtDefFeedCloudDomain);
    s.DefFeedCloudPort = text(ui->edtDefFeedCloudPort);
    s.DefFeedCloudPath = text(ui->edtDefFeedCloudPath);
    s.DefFeedCloudRegisterProcedure = text(ui->edtDefFeedCloudRegisterProcedure);
    s.DefFeedCloudProtocol = text(ui->edtDefFeedCloudProtocol);
    s.DefFeedTextInputTitle = text(ui->edtDefFeedTextInputTitle);
    s.DefFeedTextInputDescription = text(ui->edtDefFeedTextInputDescription);
    s.DefFeedTextInputName = text(ui->edtDefFeedTextInputName);
    s.DefFeedTextInputLink = text(ui->edtDefFeedTextInputLink);
    s.DefFeedTtl = text(ui->edtDefFeedTtl);
    s.DefItemLink = text(ui->edtDefItemLink);
    s.DefItemAuthor = text(ui->edtDefItemAuthor);
    s.DefItemSource = text(ui->edtDefItemSource);
    s.DefItemSourceUrl = text(ui->edtDefItemSourceUrl);
    s.DefItemGuid = text(ui->edtDefItemGuid);
    s.DefItemGuidIsPermaLink = permaLink(ui->chkDefItemGuidIsPermaLink);
    s.DefItemEnclosureUrl = text(ui->edtDefItemEnclosureUrl);
    s.DefItemEnclosureLength = text(ui->edtDefItemEnclosureLength);
    s.DefItemEnclosureType = text(ui->edtDefItemEnclosureType);
    s.DefItemComments = text(ui->edtDefItemComments);
    s.DefItemCategory = text(ui->edtDefItemCategory);
    s.DefItemCategoryDomain = text(ui->edtDefItemCategoryDomain);

    // The selected feed's item defaults go into its entry; the open feed's own
    // copy of that entry follows, so a later save of the feed keeps them.
    feed::TFeedInfo* entry = SelectedEntry();
    feed::TFeedInfo* own = core::CurrentFeed ? core::CurrentFeed->FeedInfo.get() : nullptr;
    // The open feed's own copy is updated only when the selected entry is the open feed's entry in
    // the list. With row 2 selected and feed 2 open, both get the values; with row 3 selected,
    // only the entry does.
    const bool entryIsOpen = entry && core::CurrentFeedIndex >= 0 &&
                             core::CurrentFeedIndex < static_cast<int>(s.Feeds.size()) &&
                             s.Feeds[static_cast<size_t>(core::CurrentFeedIndex)].get() == entry;
    for (feed::TFeedInfo* info : {entry, entryIsOpen ? own : nullptr}) {
        if (!info) continue;
        info->DefLink = text(ui->edtDefLink);
        info->DefAuthor = text(ui->edtDefAuthor);
        info->DefSource = text(ui->edtDefSource);
        info->DefSourceUrl = text(ui->edtDefSourceUrl);
        info->DefGuid = text(ui->edtDefGuid);
        info->DefGuidIsPermaLink = permaLink(ui->chkDefGuidIsPermaLink);
        info->DefEnclosureUrl = text(ui->edtDefEnclosureUrl);
        info->DefEnclosureLength = text(ui->edtDefEnclosureLength);
        info->DefEnclosureType = text(ui->edtDefEnclosureType);
        info->DefComments = text(ui->edtDefComments);
        info->DefCategory = text(ui->edtDefCategory);
        info->DefCategoryDomain = text(ui->edtDefCategoryDomain);
    }

    // Spelling.
    s.SpellEnableLive = ui->chkSpellEnableLive->isChecked();
    s.SpellIgnoreUpper = ui->chkSpellIgnoreUpper->isChecked();
    s.SpellIgnoreNumber = ui->chkSpellIgnoreNumber->isChecked();
    s.SpellIgnoreInternet = ui->chkSpellIgnoreInternet->isChecked();
    s.SpellIgnoreQuoted = ui->chkSpellIgnoreQuoted->isChecked();
    s.SpellIgnoreAbbr = ui->chkSpellIgnoreAbbr->isChecked();
    s.SpellAutoCorrect = ui->chkSpellAutoCorrect->isChecked();
    s.SpellAutoCorrectCaps = ui->chkSpellAutoCorrectCaps->isChecked();
    // A stored dictionary shown only as edit text is kept unchanged.
    if (ui->cmbSpellDictionary->currentIndex() >= 0)
        s.SpellDictionary = S(ui->cmbSpellDictionary->currentData().toString());
    // The live spell checker takes the new spelling options at once.
    if (frmMain && frmMain->splLive) frmMain->splLive->ApplySettings(s);

    // Smart dates: all feeds into the settings, the open feed's into its own
    // copy of the entry and into the list entry, which a save copies back.
    const auto storeRules = [this](const RuleControls& feedRule, const RuleControls& itemRule, auto& target) {
        const auto xOf = [](const RuleControls& rule) { return rule.X->value(); };
        target.FeedSmartDateDate = feedRule.Date->currentIndex();
        target.FeedSmartDateDateX = xOf(feedRule);
        target.FeedSmartDateTime = feedRule.Time->currentIndex();
        target.ItemSmartDateDate = itemRule.Date->currentIndex();
        target.ItemSmartDateDateX = xOf(itemRule);
        target.ItemSmartDateTime = itemRule.Time->currentIndex();
    };
    storeRules(rules_[0], rules_[1], s);
    if (own) {
        storeRules(rules_[2], rules_[3], *own);
        // The list entry written here is the open feed's, found by CurrentFeedIndex, which may
        // differ from the selected entry that received the item defaults.
        if (core::CurrentFeedIndex >= 0 && core::CurrentFeedIndex < static_cast<int>(s.Feeds.size()))
            storeRules(rules_[2], rules_[3], *s.Feeds[static_cast<size_t>(core::CurrentFeedIndex)]);
    }

    // Display.
    s.DisableSkins = ui->chkDisableSkins->isChecked();
    s.FeedFilenamesOnly = ui->chkFeedFilenamesOnly->isChecked();
    // The settings are saved before the main window is updated from them.
    core::SaveSettings(s);

    if (frmMain && s.FeedFilenamesOnly != shownFeedFilenamesOnly_) {
        if (auto* list = frmMain->findChild<QListWidget*>(QStringLiteral("lstFeeds"))) {
            // Rows are relabelled only when the file-names-only option changed since showing. Rows
            // past the known feeds, or entries without a local file, keep their text. With the
            // option on, "dir/news.xml" shows as "news.xml".
            for (int row = 0; row < list->count() && row < static_cast<int>(s.Feeds.size()); ++row) {
                const QString path = Q(s.Feeds[static_cast<size_t>(row)]->LocalFile);
                if (path.isEmpty()) continue;
                list->item(row)->setText(s.FeedFilenamesOnly ? QFileInfo(path).fileName() : path);
            }
        }
    }
    if (frmMain && s.DisableSkins != shownDisableSkins_) frmMain->ApplySkin(Q(s.Skin));
    // The remembered values follow the saved ones, so a later save compares against the new state.
    shownDisableSkins_ = s.DisableSkins;
    shownFeedFilenamesOnly_ = s.FeedFilenamesOnly;
}
