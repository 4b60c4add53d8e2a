#pragma once
// The "Podcast" sub-page of the channel editor and of the item editor: the
// iTunes tags that podcast directories read, and an item's full content.
// Each control shows one tag of the kept elements of its channel or item and
// writes it back when it is left (a choice when it is chosen); clearing a
// control removes its tag, and every other kept element stays as it was.

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "feed/Podcast.h"

class QComboBox;
class TRichField;

class TPodcastPage : public QWidget {
    Q_OBJECT
public:
    enum class Kind {
        Text,         // a line of text, trimmed
        Checked,      // a line of text the directories accept only in some forms
        Choice,       // one of a fixed list
        Category,     // one of the directories' categories
        SubCategory,  // one of the chosen category's sub-categories
        Html,         // several lines of HTML
    };
    struct Row {
        const char* Name;   // the control's object name
        const char* Label;  // its caption
        feed::PodcastField Field;
        Kind Control;
    };
    // What the page edits: the channel (for its namespace declarations) and
    // the kept elements of the channel or of an item; nulls when there is none.
    struct Target {
        feed::TFeedChannel* Channel = nullptr;
        std::vector<std::string>* Extensions = nullptr;
    };

    static const std::vector<Row>& ChannelRows();
    static const std::vector<Row>& ItemRows();

    // `target` gives what a control that is left writes into; `changed` runs
    // after each change of the kept elements.
    TPodcastPage(const std::vector<Row>& rows, std::function<Target()> target, std::function<void()> changed,
                 QWidget* parent = nullptr);

    // Fills the controls from the target given (empties them without one).
    void Show(const Target& target);

    // The controls in the order of the rows, for the window's tab order.
    const std::vector<QWidget*>& Controls() const { return controls_; }

private:
    void TextExit(const Row& row, TRichField* field);
    void ChoiceChosen(const Row& row, QComboBox* box);
    // Stores a checked value; false when the target is gone.
    bool Store(feed::PodcastField field, const std::string& value);
    void FillSubCategories(const std::string& category, const std::string& current);
    QComboBox* Box(feed::PodcastField field) const;

    std::vector<Row> rows_;
    std::vector<QWidget*> controls_;
    std::function<Target()> target_;
    std::function<void()> changed_;
};
