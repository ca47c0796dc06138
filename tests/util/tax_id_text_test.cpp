#include <gtest/gtest.h>

#include "util/tax_id_text.hpp"

// Nine digits read in their usual form whatever dashes or blanks they came
// with; anything else is left as it was typed.
TEST(TaxIdText, NineDigitsTakeTheirUsualDashes) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"371234567", "37-1234567", "371-23-4567"},
        {"37-1234567", "37-1234567", "371-23-4567"},
        {"534 27 9910", "53-4279910", "534-27-9910"},
        {"XXX-XX-6789", "XXX-XX-6789", "XXX-XX-6789"},
        {"12345678", "12345678", "12345678"},
        {"", "", ""},
    };
    for (const auto& [typed, ein, ssn] : cases) {
        EXPECT_EQ(qv::util::ein_text(typed), ein) << typed;
        EXPECT_EQ(qv::util::ssn_text(typed), ssn) << typed;
    }
}
