#pragma once
// Template export: fills a template written in the token language with the
// channel's and items' values and writes the result as a web page, a
// JavaScript include, a text file or a CSV file. No widgets: the export
// window and quorvane-cli both call this.
//
// A template is text with tokens enclosed in three tildes. Feed tokens
// ("~~~FeedTitle~~~", ...) are replaced everywhere, in any letter case; the
// block between "~~~BeginItemsRecord~~~" and "~~~EndItemsRecord~~~" is
// repeated once per item with the item tokens replaced; an optional
// "~~~BeginAlternateItemsRecord~~~" inside the block gives every second item
// its own record; "~~~FeedMaxItems=N~~~" limits the items. Control markers
// are matched in exact letter case and only where the template itself
// writes them: a value that holds a marker's text stays plain text.
// Every line of the output ends with CR LF; the output is UTF-8.

#include <QLocale>
#include <optional>
#include <string>
#include <string_view>

#include "feed/FileIo.h"

namespace feed {
class TFeedChannel;
}

namespace exporter {

enum class ExportKind { Html, JavaScript, Text, Csv };

enum class ExportStatus {
    Exported,
    InvalidTemplate,     // the items record markers are missing or in the wrong order
    TemplateUnreadable,  // the template cannot be read, or the export failed before writing
    OutputUnwritable,    // the output file cannot be written; the old file is untouched
};

// The message the program shows for a status: "Export Successful",
// "Template not in valid format", "Can't open template file." or
// "Can't write to output file".
const char* ExportMessage(ExportStatus status);

// The kind a template's file name stands for by its extension, in any letter
// case: .htm and .html HTML, .js JavaScript, .txt text, .csv CSV; nothing for
// any other name.
std::optional<ExportKind> KindOfFileName(std::string_view fileName);

// The kind a command-line name stands for ("html", "javascript", "text",
// "csv", any letter case), or nothing.
std::optional<ExportKind> KindOfName(std::string_view name);

// Template bytes as text: a UTF-8 byte-order mark is dropped, a UTF-16 one
// decodes the rest; else the bytes as they are when they are valid UTF-8,
// else each byte as its Windows-1252 character.
std::string DecodeTemplate(std::string bytes);

// The date and time a stored publication date text stands for, read
// leniently (day name skipped, day and month in either order, two-digit
// years 80..99 as 19xx and the rest as 20xx, the zone ignored), formatted
// with one of the locale's formats. An empty or unreadable text stands for
// 30 December 1899, 00:00:00.
enum class DateForm { LongDate, ShortDate, LongTime, ShortTime };
std::string FormatExportDate(std::string_view stored, DateForm form, const QLocale& locale);

// Fills the template text for the channel and hands the output to `sink` in
// pieces, in order. False, with nothing handed over, when the items record
// markers are missing or out of order.
bool FillTemplate(const feed::TFeedChannel& channel, ExportKind kind, std::string_view templateText,
                  const QLocale& locale, const feed::ByteSink& sink);

// The same into one text; nothing when the markers are missing or out of order.
std::optional<std::string> FillTemplate(const feed::TFeedChannel& channel, ExportKind kind,
                                        std::string_view templateText, const QLocale& locale);

// Reads the template file, fills it and writes the output file through a
// temporary file renamed over it, so a failed export leaves the old output
// as it was. The locale gives the date and time formats.
ExportStatus ExportFeed(const feed::TFeedChannel& channel, ExportKind kind, const std::string& templatePath,
                        const std::string& outputPath, const QLocale& locale = QLocale::system());

}  // namespace exporter
