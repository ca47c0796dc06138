// The order of runs on a line of mixed directions: a right-to-left name's
// words right to left, a number inside it left to right, a left-to-right
// line's right-to-left words reversed in place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/documents/bidi_runs.hpp"

namespace qv::documents {
namespace {

// One letter per class: L left, R right, 1 digit, "," separator, "$" sign,
// "'" mark, " " neutral.
std::vector<BidiClass> classes_of(const std::string& s) {
    std::vector<BidiClass> out;
    for (const char c : s) {
        switch (c) {
            case 'L': out.push_back(BidiClass::left); break;
            case 'R': out.push_back(BidiClass::right); break;
            case '1': out.push_back(BidiClass::digit); break;
            case ',': out.push_back(BidiClass::number_separator); break;
            case '$': out.push_back(BidiClass::number_sign); break;
            case '\'': out.push_back(BidiClass::mark); break;
            default: out.push_back(BidiClass::neutral); break;
        }
    }
    return out;
}

std::string levels_text(const std::vector<std::uint8_t>& levels) {
    std::string out;
    for (const auto l : levels) out += static_cast<char>('0' + l);
    return out;
}

TEST(BidiRuns, LevelsOfMixedLines) {
    const struct {
        const char* classes;
        const char* levels;
        const char* why;
    } cases[] = {
        {"LLL LL", "000000", "plain left-to-right text"},
        {"RRR RR", "111111", "a right-to-left name: its space between two words goes with them"},
        {"RR 11,1 RR", "1112222111", "a number with a separator inside right-to-left text stays left to right"},
        {"RR $11", "111222", "a currency sign beside the number belongs to it"},
        {"RR, RR", "111111", "a comma not between digits is a neutral"},
        {"LL RR LL", "00011000", "right-to-left words in a left-to-right line; the spaces take the line's direction"},
        {"LL RR 11", "00011122", "a number after right-to-left text in a left-to-right line is raised above it"},
        {"LL 11", "00000", "a number after left-to-right text is plain text"},
        {"R'R'", "1111", "marks take their base letter's level"},
        {"RR LL RR", "11122111", "a left-to-right word inside a right-to-left line"},
        {"  ", "00", "no strong letter: left to right"},
        {" RR ", "1111", "the paragraph's direction is its first strong letter's"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(levels_text(bidi_levels(classes_of(c.classes))), c.levels) << c.classes << ": " << c.why;
}

TEST(BidiRuns, VisualOrderReversesFromTheHighestLevelDown) {
    const struct {
        std::vector<std::uint8_t> levels;
        std::vector<std::size_t> order;
    } cases[] = {
        {{}, {}},
        {{0, 0, 0}, {0, 1, 2}},
        {{1, 1, 1}, {2, 1, 0}},
        {{0, 1, 1, 0}, {0, 2, 1, 3}},
        // A right-to-left line with a number: the words right to left, the
        // number's own runs left to right.
        {{1, 2, 2, 1}, {3, 1, 2, 0}},
        {{0, 1, 2, 0}, {0, 2, 1, 3}},
    };
    for (const auto& c : cases) EXPECT_EQ(bidi_visual_order(c.levels), c.order) << testing::PrintToString(c.levels);
}

}  // namespace
}  // namespace qv::documents
