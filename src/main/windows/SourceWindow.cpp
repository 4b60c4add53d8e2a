// The way into the XML source window: viewing the open feed's XML and fixing
// a feed that failed to parse.
#include <QApplication>
#include <QScopeGuard>
#include <QXmlStreamReader>
#include <memory>
#include <optional>
#include <string>

#include "items/ItemHistory.h"
#include "MainPages.h"
#include "TToolWindows.h"
#include "TfrmSource.h"
#include "core/Globals.h"
#include "feed/FeedModel.h"
#include "ui/BusyGuards.h"

namespace {

const char* const kNotValidQuestion =
    "The source document is not in a valid RSS/XML format. Would you like to edit it again "
    "(otherwise it will revert back to its original version)?";

// Where and why the text is not well-formed XML, as "Line 3, column 7: ...",
// or nothing when it is. References to entities nobody declared are let
// through: the feed reader keeps them as text.
class AnyEntity : public QXmlStreamEntityResolver {
public:
    QString resolveUndeclaredEntity(const QString&) override { return QStringLiteral(" "); }
};

std::optional<std::string> WellFormedError(const std::string& text) {
    QXmlStreamReader reader(QString::fromStdString(text));
    AnyEntity anyEntity;
    reader.setEntityResolver(&anyEntity);
    while (!reader.atEnd()) reader.readNext();
    if (!reader.hasError()) return std::nullopt;
    return QString("Line %1, column %2: %3")
        .arg(reader.lineNumber())
        .arg(reader.columnNumber())
        .arg(reader.errorString())
        .toStdString();
}

}  // namespace

TfrmSource* TToolWindows::SourceWindow() {
    if (!frmSource_) frmSource_ = new TfrmSource(&main_);
    return frmSource_;
}

void TToolWindows::ViewSource() {
    // Messages run while the source is rendered and parsed; a second View
    // Source reached meanwhile would show the window inside its own showing.
    if (viewingSource_) return;
    viewingSource_ = true;
    const auto done = qScopeGuard([this] { viewingSource_ = false; });
    main_.CommitField();
    core::SourceError.clear();
    core::CurrentFeed->BuildXml();
    core::SourceText = core::CurrentFeed->XmlDoc->WriteToString(feed::XmlLayout::Compact);
    core::RawSourceText = core::CurrentFeed->XmlDoc->RawSource;

    // Until the edited text parses, or the user gives up on it.
    for (;;) {
        core::SourceSaved = false;
        SourceWindow()->ShowModal();
        QApplication::processEvents();
        if (!core::SourceSaved) return;

        // The reader would repair what is not well-formed and drop it without
        // a word; the user decides instead, told where the text went wrong.
        if (const std::optional<std::string> error = WellFormedError(core::SourceText)) {
            if (main_.dlgMessage->Execute(TMsgKind::Error, TMsgButtons::YesNo,
                                    QString::fromUtf8(kNotValidQuestion) + "\r\n\r\n" +
                                        QString::fromStdString(*error)) != TMsgResult::Yes)
                return;  // the open feed stays exactly as it was
            core::SourceError = *error;
            continue;
        }

        auto parsed = std::make_unique<feed::TFeed>();
        feed::LoadResult status = feed::kUnexpected;
        {
            const ui::BusyWhile busy(main_.Form()->pgcMain);  // while the edited text is parsed
            main_.StatusBar()->ShowLoadProgress(*parsed);
            parsed->XmlDoc->RawSource = core::CurrentFeed->XmlDoc->RawSource;
            try {
                status = parsed->LoadFromStream(core::SourceText);
            } catch (...) {
                status = feed::kUnexpected;
            }
            main_.StatusBar()->HideLoadProgress();
        }

        if (status != feed::kLoaded) {
            if (main_.dlgMessage->Execute(TMsgKind::Error, TMsgButtons::YesNo, QString::fromUtf8(kNotValidQuestion)) !=
                TMsgResult::Yes)
                return;  // the open feed stays exactly as it was
            core::SourceError = status.Describe();
            continue;
        }

        // The edited feed takes the open one's place: its file, export and
        // upload settings come along. It counts as changed when the text
        // said anything else than the feed did; the picture is not in the text.
        const bool changed = core::FeedChanged || editor::FeedContentDigest(*parsed, false) !=
                                                      editor::FeedContentDigest(*core::CurrentFeed, false);
        parsed->FeedInfo->CopyFrom(*core::CurrentFeed->FeedInfo);
        core::CurrentFeed = std::move(parsed);
        main_.Channel().ShowChannel();
        main_.Image().FillImagePage();
        main_.Items().ShowItemList();
        core::SourceError.clear();
        core::FeedChanged = changed;
        return;
    }
}

void TToolWindows::FixSource(feed::TFeed& failed, const std::string* edited) {
    core::SourceText = edited ? *edited : failed.XmlDoc->RawSource;
    core::RawSourceText = failed.XmlDoc->RawSource;
    TfrmSource* window = SourceWindow();
    window->ShowAsRead = true;
    const auto normal = qScopeGuard([window] { window->ShowAsRead = false; });
    window->ShowModal();
    QApplication::processEvents();
    core::SourceSaved = true;
}
