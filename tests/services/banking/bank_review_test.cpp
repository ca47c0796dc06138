// Each review step of the bank feed sent twice, through the window and
// through the LAN host: the first goes on, the second is refused in words
// saying what the first did (the entry named as the screens name it) and
// changes no table.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "boundary/remote_call.hpp"
#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "lib/dispatch.hpp"
#include "support/banking_company.hpp"
#include "support/lan_words.hpp"
#include "support/remote_harness.hpp"
#include "support/table_digest.hpp"

namespace qv {
namespace {

// The door decides the spelling of top-level arguments too: the window takes camelCase names such
// as transactionId, the LAN host snake_case ones such as transaction_id. Commands whose body sits
// under "request" take the same text at both.
enum class Door { Window, Lan };

class ReviewBooks : public test::BankingCompany {
public:
    // The window works on state_ and the LAN host on db(), so the state is given the fixture's
    // shared database; the digests taken over db() have to see what either door writes.
    ReviewBooks() { state_.database = shared(); }

    // Members are initialized in declaration order, and bank_a and bank_b take the ledger ids read
    // just above them, so the accounts must stay declared before the banks.
    std::int64_t checking = account("1010");
    std::int64_t savings_ledger = account("1020");
    std::int64_t rent = account("6200");
    std::int64_t bank_a = bank("Operating", checking);
    std::int64_t bank_b = bank("Savings", savings_ledger, "savings");

    // The reply of `command` at `door`: ok and its text, or the refusal's words.
    std::pair<bool, std::string> send(Door door, const std::string& command, const std::string& args) {
        if (door == Door::Window) {
            // The window answers through a callback. get() holds this frame open until the
            // callback has set the value, which is what keeps the reference to done valid; a
            // command that never replied would hang the test here, and a second reply would throw
            // from set_value.
            std::promise<lib::CommandReply> done;
            auto fut = done.get_future();
            lib::dispatch_command(state_, command, args, [&done](lib::CommandReply r) { done.set_value(std::move(r)); });
            auto r = fut.get();
            return {r.ok, r.body};
        }
        // The LAN host takes a parsed value, not text. Arguments that don't parse are reported
        // with their text, and an empty value is sent in their place so that the failed result is
        // not dereferenced.
        auto parsed = json::parse(args);
        EXPECT_TRUE(parsed) << args;
        auto r = boundary::run_remote_command(test::RemoteHarness::admin(), db(), command,
                                              parsed ? std::move(*parsed) : json::Value());
        // The host's reply names the kind by its code; the window's words put it before the message.
        if (!r) return {false, test::window_words(r.error().code, r.error().message)};
        // The success text is the value written back as JSON. The tests compare only refusals word
        // for word and use a success text just in failure messages.
        return {true, json::write(*r)};
    }

private:
    lib::AppState state_;
};

// One step's arguments at each door, for a line and (for a match) an entry.
struct StepCall {
    std::string command;
    // A function and not a finished string, because the line and the entry are created anew for
    // every case and door, after the steps are defined. Steps that need no entry ignore that
    // argument.
    std::function<std::string(Door, std::int64_t line, std::int64_t entry)> args;
};

std::string id_args(Door d, std::int64_t line) {
    return d == Door::Window ? "{\"transactionId\":" + std::to_string(line) + "}"
                             : "{\"transaction_id\":" + std::to_string(line) + "}";
}

TEST(BankReview, EveryStepSentTwiceIsRefusedNamingWhatTheFirstDid) {
    // One set of books serves all cases, so lines and entries pile up in it; each pass of the loop
    // below therefore makes its own line and a number of its own.
    ReviewBooks b;
    const StepCall categorize{"categorize_bank_transaction", [&](Door, std::int64_t line, std::int64_t) {
                                  return "{\"request\":{\"bank_transaction_id\":" + std::to_string(line) +
                                         ",\"category_account_id\":" + std::to_string(b.rent) + "}}";
                              }};
    // The parts are sent as positive sizes although the line is money out: 20 + 10 makes up the 30
    // of the -30.00 line the loop creates. Changing that amount means changing these too.
    const StepCall split{"categorize_bank_transaction", [&](Door, std::int64_t line, std::int64_t) {
                             return "{\"request\":{\"bank_transaction_id\":" + std::to_string(line) +
                                    ",\"splits\":[{\"account_id\":" + std::to_string(b.rent) +
                                    ",\"amount\":20},{\"account_id\":" + std::to_string(b.account("6000")) +
                                    ",\"amount\":10}]}}";
                         }};
    // The other side is bank_b because the loop puts its lines on bank_a; a transfer needs two
    // different bank accounts.
    const StepCall transfer{"categorize_bank_transfer", [&](Door, std::int64_t line, std::int64_t) {
                                return "{\"request\":{\"bank_transaction_id\":" + std::to_string(line) +
                                       ",\"other_bank_account_id\":" + std::to_string(b.bank_b) + "}}";
                            }};
    const StepCall match{"match_bank_transaction", [](Door d, std::int64_t line, std::int64_t entry) {
                             return d == Door::Window ? "{\"transactionId\":" + std::to_string(line) +
                                                            ",\"journalEntryId\":" + std::to_string(entry) + "}"
                                                      : "{\"transaction_id\":" + std::to_string(line) +
                                                            ",\"journal_entry_id\":" + std::to_string(entry) + "}";
                         }};
    const StepCall exclude{"exclude_bank_transaction", [](Door d, std::int64_t line, std::int64_t) { return id_args(d, line); }};
    const StepCall reconcile{"reconcile_bank_transaction",
                             [](Door d, std::int64_t line, std::int64_t) { return id_args(d, line); }};
    const StepCall undo{"unmatch_bank_transaction", [](Door d, std::int64_t line, std::int64_t) { return id_args(d, line); }};

    struct Case {
        const char* name;
        // These point at the StepCall locals above, which are declared before the table and so
        // outlive it. An empty list means the step meets the line just as b.txn stored it.
        std::vector<const StepCall*> before;  // steps that bring the line to where the case starts
        const StepCall* step;
        // With a tag of 17, "{n}" becomes "17" and "JE-1A2B3C{n}" becomes "JE-1A2B3C17". The first
        // kind is expected back in the refusal as a number; the second is expected to be described
        // by its date instead.
        const char* entry_number;  // of the entry a match names ("" for none)
        std::string refusal;       // {n} is the entry's number
    };
    const std::string start = "Validation error: This bank transaction is already ";
    // Two undo cases arrive by different steps and expect the same words, since the first undo
    // leaves the line unreconciled either way. The last case shows that a matched line can still
    // be categorized, and that the refusal then names the new entry and not the one matched
    // before. The dates in the words come from the 2024-03-05 given to the line and the entry
    // below.
    const std::vector<Case> cases = {
        {"categorize", {}, &categorize, "", start + "categorized on the entry Bank transaction of Mar 5, 2024."},
        {"categorize in splits", {}, &split, "", start + "categorized on the entry Bank transaction of Mar 5, 2024."},
        {"categorize as a transfer", {}, &transfer, "", start + "categorized on the entry Bank transaction of Mar 5, 2024."},
        {"match to a person's number", {}, &match, "{n}", start + "matched to journal entry {n}."},
        {"match to a made number", {}, &match, "JE-1A2B3C{n}", start + "matched to the entry Journal entry of Mar 5, 2024."},
        {"exclude", {}, &exclude, "", start + "excluded."},
        {"confirm a match", {&match}, &reconcile, "{n}", start + "reconciled with journal entry {n}."},
        {"undo an exclusion", {&exclude}, &undo, "", start + "unreconciled: there is nothing to undo."},
        {"undo a categorization", {&categorize}, &undo, "", start + "unreconciled: there is nothing to undo."},
        {"categorize a matched line then again", {&match}, &categorize, "{n}",
         start + "categorized on the entry Bank transaction of Mar 5, 2024."},
    };
    int serial = 0;
    for (const Case& c : cases) {
        for (Door door : {Door::Window, Door::Lan}) {
            const std::string where = std::string(c.name) + (door == Door::Window ? " (window)" : " (LAN)");
            const std::int64_t line = b.txn(b.bank_a, "2024-03-05", -30.00, "Line " + std::to_string(++serial));
            std::string number = c.entry_number;
            const std::string tag = std::to_string(10 + serial);
            if (const auto at = number.find("{n}"); at != std::string::npos) number.replace(at, 3, tag);
            // The entry copies the line's date and amount and is posted against checking, the
            // ledger account of bank_a, so that it can be matched to the line. Cases without a
            // number pass 0, which their steps never read.
            const std::int64_t entry = number.empty() ? 0 : b.post(b.checking, b.rent, "2024-03-05", -30.00, number);
            std::string refusal = c.refusal;
            if (const auto at = refusal.find("{n}"); at != std::string::npos) refusal.replace(at, 3, tag);
            // The setup goes through the door under test. If it is refused the whole test stops,
            // because the line would not be in the state the case starts from.
            for (const StepCall* s : c.before) {
                const auto r = b.send(door, s->command, s->args(door, line, entry));
                ASSERT_TRUE(r.first) << where << ": " << s->command << ": " << r.second;
            }
            // Built once, so the second send repeats the first exactly.
            const std::string args = c.step->args(door, line, entry);
            const auto first = b.send(door, c.step->command, args);
            EXPECT_TRUE(first.first) << where << ": " << first.second;
            // Taken between the two sends: the first is meant to change tables, and only the
            // second must leave them alone.
            const std::uint64_t digest = test::table_digest(b.db());
            const auto second = b.send(door, c.step->command, args);
            EXPECT_FALSE(second.first) << where;
            EXPECT_EQ(second.second, refusal) << where;
            EXPECT_EQ(test::table_digest(b.db()), digest) << where << ": the refused step changed a table";
        }
    }
}

// A line already reviewed one way is refused the other ways in the same
// words, at both doors.
TEST(BankReview, AReviewedLineRefusesTheOtherStepsInTheSameWords) {
    ReviewBooks b;
    for (Door door : {Door::Window, Door::Lan}) {
        // The line is stored as excluded from the start, so no review step has run on it before
        // the digest is taken.
        const std::int64_t excluded = b.txn(b.bank_a, "2024-04-02", -12.00, "Fee", "excluded");
        // The entry has the line's own date and amount, so a mismatch can't be what refuses the
        // match. The numbers differ by door because both passes share the same books.
        const std::int64_t entry = b.post(b.checking, b.rent, "2024-04-02", -12.00, door == Door::Window ? "77" : "78");
        const std::string w = door == Door::Window ? "{\"transactionId\":" : "{\"transaction_id\":";
        const std::string id = std::to_string(excluded);
        const std::string match_args = door == Door::Window
                                           ? w + id + ",\"journalEntryId\":" + std::to_string(entry) + "}"
                                           : w + id + ",\"journal_entry_id\":" + std::to_string(entry) + "}";
        // One digest covers all four commands, so a change made by any of them shows in the
        // comparison after the loop.
        const std::uint64_t digest = test::table_digest(b.db());
        for (const auto& [command, args] : std::vector<std::pair<std::string, std::string>>{
                 {"match_bank_transaction", match_args},
                 {"reconcile_bank_transaction", w + id + "}"},
                 {"exclude_bank_transaction", w + id + "}"},
                 {"categorize_bank_transaction", "{\"request\":{\"bank_transaction_id\":" + id +
                                                     ",\"category_account_id\":" + std::to_string(b.rent) + "}}"},
             }) {
            const auto r = b.send(door, command, args);
            EXPECT_FALSE(r.first) << command;
            EXPECT_EQ(r.second, "Validation error: This bank transaction is already excluded.") << command;
        }
        EXPECT_EQ(test::table_digest(b.db()), digest);
    }
}

}  // namespace
}  // namespace qv
