/*
 * Checks upper- and lower-casing of UTF-8 text beyond ASCII.
 */
#include <gtest/gtest.h>

#include "util/text_case.hpp"

using qv::util::to_lower_utf8;
using qv::util::to_upper_utf8;

TEST(TextCase, MapsEveryScriptAndKeepsBadBytes) {
    EXPECT_EQ(to_upper_utf8("eur"), "EUR");
    EXPECT_EQ(to_upper_utf8("é-ω"), "É-Ω");
    EXPECT_EQ(to_lower_utf8("COUNTY"), "county");
    EXPECT_EQ(to_lower_utf8("\xE2\x84\xAA"), "k");  // the Kelvin sign lower-cases to ASCII k
    // The literal is split because "\xFFb" would read b as another hex digit.
    EXPECT_EQ(to_upper_utf8("a\xFF" "b"), "A\xFF" "B");
}
