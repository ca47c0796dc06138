// Every remote command's refusals through the remote frame: whatever a
// handler is given, a refusal's message names its kind at most once.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "boundary/remote_command_table.hpp"
#include "support/remote_harness.hpp"

namespace qv {
namespace {

// The kinds' leading words as a refusal's message carries them.
constexpr std::string_view kKindWords[] = {"Validation error: ", "Not found: ", "Business rule violation: ",
                                           "Database error: "};

bool names_a_kind_twice(const std::string& message) {
    for (auto words : kKindWords) {
        const auto first = message.find(words);
        if (first != std::string::npos && message.find(words, first + words.size()) != std::string::npos) return true;
        for (auto other : kKindWords)
            if (message.starts_with(std::string(words) + std::string(other))) return true;
    }
    return false;
}

TEST(RemoteRefusalWords, NoCommandNamesTheKindOfARefusalTwice) {
    test::RemoteHarness h;
    const auto admin = test::RemoteHarness::admin();
    // Blank and unknown records of the shapes the handlers read.
    const std::string blank_records =
        R"({"id":999999,"account":{"account_number":"","name":"","account_type_id":15},)"
        R"("customer":{"company_name":""},"vendor":{"company_name":""},"filter":{},"entry":{"entry_number":"",)"
        R"("entry_date":"2026-02-31","lines":[]},"request":{},"name":"","code":""})";
    const std::string cases[] = {"{}", "null", blank_records};
    int refusals = 0;
    for (const auto& command : boundary::remote_command_registry()) {
        for (const auto& args : cases) {
            auto reply = h.reply(admin, command.name, args);
            if (const auto* e = std::get_if<boundary::BoundaryError>(&reply.outcome)) {
                ++refusals;
                EXPECT_FALSE(names_a_kind_twice(e->message)) << command.name << " " << args << ": " << e->message;
            }
        }
    }
    EXPECT_GT(refusals, 500);
    EXPECT_TRUE(names_a_kind_twice("Validation error: Validation error: Account number cannot be empty"));
    EXPECT_FALSE(names_a_kind_twice("Validation error: Account number cannot be empty"));
}

}  // namespace
}  // namespace qv
