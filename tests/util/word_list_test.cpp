// Names joined as a sentence says them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/word_list.hpp"

namespace qv::util {
namespace {

TEST(WordList, JoinsTheLastTwoWithAndTheRestWithCommas) {
    struct WordListCase {
        std::vector<std::string> names;
        const char* text;
    } const cases[] = {
        {{}, ""},
        {{"INV-1"}, "INV-1"},
        {{"INV-1", "INV-2"}, "INV-1 and INV-2"},
        {{"INV-1", "INV-2", "INV-3"}, "INV-1, INV-2 and INV-3"},
        {{"A, B", "C"}, "A, B and C"},  // a name's own comma is kept
    };
    for (const auto& c : cases) EXPECT_EQ(word_list(c.names), c.text);
}

}  // namespace
}  // namespace qv::util
