// Every remote command whose argument record names a day, called through the
// remote frame with each impossible day in turn (the other days well
// formed): none answers ok, so no list, total or report is made of a day that
// does not exist, and none stores one. The record shapes are the handlers'
// own, learnt by calling each command once (boundary/handler.hpp,
// RemoteArgsSeen).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "boundary/handler.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/json.hpp"
#include "support/busy_writer.hpp"
#include "support/remote_harness.hpp"
#include "support/table_digest.hpp"
#include "util/day_arguments.hpp"

namespace qv {
namespace {

using Path = std::vector<std::string>;  // member keys, "#0" for a list's first element

// The paths of `v`'s members that name a day and hold a text or null, three
// levels deep (a record's list of lines included).
void day_paths(const json::Value& v, const Path& prefix, std::vector<Path>& out) {
    if (prefix.size() >= 3) return;
    if (const auto* members = v.object_if()) {
        for (const auto& m : *members) {
            Path p = prefix;
            p.push_back(m.key);
            if (names_a_day(m.key) && (m.value.is_null() || m.value.string_if())) out.push_back(p);
            day_paths(m.value, p, out);
        }
    } else if (const auto* items = v.array_if(); items && !items->empty()) {
        Path p = prefix;
        p.push_back("#0");
        day_paths(items->front(), p, out);
    }
}

void set_at(json::Value& v, const Path& path, const json::Value& day) {
    json::Value* at = &v;
    for (std::size_t i = 0; i + 1 < path.size() && at; ++i)
        at = path[i] == "#0" ? &at->array_if()->front() : at->find(path[i]);
    if (at && at->object_if()) at->set(path.back(), day);
}

std::string where(const Path& path) {
    std::string out;
    for (const auto& p : path) out += (out.empty() ? "" : ".") + p;
    return out;
}

// Each remote command's argument record as its handler reads it (the first
// read_remote_args of a call with no members), sampled.
std::map<std::string, json::Value> argument_records() {
    test::RemoteHarness h;
    const auto admin = test::RemoteHarness::admin();
    std::map<std::string, json::Value> out;
    boundary::RemoteArgsSeen seen;
    boundary::remote_args_seen = &seen;
    for (const auto& command : boundary::remote_command_registry()) {
        if (!command.handler) continue;
        seen.records.clear();
        (void)h.call(admin, command.name, "{}");
        if (!seen.records.empty()) out.emplace(std::string(command.name), seen.records.front()(7));
    }
    boundary::remote_args_seen = nullptr;
    return out;
}

TEST(RemoteDayArguments, EveryDayInARemoteRecordRefusesAnImpossibleDay) {
    const auto records = argument_records();
    test::RemoteHarness h;
    const auto admin = test::RemoteHarness::admin();
    const std::vector<std::string> impossible = {"2026-02-30", "0000-00-00", "9999-99-99", "2026-13-01", "abc", ""};
    // Not days though named so: the wording of an invoice's labels; a check
    // of prior figures that reads no day (its save refuses the day).
    const std::vector<std::string_view> not_days = {"update_invoice_labels", "check_prior_payroll"};
    std::size_t commands = 0, calls = 0, unread = 0;
    std::vector<std::string> answered, stored;
    std::uint64_t digest = test::table_digest(h.db());
    for (const auto& [name, sampled] : records) {
        if (std::ranges::find(not_days, name) != not_days.end()) continue;
        std::vector<Path> days;
        day_paths(sampled, {}, days);
        if (days.empty()) continue;
        ++commands;
        json::Value base = sampled;
        for (const Path& p : days) set_at(base, p, json::Value("2026-03-02"));
        for (const Path& p : days) {
            // A record's day may be "" for none; a top-level day or a filter's bound may not.
            const bool bound = p.size() == 1 || p.front() == "filter";
            for (const std::string& bad : impossible) {
                if (bad.empty() && !bound) continue;
                json::Value one = base;
                set_at(one, p, json::Value(bad));
                const std::int64_t changes = test::total_changes(h.db());
                const auto reply = h.reply(admin, name, json::write(one));
                ++calls;
                const std::string call = name + " " + where(p) + "=\"" + bad + "\"";
                if (const auto* e = std::get_if<boundary::BoundaryError>(&reply.outcome)) unread += e->code == "invalid_args";
                else answered.push_back(call);
                if (test::total_changes(h.db()) == changes) continue;
                const std::uint64_t now = test::table_digest(h.db());
                if (now != digest && !bad.empty()) stored.push_back(call);
                digest = now;
            }
        }
    }
    std::string list;
    for (const auto& a : answered) list += "\n  " + a;
    EXPECT_TRUE(answered.empty()) << answered.size() << " calls answered ok for an impossible day:" << list;
    list.clear();
    for (const auto& s : stored) list += "\n  " + s;
    EXPECT_TRUE(stored.empty()) << stored.size() << " calls changed the books for an impossible day:" << list;
    std::printf("impossible days: %zu remote calls over %zu commands (%zu argument records)\n", calls, commands,
                records.size());
    EXPECT_GT(commands, 100u);
    // The sampled records are the handlers' own: nearly every call gets past
    // the argument reader to the day.
    EXPECT_LT(unread * 20, calls) << unread << " of " << calls << " calls were refused as unreadable";
}

// A remote read refuses in the window's words, under the validation code; a
// handler's own refusal of the day keeps its words.
TEST(RemoteDayArguments, TheRefusalIsTheWindowsWords) {
    test::RemoteHarness h;
    const auto admin = test::RemoteHarness::admin();
    struct Case {
        std::string_view command, args, message;
    };
    const Case cases[] = {
        // Refused by the handler itself.
        {"get_balance_sheet", R"({"as_of_date":"2026-02-30"})",
         "As of date must be a valid date in YYYY-MM-DD format"},
        {"get_profit_loss", R"({"start_date":"2026-01-01","end_date":"9999-99-99"})",
         "End date must be a valid date in YYYY-MM-DD format"},
        // Answered by the handler (an empty list, a zero count), refused by the rule.
        {"list_invoices", R"({"filter":{"date_from":"2026-02-30"}})",
         "From date must be a valid date in YYYY-MM-DD format"},
        {"count_bills", R"({"filter":{"date_to":"abc"}})",
         "To date must be a valid date in YYYY-MM-DD format"},
        {"get_sales_tax_report", R"({"period_start":"2026-01-01","period_end":"2026-13-01"})",
         "Period end must be a valid date in YYYY-MM-DD format"},
    };
    for (const Case& c : cases) {
        const auto e = h.err(admin, c.command, c.args);
        EXPECT_EQ(e.code, "validation") << c.command;
        EXPECT_EQ(e.message, c.message) << c.command;
    }
}

// Another session writing rows on the shared connection all the while (the
// window and every LAN session share one) never lets an impossible-day read
// answer: what counts is what the call itself wrote.
TEST(RemoteDayArguments, AnotherSessionsWritesNeverLetAnImpossibleDayAnswer) {
    test::RemoteHarness h;
    const auto admin = test::RemoteHarness::admin();
    struct Case {
        std::string_view command, args, message;
    };
    const Case cases[] = {
        {"count_bills", R"({"filter":{"date_to":"abc"}})",
         "To date must be a valid date in YYYY-MM-DD format"},
        {"list_invoices", R"({"filter":{"date_from":"2026-02-30"}})",
         "From date must be a valid date in YYYY-MM-DD format"},
        {"list_invoices", R"({"filter":{"date_from":"0000-00-00"}})",
         "From date must be a valid date in YYYY-MM-DD format"},
        {"count_bills", R"({"filter":{"date_from":"9999-99-99"}})",
         "From date must be a valid date in YYYY-MM-DD format"},
    };
    test::BusyWriter other(h.db());
    std::int64_t seen_before = other.written();
    int interleaved = 0;
    // At least 25 rounds, and more while the other session has written between
    // too few calls (a loaded machine schedules it less often), for up to 30 s.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int round = 0; round < 25 || (interleaved <= 50 && std::chrono::steady_clock::now() < until); ++round) {
        for (const Case& c : cases) {
            const auto e = h.err(admin, c.command, c.args);
            EXPECT_EQ(e.code, "validation") << c.command << " " << c.args << " round " << round;
            EXPECT_EQ(e.message, c.message) << c.command << " " << c.args << " round " << round;
            const std::int64_t seen = other.written();
            interleaved += seen != seen_before;
            seen_before = seen;
        }
    }
    // The other session did write between the calls, most of the time.
    EXPECT_GT(interleaved, 50);
}

}  // namespace
}  // namespace qv
