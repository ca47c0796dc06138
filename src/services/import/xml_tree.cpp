/*
 * Parses XML with pugixml into a tree of elements that owns its strings, and holds the helpers
 * that search such a tree and write elements as text. References are left raw by the parser and
 * resolved here, where a bad one fails the parse in text but only blanks the value in an
 * attribute. Building, destroying and searching the tree use explicit stacks instead of recursion,
 * so deep nesting does not use up the call stack.
 */
#include "services/import/xml_tree.hpp"

#include <cstdint>
#include <cstring>
#include <pugixml.hpp>

namespace qv::imports {

namespace {

// "soap:Body" gives "Body", and a name without a colon stays whole. Prefixes are not tied to
// namespaces, so equal local names under different prefixes become the same.
std::string xml_tree_local_name(const char* qualified) {
    std::string_view q(qualified);
    const auto colon = q.rfind(':');
    if (colon != std::string_view::npos) q.remove_prefix(colon + 1);
    return std::string(q);
}

bool xml_tree_is_char(std::uint32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Expects a code point that xml_tree_is_char has accepted, as it checks no range itself. Example:
// 0xE9 gives the bytes C3 A9.
void xml_tree_append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A character reference body ("#65", "#x42") as a code point; none when it is
// malformed, too large or names no XML character.
std::optional<std::uint32_t> xml_tree_char_ref(std::string_view body) {
    if (body.size() < 2 || body[0] != '#') return std::nullopt;
    const bool hex = body[1] == 'x';
    std::string_view digits = body.substr(hex ? 2 : 1);
    // Eight digits at most keep `cp` from wrapping: FFFFFFFF just fits 32 bits, so the range check
    // below sees the true value. Leading zeros count towards the eight.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t cp = 0;
    for (char c : digits) {
        std::uint32_t d = 0;
        if (c >= '0' && c <= '9') d = static_cast<std::uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f') d = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F') d = static_cast<std::uint32_t>(c - 'A' + 10);
        else return std::nullopt;
        cp = cp * (hex ? 16u : 10u) + d;
    }
    if (!xml_tree_is_char(cp)) return std::nullopt;
    return cp;
}

// Resolves the five predefined entities and character references of a raw
// text; on failure `error` describes the first bad reference.
bool xml_tree_resolve(std::string_view raw, std::string& out, std::string& error) {
    out.clear();
    out.reserve(raw.size());
    std::size_t i = 0;
    while (i < raw.size()) {
        const auto amp = raw.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(raw.substr(i));
            break;
        }
        out.append(raw.substr(i, amp - i));
        const auto semi = raw.find(';', amp + 1);
        // Bounds the reference to 31 characters between '&' and ';'. The byte in the message
        // counts from the start of this raw text, not of the document.
        if (semi == std::string_view::npos || semi - amp > 32) {
            error = "an ampersand at byte " + std::to_string(amp) + " starts no reference ending in ';'";
            return false;
        }
        const std::string_view body = raw.substr(amp + 1, semi - amp - 1);
        if (body == "lt") out += '<';
        else if (body == "gt") out += '>';
        else if (body == "amp") out += '&';
        else if (body == "apos") out += '\'';
        else if (body == "quot") out += '"';
        else if (!body.empty() && body[0] == '#') {
            const auto cp = xml_tree_char_ref(body);
            if (!cp) {
                error = "bad character reference &" + std::string(body) + ";";
                return false;
            }
            xml_tree_append_utf8(out, *cp);
        } else {
            error = "unknown entity &" + std::string(body) + ";";
            return false;
        }
        // Goes on behind the semicolon and never rereads output, so "&amp;lt;" becomes the text
        // "&lt;" and not "<".
        i = semi + 1;
    }
    return true;
}

XmlElement xml_tree_make_element(const pugi::xml_node& node) {
    XmlElement e;
    e.name = xml_tree_local_name(node.name());
    std::vector<std::string_view> seen;
    std::string value, ignored;
    for (const pugi::xml_attribute& a : node.attributes()) {
        const std::string_view qualified(a.name());
        bool repeated = false;
        // The first of repeated attributes wins. Full names are compared, so two that differ only
        // in prefix are both kept, under the same local name.
        for (auto s : seen) repeated = repeated || s == qualified;
        if (repeated) continue;
        seen.push_back(qualified);
        // A failed resolve leaves the part before the bad reference in `value`, hence the clear.
        if (!xml_tree_resolve(a.value(), value, ignored)) value.clear();
        e.attributes.emplace_back(xml_tree_local_name(a.name()), value);
    }
    return e;
}

// pugixml reports both an end tag naming another element and input ending
// with elements open as a tag mismatch; only the first stands just after "</".
bool xml_tree_ended_open(std::string_view text, std::ptrdiff_t offset) {
    // An offset with no room for "</" before it, or past the end, cannot mark a wrong end tag.
    if (offset < 2 || static_cast<std::size_t>(offset) > text.size()) return true;
    return text.substr(static_cast<std::size_t>(offset) - 2, 2) != "</";
}

}  // namespace

// Flattens the tree into one list, because the member-wise way would recurse once per nesting
// level. Each element loses its children before it dies, so its own destructor returns at the
// first check.
XmlElement::~XmlElement() {
    if (children.empty()) return;
    std::vector<XmlElement> pending = std::move(children);
    while (!pending.empty()) {
        XmlElement last = std::move(pending.back());
        pending.pop_back();
        for (auto& c : last.children) pending.push_back(std::move(c));
        last.children.clear();
    }
}

XmlParse parse_xml_tree(std::string_view text) {
    XmlParse out;
    // Error positions below count from after this byte order mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

    pugi::xml_document doc;
    // Without parse_escapes the references stay raw for xml_tree_resolve. Trimming works on each
    // run of text, so "a " before a child and " c" after it join as "ac".
    const unsigned options = pugi::parse_cdata | pugi::parse_trim_pcdata;
    const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (r.status == pugi::status_no_document_element) {
        out.error = "The XML is empty.";
        return out;
    }
    if (r.status == pugi::status_end_element_mismatch && xml_tree_ended_open(text, r.offset)) {
        out.error = "The XML ended before all its elements were closed.";
        return out;
    }
    if (!r) {
        out.error = "The XML could not be read at position " + std::to_string(r.offset) + ": " + r.description();
        return out;
    }

    // An element still being filled, with the next node to read inside it.
    struct Frame {
        XmlElement element;
        pugi::xml_node next;
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{XmlElement{}, doc.first_child()});
    stack.back().element.name = "#document";
    std::string resolved, error;
    while (true) {
        // No nodes left means the element is complete, and only now does it move into its parent.
        // The bottom frame stands for the document and ends the loop.
        if (!stack.back().next) {
            if (stack.size() == 1) break;
            XmlElement done = std::move(stack.back().element);
            stack.pop_back();
            stack.back().element.children.push_back(std::move(done));
            continue;
        }
        const pugi::xml_node node = stack.back().next;
        // Advanced before a child frame goes on top, so the parent later resumes behind that
        // child.
        stack.back().next = node.next_sibling();
        switch (node.type()) {
            case pugi::node_element: {
                XmlElement e = xml_tree_make_element(node);
                if (node.first_child()) stack.push_back(Frame{std::move(e), node.first_child()});
                else stack.back().element.children.push_back(std::move(e));
                break;
            }
            case pugi::node_pcdata:
                if (!xml_tree_resolve(node.value(), resolved, error)) {
                    out.error = "Unreadable text in the XML: " + error;
                    return out;
                }
                stack.back().element.text += resolved;
                break;
            case pugi::node_cdata:
                // CDATA holds no references, so "&amp;" in it stays five characters.
                stack.back().element.text += node.value();
                break;
            default:
                break;  // comments, declarations, instructions, doctype
        }
    }
    auto& top = stack.back().element.children;
    if (top.empty()) {
        out.error = "The XML is empty.";
        return out;
    }
    // pugixml accepts several top-level elements; the first becomes the root and the others are
    // dropped.
    out.root = std::move(top.front());
    return out;
}

// Never tests `root` itself. The result points into the tree, so it is valid only while the tree
// lives unchanged.
const XmlElement* find_descendant_ignore_case(const XmlElement& root, std::string_view name) {
    // Children pushed in reverse so the first child is tested first.
    std::vector<const XmlElement*> pending;
    for (auto it = root.children.rbegin(); it != root.children.rend(); ++it) pending.push_back(&*it);
    while (!pending.empty()) {
        const XmlElement* e = pending.back();
        pending.pop_back();
        if (e->name.size() == name.size()) {
            bool same = true;
            for (std::size_t i = 0; same && i < name.size(); ++i) {
                char a = e->name[i], b = name[i];
                if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
                if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
                same = a == b;
            }
            if (same) return e;
        }
        // Going on top of the stack, these are searched before the element's siblings: a deep
        // match in the first child beats a shallow one in the second.
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) pending.push_back(&*it);
    }
    return nullptr;
}

std::string xml_open_tag(std::string_view name) {
    std::string s;
    s.reserve(name.size() + 2);
    s += '<';
    s += name;
    s += '>';
    return s;
}

std::string xml_close_tag(std::string_view name) {
    std::string s;
    s.reserve(name.size() + 3);
    s += "</";
    s += name;
    s += '>';
    return s;
}

// Working byte by byte is sound for UTF-8, since the bytes of a multi-byte character are all 0x80
// or above and match no case.
std::string xml_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '\'': out += "&apos;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string xml_text_element(std::string_view name, std::string_view text) {
    // Empty text drops the whole element instead of writing an empty one, so callers can join
    // optional fields without testing them.
    if (text.empty()) return {};
    return xml_open_tag(name) + xml_escape(text) + xml_close_tag(name);
}

}  // namespace qv::imports
