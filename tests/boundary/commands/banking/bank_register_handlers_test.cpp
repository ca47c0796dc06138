// The register's filtered pages and their count line's totals through both
// doors of one company: the window's dispatch and the LAN host's remote
// frame give the same page of a query's matches and the same totals over
// all of them, and refuse the same queries.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "models/banking/bank_register.hpp"
#include "services/banking/register_entries.hpp"
#include "services/ledger/journal_entries.hpp"
#include "support/dispatch_call.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

// Asks the same register questions through the window's dispatch and the remote frame, over one
// shared database, and expects equal answers. register_books enters a small fixed set of checks
// and deposits, and the totals in the cases are worked out from those amounts, so the two must
// change together. The window names its argument bankAccountId and replies with text, while the
// remote frame takes bank_account_id and replies with a JSON value. as_read_back bridges that
// difference before anything is compared.
std::int64_t scalar(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto v = g->query_row(sql, [](const db::Stmt& st) -> DbResult<std::int64_t> { return st.get_int64(0); });
    EXPECT_TRUE(v) << sql;
    return v ? *v : -1;
}

// A reply's JSON as the remote frame gives it back (keys in order).
std::string as_read_back(const std::string& text) {
    // Parsing and writing again sends the window's text through the same writer as the remote
    // reply, so the comparison rests on the values and not on key order or spacing.
    auto v = json::parse(text);
    EXPECT_TRUE(v) << text;
    return v ? json::write(*v) : std::string();
}

// Bank account 1 on ledger 1010: two checks to Harbor Lights (the larger
// one voided), a deposit and a check to Acme.
std::int64_t register_books(RemoteHarness& h) {
    // The books get four entries and a reversal of the second. Each puts one line on ledger 1010,
    // so the count returned is 5, the number the cases expect under "entries".
    h.exec("INSERT INTO bank_accounts (id, name, account_type, ledger_account_id) VALUES (1, 'Checking', 'checking', "
           "(SELECT id FROM accounts WHERE account_number = '1010'))");
    const std::int64_t rent = scalar(h, "SELECT id FROM accounts WHERE account_number = '6200'");
    const std::int64_t sales = scalar(h, "SELECT id FROM accounts WHERE account_number = '4000'");
    // Goes through the register service and not plain SQL, so that each entry gets its journal
    // lines. A failure is reported with the service's own text and yields 0, which lets the
    // remaining entries still be written.
    const auto write = [&](const char* type, double amount, std::int64_t category, const char* date, const char* payee) {
        models::BankRegisterEntry e;
        e.bank_account_id = 1;
        e.entry_type = type;
        e.date = date;
        e.amount = amount;
        e.category_account_id = category;
        e.payee = payee;
        auto id = banking::create_register_entry(h.db(), e);
        EXPECT_TRUE(id) << (id ? "" : format_app_error(id.error()));
        return id ? *id : 0;
    };
    write("check", 19.99, rent, "2024-01-05", "Harbor Lights");
    const std::int64_t voided = write("check", 100, rent, "2024-01-06", "Harbor Lights");
    write("deposit", 250, sales, "2024-01-07", "Walk-in");
    write("check", 5.5, rent, "2024-01-08", "Acme");
    // The void is a separate entry dated 2024-01-09, which is why a filter on earlier dates leaves
    // it out.
    EXPECT_TRUE(ledger::post_manual_reversal(h.db(), voided, "2024-01-09", std::nullopt));
    return scalar(h, "SELECT COUNT(*) FROM journal_entry_lines WHERE account_id = (SELECT ledger_account_id FROM "
                     "bank_accounts WHERE id = 1)");
}

TEST(BankRegisterHandlers, FilteredPagesAndTheirTotalsAreTheSameThroughBothDoors) {
    RemoteHarness h;
    lib::AppState state;
    // Both doors must work on the same database; with a company each, equal answers would prove
    // little.
    state.database = h.shared();
    ASSERT_EQ(register_books(h), 5);
    // Reading banking is enough for the register, so the banker has no write grant.
    const auto banker = RemoteHarness::user(area_bit(Area::Banking), kNoAreas);
    const auto desktop = [&](const std::string& command, const std::string& args) {
        auto r = test::dispatch_and_wait(state, command, args);
        EXPECT_TRUE(r.ok) << command << " " << args << ": " << r.body;
        return r.body;
    };
    struct Case {
        std::string query;
        std::string totals;
    };
    // The voided check of 100 still counts as a line but adds no money. So "harbor" finds 2 lines
    // but pays 19.99; the payments come to 3 lines and 19.99 + 5.50 = 25.49; and January 6 to 7
    // holds the voided check and the deposit, 2 lines with 0 paid and 250 received. The entries
    // stay at 5 whatever the filter.
    const Case cases[] = {
        {R"({"search":"harbor"})", R"({"lines":2,"payments":19.99,"deposits":0.0,"entries":5})"},
        {R"({"search":"$19.99"})", R"({"lines":1,"payments":19.99,"deposits":0.0,"entries":5})"},
        {R"({"show":"payments","sort":"payment","dir":"desc"})", R"({"lines":3,"payments":25.49,"deposits":0.0,"entries":5})"},
        {R"({"from":"2024-01-06","to":"2024-01-07"})", R"({"lines":2,"payments":0.0,"deposits":250.0,"entries":5})"},
        {R"({"search":"nothing holds this"})", R"({"lines":0,"payments":0.0,"deposits":0.0,"entries":5})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(desktop("get_bank_register_totals", R"({"bankAccountId":1,"query":)" + c.query + "}"), c.totals);
        EXPECT_EQ(json::write(h.ok(banker, "get_bank_register_totals", R"({"bank_account_id":1,"query":)" + c.query + "}")),
                  as_read_back(c.totals));
        // A page of the same matches after the first: the same lines on both doors.
        const std::string page =
            desktop("get_bank_register", R"({"bankAccountId":1,"limit":1,"offset":1,"query":)" + c.query + "}");
        // A limit of 1 with an offset of 1 asks for the second match alone, so both doors must
        // also agree on the order of the lines.
        EXPECT_EQ(json::write(h.ok(banker, "get_bank_register",
                                   R"({"bank_account_id":1,"limit":1,"offset":1,"query":)" + c.query + "}")),
                  as_read_back(page));
        // The second match is missing exactly when the totals count 0 or 1 lines. The comma after
        // the 1 keeps a count such as 10 from passing as 1.
        EXPECT_EQ(page == "[]", c.totals.starts_with(R"({"lines":0)") || c.totals.starts_with(R"({"lines":1,)"));
    }
    // Refusals in the same words; a reader of another area is turned away.
    const std::pair<std::string, std::string> refusals[] = {
        {R"("bankAccountId":99,"query":{})", "Not found: bank account 99 not found"},
        {R"("bankAccountId":1,"query":{"show":"everything"})", ""},
    };
    // An empty second text leaves the wording open, and then only the agreement of the two doors
    // is checked.
    for (const auto& [args, words] : refusals) {
        SCOPED_TRACE(args);
        auto mine = test::dispatch_and_wait(state, "get_bank_register_totals", "{" + args + "}");
        EXPECT_FALSE(mine.ok) << mine.body;
        std::string lan = args;
        // Swaps the key at the very start of the text, so each refusal above has to begin with
        // "bankAccountId".
        lan.replace(0, std::string(R"("bankAccountId")").size(), R"("bank_account_id")");
        const auto theirs = h.err(banker, "get_bank_register_totals", "{" + lan + "}");
        // The window's text may put a prefix such as "Not found: " before the message, so the
        // remote message is looked for inside it.
        EXPECT_NE(mine.body.find(theirs.message), std::string::npos) << mine.body << " | " << theirs.message;
        if (!words.empty()) {
            EXPECT_EQ(mine.body, words);
        }
    }
    // The query is required on both doors, even though an empty one is allowed.
    EXPECT_FALSE(test::dispatch_and_wait(state, "get_bank_register_totals", R"({"bankAccountId":1})").ok);
    EXPECT_EQ(h.err(banker, "get_bank_register_totals", R"({"bank_account_id":1})").message, "missing field `query`");
    EXPECT_EQ(h.err(RemoteHarness::user(area_bit(Area::Sales), kNoAreas), "get_bank_register_totals",
                    R"({"bank_account_id":1,"query":{}})")
                  .code,
              "not_permitted");
}

}  // namespace
}  // namespace qv::boundary
