// The one XML reader of the Web Connector side (.qwc files, SOAP answers,
// qbXML request sets) and the small element writing of every XML text it
// sends. Pure functions of their input: no state, no locks, no std::expected
// (the fuzz build compiles this file with a library that lacks it).
//
// SAFETY. pugixml never loads external entities and does not process the
// entity declarations of a DTD (the document type declaration is skipped).
// The tree builder resolves only the five predefined entities and decimal or
// hexadecimal character references itself, so an entity declared in an
// internal subset (the "billion laughs" nest) or an external entity
// (SYSTEM "file:///etc/passwd") used in text fails with "Unreadable text in
// the XML: ..." in one linear pass, and used in an attribute gives that
// attribute the empty text. Nothing is ever expanded.
//
// DEPTH. The tree is built from pugixml's nodes with an explicit stack and
// destroyed without recursion, so any nesting depth costs heap, not stack.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::imports {

struct XmlElement {
    std::string name;  // local name: the qualified name cut after its last colon
    std::vector<std::pair<std::string, std::string>> attributes;  // (local name, resolved value), in tag order
    std::vector<XmlElement> children;                             // document order
    std::string text;  // own character data: trimmed runs and CDATA, joined

    XmlElement() = default;
    XmlElement(const XmlElement&) = default;
    XmlElement(XmlElement&&) noexcept = default;
    XmlElement& operator=(const XmlElement&) = default;
    XmlElement& operator=(XmlElement&&) noexcept = default;
    ~XmlElement();  // iterative: deep trees do not grow the stack
};

// The document element, or the failure message (exactly one is set).
struct XmlParse {
    std::optional<XmlElement> root;
    std::string error;

    bool ok() const { return root.has_value(); }
};

// Reads a whole UTF-8 document held in memory (a leading byte-order mark is
// skipped and not counted in positions). Failures:
//   "The XML could not be read at position {byte offset}: {reader's text}"
//   "Unreadable text in the XML: {what}"   unknown entity or bad reference
//   "The XML ended before all its elements were closed."
//   "The XML is empty."                    no element at all
// Top-level elements after the first are read and discarded. An attribute
// repeated in one tag keeps its first value.
XmlParse parse_xml_tree(std::string_view text);

// The first element named `name` (ASCII case ignored) in a depth-first,
// document-order search below `root` (a child before its own children, its
// children before its next sibling); `root` itself is not tested. Iterative.
const XmlElement* find_descendant_ignore_case(const XmlElement& root, std::string_view name);

// "<" name ">" / "</" name ">"; names are never escaped.
std::string xml_open_tag(std::string_view name);
std::string xml_close_tag(std::string_view name);
// " & ' < > become &quot; &amp; &apos; &lt; &gt;; everything else is copied.
std::string xml_escape(std::string_view text);
// open tag, escaped text, close tag; nothing at all for an empty text.
std::string xml_text_element(std::string_view name, std::string_view text);

}  // namespace qv::imports
