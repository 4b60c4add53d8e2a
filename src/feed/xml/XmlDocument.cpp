/*
 * Parses feed XML into a tree of XmlNode and writes such a tree back out as XML text. Parse runs a
 * Parser that scans from one '<' to the next, keeps the open elements on an explicit stack and
 * adds every node to the document's deque, which keeps the address of each node stable as it
 * grows, so Children can hold plain pointers. The first error stops parsing; its offset becomes a
 * line and column, and the tree built so far is kept. Entities and character references are
 * decoded into values; with MarkVerbatimAmpersands, an "&" that came from CDATA or from a
 * reference and is followed by "#" is stored as kVerbatimAmpersand, which AppendEscaped writes as
 * "&#38;" and RestoreVerbatimAmpersands turns back into "&". Write passes the tree to a Serializer
 * that buffers output and hands it to the sink in chunks. It escapes to ASCII unless the declared
 * encoding names UTF-8.
 */
#include "feed/xml/XmlDocument.h"

#include <cstring>
#include <cstddef>

#include "feed/text/Encoding.h"
#include "feed/text/Scan.h"
#include "feed/text/TextRoutines.h"

namespace feed {
namespace {

// AttributeByName returns a reference, so a missing attribute needs a string that lives as long as
// the program.
const std::string kEmpty;

// Only the four XML blanks count, so ReadName takes any other control character as part of a name.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Decodes the reference or entity at text[pos] == '&' into out; returns the
// position after it, or pos + 1 when the '&' is plain text. With
// `markVerbatim`, a reference to "&" that a "#" follows is stored as
// kVerbatimAmpersand.
size_t DecodeEntity(std::string_view text, size_t pos, std::string& out, bool markVerbatim) {
    // The search for ';' looks at most 15 characters past the '&', so an entity body longer than
    // 14 characters is left as text.
    const size_t limit = std::min(text.size(), pos + 16);
    size_t semi = pos + 1;
    while (semi < limit && text[semi] != ';' && text[semi] != '&' && text[semi] != '<') ++semi;
    // With no ';' in reach, the '&' is copied and scanning resumes right after it, so the
    // characters that follow are still examined.
    if (semi >= limit || text[semi] != ';') {
        out.push_back('&');
        return pos + 1;
    }
    const std::string_view body = text.substr(pos + 1, semi - pos - 1);
    // Only the five predefined names are decoded; "&nbsp;" reaches the end of the method, its '&'
    // is kept and "nbsp;" follows as plain text.
    char named = 0;
    if (body == "amp") named = '&';
    else if (body == "lt") named = '<';
    else if (body == "gt") named = '>';
    else if (body == "apos") named = '\'';
    else if (body == "quot") named = '"';
    if (named) {
        out.push_back(named);
        return semi + 1;
    }
    // Character references up to 254 and beyond 255; 255 is left to the feed's own decoding.
    if (body.size() >= 2 && body[0] == '#') {
        // The digits after '#' are passed on; a value ReferencedCharacter rejects leaves the whole
        // reference as text.
        const std::optional<unsigned long> value = ReferenceValue(body.substr(1));
        if (value && *value != 255) {
            if (const std::optional<char32_t> c = ReferencedCharacter(*value)) {
                // For example "&#38;#233;" yields the marker followed by "#233;", which stays
                // distinct from a literal "&#233;" in the value.
                if (markVerbatim && *c == U'&' && semi + 1 < text.size() && text[semi + 1] == '#')
                    out += kVerbatimAmpersand;
                else
                    AppendUtf8(out, *c);
                return semi + 1;
            }
        }
    }
    out.push_back('&');
    return pos + 1;
}

// Appends character data text[from, to) to out, replacing entities and references.
void AppendCharacterData(std::string_view text, size_t from, size_t to, std::string& out, bool markVerbatim) {
    while (from < to) {
        // memchr jumps straight to the next '&', and each run without one is appended whole.
        const void* hit = std::memchr(text.data() + from, '&', to - from);
        if (!hit) {
            out.append(text.data() + from, to - from);
            return;
        }
        const size_t amp = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
        out.append(text.data() + from, amp - from);
        // Cutting the view at `to` keeps an entity from being completed by characters past the
        // range, such as those after an attribute's closing quote.
        from = DecodeEntity(text.substr(0, to), amp, out, markVerbatim);
    }
}

// Appends text that stands as written, every "&#" in it with kVerbatimAmpersand.
void AppendMarkingVerbatim(std::string& out, std::string_view text) {
    // Only the '&' is replaced; remove_prefix(at + 1) keeps the '#', so "a&#38;" becomes "a", the
    // marker and "#38;".
    for (size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#")) {
        out.append(text.substr(0, at));
        out += kVerbatimAmpersand;
        text.remove_prefix(at + 1);
    }
    out.append(text);
}

// Parses a whole text. The first error stops it: Run returns the root built
// so far and Failed() is true, with the offset and the description of the error.
class Parser {
public:
    // keepInner is held by reference and nodes are added to the caller's deque, so both must
    // outlive the parser.
    Parser(std::string_view text, std::deque<XmlNode>& nodes, bool markVerbatim,
           const std::function<bool(const XmlNode&)>& keepInner)
        : text_(text), nodes_(nodes), markVerbatim_(markVerbatim), keepInner_(keepInner) {}

    // Text before the first '<' is skipped without a check, as is any declaration, comment or
    // processing instruction before the root.
    XmlNode* Run() {
        size_t pos = 0;
        for (;;) {
            const size_t lt = text_.find('<', pos);
            // A text without any '<' fails with the offset at its end.
            if (lt == std::string_view::npos) return Fail(text_.size(), "the document has no root element");
            pos = lt;
            const Skip skipped = SkipMarkupOutsideRoot(pos);
            if (skipped == Skip::Failed) return nullptr;
            if (skipped == Skip::Skipped) continue;
            if (text_.compare(pos, 2, "</") == 0) return Fail(pos, "end tag before the root element");
            return ParseRoot(pos);
        }
    }

    bool Failed() const { return failed_; }
    size_t ErrorOffset() const { return errorOffset_; }
    const std::string& Error() const { return error_; }

private:
    // No position in the text equals npos, so it can mark failure among offsets.
    static constexpr size_t kFailed = std::string_view::npos;

    // Records the first error; returns nothing, so a caller can return it directly.
    std::nullptr_t Fail(size_t offset, std::string what) {
        // Later errors are ignored, so the reported offset is always the first one.
        if (!failed_) {
            failed_ = true;
            errorOffset_ = offset;
            error_ = std::move(what);
        }
        return nullptr;
    }
    size_t FailAt(size_t offset, std::string what) {
        Fail(offset, std::move(what));
        return kFailed;
    }

    enum class Skip { None, Skipped, Failed };

    // Skips a processing instruction, comment or document type at pos.
    Skip SkipMarkupOutsideRoot(size_t& pos) {
        if (text_.compare(pos, 2, "<?") == 0) {
            const size_t end = text_.find("?>", pos + 2);
            // The comma records the error and still returns Skip::Failed.
            if (end == std::string_view::npos) return Fail(pos, "unterminated processing instruction"), Skip::Failed;
            pos = end + 2;
            return Skip::Skipped;
        }
        if (text_.compare(pos, 4, "<!--") == 0) {
            const size_t end = text_.find("-->", pos + 4);
            if (end == std::string_view::npos) return Fail(pos, "unterminated comment"), Skip::Failed;
            pos = end + 3;
            return Skip::Skipped;
        }
        if (text_.compare(pos, 2, "<!") == 0) {
            // A document type, with an internal subset in brackets when there is one.
            int depth = 0;
            for (size_t i = pos + 2; i < text_.size(); ++i) {
                if (text_[i] == '[') ++depth;
                else if (text_[i] == ']') --depth;
                else if (text_[i] == '>' && depth <= 0) {
                    pos = i + 1;
                    return Skip::Skipped;
                }
            }
            return Fail(pos, "unterminated declaration"), Skip::Failed;
        }
        return Skip::None;
    }

    // Appending to a deque leaves earlier nodes where they are, so the pointer pushed into
    // Children stays valid.
    XmlNode* NewNode(XmlNode* parent) {
        XmlNode& n = nodes_.emplace_back();
        if (parent) parent->Children.push_back(&n);
        return &n;
    }

    // A name ends at a blank, '/', '>', '<' or '='; every other byte belongs to it, and an empty
    // name returns pos itself.
    size_t ReadName(size_t pos) const {
        size_t end = pos;
        while (end < text_.size()) {
            const char c = text_[end];
            if (IsSpace(c) || c == '/' || c == '>' || c == '<' || c == '=') break;
            ++end;
        }
        return end;
    }

    size_t SkipSpaces(size_t pos) const {
        while (pos < text_.size() && IsSpace(text_[pos])) ++pos;
        return pos;
    }

    // Reads a start tag at pos ('<'); returns the position after it and whether
    // it closed itself, or kFailed.
    size_t ReadStartTag(size_t pos, XmlNode* node, bool& selfClosed) {
        // A failure inside the tag reports the offset of its '<'.
        const size_t nameEnd = ReadName(pos + 1);
        if (nameEnd == pos + 1) return FailAt(pos, "invalid element name");
        node->Name.assign(text_.data() + pos + 1, nameEnd - pos - 1);
        size_t p = nameEnd;
        for (;;) {
            p = SkipSpaces(p);
            if (p >= text_.size()) return FailAt(pos, "unterminated start tag <" + node->Name + ">");
            const char c = text_[p];
            if (c == '>') {
                selfClosed = false;
                return p + 1;
            }
            if (c == '/') {
                if (p + 1 < text_.size() && text_[p + 1] == '>') {
                    selfClosed = true;
                    return p + 2;
                }
                return FailAt(p, "'/' not followed by '>' in the start tag <" + node->Name + ">");
            }
            const size_t attrEnd = ReadName(p);
            if (attrEnd == p) return FailAt(p, "unexpected character in the start tag <" + node->Name + ">");
            XmlAttribute attr;
            attr.Name.assign(text_.data() + p, attrEnd - p);
            p = SkipSpaces(attrEnd);
            if (p >= text_.size() || text_[p] != '=') return FailAt(p, "attribute " + attr.Name + " has no value");
            p = SkipSpaces(p + 1);
            if (p >= text_.size() || (text_[p] != '"' && text_[p] != '\''))
                return FailAt(p, "value of attribute " + attr.Name + " is not quoted");
            // The value ends at the next quote of the same kind, so the other quote, '<' and '>'
            // may appear inside it.
            const size_t close = text_.find(text_[p], p + 1);
            if (close == std::string_view::npos) return FailAt(p, "unterminated value of attribute " + attr.Name);
            AppendCharacterData(text_, p + 1, close, attr.Value, markVerbatim_);
            // Attributes of the same name are all kept; the lookups return the first.
            node->Attributes.push_back(std::move(attr));
            p = close + 1;
        }
    }

    XmlNode* ParseRoot(size_t pos) {
        // The root exists before its tag is read, so even a failed start tag leaves a root
        // carrying whatever name was read.
        XmlNode* root = NewNode(nullptr);
        bool selfClosed = false;
        pos = ReadStartTag(pos, root, selfClosed);
        // A self-closed root ends parsing; like anything after the root's end tag, the rest of the
        // text is never read.
        if (pos == kFailed || selfClosed) return root;
        std::vector<XmlNode*> open{root};  // the elements not yet closed, innermost last
        XmlNode* current = root;
        // current becomes null once the root's end tag pops the last open element.
        while (current) {
            const size_t lt = text_.find('<', pos);
            // Trailing text is still stored in the innermost open element before the error is
            // recorded.
            if (lt == std::string_view::npos) {
                AppendCharacterData(text_, pos, text_.size(), current->Value, markVerbatim_);
                Fail(text_.size(), "unexpected end of the document: <" + current->Name + "> is not closed");
                return root;
            }
            if (lt > pos) {
                // A value read whole is sized once, not grown by doubling; what
                // the entities saved is given back when it is worth a copy.
                std::string& value = current->Value;
                const bool first = value.empty();
                if (first) value.reserve(lt - pos);
                AppendCharacterData(text_, pos, lt, value, markVerbatim_);
                // For example a 1000-byte run that decodes to 500 bytes leaves 500 spare, more
                // than 64 + 62, so it is shrunk; decoding to 900 leaves 100, under 176, so it is
                // kept.
                if (first && value.capacity() - value.size() > 64 + value.size() / 8) value.shrink_to_fit();
            }
            pos = lt;
            // Only blanks may stand between the name and '>', so "</a x>" fails as unterminated.
            if (text_.compare(pos, 2, "</") == 0) {
                const size_t nameEnd = ReadName(pos + 2);
                const std::string_view name = text_.substr(pos + 2, nameEnd - pos - 2);
                const size_t close = SkipSpaces(nameEnd);
                if (close >= text_.size() || text_[close] != '>') {
                    Fail(pos, "unterminated end tag </" + std::string(name) + ">");
                    return root;
                }
                // A mismatch stops parsing instead of closing elements implicitly.
                if (!SameText(name, current->Name)) {
                    Fail(pos, "end tag </" + std::string(name) + "> does not match the start tag <" +
                                  current->Name + ">");
                    return root;
                }
                open.pop_back();
                current = open.empty() ? nullptr : open.back();
                pos = close + 1;
            } else if (text_.compare(pos, 4, "<!--") == 0) {
                const size_t end = text_.find("-->", pos + 4);
                if (end == std::string_view::npos) {
                    Fail(pos, "unterminated comment");
                    return root;
                }
                XmlNode* comment = NewNode(current);
                comment->NodeKind = XmlNode::Kind::Comment;
                // A comment's text is stored without entity decoding.
                comment->Value.assign(text_.data() + pos + 4, end - pos - 4);
                pos = end + 3;
            } else if (text_.compare(pos, 9, "<![CDATA[") == 0) {
                const size_t end = text_.find("]]>", pos + 9);
                if (end == std::string_view::npos) {
                    Fail(pos, "unterminated CDATA section");
                    return root;
                }
                // CDATA content is appended to the element's value as written, with no entity
                // decoding.
                const std::string_view content = text_.substr(pos + 9, end - pos - 9);
                if (markVerbatim_) AppendMarkingVerbatim(current->Value, content);
                else current->Value.append(content);
                pos = end + 3;
            } else if (text_.compare(pos, 2, "<?") == 0) {
                const size_t end = text_.find("?>", pos + 2);
                if (end == std::string_view::npos) {
                    Fail(pos, "unterminated processing instruction");
                    return root;
                }
                // Only the target name is kept; the rest of the instruction is dropped.
                XmlNode* pi = NewNode(current);
                pi->NodeKind = XmlNode::Kind::ProcessingInstruction;
                const size_t nameEnd = ReadName(pos + 2);
                pi->Name.assign(text_.data() + pos + 2, nameEnd - pos - 2);
                pos = end + 2;
            } else if (text_.compare(pos, 2, "<!") == 0) {
                Fail(pos, "unexpected declaration inside <" + current->Name + ">");
                return root;
            } else {
                XmlNode* child = NewNode(current);
                pos = ReadStartTag(pos, child, selfClosed);
                if (pos == kFailed) return root;
                // The predicate sees the new element's name and attributes; when it accepts, the
                // element's inner markup is stored unparsed as its value.
                if (!selfClosed && keepInner_ && keepInner_(*child)) {
                    const size_t end = InnerEnd(pos, child->Name);
                    if (end == kFailed) return root;
                    child->Value.assign(text_.data() + pos, end - pos);
                    // InnerEnd only returns an end tag whose '>' it found, so this find cannot
                    // fail.
                    pos = text_.find('>', end) + 1;
                } else if (!selfClosed) {
                    open.push_back(child);
                    current = child;
                }
            }
        }
        return root;
    }

    // Where the end tag of an element `name` whose content starts at pos
    // begins, counting elements of the same name inside it, or kFailed.
    size_t InnerEnd(size_t pos, const std::string& name) {
        int depth = 0;
        for (size_t lt = text_.find('<', pos); lt != std::string_view::npos; lt = text_.find('<', lt + 1)) {
            const bool end = text_.compare(lt, 2, "</") == 0;
            const size_t nameStart = lt + (end ? 2 : 1);
            const size_t nameEnd = ReadName(nameStart);
            // Names are compared whole, so tags like "bx" are passed over when looking for "b".
            if (!SameText(text_.substr(nameStart, nameEnd - nameStart), name)) continue;
            const size_t close = text_.find('>', nameEnd);
            if (close == std::string_view::npos) break;
            if (!end) {
                // A '/' just before '>' marks a self-closed tag, which has no end tag to match.
                if (text_[close - 1] != '/') ++depth;
            } else if (depth-- == 0) {
                return lt;
            }
        }
        // The error is reported at the start of the element's content.
        return FailAt(pos, "unexpected end of the document: <" + name + "> is not closed");
    }

    std::string_view text_;
    std::deque<XmlNode>& nodes_;
    bool markVerbatim_;
    const std::function<bool(const XmlNode&)>& keepInner_;
    bool failed_ = false;
    size_t errorOffset_ = 0;
    std::string error_;
};

// The line and the column (in characters) of an offset, both counted from 1.
std::pair<size_t, size_t> PositionOf(std::string_view text, size_t offset) {
    size_t line = 1;
    size_t lineStart = 0;
    offset = std::min(offset, text.size());
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    size_t column = 1;
    // Each NextCodePoint call moves i past one character, so a multibyte character counts as one
    // column.
    for (size_t i = lineStart; i < offset;) {
        NextCodePoint(text, i);
        ++column;
    }
    return {line, column};
}

// Values are always in double quotes; attribute style writes tabs and line ends as references, as
// XML normalizes literal ones in attributes to spaces.
void WriteStartTag(std::string& out, const XmlNode& node, bool asciiOnly) {
    out.push_back('<');
    out += node.Name;
    for (const XmlAttribute& a : node.Attributes) {
        out.push_back(' ');
        out += a.Name;
        out += "=\"";
        AppendEscaped(out, a.Value, {asciiOnly, true});
        out.push_back('"');
    }
    out.push_back('>');
}

// Any other declared encoding, the windows-1252 that Clear sets included, makes the writer use
// ASCII only.
bool IsUtf8Name(std::string_view encoding) {
    return SameText(encoding, "utf-8") || SameText(encoding, "utf8");
}

// Elements and raw XML are written; comments and processing instructions are not.
bool IsWritten(const XmlNode& node) {
    return node.NodeKind == XmlNode::Kind::Element || node.NodeKind == XmlNode::Kind::Raw;
}

// Raw children count too; the answer decides whether the end tag goes on its own line.
bool HasElementChildren(const XmlNode& node) {
    for (const XmlNode* c : node.Children)
        if (IsWritten(*c)) return true;
    return false;
}

// Writes nodes into a buffer that is handed to the sink whenever it grows large.
class Serializer {
public:
    Serializer(XmlLayout layout, bool asciiOnly, const XmlSink& sink)
        : readable_(layout == XmlLayout::Readable), asciiOnly_(asciiOnly), sink_(sink) {
        // The extra room lets the buffer pass kChunk before a flush without reallocating.
        out_.reserve(kChunk + 4096);
    }
    std::string& Out() { return out_; }

    // Writes an element with everything below it. Iterative, so the depth of
    // a document is no limit; only elements are written.
    void Element(const XmlNode& top) {
        struct Frame {
            const XmlNode* Node;
            size_t NextChild;
        };
        std::vector<Frame> open;
        Start(top, 0);
        // An element without written children is written on one line: start tag, value, end tag.
        if (!HasElementChildren(top)) {
            End(top, 0, false);
            return;
        }
        open.push_back({&top, 0});
        while (!open.empty()) {
            // frame refers into the vector, so it is fetched again each time round, as push_back
            // may move it.
            Frame& frame = open.back();
            const size_t depth = open.size() - 1;
            const auto& children = frame.Node->Children;
            while (frame.NextChild < children.size() && !IsWritten(*children[frame.NextChild])) ++frame.NextChild;
            if (frame.NextChild == children.size()) {
                End(*frame.Node, depth, true);
                open.pop_back();
                continue;
            }
            const XmlNode& child = *children[frame.NextChild++];
            // In the readable layout each written child starts on a new line.
            if (readable_) out_ += "\r\n";
            if (child.NodeKind == XmlNode::Kind::Raw) {
                Raw(child, depth + 1);
                continue;
            }
            Start(child, depth + 1);
            if (HasElementChildren(child)) open.push_back({&child, 0});
            else End(child, depth + 1, false);
        }
    }

    void Flush() {
        // The sink gets the whole buffer, which is then reused; Write calls this once more at the
        // end for the remainder.
        if (!out_.empty()) sink_(out_);
        out_.clear();
    }

private:
    // Indentation is two spaces per level; the value follows the start tag, escaped as text, so
    // line ends in it stay literal.
    void Start(const XmlNode& node, size_t depth) {
        if (readable_) out_.append(depth * 2, ' ');
        WriteStartTag(out_, node, asciiOnly_);
        AppendEscaped(out_, node.Value, {asciiOnly_, false});
    }

    // Raw XML is not escaped; AppendRawXml only drops forbidden characters and, in ASCII mode,
    // rewrites characters outside ASCII.
    void Raw(const XmlNode& node, size_t depth) {
        if (readable_) out_.append(depth * 2, ' ');
        AppendRawXml(out_, node.Value, asciiOnly_);
        if (out_.size() >= kChunk) Flush();
    }

    // After child elements, the readable layout puts the end tag on its own line at the element's
    // indentation.
    void End(const XmlNode& node, size_t depth, bool afterChildren) {
        if (afterChildren && readable_) {
            out_ += "\r\n";
            out_.append(depth * 2, ' ');
        }
        out_ += "</";
        out_ += node.Name;
        out_.push_back('>');
        if (out_.size() >= kChunk) Flush();
    }

    // Only Raw and End flush, so the buffer can grow past this size by the start tags and values
    // written since.
    static constexpr size_t kChunk = 1 << 20;
    bool readable_;
    bool asciiOnly_;
    const XmlSink& sink_;
    std::string out_;
};

}  // namespace

// A missing attribute and an empty one both give ""; HasAttribute tells them apart.
const std::string& XmlNode::AttributeByName(std::string_view name) const {
    for (const XmlAttribute& a : Attributes)
        if (SameText(a.Name, name)) return a.Value;
    return kEmpty;
}

bool XmlNode::HasAttribute(std::string_view name) const {
    for (const XmlAttribute& a : Attributes)
        if (SameText(a.Name, name)) return true;
    return false;
}

// Searches depth first in document order through descendants only, never the node itself;
// non-elements are skipped and not entered.
const XmlNode* XmlNode::FindFirst(std::string_view name) const {
    // Iterative, so a deeply nested document cannot exhaust the stack.
    std::vector<std::pair<const XmlNode*, size_t>> stack{{this, 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next == node->Children.size()) {
            stack.pop_back();
            continue;
        }
        // next is advanced before emplace_back may move the stack, after which neither binding is
        // used again.
        const XmlNode* child = node->Children[next++];
        if (!child->IsElement()) continue;
        if (SameText(child->Name, name)) return child;
        stack.emplace_back(child, 0);
    }
    return nullptr;
}

void AppendEscaped(std::string& out, std::string_view text, EscapeStyle style) {
    static constexpr char kMarkup[] = {'&', '<', '>', '\'', '"'};
    const char* p = text.data();
    const size_t n = text.size();
    size_t from = 0;
    // Jumps to the next byte the switch may rewrite, so runs between them are copied with one
    // append.
    size_t i = FindControlHighOrAnyOf(p, 0, n, kMarkup);
    while (i < n) {
        out.append(p + from, i - from);
        const auto b = static_cast<unsigned char>(p[i]);
        size_t next = i + 1;
        switch (b) {
            // "&#" as text is written with a reference to the "&": the feed
            // reader decodes "&amp;#n;" as the double-escaped form of older files.
            case '&': out += i + 1 < n && p[i + 1] == '#' ? "&#38;" : "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\'': out += "&apos;"; break;
            case '"': out += "&quot;"; break;
            // In element text these are kept as written; in attributes they become references so
            // they survive normalization.
            case '\t':
            case '\n':
            case '\r':
                if (style.Attribute) AppendNumericRef(out, b);
                else out.push_back(static_cast<char>(b));
                break;
            default:
                if (b >= 0x80) {
                    // Decoding starts at the lead byte, and next lands past the whole sequence,
                    // which from then skips.
                    next = i;
                    const char32_t cp = NextCodePoint(text, next);
                    // The marker is written back as "&#38;" so the reader gets the reference it
                    // was read from.
                    if (IsVerbatimAmpersandAt(text, i)) {
                        out += "&#38;";
                        break;
                    }
                    if (IsXmlForbidden(cp)) break;
                    // In ASCII mode characters from 0xA0 become references; 0x80 to 0x9F are
                    // dropped.
                    if (!style.AsciiOnly) out.append(p + i, next - i);
                    else if (cp >= 0xA0) AppendNumericRef(out, cp);
                }
                break;  // the other controls XML forbids are dropped
        }
        from = next;
        i = FindControlHighOrAnyOf(p, from, n, kMarkup);
    }
    out.append(p + from, n - from);
}

bool IsVerbatimAmpersandAt(std::string_view text, size_t at) {
    // The marker counts only when a '#' follows, so a marker at the very end of the text is not
    // one.
    return text.compare(at, kVerbatimAmpersand.size(), kVerbatimAmpersand) == 0 &&
           at + kVerbatimAmpersand.size() < text.size() && text[at + kVerbatimAmpersand.size()] == '#';
}

std::string RestoreVerbatimAmpersands(std::string text) {
    size_t at = text.find(kVerbatimAmpersand);
    // Without any marker the text is returned as is, with no copy.
    if (at == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    for (; at != std::string::npos; at = text.find(kVerbatimAmpersand, at + 1)) {
        // A marker with no '#' after it is passed over and copied unchanged with the following
        // text.
        if (!IsVerbatimAmpersandAt(text, at)) continue;
        out.append(text, from, at - from);
        out.push_back('&');
        from = at + kVerbatimAmpersand.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

// Tracks where each byte stands so that, in ASCII mode, a character outside ASCII gets the form
// that place allows; ASCII bytes other than forbidden controls are copied as written.
void AppendRawXml(std::string& out, std::string_view xml, bool asciiOnly) {
    // Where the text stands, for what a character outside ASCII becomes.
    enum class In { Text, Tag, Value, Cdata, Comment, Instruction };
    In in = In::Text;
    char quote = 0;
    const char* p = xml.data();
    const size_t n = xml.size();
    size_t from = 0;
    for (size_t i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(p[i]);
        if (b < 0x80) {
            // Forbidden controls are dropped everywhere, inside CDATA and comments too.
            if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') {
                out.append(p + from, i - from);  // a control XML forbids
                from = ++i;
                continue;
            }
            switch (in) {
                case In::Text:
                    if (b == '<') {
                        // Together with the ++i below, i moves past the whole opener, so "<!-->"
                        // does not count as closed by its own dashes.
                        if (xml.compare(i, 9, "<![CDATA[") == 0) in = In::Cdata, i += 8;
                        else if (xml.compare(i, 4, "<!--") == 0) in = In::Comment, i += 3;
                        else if (xml.compare(i, 2, "<?") == 0) in = In::Instruction, i += 1;
                        else in = In::Tag;
                    }
                    break;
                case In::Tag:
                    if (b == '"' || b == '\'') in = In::Value, quote = static_cast<char>(b);
                    else if (b == '>') in = In::Text;
                    break;
                case In::Value:
                    if (b == static_cast<unsigned char>(quote)) in = In::Tag;
                    break;
                case In::Cdata:
                    if (b == ']' && xml.compare(i, 3, "]]>") == 0) in = In::Text, i += 2;
                    break;
                case In::Comment:
                    if (b == '-' && xml.compare(i, 3, "-->") == 0) in = In::Text, i += 2;
                    break;
                case In::Instruction:
                    if (b == '?' && xml.compare(i, 2, "?>") == 0) in = In::Text, i += 1;
                    break;
            }
            ++i;
            continue;
        }
        size_t next = i;
        const char32_t cp = NextCodePoint(xml, next);
        // C1 controls are dropped even when the output is UTF-8.
        const bool dropped = IsXmlForbidden(cp) || (cp >= 0x80 && cp <= 0x9F);
        // With UTF-8 output a valid character is kept byte for byte.
        if (!dropped && !asciiOnly) {
            i = next;
            continue;
        }
        out.append(p + from, i - from);
        from = i = next;
        if (dropped) continue;
        switch (in) {
            case In::Tag: break;  // a name cannot be spelt in ASCII
            // A reference is not decoded inside CDATA, so the section is closed, the reference
            // written between, and a new section opened.
            case In::Cdata:
                out += "]]>";
                AppendNumericRef(out, cp);
                out += "<![CDATA[";
                break;
            // Text, attribute values, comments and instructions get a numeric reference.
            default: AppendNumericRef(out, cp); break;
        }
    }
    out.append(p + from, n - from);
}

XmlDocument::XmlDocument() = default;
XmlDocument::~XmlDocument() = default;

// The declaration falls back to version 1.0 and windows-1252, so a cleared document writes ASCII
// only.
void XmlDocument::Clear() {
    nodes_.clear();
    root_ = nullptr;
    DeclarationVersion = "1.0";
    DeclarationEncoding = "windows-1252";
}

XmlNode* XmlDocument::NewNode() {
    return &nodes_.emplace_back();
}

XmlNode* XmlDocument::CreateRoot(std::string name) {
    // Every earlier node is destroyed, so pointers to them must not be used afterwards.
    nodes_.clear();
    root_ = NewNode();
    root_->Name = std::move(name);
    return root_;
}

// parent must not be null and should belong to this document, since nodes live in its deque.
XmlNode* XmlDocument::AddElement(XmlNode* parent, std::string name, std::string value) {
    XmlNode* node = NewNode();
    node->Name = std::move(name);
    node->Value = std::move(value);
    parent->Children.push_back(node);
    return node;
}

XmlNode* XmlDocument::AddRaw(XmlNode* parent, std::string xml) {
    XmlNode* node = NewNode();
    node->NodeKind = XmlNode::Kind::Raw;
    node->Value = std::move(xml);
    parent->Children.push_back(node);
    return node;
}

void XmlDocument::AddAttribute(XmlNode* node, std::string name, std::string value) {
    node->Attributes.push_back({std::move(name), std::move(value)});
}

LoadResult XmlDocument::Parse(std::string_view text) {
    // A new parse discards every node of the last one.
    nodes_.clear();
    root_ = nullptr;
    Parser parser(text, nodes_, MarkVerbatimAmpersands, KeepInnerMarkup);
    root_ = parser.Run();
    if (!parser.Failed()) return kLoaded;
    if (!root_ && !nodes_.empty()) root_ = &nodes_.front();
    // The partial tree stays available; the offset is turned into a line and column for the
    // result.
    const auto [line, column] = PositionOf(text, parser.ErrorOffset());
    return LoadResult(kUnreadable, parser.Error(), line, column);
}

void XmlDocument::Write(XmlLayout layout, const XmlSink& sink) const {
    // The declared encoding, not the content, decides whether output is ASCII only.
    Serializer out(layout, !IsUtf8Name(DeclarationEncoding), sink);
    out.Out() += "<?xml version=\"";
    out.Out() += DeclarationVersion;
    out.Out() += "\" encoding=\"";
    out.Out() += DeclarationEncoding;
    out.Out() += "\"?>";
    // The readable layout ends the declaration with CRLF, the compact one with LF.
    out.Out() += layout == XmlLayout::Readable ? "\r\n" : "\n";
    // Without a root element only the declaration is written.
    if (root_ && root_->IsElement()) out.Element(*root_);
    out.Flush();
}

std::string XmlDocument::WriteToString(XmlLayout layout) const {
    std::string text;
    Write(layout, [&text](std::string_view chunk) {
        // The first chunk sets the initial reserve at twice its size.
        if (text.empty()) text.reserve(chunk.size() * 2);
        text += chunk;
    });
    return text;
}

}  // namespace feed
