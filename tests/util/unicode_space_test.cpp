#include "util/unicode_space.hpp"

#include <gtest/gtest.h>

namespace qv::util {
namespace {

TEST(UnicodeSpace, TrimsWhiteSpaceOfEveryWidthAndNothingElse) {
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"  Ann  ", "Ann"},
        {"\t\n\v\f\r Ann\r\n", "Ann"},
        {"\xC2\xA0" "Ann" "\xC2\x85", "Ann"},               // no-break space, next line
        {"\xE3\x80\x80" "Ann" "\xE2\x80\xAF", "Ann"},       // ideographic, narrow no-break space
        {"Ann\xE2\x80\xA6", "Ann\xE2\x80\xA6"},             // an ellipsis is no space
        {"\xE2\x80\x8B" "Ann", "\xE2\x80\x8B" "Ann"},       // zero-width space is not White_Space
        {"A n", "A n"},
        {"   ", ""},
        {"", ""},
        {"\x85" "Ann", "\x85" "Ann"},                       // a stray continuation byte stays
    };
    for (const Case& c : cases) EXPECT_EQ(trim_unicode_space(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace qv::util
