// The run memo of repeated save-path reads: answered once and then from
// memory, yet never stale: every change of a row an answer came from (in the
// run's own transaction, by another thread, by another connection), every
// rollback and the end of the run drop it; and only the run's own thread,
// inside a transaction, gets it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <sqlite3.h>

#include "db/connection.hpp"
#include "db/ledger_totals.hpp"
#include "db/plain_refusals.hpp"
#include "db/row_ids.hpp"
#include "db/run_lookups.hpp"
#include "db/write_batch.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/sales/customer_rows.hpp"
#include "repositories/sales_tax/tax_rate_rows.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/items/stock.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/sales/invoice_posting.hpp"
#include "services/sales_tax/collected_rows.hpp"
#include "support/ledger_company.hpp"

namespace qv::db {
namespace {

// Statements the connection runs while counting (the trace slot is not one the memo uses).
int run_lookups_count_statement(unsigned, void* count, void*, void*) {
    ++*static_cast<int*>(count);
    return 0;
}

class RunLookupsTest : public ::testing::Test {
protected:
    test::LedgerCompany company;
    std::int64_t product = 0;

    void SetUp() override {
        company.exec("INSERT INTO products (sku, name, unit_price, track_inventory, quantity_on_hand) "
                     "VALUES ('P-1', 'Mug', 5, 0, 10)");
        product = company.scalar_int("SELECT MAX(id) FROM products");
    }

    // A transaction that has read (its snapshot taken), as a run's units have.
    void begin_reading() { company.exec("BEGIN; SELECT COUNT(*) FROM accounts;"); }

    // `ask` inside a transaction, with the statements it ran.
    std::pair<std::string, int> ask_counting(const std::function<std::string()>& ask) {
        auto g = lock_connection(company.db());
        int count = 0;
        sqlite3_trace_v2(g.conn().raw(), SQLITE_TRACE_STMT, run_lookups_count_statement, &count);
        std::string answer = ask();
        sqlite3_trace_v2(g.conn().raw(), 0, nullptr, nullptr);
        return {answer, count};
    }
};

std::string run_lookups_status(const Status& s) { return s ? "ok" : s.error().message(); }

// Each save-path question: asked twice (the second time from memory, no
// statement run), then a row it came from is changed in the same
// transaction, and the next answer is the changed books'.
TEST_F(RunLookupsTest, AnswersFollowEveryChangeOfTheirRows) {
    auto& db = company.db();
    const std::string p = std::to_string(product);
    const std::int64_t services = company.account("4100");
    const auto income_account = [&] {
        models::Invoice inv;
        inv.invoice_number = "X-1";
        inv.invoice_date = "2024-02-01";
        inv.exchange_rate = 1;
        inv.subtotal = inv.total = 5;
        models::InvoiceLineItem l;
        l.product_id = product;
        l.description = "Mug";
        l.quantity = 1;
        l.unit_price = 5;
        l.line_total = 5;
        inv.line_items.push_back(l);
        auto e = ledger::build_invoice_entry(db, inv);
        if (!e) return e.error().message();
        return std::to_string(e->lines.at(1).account_id);
    };
    struct Case {
        const char* name;
        std::function<std::string()> ask;
        std::string change;
        std::string before, after;
    };
    const Case cases[] = {
        {"home currency", [&] { return settings::home_currency_code(db); },
         "UPDATE company_settings SET currency_code = 'CAD' WHERE id = 1", "USD", "CAD"},
        {"closed through", [&] { return ledger::load_period_closed_through(db).value_or("open"); },
         "UPDATE company_settings SET period_closed_through = '2024-01-31' WHERE id = 1", "open", "2024-01-31"},
        {"closed through, failing closed",
         [&] {
             auto g = lock_connection(db);
             auto r = ledger::read_period_closed_through(g.conn());
             return r ? r->value_or("open") : r.error().message();
         },
         "UPDATE company_settings SET period_closed_through = '2023-12-31', next_invoice_number = 7 WHERE id = 1",
         "open", "2023-12-31"},
        {"product row",
         [&] {
             auto g = lock_connection(db);
             return run_lookups_status(require_row(g.conn(), "products", product, "Product"));
         },
         "DELETE FROM products WHERE id = " + p, "ok", "Product " + p + " not found"},
        {"untracked stock",
         [&] {
             auto moved = items::adjust_product_stock(db, product, "sale", -1, std::nullopt, std::nullopt, std::nullopt);
             return moved ? (*moved ? std::string("moved") : std::string("left alone")) : moved.error().message();
         },
         "UPDATE products SET track_inventory = 1 WHERE id = " + p, "left alone", "moved"},
        {"product's income account", income_account,
         "UPDATE products SET income_account_id = " + std::to_string(services) + " WHERE id = " + p,
         std::to_string(company.account("4000")), std::to_string(services)},
        {"default account",
         [&] {
             auto id = ledger::account_id_for_default_number(db, "4000");
             return id ? std::to_string(*id) : id.error().message();
         },
         "UPDATE accounts SET system_role = NULL WHERE system_role = 'sales_revenue';"
         "UPDATE accounts SET system_role = 'sales_revenue' WHERE id = " + std::to_string(services),
         std::to_string(company.account("4000")), std::to_string(services)},
    };
    for (const Case& c : cases) {
        begin_reading();
        {
            RunLookups memo(db);
            ASSERT_TRUE(memo.active()) << c.name;
            EXPECT_EQ(ask_counting(c.ask).first, c.before) << c.name;
            const auto [again, statements] = ask_counting(c.ask);
            EXPECT_EQ(again, c.before) << c.name;
            // The stock move of a tracked product and nothing else writes.
            EXPECT_EQ(statements, 0) << c.name;
            company.exec(c.change);
            EXPECT_EQ(c.ask(), c.after) << c.name;
        }
        company.exec("ROLLBACK");
    }
}

// The same for the questions whose answer is a whole list (the active tax
// rates, the rates' jurisdictions), a party or rate row, and a table's next
// id, which the rows the run adds carry forward without a read.
TEST_F(RunLookupsTest, ListsRowsAndNextIdsFollowTheirTables) {
    auto& db = company.db();
    company.exec("INSERT INTO tax_jurisdictions (name) VALUES ('Texas');"
                 "INSERT INTO tax_rates (name, rate, jurisdiction_id) VALUES ('State', 8, 1), ('City', 2, NULL);"
                 "INSERT INTO vendors (vendor_number, company_name) VALUES ('V-1', 'Acme');"
                 "INSERT INTO customers (customer_number, company_name) VALUES ('C-9', 'Bee')");
    const std::int64_t customer = company.scalar_int("SELECT MAX(id) FROM customers");
    const std::int64_t state = company.scalar_int("SELECT id FROM tax_rates WHERE name = 'State'");
    const std::int64_t vendor = company.scalar_int("SELECT MAX(id) FROM vendors");
    const std::int64_t top_rate = company.scalar_int("SELECT MAX(id) FROM tax_rates");
    const std::string s = std::to_string(state), v = std::to_string(vendor);
    const auto with_conn = [&](auto&& f) {
        auto g = lock_connection(db);
        return f(g.conn());
    };
    const auto rate_names = [&] {
        return with_conn([](Connection& c) {
            auto r = repo::list_active_tax_rates(c);
            if (!r) return r.error().message();
            std::string out;
            for (const auto& t : *r) out += t.name + ";";
            return out;
        });
    };
    const auto jurisdictions = [&] {
        return with_conn([](Connection& c) {
            auto r = sales_tax::rate_jurisdictions(c);
            if (!r) return r.error().message();
            std::string out;
            for (const auto& [rate, j] : *r) out += std::to_string(rate) + ">" + std::to_string(j) + ";";
            return out;
        });
    };
    const auto row = [&](const char* table, std::int64_t id, const char* label) {
        return [&db, table, id, label] {
            auto g = lock_connection(db);
            return run_lookups_status(require_row(g.conn(), table, id, label));
        };
    };
    const auto tax_standing = [&](std::int64_t id) {
        return [&db, id] {
            auto g = lock_connection(db);
            auto t = repo::customer_tax_standing(g.conn(), id);
            if (!t) return t.error().message();
            if (!*t) return std::string("none");
            return std::string((*t)->tax_exempt ? "exempt" : "taxed") + " at " +
                   ((*t)->tax_rate_id ? std::to_string(*(*t)->tax_rate_id) : std::string("no rate"));
        };
    };
    const auto next_id = [&](const char* table) {
        return [&db, table] {
            auto g = lock_connection(db);
            auto n = next_autoincrement_id(g.conn(), table);
            return n ? std::to_string(*n) : n.error().message;
        };
    };
    struct Case {
        const char* name;
        std::function<std::string()> ask;
        std::string change;
        std::string before, after;
        bool after_remembered = true;  // a row found missing is asked again
    };
    const Case cases[] = {
        {"active rates", rate_names, "UPDATE tax_rates SET is_active = 0 WHERE id = " + s, "City;State;", "City;"},
        {"active rates, one added", rate_names, "INSERT INTO tax_rates (name, rate) VALUES ('Added', 1)",
         "City;State;", "Added;City;State;"},
        {"rate jurisdictions", jurisdictions, "UPDATE tax_rates SET jurisdiction_id = NULL WHERE id = " + s,
         s + ">1;", ""},
        {"tax rate row", row("tax_rates", state, "Tax rate"), "DELETE FROM tax_rates WHERE id = " + s, "ok",
         "Tax rate " + s + " not found", false},
        {"vendor row", row("vendors", vendor, "Vendor"), "DELETE FROM vendors WHERE id = " + v, "ok",
         "Vendor " + v + " not found", false},
        {"customer's tax standing", tax_standing(customer),
         "UPDATE customers SET tax_exempt = 1, tax_rate_id = " + s + " WHERE id = " + std::to_string(customer),
         "taxed at no rate", "exempt at " + s},
        {"no such customer's tax standing", tax_standing(customer + 1),
         "INSERT INTO customers (id, customer_number, tax_rate_id) VALUES (" + std::to_string(customer + 1) + ", 'C-10', " +
             s + ")",
         "none", "taxed at " + s},
        // Rows added above the highest id carry it forward; one far above it too.
        {"next id, rows added", next_id("tax_rates"),
         "INSERT INTO tax_rates (name, rate) VALUES ('A', 1), ('B', 1); "
         "INSERT INTO tax_rates (id, name, rate) VALUES (" + std::to_string(top_rate + 50) + ", 'Far', 1)",
         std::to_string(top_rate + 1), std::to_string(top_rate + 51)},
        // The highest id removed stays used (its sequence keeps it).
        {"next id, top row removed", next_id("tax_rates"),
         "DELETE FROM tax_rates WHERE id = " + std::to_string(top_rate), std::to_string(top_rate + 1),
         std::to_string(top_rate + 1)},
        {"next id, an older row removed and one added", next_id("tax_rates"),
         "DELETE FROM tax_rates WHERE id = " + s + "; INSERT INTO tax_rates (name, rate) VALUES ('C', 1)",
         std::to_string(top_rate + 1), std::to_string(top_rate + 2)},
    };
    for (const Case& c : cases) {
        begin_reading();
        {
            RunLookups memo(db);
            ASSERT_TRUE(memo.active()) << c.name;
            EXPECT_EQ(ask_counting(c.ask).first, c.before) << c.name;
            const auto [again, statements] = ask_counting(c.ask);
            EXPECT_EQ(again, c.before) << c.name;
            EXPECT_EQ(statements, 0) << c.name;
            company.exec(c.change);
            EXPECT_EQ(c.ask(), c.after) << c.name;
            // The next ask after the change is again from memory.
            const auto [settled, read_again] = ask_counting(c.ask);
            EXPECT_EQ(settled, c.after) << c.name;
            EXPECT_EQ(read_again, c.after_remembered ? 0 : 1) << c.name;
        }
        company.exec("ROLLBACK");
        // Outside the run the books are read as they are.
        EXPECT_EQ(c.ask(), c.before) << c.name;
    }
}

// Answers are kept apart by question and by id, for every id a row can
// have: small ones, ones far beyond any dense range, and negative ones. Each
// is asked once, answered from memory after, and only the changed row's
// answer is read again.
TEST_F(RunLookupsTest, EveryIdKeepsItsOwnAnswer) {
    auto& db = company.db();
    const std::int64_t ids[] = {product, 5'000'000'000, -7, 1'048'575, 1'048'576};
    for (std::size_t k = 1; k < std::size(ids); ++k)
        company.exec("INSERT INTO products (id, sku, name, track_inventory, quantity_on_hand) VALUES (" +
                     std::to_string(ids[k]) + ", 'P" + std::to_string(k) + "', 'x', 0, 0)");
    const auto exists = [&](std::int64_t id) {
        auto g = lock_connection(db);
        return run_lookups_status(require_row(g.conn(), "products", id, "Product"));
    };
    for (const std::int64_t changed : ids) {
        begin_reading();
        {
            RunLookups memo(db);
            ASSERT_TRUE(memo.active());
            for (const std::int64_t id : ids) EXPECT_EQ(exists(id), "ok") << id;
            for (const std::int64_t id : ids) EXPECT_EQ(ask_counting([&] { return exists(id); }).second, 0) << id;
            company.exec("DELETE FROM products WHERE id = " + std::to_string(changed));
            for (const std::int64_t id : ids) {
                const auto [answer, statements] = ask_counting([&] { return exists(id); });
                EXPECT_EQ(answer, id == changed ? "Product " + std::to_string(id) + " not found" : "ok") << id;
                EXPECT_EQ(statements, id == changed ? 1 : 0) << changed << " changed, asking " << id;
            }
        }
        company.exec("ROLLBACK");
    }
}

// A unit that wrote a row and learned of it, then failed, leaves nothing
// learned: the rolled-back row is not vouched for, and the next row given its
// id is read as itself.
TEST_F(RunLookupsTest, RolledBackUnitsLeaveNothingLearned) {
    auto& db = company.db();
    std::int64_t next = 0;  // the id the next product takes
    const std::int64_t services = company.account("4100");
    const auto exists = [&] {
        auto g = lock_connection(db);
        return run_lookups_status(require_row(g.conn(), "products", next, "Product"));
    };
    struct Case {
        const char* name;
        std::function<void(WriteBatch&, const std::function<Status()>&)> roll_back;
    };
    const Case cases[] = {
        {"unit rolled back to its savepoint",
         [](WriteBatch& batch, const std::function<Status()>& work) {
             (void)batch.unit([&]() -> Status {
                 if (auto r = work(); !r) return r;
                 return fail(AppError::validation("refused"));
             });
             EXPECT_TRUE(batch.is_open());
         }},
        {"whole batch rolled back by the books",
         [&](WriteBatch& batch, const std::function<Status()>& work) {
             company.exec("CREATE TEMP TRIGGER run_lookups_gone BEFORE INSERT ON invoices "
                          "BEGIN SELECT RAISE(ROLLBACK, 'gone'); END;");
             (void)batch.unit([&]() -> Status {
                 if (auto r = work(); !r) return r;
                 auto g = lock_connection(db);
                 (void)g->execute("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date) "
                                  "VALUES ('Z', 1, '2024-01-01', '2024-01-01')");
                 return {};
             });
             EXPECT_TRUE(batch.lost());
             company.exec("DROP TRIGGER run_lookups_gone");
         }},
    };
    for (const Case& c : cases) {
        next = company.scalar_int("SELECT seq FROM sqlite_sequence WHERE name = 'products'") + 1;
        RunLookups memo(db);
        WriteBatch batch(db, std::chrono::hours(1), true);
        c.roll_back(batch, [&]() -> Status {
            company.exec("INSERT INTO products (sku, name, track_inventory, quantity_on_hand) VALUES ('GONE', 'x', 0, 0)");
            if (auto r = require_row(batch.conn(), "products", next, "Product"); !r) return r;
            return {};
        });
        auto second = batch.unit([&]() -> Result<std::string> {
            const std::string gone = exists();
            company.exec("INSERT INTO products (sku, name, track_inventory, quantity_on_hand, income_account_id) "
                         "VALUES ('OTHER', 'y', 1, 0, " + std::to_string(services) + ")");
            return gone;
        });
        ASSERT_TRUE(second) << c.name;
        EXPECT_EQ(*second, "Product " + std::to_string(next) + " not found") << c.name;
        EXPECT_EQ(company.scalar_int("SELECT id FROM products WHERE sku = 'OTHER'"), next) << c.name;
        ASSERT_TRUE(batch.commit()) << c.name;
        company.exec("DELETE FROM products WHERE sku = 'OTHER'");
    }
}

// The totals' pause mark, asked before every entry a run posts: from memory
// the second time, and true after each step that pauses the transaction or
// ends its pause (the ends empty the pending table by truncation, which the
// memo's hook does not hear). Without a run it is read every time.
TEST_F(RunLookupsTest, PauseMarkFollowsEveryPauseAndFlush) {
    auto& db = company.db();
    company.exec("INSERT INTO journal_entries (entry_number, entry_date, description) VALUES ('J-1', '2024-01-02', 'x')");
    const auto mark = [&] {
        auto g = lock_connection(db);
        const auto m = ledger_totals_pause_mark(g.conn());
        return m ? std::to_string(*m) : std::string("none");
    };
    const auto on_books = [&] {
        return company.scalar_int("SELECT COUNT(*) FROM qv_perf_ledger_totals_pending") == 0
                   ? std::string("none")
                   : std::to_string(company.scalar_int("SELECT MIN(after_line_id) FROM qv_perf_ledger_totals_pending"));
    };
    const auto with_conn = [&](const std::function<bool(Connection&)>& step) {
        auto g = lock_connection(db);
        return step(g.conn());
    };
    struct Step {
        const char* name;
        std::function<bool(Connection&)> run;
        bool paused_after;
    };
    const Step steps[] = {
        {"pause", [](Connection& c) { return pause_ledger_totals(c); }, true},
        {"pause again (kept)", [](Connection& c) { return pause_ledger_totals(c); }, true},
        {"flush", [](Connection& c) { return flush_ledger_totals(c).has_value(); }, false},
        {"pause after a line", [&](Connection& c) {
             return c.exec_batch("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                                 "credit_amount) SELECT MAX(id), " + std::to_string(company.account("4000")) +
                                 ", 1, 0 FROM journal_entries").has_value() && pause_ledger_totals(c);
         }, true},
        {"rebuild", [](Connection& c) { return rebuild_ledger_totals(c); }, false},
        {"pause by another writer's statement", [](Connection& c) {
             return c.exec_batch("INSERT INTO qv_perf_ledger_totals_pending (after_line_id) VALUES (7)").has_value();
         }, true},
    };
    for (const bool in_run : {true, false}) {
        begin_reading();
        {
            std::optional<RunLookups> memo;
            if (in_run) memo.emplace(db);
            EXPECT_EQ(mark(), "none");
            EXPECT_EQ(ask_counting(mark).second, in_run ? 0 : 1);
            for (const Step& s : steps) {
                ASSERT_TRUE(with_conn(s.run)) << s.name;
                EXPECT_EQ(mark(), on_books()) << s.name << (in_run ? " in a run" : "");
                EXPECT_EQ(on_books() != "none", s.paused_after) << s.name;
                const auto [again, statements] = ask_counting(mark);
                EXPECT_EQ(again, on_books()) << s.name;
                EXPECT_EQ(statements, in_run ? 0 : 1) << s.name;
            }
        }
        company.exec("ROLLBACK");
    }
}

// What the memo knows is dropped for writers it does not hear from at
// write time: another connection's commit, and the time between two runs.
TEST_F(RunLookupsTest, OtherWritersAndLaterRunsReadTheBooks) {
    auto& db = company.db();
    const auto currency = [&] { return settings::home_currency_code(db); };
    const auto in_transaction = [&](const std::function<std::string()>& ask) {
        begin_reading();
        std::string a = ask();
        company.exec("COMMIT");
        return a;
    };
    auto other = open_configured_connection(*db.unlocked_connection().filename());
    ASSERT_TRUE(other);
    {
        RunLookups memo(db);
        EXPECT_EQ(in_transaction(currency), "USD");
        ASSERT_TRUE((*other)->exec_batch("UPDATE company_settings SET currency_code = 'EUR' WHERE id = 1"));
        EXPECT_EQ(in_transaction(currency), "EUR");
        // Another thread on this connection, between two transactions of the run.
        std::thread([&] { company.exec("UPDATE company_settings SET currency_code = 'GBP' WHERE id = 1"); }).join();
        EXPECT_EQ(in_transaction(currency), "GBP");
    }
    // No run listens now: the next run starts from the books.
    company.exec("UPDATE company_settings SET currency_code = 'CAD' WHERE id = 1");
    RunLookups next(db);
    EXPECT_EQ(in_transaction(currency), "CAD");
}

// Only the run's own thread, on its own connection, inside a transaction,
// gets the memo; a second run while one listens gets none.
TEST_F(RunLookupsTest, OnlyTheRunsThreadInATransactionGetsIt) {
    auto& db = company.db();
    test::LedgerCompany elsewhere;
    Connection& c = db.unlocked_connection();
    RunLookups memo(db);
    ASSERT_TRUE(memo.active());
    {
        auto g = lock_connection(db);
        EXPECT_EQ(run_lookups(c), nullptr) << "outside a transaction";
    }
    begin_reading();
    {
        auto g = lock_connection(db);
        EXPECT_EQ(run_lookups(c), &memo);
    }
    RunLookups* seen = &memo;
    std::thread([&] {
        RunLookups own(db);  // waits for nothing: the lock is free between statements
        EXPECT_FALSE(own.active());
        auto g = lock_connection(db);
        seen = run_lookups(c);
    }).join();
    EXPECT_EQ(seen, nullptr) << "another thread";
    RunLookups nested(db);
    EXPECT_FALSE(nested.active());
    elsewhere.exec("BEGIN");
    {
        auto g = lock_connection(elsewhere.db());
        EXPECT_EQ(run_lookups(elsewhere.db().unlocked_connection()), nullptr) << "another company";
    }
    elsewhere.exec("ROLLBACK");
    company.exec("ROLLBACK");
}

}  // namespace
}  // namespace qv::db
