// The register commands through the real dispatch: the entry argument's
// reader, the creation's audit row, the reply forms of the register, an
// entry and the last entry for a payee, and void_check's reply.
#include <gtest/gtest.h>

#include <string>

#include "support/dispatch_call.hpp"
#include "support/register_books.hpp"

namespace {

// The commands run against the very database the fixture builds, so a test can set up rows,
// dispatch a command and then read the outcome by SQL. Each call goes through dispatch_and_wait,
// so the reply is there when it returns and later steps may rest on it.
class RegisterCommands : public qv::test::RegisterBooks {
public:
    RegisterCommands() { state_.database = shared(); }
    qv::lib::CommandReply call(const std::string& name, const std::string& args) {
        return qv::test::dispatch_and_wait(state_, name, args);
    }
    // The helper returns a string, and gtest's ASSERT macros need a void function, so this is an
    // EXPECT: a failure is recorded with the command's name and body, and the test goes on with
    // that body.
    std::string ok(const std::string& name, const std::string& args) {
        auto r = call(name, args);
        EXPECT_TRUE(r.ok) << name << ": " << r.body;
        return r.body;
    }
    std::string refused(const std::string& name, const std::string& args) {
        auto r = call(name, args);
        EXPECT_FALSE(r.ok) << name << " succeeded: " << r.body;
        return r.body;
    }
    // The amount goes in as raw JSON text, so "125.5" arrives as a number and not as a string.
    // Whatever is passed as extra must be finished JSON members starting with a comma, since it
    // lands right before the closing brace.
    std::string entry_json(const std::string& type, const std::string& amount, const std::string& extra = "") {
        return "{\"bank_account_id\":" + std::to_string(bank_a) + ",\"entry_type\":\"" + type +
               "\",\"date\":\"2024-07-01\",\"amount\":" + amount + extra + "}";
    }

private:
    qv::lib::AppState state_;
};

}  // namespace

TEST(RegisterCommands, CreateReadUpdateAndAudit) {
    RegisterCommands co;
    const std::string rent = std::to_string(co.rent);
    // The reply body is the new entry's id as a bare number, which lets it be pasted unchanged
    // into the SQL and JSON below.
    const auto id = co.ok("create_bank_register_entry",
                          "{\"entry\":" + co.entry_json("check", "125.5", ",\"category_account_id\":" + rent) + "}");
    EXPECT_EQ(co.scalar_text("SELECT new_values FROM audit_log WHERE table_name = 'journal_entries' AND action = "
                             "'INSERT' AND record_id = " + id),
              "{\"amount\":125.5,\"source\":\"bank_register\",\"type\":\"check\"}");
    // The amount is sent as the integer 20 here; the audit row must still show it as 20.0.
    const auto dep = co.ok("create_bank_register_entry",
                           "{\"entry\":" + co.entry_json("deposit", "20", ",\"category_account_id\":" +
                                                                           std::to_string(co.sales)) + "}");
    EXPECT_EQ(co.scalar_text("SELECT new_values FROM audit_log WHERE action = 'INSERT' AND record_id = " + dep),
              "{\"amount\":20.0,\"source\":\"bank_register\",\"type\":\"deposit\"}");

    // The whole text is compared, so the order of the members counts too. Optional members that
    // the request left out come back as null, the splits as an empty list and to_print as false.
    const auto got = co.ok("get_bank_register_entry", "{\"journalEntryId\":" + id + "}");
    EXPECT_EQ(got, "{\"journal_entry_id\":" + id + ",\"entry\":{\"bank_account_id\":" + std::to_string(co.bank_a) +
                       ",\"entry_type\":\"check\",\"date\":\"2024-07-01\",\"amount\":125.5,\"category_account_id\":" +
                       rent + ",\"transfer_to_bank_account_id\":null,\"payee\":null,\"vendor_id\":null,"
                       "\"customer_id\":null,\"memo\":null,\"reference\":null,\"class_id\":null,\"location_id\":null,"
                       "\"splits\":[],\"payee_address\":null,\"to_print\":false},\"category_account_name\":\"Rent "
                       "Expense\",\"split_account_names\":[],\"transfer_account_name\":null,\"voided\":false,"
                       "\"reconciled\":false,\"printed_at\":null,\"row_version\":1}");

    // A missing amount is refused before any work.
    const auto entries = co.scalar_int("SELECT COUNT(*) FROM journal_entries");
    // The message must name the argument, the command and the absent member, and the unchanged
    // count of journal entries shows that nothing was written.
    const auto missing = co.refused("create_bank_register_entry",
                                    "{\"entry\":{\"bank_account_id\":1,\"entry_type\":\"check\",\"date\":\"2024-07-01\"}}");
    EXPECT_NE(missing.find("invalid args `entry` for command `create_bank_register_entry`"), std::string::npos)
        << missing;
    EXPECT_NE(missing.find("amount"), std::string::npos) << missing;
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries"), entries);
    // 0.004 is above zero as sent but is 0.00 to the cent, and it gets the refusal meant for zero.
    EXPECT_EQ(co.refused("create_bank_register_entry", "{\"entry\":" + co.entry_json("check", "0.004", ",\"category_account_id\":" + rent) + "}"),
              "Validation error: Amount must be greater than zero");

    EXPECT_EQ(co.ok("update_bank_register_entry",
                    "{\"journalEntryId\":" + id + ",\"entry\":" +
                        co.entry_json("check", "130", ",\"category_account_id\":" + rent + ",\"payee\":\"Acme\"") + "}"),
              "null");
    // This entry is posted through the fixture and not by the register command, so it exists and
    // has a valid id, yet the update must turn it down.
    const auto plain = std::to_string(co.post(co.checking, co.sales, "2024-07-02", 5.0, "P-1"));
    EXPECT_EQ(co.refused("update_bank_register_entry",
                         "{\"journalEntryId\":" + plain + ",\"entry\":" + co.entry_json("check", "1", ",\"category_account_id\":" + rent) + "}"),
              "Validation error: Only an entry written in the register can be changed here.");
    EXPECT_EQ(co.refused("get_bank_register_entry", "{\"journalEntryId\":987654}"),
              "Not found: Journal entry 987654 not found");
}

// Three equal checks of 10 to one payee give running balances of -10, -20 and -30, and the later
// steps read the register, the payee list and the void from them.
TEST(RegisterCommands, RegisterPayeesLastEntryAndVoid) {
    RegisterCommands co;
    const std::string rent = std::to_string(co.rent);
    for (int i = 0; i < 3; ++i)
        co.ok("create_bank_register_entry",
              "{\"entry\":" + co.entry_json("check", "10", ",\"category_account_id\":" + rent + ",\"payee\":\"Acme\"") + "}");
    // The object is left open on purpose: each call below adds its own limit and the closing
    // brace.
    const std::string account = "{\"bankAccountId\":" + std::to_string(co.bank_a);
    // A limit of 0 cuts nothing off, so the balance of -30.0 after all three checks is in the
    // reply.
    const auto all = co.ok("get_bank_register", account + ",\"limit\":0}");
    EXPECT_EQ(all.find("[{\"journal_entry_id\":"), 0u) << all;
    EXPECT_NE(all.find("\"balance\":-30.0,\"category\":\"Rent Expense\",\"source_type\":\"bank_register\""),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("\"cleared\":false,\"document_kind\":\"register\",\"document_id\":"), std::string::npos);
    // A limit of 2 drops the oldest row, the one with balance -10.0. The two rows kept still count
    // from the start of the register: were the balance summed over the kept rows alone, the first
    // of them would show -10.0.
    EXPECT_EQ(co.ok("get_bank_register", account + ",\"limit\":2}").find("\"balance\":-10.0"), std::string::npos);
    EXPECT_EQ(co.ok("get_bank_register", account + ",\"limit\":null}"), all);
    EXPECT_EQ(co.refused("get_bank_register", "{\"bankAccountId\":999}"), "Not found: bank account 999 not found");
    // Three entries for the same payee give one name.
    EXPECT_EQ(co.ok("get_register_payees", "{}"), "[\"Acme\"]");
    // No payee is a valid question with an empty answer: the reply is null and not a refusal.
    EXPECT_EQ(co.ok("get_last_register_entry_for_payee", "{\"payee\":null}"), "null");
    // The entries were saved for "Acme", so finding one with "ACME" shows that case is ignored.
    const auto last = co.ok("get_last_register_entry_for_payee", "{\"payee\":\"ACME\",\"vendorId\":null}");
    EXPECT_EQ(last.rfind("{\"journal_entry_id\":", 0), 0u) << last;

    // The highest id is the last of the three checks. The request below is left open after the id,
    // so each call can add its own date and both closing braces.
    const auto check = co.scalar_int("SELECT MAX(journal_entry_id) FROM bank_register_details");
    const std::string req = "{\"request\":{\"kind\":\"register\",\"id\":" + std::to_string(check);
    // The same check is voided on the next line, so this refusal must leave it unvoided.
    EXPECT_EQ(co.refused("void_check", req + ",\"void_date\":\"\"}}"), "Validation error: Void date cannot be empty");
    // The reply is the id of the reversing entry, not of the check that was voided.
    const auto rev = co.ok("void_check", req + ",\"void_date\":\"2024-07-05\"}}");
    EXPECT_EQ(rev, std::to_string(co.scalar_int("SELECT id FROM journal_entries WHERE source_type = 'reversal'")));
    EXPECT_EQ(co.scalar_text("SELECT description FROM journal_entries WHERE id = " + rev), "VOID: Check \u2014 Acme");
    // Without an id the request fails while its arguments are read, so the message names the
    // argument and not a missing check.
    EXPECT_NE(co.refused("void_check", "{\"request\":{\"kind\":\"register\",\"void_date\":\"2024-07-05\"}}")
                  .find("invalid args `request` for command `void_check`"),
              std::string::npos);
}
