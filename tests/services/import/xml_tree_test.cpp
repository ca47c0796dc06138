/*
 * Pins down how XML text becomes a tree of elements, which error text a failed parse gives, and
 * how the tree is searched and text is written back out. A parse result holds either a root or an
 * error, so the cases test ok() before they touch the root. Hostile shapes, such as nested entity
 * declarations and extreme depth, are run through the same entry point as ordinary input. Exact
 * error texts are compared where the wording is fixed, and only the opening words where the rest
 * depends on the input.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "services/import/xml_paths.hpp"
#include "services/import/xml_tree.hpp"

namespace qv::imports {
namespace {

// Uses EXPECT because a fatal ASSERT can't be used in a function that returns a value. If the
// parse succeeds against expectation, the input is printed and the returned error lets the
// caller's own comparison fail too.
std::string xml_test_error(const std::string& text) {
    auto r = parse_xml_tree(text);
    EXPECT_FALSE(r.ok()) << text;
    return r.error;
}

TEST(XmlTree, BuildsNamesAttributesAndText) {
    // Prefixes are dropped from element and attribute names alike, so xmlns:q becomes an attribute
    // named q. The namespace declaration is kept in the list, in document order.
    auto r = parse_xml_tree("<q:Item xmlns:q=\"urn:x\" q:kind=\"a&amp;b\"/>");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.root->name, "Item");
    ASSERT_EQ(r.root->attributes.size(), 2u);
    EXPECT_EQ(r.root->attributes[0], (std::pair<std::string, std::string>{"q", "urn:x"}));
    EXPECT_EQ(r.root->attributes[1], (std::pair<std::string, std::string>{"kind", "a&b"}));
    EXPECT_TRUE(r.root->children.empty());

    struct Case {
        const char* xml;
        const char* text;
    };
    // Each run of text is trimmed on its own and the runs are joined without a space, hence
    // "onetwo". CDATA is kept with its spaces, a leading byte-order mark is skipped, and a second
    // top-level element is ignored.
    const std::vector<Case> cases = {
        {"<a>  one  <b/>  two  </a>", "onetwo"},
        {"<a><![CDATA[  <x> & y  ]]></a>", "  <x> & y  "},
        {"<a>&lt;&amp;&#65;&#x42;</a>", "<&AB"},
        {"<a>&#32;x</a>", " x"},  // trimmed as written, before references resolve
        {"\xEF\xBB\xBF<a>bom</a>", "bom"},
        {"<a>first</a><b>second</b>", "first"},
        {"<a>\xC3\xA9t\xC3\xA9</a>", "\xC3\xA9t\xC3\xA9"},
    };
    for (const auto& c : cases) {
        auto p = parse_xml_tree(c.xml);
        ASSERT_TRUE(p.ok()) << c.xml << ": " << p.error;
        EXPECT_EQ(p.root->text, c.text) << c.xml;
    }
}

TEST(XmlTree, UnknownEntitiesFailInTextAndEmptyAnAttribute) {
    EXPECT_TRUE(xml_test_error("<a>x&nbsp;y</a>").starts_with("Unreadable text in the XML: ")) << "text";
    EXPECT_TRUE(xml_test_error("<a>&#0;</a>").starts_with("Unreadable text in the XML: ")) << "NUL reference";
    // An unreadable attribute value does not stop the parse: two becomes empty and three is still
    // read. Of a repeated name the first value stays, so the second one="again" is dropped.
    auto r = parse_xml_tree("<a one=\"1\" two=\"x&nbsp;\" three=\"3\" one=\"again\"/>");
    ASSERT_TRUE(r.ok()) << r.error;
    const std::vector<std::pair<std::string, std::string>> want = {{"one", "1"}, {"two", ""}, {"three", "3"}};
    EXPECT_EQ(r.root->attributes, want);
}

TEST(XmlTree, FailureFrames) {
    // White space, a declaration or a comment without any element all count as empty.
    for (const char* empty : {"", "   \n\t", "<?xml version=\"1.0\"?><!-- nothing -->"})
        EXPECT_EQ(xml_test_error(empty), "The XML is empty.") << "[" << empty << "]";
    // Input that stops inside open elements has its own message; malformed markup gets the one
    // with a position.
    EXPECT_EQ(xml_test_error("<a><b>text"), "The XML ended before all its elements were closed.");
    EXPECT_EQ(xml_test_error("<a>\n  "), "The XML ended before all its elements were closed.");
    for (const char* broken : {"<a></b>", "</a>", "<a><!-- open</a>", "<a", "<a><b></a></b>"})
        EXPECT_TRUE(xml_test_error(broken).starts_with("The XML could not be read at position ")) << broken;
    // Positions count bytes from 0: the opening tag takes 0 to 2 and the slash is at 4, so 5 is
    // the b of the closing tag.
    EXPECT_EQ(xml_test_error("<a></b>"), "The XML could not be read at position 5: Start-end tags mismatch");
    // The byte-order mark is not counted in the position.
    EXPECT_EQ(xml_test_error("\xEF\xBB\xBF<a></b>"), "The XML could not be read at position 5: Start-end tags mismatch");
}

// Entities declared in a DTD are never expanded: the nest of the "billion
// laughs" and an external entity both fail as unreadable text, at once.
TEST(XmlTree, DeclaredEntitiesAreNeverExpanded) {
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
        // Level 1 refers to lol and each later level to the one below it, ten times each, so
        // expanding lol9 would give 10^9 copies.
        for (int k = 0; k < 10; ++k) laughs += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
        laughs += "\">";
    }
    laughs += "]><lolz>&lol9;</lolz>";
    const std::string external =
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]><r>&xxe;</r>";
    // In an attribute the same reference yields an empty value, and the file's content must not
    // appear in it.
    const std::string in_attribute =
        "<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]><r a=\"&xxe;\" b=\"kept\"/>";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(xml_test_error(laughs), "Unreadable text in the XML: unknown entity &lol9;");
    EXPECT_EQ(xml_test_error(external), "Unreadable text in the XML: unknown entity &xxe;");
    auto attr = parse_xml_tree(in_attribute);
    ASSERT_TRUE(attr.ok()) << attr.error;
    EXPECT_EQ(attr.root->attributes[0].second, "");
    EXPECT_EQ(attr.root->attributes[1].second, "kept");
    // The limit covers all three parses; expanding the nest even partly would show up as time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

TEST(XmlTree, DeepNestingNeedsNoStack) {
    constexpr int depth = 200000;
    std::string deep;
    // A level takes 7 bytes, 3 to open and 4 to close, so 8 leaves room for the x as well.
    deep.reserve(depth * 8);
    for (int i = 0; i < depth; ++i) deep += "<d>";
    deep += "x";
    for (int i = 0; i < depth; ++i) deep += "</d>";
    auto r = parse_xml_tree(deep);
    ASSERT_TRUE(r.ok()) << r.error;
    // Walked with a loop, since a recursive walk could itself run out of stack at this depth.
    // Counting starts at 1 for the root.
    const XmlElement* at = &*r.root;
    int levels = 1;
    while (!at->children.empty()) {
        at = &at->children.front();
        ++levels;
    }
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(at->text, "x");
}

TEST(XmlTree, SearchAndPathsIgnoreAsciiCase) {
    auto r = parse_xml_tree(
        "<r><a><target>deep</target></a><Target>later</Target><ADDR1> Jane </ADDR1><Addr2>   </Addr2>"
        "<\xC3\x89t>x</\xC3\x89t></r>");
    ASSERT_TRUE(r.ok()) << r.error;
    // Two elements match; the nested one comes first in document order, though the other is nearer
    // the root.
    const XmlElement* found = find_descendant_ignore_case(*r.root, "TARGET");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->text, "deep");  // a child's children before its next sibling
    EXPECT_EQ(xml_path_text(*r.root, {"a", "TARGET"}), "deep");
    EXPECT_EQ(xml_numbered_text(*r.root, 1), "Jane");
    EXPECT_EQ(xml_numbered_text(*r.root, 2), std::nullopt);  // white space only
    // The names passed in are skipped when the line equals one of them, ignoring case, so an
    // address line that only repeats a name gives nothing.
    EXPECT_EQ(xml_address_line(*r.root, 1, {"jane"}), std::nullopt);
    EXPECT_EQ(xml_address_line(*r.root, 1, {"John"}), "Jane");
    EXPECT_EQ(find_child_ignore_case(*r.root, "\xC3\xA9t"), nullptr);  // non-ASCII letters match exactly
    EXPECT_EQ(xml_path_text(*r.root, {"missing", "a"}), std::nullopt);
}

TEST(XmlTree, WritingEscapesTextAndLeavesOutEmptyElements) {
    EXPECT_EQ(xml_escape("a<b>&\"c'\xC3\xA9"), "a&lt;b&gt;&amp;&quot;c&apos;\xC3\xA9");
    EXPECT_EQ(xml_text_element("Name", "A & B"), "<Name>A &amp; B</Name>");
    // Empty text writes no element at all; an explicit empty pair has to be made from the two
    // tags.
    EXPECT_EQ(xml_text_element("Name", ""), "");
    EXPECT_EQ(xml_open_tag("X") + xml_close_tag("X"), "<X></X>");
}

}  // namespace
}  // namespace qv::imports
