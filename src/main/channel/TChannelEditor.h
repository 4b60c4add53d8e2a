#pragma once
// The channel editor: the "Required" and "Optional" pages of the open feed's
// channel. Every control is filled from the feed and writes itself back when
// it is left.

#include <QTabWidget>
#include <memory>
#include <string>

struct TChannelEditorForm;
class QWidget;
class TDatePanel;
class TPodcastPage;
class TfrmMain;

class TChannelEditor : public QTabWidget {
    Q_OBJECT
public:
    explicit TChannelEditor(QWidget* parent = nullptr);
    ~TChannelEditor() override;
    // Connects the editor to its window and its fields to their handlers.
    void Attach(TfrmMain* main);
    TChannelEditorForm& Form() const { return *ui; }
    // The channel's publication date.
    TDatePanel& Date() const { return *date_; }
    // The "Podcast" page.
    TPodcastPage& Podcast() const { return *podcast_; }

    void ShowChannel();
    void ApplyFeedDefaults();

    // Field exits: each writes its control into the open feed's channel and,
    // when the value differs, marks the feed changed and moves the automatic date.
    void edtFeedTitleExit();
    void edtFeedDescriptionExit();
    void edtFeedLinkExit();
    void cmbFeedSkipHoursExit();
    void cmbFeedSkipDaysExit();
    void cmbFeedLanguageExit();
    void edtFeedCategoryExit();
    void edtFeedCategoryDomainExit();
    void edtFeedCloudDomainExit();
    void edtFeedCloudPortExit();
    void edtFeedCloudPathExit();
    void edtFeedCloudRegisterProcedureExit();
    void edtFeedCloudProtocolExit();
    void edtFeedTextInputTitleExit();
    void edtFeedTextInputDescriptionExit();
    void edtFeedTextInputNameExit();
    void edtFeedTextInputLinkExit();
    void edtFeedWebmasterExit();
    void edtFeedManagingEditorExit();
    void edtFeedCopyrightExit();
    void edtFeedRatingExit();
    void edtFeedDocsExit();
    void edtFeedTtlExit();
    // The compound panels: a click on a summary or its button opens or closes
    // its panel, a key typed into a summary opens it, and leaving a panel
    // rebuilds its summary and closes it.
    void edtFeedCategoryValuesClick();
    void edtFeedCloudValuesClick();
    void edtFeedTextInputValuesClick();
    void edtFeedCategoryValuesKeyPress();
    void edtFeedCloudValuesKeyPress();
    void edtFeedTextInputValuesKeyPress();
    void pnlFeedCategoryExit(QWidget* now);
    void pnlFeedCloudExit(QWidget* now);
    void pnlFeedTextInputExit(QWidget* now);
    // A press on the background of the "Optional" page closes the open panels.
    void tabFeedsOptionalMouseDown();

    // The channel's date controls.
    void btnFeedPubDateSwitchClick();
    void btnFeedSmartDateClick();
    void edtFeedPubDateExit();
    void calFeedPubDateEnter();
    void calFeedPubDateExit();
    void calFeedPubDateKeyPress(int key);
    void timFeedPubDateEnter();
    void timFeedPubDateExit();
    void timFeedPubDateKeyPress(int key);
    void timFeedPubDateButtonClick();
    void spnFeedTimeHourUpButtonClick();
    void spnFeedTimeHourDownButtonClick();
    void spnFeedTimeMinuteUpButtonClick();
    void spnFeedTimeMinuteDownButtonClick();
    void spnFeedTimeSecondUpButtonClick();
    void spnFeedTimeSecondDownButtonClick();
    void spnFeedTimeAmPmUpButtonClick();
    void spnFeedTimeAmPmDownButtonClick();
    void edtFeedTimeHourChange();
    void edtFeedTimeMinuteChange();
    void edtFeedTimeSecondChange();
    void EdtFeedTimeAmPmChange();
    void btnFeedTimeOkClick();

private:
    // Stores a channel value that differs from `*field` (null: no feed open).
    void StoreChannelValue(std::string* field, const std::string& value);
    void BindDate();

    std::unique_ptr<TChannelEditorForm> ui;
    TfrmMain* main_ = nullptr;
    TPodcastPage* podcast_ = nullptr;
    TDatePanel* date_ = nullptr;
};
