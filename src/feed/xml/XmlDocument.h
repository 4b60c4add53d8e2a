#pragma once
// A small tolerant XML document: built by the writer, filled by the parser,
// written in a readable or a compact layout.
//
// Tolerance, as feeds in the wild need it: end tags match start tags without
// regard to case; character data, comments, processing instructions and a
// document type outside the root element are skipped; an "&" that starts no
// known entity or reference is plain text. Names are looked up without regard
// to ASCII case. Text is UTF-8 throughout; no character-set conversion happens
// here.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/LoadResult.h"

namespace feed {

struct XmlAttribute {
    std::string Name;
    std::string Value;
};

class XmlNode {
public:
    // Raw: a piece of XML kept as its text, written as it is (only a writer
    // builds such nodes; the parser never does).
    enum class Kind : uint8_t { Element, Comment, ProcessingInstruction, Raw };

    std::string Name;   // element name, or the target of a processing instruction
    std::string Value;  // the element's own character data (unescaped), the comment text, or the raw XML
    std::vector<XmlAttribute> Attributes;
    std::vector<XmlNode*> Children;  // owned by the document
    Kind NodeKind = Kind::Element;   // last, so a large tree wastes no padding

    bool IsElement() const { return NodeKind == Kind::Element; }
    // The value of the attribute of that name (any case), or an empty text.
    const std::string& AttributeByName(std::string_view name) const;
    bool HasAttribute(std::string_view name) const;
    // The first element of that name (any case) among the descendants, depth
    // first in document order, or nullptr.
    const XmlNode* FindFirst(std::string_view name) const;
};

enum class XmlLayout { Compact, Readable };

// Receives the written document piece by piece.
using XmlSink = std::function<void(std::string_view)>;

class XmlDocument {
public:
    XmlDocument();
    virtual ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Removes every node and restores the defaults of a fresh document.
    void Clear();

    // Parses a text: loaded, or unreadable with the parser's message, line and
    // column. What was built before an error stays in the document.
    LoadResult Parse(std::string_view text);

    XmlNode* Root() { return root_; }
    const XmlNode* Root() const { return root_; }

    // Building.
    XmlNode* CreateRoot(std::string name);
    XmlNode* AddElement(XmlNode* parent, std::string name, std::string value = {});
    static void AddAttribute(XmlNode* node, std::string name, std::string value);
    // A child written as the XML text given, which must be a well-formed element.
    XmlNode* AddRaw(XmlNode* parent, std::string xml);

    // The whole document as text. Readable: CR LF between lines, two blanks per
    // depth. Compact: declaration, LF, then the tree on one line. Neither ends
    // with a line break. A document declared as UTF-8 keeps its characters; any
    // other is written as pure ASCII, with references for the rest.
    std::string WriteToString(XmlLayout layout) const;
    // The same text handed to the sink in pieces of about a megabyte.
    void Write(XmlLayout layout, const XmlSink& sink) const;

    // Parse stores an "&" that the text holds as itself (inside a CDATA
    // section, or written as the reference "&#38;") and that a "#" follows
    // as kVerbatimAmpersand, so that a reader which decodes the references
    // left in the text of older feeds can tell it from an escaped "&amp;".
    bool MarkVerbatimAmpersands = false;
    // Parse gives an element for which this answers true (asked once its
    // start tag is read) its whole inner markup, as written, as its Value,
    // and no children.
    std::function<bool(const XmlNode&)> KeepInnerMarkup;

    std::string DeclarationVersion = "1.0";
    std::string DeclarationEncoding = "windows-1252";

private:
    XmlNode* NewNode();

    std::deque<XmlNode> nodes_;
    XmlNode* root_ = nullptr;
};

// What Parse stores for an "&" held as itself before a "#" when asked to (a
// character XML forbids, so it can stand for nothing else); the writer writes
// it as "&#38;".
inline constexpr std::string_view kVerbatimAmpersand = "\xEF\xBF\xBF";

// True when text[at] starts a kVerbatimAmpersand that a "#" follows.
bool IsVerbatimAmpersandAt(std::string_view text, size_t at);

// The text with each kVerbatimAmpersand before a "#" made an "&" again.
std::string RestoreVerbatimAmpersands(std::string text);

// How a stored text is written.
struct EscapeStyle {
    // Every character outside ASCII as one reference "&#n;" with its code point
    // (the C1 controls U+0080 to U+009F are dropped: a reference 128..159 reads
    // as a Windows-1252 character); otherwise such characters are written as
    // they are held (UTF-8).
    bool AsciiOnly = true;
    // An attribute value: tab, line feed and carriage return as references, so
    // that a parser's blank normalisation of attribute values keeps them.
    bool Attribute = false;
};

// The document's escaping of a stored text: & < > ' " to their entities;
// characters XML forbids are dropped, so the output is always well-formed.
void AppendEscaped(std::string& out, std::string_view text, EscapeStyle style = {});

// Appends a well-formed piece of XML as it is, except that the characters XML
// forbids and the C1 controls are dropped and, with `asciiOnly`, every other
// character outside ASCII becomes a reference: in text and attribute values
// "&#n;", in a CDATA section a reference between two sections; a comment or
// processing instruction gets the reference's text, a name loses the character.
void AppendRawXml(std::string& out, std::string_view xml, bool asciiOnly);

}  // namespace feed
