// The template language as the stored templates use it: placeholders,
// escaping per kind of text, blocks and helpers, and broken templates.
#include <gtest/gtest.h>

#include "services/email/template_render.hpp"

namespace qv::test {
namespace {

using email::render_template;
using email::TemplateEscaping;
using email::TemplateValues;

// Renders templates against a map of string values and compares the whole output.
// `render_template` fills in a text and gives a broken one back unchanged, while
// `template_syntax_error` names what is wrong with it or returns nullopt. Values are escaped for
// HTML unless PlainText is asked for. The last test ties the two functions together on random
// input: whatever the checker refuses, the renderer must return as it was.
TEST(EmailTemplateRender, RendersTheLanguageOfTheStoredTemplates) {
    // All values are strings, and only an empty or missing one counts as false. "false" is a text
    // that is not empty, so `{{#if flag}}` takes its branch.
    const TemplateValues v = {{"invoice_number", "INV-7"}, {"company_name", "Acme"}, {"due_date", "2026-03-01"},
                              {"is_overdue", "true"},      {"tag", "<b>x</b>"},     {"flag", "false"},
                              {"empty", ""},               {"n", "5"},              {"word", "caf\u00e9"}};
    struct Case {
        const char* text;
        const char* expected;
    };
    // A missing value renders as nothing, but an unknown helper, a missing argument or an unknown
    // partial leaves the entire text as it was, including the parts before it. `len` counts
    // characters, not bytes: "café" is five bytes in UTF-8 and gives 4. `~` strips the blanks next
    // to its tag, and a backslash keeps a tag as literal text.
    const Case cases[] = {
        {"Invoice {{invoice_number}} from {{company_name}}", "Invoice INV-7 from Acme"},
        {"Invoice {{missing}} from {{company_name}}", "Invoice  from Acme"},
        {"{{#if is_overdue}}overdue{{else}}due on {{due_date}}{{/if}}", "overdue"},
        {"{{#if nothing}}overdue{{else}}due on {{due_date}}{{/if}}", "due on 2026-03-01"},
        {"{{tag}}|{{{tag}}}|{{&tag}}", "&lt;b&gt;x&lt;/b&gt;|<b>x</b>|<b>x</b>"},
        {"{{#if flag}}t{{/if}}{{#if empty}}e{{/if}}{{#unless empty}}u{{/unless}}", "tu"},
        {"{{#if (eq n \"5\")}}five{{/if}}{{#if (ne n \"5\")}}other{{/if}}", "five"},
        {"{{#if (and is_overdue (not empty))}}A{{/if}}{{#if (or empty nothing)}}B{{else}}C{{/if}}", "AC"},
        {"{{#if (gt due_date \"2026-02-28\")}}later{{/if}}{{#if (lte 2 3)}} le{{/if}}", "later le"},
        {"{{len word}} {{len invoice_number}}", "4 5"},
        {"{{lookup this \"company_name\"}}/{{#with company_name}}{{this}}{{/with}}", "Acme/Acme"},
        {"{{#each nothing}}x{{else}}none{{/each}}", "none"},
        {"{{#if nothing}}a{{else if n}}b{{else}}c{{/if}}", "b"},
        {"{{! a note }}{{!-- another }} --}}a  {{~company_name~}}  b", "aAcmeb"},
        {"{{{{raw}}}}{{company_name}}{{{{/raw}}}} \\{{x}}", "{{company_name}} {{x}}"},
        {"{{#*inline \"sig\"}}-- {{company_name}}{{/inline}}{{> sig}}", "-- Acme"},
        {"a=\"'`", "a=\"'`"},  // text outside braces is never escaped
        {"{{#if company_name}}unclosed", "{{#if company_name}}unclosed"},
        {"Total {{#if n}}{{n}}", "Total {{#if n}}{{n}}"},
        {"stray {{ here", "stray {{ here"},
        {"{{#if n}}x{{/unless}}", "{{#if n}}x{{/unless}}"},
        {"{{unknown_helper n}}", "{{unknown_helper n}}"},
        {"{{eq n}}", "{{eq n}}"},
        {"{{> nowhere}}", "{{> nowhere}}"},
    };
    // The template itself is the failure message, since the rows have no names.
    for (const auto& c : cases) EXPECT_EQ(render_template(c.text, v), c.expected) << c.text;
}

// In HTML mode only double braces escape, and they cover =, ' and ` besides the usual characters.
// In PlainText mode double and triple braces give the same result, so "Smith & Sons" does not turn
// into "Smith &amp; Sons" there.
TEST(EmailTemplateRender, EscapesOnlyTheHtmlBody) {
    const TemplateValues v = {{"company_name", "Smith & Sons"}, {"note", "<i>\"1\"='2'`</i>"}};
    EXPECT_EQ(render_template("{{company_name}} {{note}}", v),
              "Smith &amp; Sons &lt;i&gt;&quot;1&quot;&#x3D;&#x27;2&#x27;&#x60;&lt;/i&gt;");
    EXPECT_EQ(render_template("Invoice from {{company_name}} {{{note}}}", v, TemplateEscaping::PlainText),
              "Invoice from Smith & Sons <i>\"1\"='2'`</i>");
    EXPECT_EQ(render_template("{{note}}", v, TemplateEscaping::PlainText), "<i>\"1\"='2'`</i>");
}

TEST(EmailTemplateRender, SyntaxErrorsAreReportedForTheSave) {
    // Only the syntax is judged; the names used here have no values at all and are still accepted.
    EXPECT_EQ(email::template_syntax_error("Invoice {{invoice_number}} {{#if x}}a{{else}}b{{/if}}"), std::nullopt);
    EXPECT_EQ(email::template_syntax_error("{{#if payment_link}}Pay"), "unclosed block 'if'");
    EXPECT_EQ(email::template_syntax_error("{{#if a}}x{{/each}}"), "'{{/each}}' closes block 'if'");
    EXPECT_EQ(email::template_syntax_error("Hi {{name"), "unterminated '{{'");
    EXPECT_EQ(email::template_syntax_error("{{/if}}"), "unexpected '{{/if}}'");
    // None of these blocks is closed, yet the depth is what gets reported: the limit has to stop
    // the reader on the way down, as one call per level without a limit could exhaust the stack.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "{{#if a}}";
    EXPECT_EQ(email::template_syntax_error(deep), "blocks nest too deeply");
    // Parentheses nest apart from blocks and need a limit of their own. They are left open here
    // too, and again the depth is reported first.
    std::string nested = "{{eq 1 ";
    for (int i = 0; i < 100000; ++i) nested += "(eq 1 ";
    EXPECT_EQ(email::template_syntax_error(nested + "}}"), "sub-expressions nest too deeply");
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

// Cut, doubled and spliced pieces of template text: every result renders
// without failing, and a text the reader refuses comes back unchanged.
TEST(EmailTemplateRender, MangledTemplatesNeverFail) {
    // Openers, closers and half tags that can match by chance as well as clash. The inline piece
    // defines the same `p` that `{{> p}}` asks for.
    const std::string pieces[] = {"{{",       "}}",         "{{{",      "}}}",     "{{#if a}}", "{{/if}}",
                                  "{{else}}", "{{#each this}}", "{{/each}}", "(eq a b)", "{{> p}}",   "{{~",
                                  "~}}",      "\"",         "'",        "{{!--",   "--}}",      "{{{{raw}}}}",
                                  "{{{{/raw}}}}", "{{#*inline \"p\"}}", "{{/inline}}", "{{lookup this a}}", "x", " "};
    const email::TemplateValues v = {{"a", "1"}, {"b", "<&>"}};
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    std::uint64_t state = 20261216;
    auto next = [&] {
        // The product wraps at 64 bits, which is defined for unsigned numbers. The shift keeps the
        // upper 31 bits, because the low bits of such a generator repeat after short periods.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::size_t>(state >> 33);
    };
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // From 1 to 12 pieces, so the text is never empty.
        const std::size_t n = 1 + next() % 12;
        for (std::size_t i = 0; i < n; ++i) text += pieces[next() % std::size(pieces)];
        const std::string out = email::render_template(text, v);
        // Checked in one direction only: a text without a syntax error may also come back
        // unchanged, for instance when it holds no tags.
        if (email::template_syntax_error(text)) {
            EXPECT_EQ(out, text);
        }
        // An inline partial remembered from the first call could make the second one differ.
        EXPECT_EQ(email::render_template(text, v), out) << text;  // nothing kept between calls
    }
}

}  // namespace
}  // namespace qv::test
