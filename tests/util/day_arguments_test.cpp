// The judgement of an argument's days, as both doors read it: which keys name
// a day, and the words of a refusal for each spelling of a key.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "json/json.hpp"
#include "util/day_arguments.hpp"

namespace qv {
namespace {

TEST(DayArguments, KeysThatNameADay) {
    struct Case {
        std::string_view key;
        bool day;
    };
    const Case cases[] = {
        {"date", true},          {"asOf", true},          {"as_of", true},           {"asOfDate", true},
        {"as_of_date", true},    {"start_date", true},    {"dateTo", true},          {"dateFrom", true},
        {"date_from", true},     {"payPeriodStart", true}, {"pay_period_end", true}, {"periodEnd", true},
        {"period_start", true},  {"entry_date", true},    {"dates", false},          {"update", false},
        {"validated", false},    {"due_days", false},     {"mandate", false},        {"period", false},
        {"candidate_id", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(names_a_day(c.key), c.day) << c.key;
}

// The refusal of `key` holding `text`, or "" when it passes.
std::string refusal(std::string_view key, const std::string& text) {
    const json::Value v(text);
    return day_argument_refusal(key, &v).value_or("");
}

TEST(DayArguments, AnImpossibleDayIsRefusedUnderItsKeysLabel) {
    struct Case {
        std::string_view key;
        std::string label;
    };
    const Case cases[] = {
        {"asOfDate", "As of date"},   {"as_of_date", "As of date"}, {"start_date", "Start date"},
        {"startDate", "Start date"},  {"date", "Date"},             {"date_from", "From date"},
        {"periodEnd", "Period end"},  {"period_end", "Period end"}, {"payPeriodStart", "Pay period start"},
    };
    for (const Case& c : cases) {
        for (const std::string bad : {"2026-02-30", "0000-00-00", "9999-99-99", "2026-13-01", "abc", ""})
            EXPECT_EQ(refusal(c.key, bad), "Validation error: " + c.label + " must be a valid date in YYYY-MM-DD format")
                << c.key << "=" << bad;
        EXPECT_EQ(refusal(c.key, "2024-02-29"), "") << c.key;
        // A time stamp is a filter's bound only.
        EXPECT_NE(refusal(c.key, "2026-03-02 14:05:00"), "") << c.key;
    }
}

TEST(DayArguments, AFiltersDayMembersAreDaysOrTimeStamps) {
    struct Case {
        std::string_view filter;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {R"({"date_from":"2026-03-02","date_to":"2026-03-31"})", std::nullopt},
        {R"({"as_of":"2026-03-02 14:05:00","start_date":"2026-03-02T23:59:59"})", std::nullopt},
        {R"({"date_from":"2026-03-02","date_to":"2026-02-30"})", "To date"},
        {R"({"as_of":"2026-03-02 24:00:00"})", "As of"},
        {R"({"period_end":""})", "Period end"},
        {R"({"start_date":"abc","name":"2026-02-30"})", "Start date"},
        {R"({"name":"2026-02-30","limit":10,"date_from":null})", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto v = json::parse(c.filter);
        ASSERT_TRUE(v) << c.filter;
        const auto r = day_argument_refusal("filter", &*v);
        if (!c.refusal) {
            EXPECT_FALSE(r) << c.filter << ": " << r.value_or("");
            continue;
        }
        EXPECT_EQ(r.value_or(""), "Validation error: " + *c.refusal + " must be a valid date in YYYY-MM-DD format")
            << c.filter;
    }
    // A record under another key is not read: its service checks its days.
    const auto record = json::parse(R"({"invoice_date":"2026-02-30"})");
    EXPECT_FALSE(day_argument_refusal("invoice", &*record));
    // Not a text: left to the argument's reader.
    const json::Value number(std::int64_t{20260230});
    EXPECT_FALSE(day_argument_refusal("as_of_date", &number));
    EXPECT_FALSE(day_argument_refusal("as_of_date", nullptr));
}

}  // namespace
}  // namespace qv
