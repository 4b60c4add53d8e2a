#pragma once
// The feed creation wizard: the three required channel fields and up to 20
// items, one field per page. It only collects the answers; the main window
// builds the feed from them (Build) and saves it when asked (SaveFeedAs).

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "ui/DialogSeams.h"

class QLabel;
class QPushButton;
class TRichField;
class TWizardField;

// What the wizard hands to the main window.
struct TWizardFeed {
    QString Title;
    QString Description;
    QString Link;
    // "Finish" on the item introduction: one untouched item, made by hand later.
    bool ItemsByHand = false;
    struct Item {
        QString Title;
        QString Description;
        QString Link;
    };
    // In the order entered.
    std::vector<Item> Items;
};

class TfrmWizard : public QDialog {
    Q_OBJECT

public:
    explicit TfrmWizard(QWidget* parent = nullptr);
    ~TfrmWizard() override;

    static constexpr int kMaxItems = 20;
    static constexpr int kBuilt = 9;

    TMessageDialog* dlgMessage;
    // Builds the feed in the main window from the answers.
    std::function<void(const TWizardFeed&)> Build;
    // Saves the new feed under a name the user chooses.
    std::function<void()> SaveFeedAs;
    // Plays the user during a modal showing (tests); see ui::RunModal.
    std::function<void(TfrmWizard&)> ModalScript;

    // State of one run.
    int WizardPage = 0;
    int CurrentItem = -1;
    int LastItem = -1;
    QString FeedTitle;
    QString FeedDescription;
    QString FeedLink;
    QStringList ItemTitles;
    QStringList ItemDescriptions;
    QStringList ItemLinks;

    // Starts a new run on page 0 and shows the window modally, centred on its parent.
    void ShowModal();
    void ShowPage(int page);

    TRichField* Field() const;
    QLabel* TitleLabel() const { return lblTitle; }
    QLabel* DescriptionLabel() const { return lblDescription; }
    QLabel* FieldLabel() const { return lblField; }
    QLabel* Counter() const { return lblXofX; }
    QPushButton* Button(int number) const;

public slots:
    void btnOneClick();
    void btnTwoClick();
    void btnThreeClick();
    void btnFourClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ResetRun();
    void TrimField();
    // Stores the field in the page's store; false (with the page's error) when empty.
    bool StoreField();
    void Finish();
    QString* Store(int page);

    QLabel* imgWizard = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblField = nullptr;
    QLabel* lblXofX = nullptr;
    QWidget* pnlField = nullptr;
    TWizardField* redField = nullptr;
    QPushButton* btnOne = nullptr;
    QPushButton* btnTwo = nullptr;
    QPushButton* btnThree = nullptr;
    QPushButton* btnFour = nullptr;
};
