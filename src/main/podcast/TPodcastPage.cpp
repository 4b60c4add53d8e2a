/*
 * Builds a grid of labelled controls from a list of rows, one row per podcast tag, and moves
 * values between those controls and the kept extension elements of a channel or item. Show fills
 * every control from a target. Leaving a text field runs TextExit, and picking from a combo box
 * runs ChoiceChosen; both ask the target callback for the current channel and extensions, then
 * check or store the value through the feed podcast routines. The changed callback runs when a
 * store reports a change. rows_ and controls_ run in parallel, so index i of one belongs to index
 * i of the other, and Box and Show rely on that. The sub-category box is refilled whenever the
 * category is shown or chosen.
 */
#include "podcast/TPodcastPage.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QToolTip>

#include "feed/text/TextRoutines.h"
#include "ui/TextField.h"

using feed::PodcastField;

namespace {

QString Text(const std::string& value) { return QString::fromStdString(value); }

// What a refused value is told, beside its field.
QString RefusalText(PodcastField field) {
    // Only Duration has its own message; any other refused field, such as Episode or Season, gets
    // the whole-number message.
    if (field == PodcastField::Duration)
        return QStringLiteral("The duration is a number of seconds, or MM:SS or HH:MM:SS.");
    return QStringLiteral("The number must be a whole number above 0.");
}

// Shows the value in the box: its entry, or an entry added for a value that
// is not on the list, so that showing never changes it.
void ShowChoice(QComboBox* box, const std::string& value) {
    // Qt::MatchFixedString matches without regard to case, so a stored "Yes" selects an entry
    // "yes" instead of adding a second one.
    int index = box->findText(Text(value), Qt::MatchFixedString);
    // A value missing from the list, say "maybe" in an Explicit box, is appended and selected, so
    // the box shows exactly what the feed holds. An empty value selects the blank first entry that
    // every box starts with.
    if (index < 0) {
        box->addItem(Text(value));
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

}  // namespace

const std::vector<TPodcastPage::Row>& TPodcastPage::ChannelRows() {
    static const std::vector<Row> kRows{
        {"edtFeedItunesAuthor", "Author", PodcastField::Author, Kind::Text},
        {"edtFeedItunesOwnerName", "Owner Name", PodcastField::OwnerName, Kind::Text},
        {"edtFeedItunesOwnerEmail", "Owner Email", PodcastField::OwnerEmail, Kind::Text},
        {"edtFeedItunesImage", "Image URL", PodcastField::Image, Kind::Text},
        {"cmbFeedItunesCategory", "Category", PodcastField::Category, Kind::Category},
        {"cmbFeedItunesSubCategory", "Subcategory", PodcastField::SubCategory, Kind::SubCategory},
        {"cmbFeedItunesExplicit", "Explicit", PodcastField::Explicit, Kind::Choice},
        {"cmbFeedItunesType", "Type", PodcastField::Type, Kind::Choice},
    };
    return kRows;
}

const std::vector<TPodcastPage::Row>& TPodcastPage::ItemRows() {
    static const std::vector<Row> kRows{
        {"edtItemItunesDuration", "Duration", PodcastField::Duration, Kind::Checked},
        {"edtItemItunesEpisode", "Episode", PodcastField::Episode, Kind::Checked},
        {"edtItemItunesSeason", "Season", PodcastField::Season, Kind::Checked},
        {"cmbItemItunesEpisodeType", "Episode Type", PodcastField::EpisodeType, Kind::Choice},
        {"cmbItemItunesExplicit", "Explicit", PodcastField::Explicit, Kind::Choice},
        {"edtItemItunesImage", "Image URL", PodcastField::Image, Kind::Text},
        {"edtItemContentEncoded", "Content", PodcastField::Content, Kind::Html},
    };
    return kRows;
}

TPodcastPage::TPodcastPage(const std::vector<Row>& rows, std::function<Target()> target,
                           std::function<void()> changed, QWidget* parent)
    : QWidget(parent), rows_(rows), target_(std::move(target)), changed_(std::move(changed)) {
    auto* grid = new QGridLayout(this);
    // Column 1 holds the controls and takes all spare width; the labels in column 0 keep their
    // minimum width.
    grid->setColumnStretch(1, 1);
    // Set when an Html row takes the spare height. Otherwise an empty row after the last one takes
    // it, which keeps the controls packed at the top.
    bool stretched = false;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        const int line = static_cast<int>(i);
        auto* label = new QLabel(QString::fromUtf8(row.Label), this);
        // Name + 3 skips the three-letter prefix that every listed row name carries ("edt" or
        // "cmb"), so "edtFeedItunesAuthor" gives the label "lblFeedItunesAuthor".
        label->setObjectName(QStringLiteral("lbl") + QString::fromUtf8(row.Name + 3));
        label->setMinimumWidth(84);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QWidget* control = nullptr;
        // Text, Checked and Html rows get a text field; Choice, Category and SubCategory rows get
        // a combo box.
        if (row.Control == Kind::Text || row.Control == Kind::Checked || row.Control == Kind::Html) {
            auto* field = new TRichField(this);
            if (row.Control == Kind::Html) {
                field->SetMode(FieldMode::MultiLine);
                grid->setRowStretch(line, 1);
                stretched = true;
                label->setAlignment(Qt::AlignRight | Qt::AlignTop);
            }
            // The lambda holds a reference into rows_, which is filled only in the constructor's
            // initializer, so the reference stays valid for the page's life.
            connect(field, &TRichField::Exited, this, [this, &row, field] { TextExit(row, field); });
            control = field;
        } else {
            auto* box = new QComboBox(this);
            // Choosing this blank entry stores an empty string. A SubCategory box gets only this
            // entry here; FillSubCategories adds the rest later.
            box->addItem(QString());
            if (row.Control == Kind::Category)
                for (const feed::PodcastCategory& c : feed::PodcastCategories()) box->addItem(Text(c.Name));
            else if (row.Control == Kind::Choice)
                for (const std::string& choice : feed::PodcastChoices(row.Field)) box->addItem(Text(choice));
            // activated fires only on a choice the user makes, not on the setCurrentIndex calls in
            // Show, so showing a value never writes it back.
            connect(box, &QComboBox::activated, this, [this, &row, box] { ChoiceChosen(row, box); });
            control = box;
        }
        control->setObjectName(QString::fromUtf8(row.Name));
        label->setBuddy(control);
        grid->addWidget(label, line, 0, row.Control == Kind::Html ? Qt::AlignTop : Qt::Alignment());
        grid->addWidget(control, line, 1);
        controls_.push_back(control);
    }
    if (!stretched) grid->setRowStretch(static_cast<int>(rows_.size()), 1);
    for (size_t i = 1; i < controls_.size(); ++i) setTabOrder(controls_[i - 1], controls_[i]);
}

// Linear search for the first row with the field. Returns null when no row has the field, e.g.
// ItemRows has no SubCategory row, so FillSubCategories does nothing on the item page.
QComboBox* TPodcastPage::Box(PodcastField field) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].Field == field) return qobject_cast<QComboBox*>(controls_[i]);
    return nullptr;
}

void TPodcastPage::Show(const Target& target) {
    // Channel is dereferenced only when Extensions is set, so a target with extensions must also
    // carry its channel. Without extensions every value is empty: text fields clear and boxes
    // select their blank entry.
    auto valueOf = [&](PodcastField field) {
        return target.Extensions ? feed::PodcastValue(*target.Channel, *target.Extensions, field) : std::string();
    };
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        const std::string value = valueOf(row.Field);
        if (auto* field = qobject_cast<TRichField*>(controls_[i])) {
            field->SetText(Text(value));
        } else if (row.Control == Kind::SubCategory) {
            // The sub-category list depends on the category's value, so that value is read from
            // the target again rather than taken from the Category box.
            FillSubCategories(valueOf(PodcastField::Category), value);
        } else {
            auto* box = qobject_cast<QComboBox*>(controls_[i]);
            // A value the directories know under another spelling ("yes") shows as theirs.
            const std::optional<std::string> known = feed::CheckedPodcastValue(row.Field, value);
            ShowChoice(box, known ? *known : value);
        }
    }
}

// Rebuilds the box from scratch: the blank entry, then the sub-categories of the category that
// matches by SameText. ShowChoice still adds a current value that is not among them.
void TPodcastPage::FillSubCategories(const std::string& category, const std::string& current) {
    QComboBox* box = Box(PodcastField::SubCategory);
    if (!box) return;
    box->clear();
    box->addItem(QString());
    for (const feed::PodcastCategory& c : feed::PodcastCategories())
        if (feed::SameText(c.Name, category))
            for (const std::string& sub : c.Subcategories) box->addItem(Text(sub));
    ShowChoice(box, current);
}

bool TPodcastPage::Store(PodcastField field, const std::string& value) {
    // target_ is called anew for each store, so the page writes into whatever channel or item is
    // current at that moment. It returns true even when SetPodcastValue reports no change;
    // changed_ may be empty.
    const Target target = target_();
    if (!target.Extensions) return false;
    if (feed::SetPodcastValue(*target.Channel, *target.Extensions, field, value) && changed_) changed_();
    return true;
}

void TPodcastPage::TextExit(const Row& row, TRichField* field) {
    const Target target = target_();
    if (!target.Extensions) return;
    const std::string typed = field->Text().toStdString();
    // The checked result can differ from what was typed; that form is what the field shows and
    // what is stored.
    const std::optional<std::string> value = feed::CheckedPodcastValue(row.Field, typed);
    if (!value) {
        // Refused: the field goes back to what the feed holds, and says why.
        field->SetText(Text(feed::PodcastValue(*target.Channel, *target.Extensions, row.Field)));
        QApplication::beep();
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), RefusalText(row.Field), field);
        return;
    }
    // The field is rewritten only when the checked form differs from the typed text.
    if (Text(*value) != field->Text()) field->SetText(Text(*value));
    Store(row.Field, *value);
}

void TPodcastPage::ChoiceChosen(const Row& row, QComboBox* box) {
    const std::string chosen = box->currentText().toStdString();
    // A false Store means there is no target, so nothing else is touched.
    if (!Store(row.Field, chosen)) return;
    if (row.Control != Kind::Category) return;
    // A sub-category belongs to its category: one the new category lacks goes.
    QComboBox* subs = Box(PodcastField::SubCategory);
    // Example: the category switches while the sub-category box shows "X", which the new category
    // does not list. The empty value is stored, and the box is refilled with its blank entry
    // selected.
    std::string sub = subs ? subs->currentText().toStdString() : std::string();
    bool listed = false;
    for (const feed::PodcastCategory& c : feed::PodcastCategories())
        if (feed::SameText(c.Name, chosen))
            for (const std::string& s : c.Subcategories) listed = listed || feed::SameText(s, sub);
    // A sub-category that is already empty is left alone, so there is no needless store or changed
    // call.
    if (!listed && !sub.empty()) {
        Store(PodcastField::SubCategory, "");
        sub.clear();
    }
    FillSubCategories(chosen, sub);
}
