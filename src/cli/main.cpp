// quorvane-cli: the format engine for scripts. Converts, inspects, checks and exports
// feeds; all the work is the engine's, this file only reads arguments and prints.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Exporter.h"
#include "cli/Upload.h"
#include "feed/FeedModel.h"
#include "feed/FileIo.h"
#include "feed/Validation.h"
#include "feed/net/HttpClient.h"
#include "feed/text/Calendar.h"
#include "feed/text/Dates.h"
#include "feed/text/Scan.h"
#include "feed/text/TextRoutines.h"

namespace {

// Returned through UsageError for every command-line mistake, and reported by Upload for a target
// that is no upload address.
constexpr int kExitUsage = 64;
// Check returns this after printing the problems; Upload uses the same number for a feed with
// missing fields.
constexpr int kExitIncomplete = 6;
// Export returns this for every export status other than Exported, after printing that status's
// message.
constexpr int kExitExportFailed = 7;

// Printed to standard output for --help and to standard error after each usage error.
const char* const kUsage =
    "usage: quorvane-cli convert SOURCE [--compact] [--output FILE] [--now YYYY-MM-DDTHH:MM:SS]\n"
    "       quorvane-cli dump    SOURCE\n"
    "       quorvane-cli check   SOURCE\n"
    "       quorvane-cli export  SOURCE --template FILE --output FILE [--kind html|javascript|text|csv] [--now "
    "YYYY-MM-DDTHH:MM:SS]\n"
    "       quorvane-cli upload  SOURCE URL [--active] [--force] [--verbose] [--cacert FILE] [--now "
    "YYYY-MM-DDTHH:MM:SS]\n"
    "       quorvane-cli --help | --version\n"
    "SOURCE is a file, an http:// or https:// address, or - for standard input.\n"
    "URL is ftp://, ftps:// or sftp:// [user@]host[:port]/path/name.xml; the password comes from\n"
    "QUORVANE_PASSWORD, else from ~/.netrc.\n";

// Main can end with `return UsageError(...)` in one step: the message and the full usage go to
// standard error, and 64 becomes the exit status.
int UsageError(const std::string& message) {
    std::cerr << "quorvane-cli: " << message << "\n" << kUsage;
    return kExitUsage;
}

// Filled by main's argument loop. Output, Now and Kind are optional so that a missing option can
// be told apart from a given one, and Upload is handed whole to the upload command.
struct Options {
    std::string Command;
    std::string Source;
    bool Compact = false;
    std::optional<std::string> Output;
    std::optional<feed::DateTime> Now;
    std::string Template;
    std::optional<exporter::ExportKind> Kind;
    quorvane::cli::UploadRequest Upload;
};

// Only exactly 19 characters with the separators in fixed places are accepted. A field with a
// non-digit, or a value out of range such as month 13 or day 31 in a 30-day month, gives nullopt.
std::optional<feed::DateTime> ParseNow(const std::string& text) {
    // YYYY-MM-DDTHH:MM:SS
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    // Gives -1 for any non-digit, a sign included, so the range checks below reject that field: -1
    // is below each field's lower bound.
    auto number = [&](size_t from, size_t len) -> int {
        int v = 0;
        for (size_t i = from; i < from + len; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    feed::DateTime t;
    t.Year = number(0, 4);
    t.Month = number(5, 2);
    t.Day = number(8, 2);
    t.Hour = number(11, 2);
    t.Minute = number(14, 2);
    t.Second = number(17, 2);
    // The day is checked against DaysInMonth for the parsed year and month, not against a fixed
    // 31.
    if (t.Year < 1 || t.Month < 1 || t.Month > 12 || t.Day < 1 ||
        t.Day > feed::calendar::DaysInMonth(t.Year, t.Month) || t.Hour < 0 || t.Hour > 23 || t.Minute < 0 ||
        t.Minute > 59 || t.Second < 0 || t.Second > 59)
        return std::nullopt;
    return t;
}


// Loads the source into the feed; on failure prints the editor's message and
// returns the status's number (0 when loaded).
int Load(const std::string& source, feed::TFeed& feed) {
    // Its Status chooses the message below, and its Code() becomes the process's exit status.
    feed::LoadResult result;
    // Found before the branches so that the kNotRead message can say "downloaded" for an address
    // and "opened" otherwise; "-" counts as a file.
    const bool address = feed::HasHttpScheme(source);
    if (source == "-") {
        // Reads all of standard input into one string; a stream error gives kNotRead without
        // passing partial bytes to the model.
        std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        result = std::cin.bad() ? feed::kNotRead : feed.LoadFromFileBytes(std::move(bytes));
    } else if (address) {
        // LoadFromUrl and LoadFromFile take their location from FeedInfo, so it is stored there
        // first.
        feed.FeedInfo->RemoteFile = source;
        result = feed.LoadFromUrl();
    } else {
        feed.FeedInfo->LocalFile = source;
        result = feed.LoadFromFile();
    }
    switch (result.Status) {
        case feed::kLoaded: return 0;
        case feed::kNotRead:
            std::cerr << (address ? "The file could not be downloaded." : "The file could not be opened.") << "\n";
            break;
        case feed::kNotXml: std::cerr << "The file is not a RSS/XML file.\n"; break;
        case feed::kUnreadable:
        case feed::kNotAFeed:
            std::cerr << "The file is in an unreadable format.\n";
            if (!result.Message.empty()) std::cerr << result.Describe() << "\n";
            break;
        default: std::cerr << "An unexpected error stopped the load of the feed.\n"; break;
    }
    // Non-zero for every status but kLoaded, so main runs no command after a failed load.
    return result.Code();
}

// Standard output refused the result (a full disk, a closed pipe): say so
// rather than end quietly with half a result.
int OutputNotWritten() {
    // Taken first, because writing the message to the error stream may change errno.
    const int error = errno;
    std::cerr << "The output could not be written";
    if (error != 0) std::cerr << ": " << std::strerror(error);
    std::cerr << "\n";
    // The same number a failed save gives, so a short write to standard output and a failed file
    // save end alike.
    return feed::SaveResult(feed::SaveStatus::NotWritten).Code();
}

int Convert(const Options& opt, feed::TFeed& feed) {
    // Builds the XML document from the model; the writes below only emit XmlDoc.
    feed.BuildXml();
    const auto layout = opt.Compact ? feed::XmlLayout::Compact : feed::XmlLayout::Readable;
    if (opt.Output) {
        const bool saved = feed::WriteFileAtomically(
            *opt.Output, [&](const feed::ByteSink& sink) { feed.XmlDoc->Write(layout, sink); });
        // The file is written through WriteFileAtomically; on failure its name is printed and the
        // save-failure code returned.
        if (!saved) {
            std::cerr << "The file could not be saved: " << *opt.Output << "\n";
            return feed::SaveResult(feed::SaveStatus::NotWritten).Code();
        }
        return 0;
    }
    // Once one fwrite falls short, written stays false and the short-circuit skips every later
    // piece.
    bool written = true;
    // Cleared so that OutputNotWritten reports only an error set by these writes.
    errno = 0;
    feed.XmlDoc->Write(layout, [&](std::string_view piece) {
        written = written && std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
    });
    // fwrite only fills stdout's buffer; the fflush and ferror checks catch errors that show when
    // the buffer is sent.
    return written && std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : OutputNotWritten();
}

// Writes the JSON text in pieces, so a large feed needs no second copy in memory.
class JsonOut {
public:
    // Sends what is left but ignores the result; Dump calls Flush itself to learn whether the
    // output was written.
    ~JsonOut() { Flush(); }
    JsonOut& Raw(std::string_view text) {
        buffer_ += text;
        // Sends the buffer once it holds more than 1 << 20 = 1,048,576 bytes, so memory stays near
        // that plus one piece.
        if (buffer_.size() > (1u << 20)) Flush();
        return *this;
    }
    // A JSON string: quotes, backslashes and control characters escaped, the
    // rest as it stands (the model's text is always valid UTF-8).
    JsonOut& String(std::string_view text) {
        buffer_ += '"';
        size_t from = 0;
        // Jumps from one special character to the next and copies each run between them in one
        // append. For a"b: i is 1, "a" is copied, \" is added, from becomes 2, the next search
        // reaches the end, and "b" is copied after the loop.
        for (size_t i = NextSpecial(text, 0); i < text.size(); i = NextSpecial(text, i + 1)) {
            const auto c = static_cast<unsigned char>(text[i]);
            buffer_.append(text, from, i - from);
            switch (c) {
                case '"': buffer_ += "\\\""; break;
                case '\\': buffer_ += "\\\\"; break;
                case '\n': buffer_ += "\\n"; break;
                case '\r': buffer_ += "\\r"; break;
                case '\t': buffer_ += "\\t"; break;
                default: {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\u%04x", c);
                    buffer_ += hex;
                }
            }
            from = i + 1;
        }
        buffer_.append(text, from, std::string_view::npos);
        buffer_ += '"';
        // Goes through Raw so that the size check can flush after a long string.
        return Raw({});
    }
    // Writes "name":"value" and then a comma unless `last`; the literal keys Dump writes next rely
    // on that trailing comma.
    JsonOut& Field(const char* name, std::string_view value, bool last = false) {
        String(name).Raw(":").String(value);
        return Raw(last ? "" : ",");
    }
    // Clears the buffer even when the write falls short, so a failed flush is not retried.
    bool Flush() {
        const bool ok = std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) == buffer_.size();
        buffer_.clear();
        return ok;
    }

private:
    // The next quote, backslash or control character at or after `from`, or the end.
    static size_t NextSpecial(std::string_view text, size_t from) {
        static constexpr char kQuoteAndBackslash[] = {'"', '\\'};
        return feed::FindControlOrAnyOf(text.data(), from, text.size(), kQuoteAndBackslash);
    }

    std::string buffer_;
};

// A JSON array of the indices below `count` for which isSet holds. With count 3 and only 0 and 2
// set it gives [0,2], with none set []; out.size() > 1 means a number already follows the bracket.
std::string IndexList(int count, const std::function<bool(int)>& isSet) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        if (!isSet(i)) continue;
        if (out.size() > 1) out += ',';
        out += std::to_string(i);
    }
    return out + "]";
}

// `,"Extensions":[...]` with the kept XML of the elements the program does not
// edit, only when there are any.
void ExtensionsField(JsonOut& out, const std::vector<std::string>& extensions) {
    // The key is left out entirely, rather than written as an empty array, when there is nothing
    // kept.
    if (extensions.empty()) return;
    out.Raw(",\"Extensions\":[");
    // Each kept piece of XML becomes one JSON string, escaped by String.
    for (size_t i = 0; i < extensions.size(); ++i) out.Raw(i == 0 ? "" : ",").String(extensions[i]);
    out.Raw("]");
}

// Prints the whole model as one JSON object; "status" is always 0 because main calls this only
// after a successful load.
int Dump(feed::TFeed& feed) {
    const feed::TFeedChannel& ch = *feed.Channel;
    JsonOut out;
    out.Raw("{\"status\":0,").Field("versionName", feed.VersionName).Field("version", feed.Version);
    out.Raw("\"channel\":{")
        .Field("Title", ch.Title)
        .Field("Description", ch.Description)
        .Field("Link", ch.Link)
        .Field("Language", ch.Language)
        .Field("Copyright", ch.Copyright)
        .Field("ManagingEditor", ch.ManagingEditor)
        .Field("WebMaster", ch.WebMaster)
        .Field("PubDate", ch.PubDate)
        .Field("LastBuildDate", ch.LastBuildDate)
        .Field("Category", ch.Category)
        .Field("CategoryDomain", ch.CategoryDomain)
        .Field("Generator", ch.Generator)
        .Field("Docs", ch.Docs)
        .Field("CloudDomain", ch.CloudDomain)
        .Field("CloudPort", ch.CloudPort)
        .Field("CloudPath", ch.CloudPath)
        .Field("CloudRegisterProcedure", ch.CloudRegisterProcedure)
        .Field("CloudProtocol", ch.CloudProtocol)
        .Field("Ttl", ch.Ttl)
        .Field("Rating", ch.Rating)
        .Field("TextInputTitle", ch.TextInputTitle)
        .Field("TextInputDescription", ch.TextInputDescription)
        .Field("TextInputName", ch.TextInputName)
        .Field("TextInputLink", ch.TextInputLink);
    // Follows TextInputLink's trailing comma directly; SkipDays then writes its own leading comma.
    out.Raw("\"SkipHours\":").Raw(IndexList(feed::TFeedChannel::kHourCount, [&](int h) { return ch.SkipHours(h); }));
    out.Raw(",\"SkipDays\":").Raw(IndexList(feed::TFeedChannel::kDayCount, [&](int d) { return ch.SkipDays(d); }));
    const feed::TFeedImage& img = *ch.Image;
    out.Raw(",\"Image\":{")
        .Field("Url", img.Url)
        .Field("Title", img.Title)
        .Field("Link", img.Link)
        .Field("Description", img.Description)
        .Field("Width", img.Width)
        .Field("Height", img.Height, true);
    // Height was written as last, so this leading comma, when present, is the only separator.
    ExtensionsField(out, img.Extensions);
    out.Raw("}");
    ExtensionsField(out, ch.Extensions);
    out.Raw("},\"items\":[");
    bool first = true;
    for (const auto& p : ch.Items) {
        const feed::TFeedItem& it = *p;
        // `first` keeps the comma off the first item only.
        out.Raw(first ? "{" : ",{")
            .Field("Title", it.Title)
            .Field("Description", it.Description)
            .Field("Link", it.Link)
            .Field("Author", it.Author)
            .Field("Category", it.Category)
            .Field("CategoryDomain", it.CategoryDomain)
            .Field("Comments", it.Comments)
            .Field("EnclosureUrl", it.EnclosureUrl)
            .Field("EnclosureLength", it.EnclosureLength)
            .Field("EnclosureType", it.EnclosureType)
            .Field("Guid", it.Guid)
            .Field("GuidIsPermaLink", it.GuidIsPermaLink)
            .Field("PubDate", it.PubDate)
            .Field("Source", it.Source)
            .Field("SourceUrl", it.SourceUrl, true);
        ExtensionsField(out, it.Extensions);
        out.Raw("}");
        first = false;
    }
    out.Raw("]}\n");
    // The explicit Flush reports a short write, which the destructor would not.
    const bool written = out.Flush();
    return written && std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : OutputNotWritten();
}

// Fills the template with the feed into the output file, as the editor's export window does.
int Export(const Options& opt, const feed::TFeed& feed) {
    // Kind and Output are dereferenced without checks; main sets both before any export runs.
    const exporter::ExportStatus status = exporter::ExportFeed(*feed.Channel, *opt.Kind, opt.Template, *opt.Output);
    if (status == exporter::ExportStatus::Exported) return 0;
    std::cerr << exporter::ExportMessage(status) << "\n";
    return kExitExportFailed;
}

int Check(const feed::TFeed& feed) {
    const std::string problems = feed::FeedValidationProblems(feed);
    if (problems.empty()) return 0;
    std::string lines;
    // Each CR LF pair becomes LF by dropping the CR; a CR alone is kept.
    for (size_t i = 0; i < problems.size(); ++i) {
        if (problems[i] == '\r' && i + 1 < problems.size() && problems[i + 1] == '\n') continue;
        lines.push_back(problems[i]);
    }
    errno = 0;
    std::cout << lines << "\n" << std::flush;
    // 6 when the problems were printed, the output-failure code when even that failed.
    return std::cout ? kExitIncomplete : OutputNotWritten();
}

}  // namespace

int main(int argc, char** argv) {
    // Everything after the program name; args[0] is the command.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return UsageError("no command given");
    // --help and --version are accepted only as the sole argument.
    if (args[0] == "--help" || args[0] == "-h") {
        if (args.size() != 1) return UsageError("--help takes no arguments");
        std::cout << kUsage;
        return 0;
    }
    if (args[0] == "--version") {
        if (args.size() != 1) return UsageError("--version takes no arguments");
        std::cout << "quorvane-cli " << feed::FileVersionText("FileVersion") << "\n";
        return 0;
    }

    Options opt;
    opt.Command = args[0];
    // The command is known before options are read, because which options are accepted depends on
    // it.
    if (opt.Command != "convert" && opt.Command != "dump" && opt.Command != "check" && opt.Command != "export" &&
        opt.Command != "upload")
        return UsageError("unknown command '" + opt.Command + "'");

    bool haveSource = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Consumes the next argument by advancing the loop's i and takes it as it stands, even
        // when it starts with '-'; nullopt when none is left.
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            (void)name;
            return args[++i];
        };
        // An option offered to a command that does not take it falls through to the unknown-option
        // error below.
        if (a == "--compact" && opt.Command == "convert") {
            opt.Compact = true;
        } else if (a == "--output" && (opt.Command == "convert" || opt.Command == "export")) {
            opt.Output = value("--output");
            if (!opt.Output || opt.Output->empty()) return UsageError("--output needs a file name");
        } else if (a == "--template" && opt.Command == "export") {
            const auto text = value("--template");
            if (!text || text->empty()) return UsageError("--template needs a file name");
            opt.Template = *text;
        } else if (a == "--kind" && opt.Command == "export") {
            const auto text = value("--kind");
            if (!text) return UsageError("--kind needs html, javascript, text or csv");
            opt.Kind = exporter::KindOfName(*text);
            if (!opt.Kind) return UsageError("--kind wants html, javascript, text or csv, not '" + *text + "'");
        } else if (a == "--now") {
            const auto text = value("--now");
            if (!text) return UsageError("--now needs a date and time");
            opt.Now = ParseNow(*text);
            if (!opt.Now) return UsageError("--now wants YYYY-MM-DDTHH:MM:SS, not '" + *text + "'");
        } else if (opt.Command == "upload" && (a == "--active" || a == "--force" || a == "--verbose")) {
            (a == "--active" ? opt.Upload.Active : a == "--force" ? opt.Upload.Force : opt.Upload.Verbose) = true;
        } else if (opt.Command == "upload" && a == "--cacert") {
            const auto file = value("--cacert");
            if (!file || file->empty()) return UsageError("--cacert needs a file name");
            opt.Upload.CaFile = *file;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return UsageError("unknown option '" + a + "' for " + opt.Command);
        } else if (!haveSource) {
            opt.Source = a;
            haveSource = true;
        } else if (opt.Command == "upload" && opt.Upload.Target.empty()) {
            opt.Upload.Target = a;
        } else {
            return UsageError("more than one SOURCE given");
        }
    }
    // An empty argument given as SOURCE counts as none.
    if (!haveSource || opt.Source.empty()) return UsageError(opt.Command + " needs a SOURCE");
    if (opt.Command == "export") {
        if (opt.Template.empty()) return UsageError("export needs --template FILE");
        if (!opt.Output) return UsageError("export needs --output FILE");
        // Without --kind the kind comes from the template's file extension; if that names none
        // either, the user must give --kind.
        if (!opt.Kind) opt.Kind = exporter::KindOfFileName(opt.Template);
        if (!opt.Kind)
            return UsageError("the template's extension names no kind (.htm, .html, .js, .txt, .csv); give --kind");
    }
    if (opt.Command == "upload" && opt.Upload.Target.empty()) return UsageError("upload needs a URL");

    // From here the engine's clock returns the same fixed instant on every call, so output that
    // carries the time can be repeated exactly.
    if (opt.Now) {
        const feed::DateTime fixed = *opt.Now;
        feed::SetClock([fixed] { return fixed; });
    }

    // The model lives until the process ends: freeing a large feed piece by
    // piece only to exit would cost more than the rest of a small command.
    auto* model = new feed::TFeed;
    // Set before Load, so the setting is already in place when the source is read.
    model->XmlDoc->KeepRawSource = false;
    int status = Load(opt.Source, *model);
    if (status == 0) {
        if (opt.Command == "convert") status = Convert(opt, *model);
        else if (opt.Command == "dump") status = Dump(*model);
        else if (opt.Command == "export") status = Export(opt, *model);
        else if (opt.Command == "upload") status = quorvane::cli::Upload(opt.Upload, *model);
        else status = Check(*model);
    }
    // std::_Exit skips destructors and exit-time handlers, so every stream is flushed by hand
    // first.
    std::cout.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
