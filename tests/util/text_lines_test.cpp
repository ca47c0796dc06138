// The one line splitter: every line end (LF, CR LF, a lone CR) in any mix,
// the last line with and without an end, and the line numbers.
#include "util/text_lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qv::util {
namespace {

// The lines joined by "|", each after its number: "1=a|2=b".
std::string numbered_lines(std::string_view text) {
    TextLines lines(text);
    std::string out;
    while (const auto line = lines.next())
        out += (out.empty() ? "" : "|") + std::to_string(lines.line_number()) + "=" + std::string(*line);
    return out;
}

TEST(TextLines, EveryLineEndInAnyMix) {
    struct Case {
        const char* what;
        std::string_view text;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"LF", "a\nb\n", "1=a|2=b"},
        {"CR LF", "a\r\nb\r\n", "1=a|2=b"},
        {"lone CR", "a\rb\r", "1=a|2=b"},
        {"CR, one LF after the last line", "a\rb\rc\r\n", "1=a|2=b|3=c"},
        {"mixed CR LF, LF and CR", "a\r\nb\nc\rd", "1=a|2=b|3=c|4=d"},
        {"LF CR is two line ends", "a\n\rb", "1=a|2=|3=b"},
        {"CR CR LF: a blank line between", "a\r\r\nb", "1=a|2=|3=b"},
        {"blank lines counted", "\n\r\n\rx", "1=|2=|3=|4=x"},
        {"last line without an end", "a\nb", "1=a|2=b"},
        {"a lone end is one empty line", "\r", "1="},
        {"empty text has no line", "", ""},
        {"tabs and quotes are no line ends", "a\t\"b\r\nc\"", "1=a\t\"b|2=c\""},
    };
    for (const auto& c : cases) EXPECT_EQ(numbered_lines(c.text), c.expected) << c.what;
    EXPECT_EQ(all_text_lines("x\ry\r\n"), (std::vector<std::string_view>{"x", "y"}));
}

}  // namespace
}  // namespace qv::util
