/*
 * Pins down how next_document_number builds numbers from the prefix and counter in
 * company_settings. The tests set up that row with raw SQL, draw numbers and, where the stored
 * effect matters, read the counter back through scalar. They go from taken numbers and unusual
 * prefixes to rollback, missing data and four threads drawing at once. The counters of a new
 * company start at 1000, which several expected values rest on.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.hpp"
#include "repositories/settings/document_numbers.hpp"
#include "support/company_db.hpp"

namespace {

using qv::settings::DocumentKind;
using qv::settings::next_document_number;

// Takes the connection lock for this one read and drops it on return. A failed query is reported
// with its SQL and gives -1, which matches no expected counter.
std::int64_t scalar(qv::test::CompanyDb& company, const char* sql) {
    auto g = qv::db::lock_connection(company.db());
    auto v = g->query_row(sql, [](qv::db::Stmt& st) { return st.get_int64(0); });
    EXPECT_TRUE(v) << sql;
    return v ? *v : -1;
}

TEST(DocumentNumbers, SkipsNumbersAlreadyTakenAndMovesTheCounterPast) {
    qv::test::CompanyDb company;
    company.exec(
        "UPDATE company_settings SET next_invoice_number = 1001;"
        "INSERT INTO customers (id, company_name) VALUES (1, 'Acme');"
        "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date) VALUES "
        "('INV-1001', 1, '2026-01-01', '2026-01-31'), ('INV-1002', 1, '2026-01-01', '2026-01-31'), "
        "('INV-1004', 1, '2026-01-01', '2026-01-31');");
    // The counter says 1001, but 1001 and 1002 are in use, so 1003 is the first free number and
    // the counter is stored one past it.
    EXPECT_EQ(next_document_number(company.db(), DocumentKind::Invoice), "INV-1003");
    // INV-1003 was never inserted as an invoice, yet it will not be offered again, because drawing
    // it already moved the counter.
    EXPECT_EQ(scalar(company, "SELECT next_invoice_number FROM company_settings"), 1004);
    // The counter itself points at a taken number now: it is skipped too.
    EXPECT_EQ(next_document_number(company.db(), DocumentKind::Invoice), "INV-1005");
    EXPECT_EQ(scalar(company, "SELECT next_invoice_number FROM company_settings"), 1006);
    // Estimates keep their own prefix and counter.
    EXPECT_EQ(next_document_number(company.db(), DocumentKind::Estimate), "EST-1000");
    EXPECT_EQ(scalar(company, "SELECT next_estimate_number FROM company_settings"), 1001);
}

TEST(DocumentNumbers, PrefixIsTakenAsStored) {
    // Prefix and counter are joined with no separator or padding, so "INV-00" and 1001 give
    // "INV-001001". The quote in "Q'" would end a string literal early if the prefix were pasted
    // into SQL.
    const std::pair<const char*, const char*> cases[] = {
        {"", "1001"}, {"2026/", "2026/1001"}, {"Q'", "Q'1001"}, {"INV-00", "INV-001001"}};
    for (auto [prefix, expected] : cases) {
        qv::test::CompanyDb company;
        // Still held when the number is drawn below, so the same thread must be able to use the
        // connection again while it has the lock.
        auto g = qv::db::lock_connection(company.db());
        ASSERT_TRUE(g->execute("UPDATE company_settings SET invoice_prefix = ?1, next_invoice_number = 1001", prefix));
        EXPECT_EQ(next_document_number(company.db(), DocumentKind::Invoice), expected);
    }
}

TEST(DocumentNumbers, RollsBackWithTheDocumentThatFailed) {
    qv::test::CompanyDb company;
    // A failure returned from the callback rolls the transaction back, and the counter's step has
    // to go with it.
    auto r = qv::db::with_transaction(company.db(), [&]() -> qv::Status {
        auto n = next_document_number(company.db(), DocumentKind::Invoice);
        if (!n) return qv::fail(n.error());
        return qv::fail(qv::AppError::validation("insert failed"));
    });
    ASSERT_FALSE(r);
    // A counter saved apart from the transaction would read 1001 here and leave a gap in the
    // numbers.
    EXPECT_EQ(scalar(company, "SELECT next_invoice_number FROM company_settings"), 1000);
}

TEST(DocumentNumbers, MissingRowOrCounterFailsAndChangesNothing) {
    qv::test::CompanyDb company;
    // The settings row stays, only its counter is NULL. That is an error, not a restart from the
    // first number.
    company.exec("UPDATE company_settings SET next_estimate_number = NULL");
    auto r = next_document_number(company.db(), DocumentKind::Estimate);
    ASSERT_FALSE(r);
    // The message carries the column's position and name, so reordering the columns that are read
    // changes this text.
    EXPECT_EQ(qv::format_app_error(r.error()),
              "Database error: Invalid column type Null at index: 1, name: next_estimate_number");

    company.exec("DELETE FROM company_settings");
    auto gone = next_document_number(company.db(), DocumentKind::Invoice);
    ASSERT_FALSE(gone);
    EXPECT_EQ(qv::format_app_error(gone.error()), "Database error: Query returned no rows");
}

TEST(DocumentNumbers, ConcurrentCallersGetDistinctNumbers) {
    qv::test::CompanyDb company;
    company.exec("INSERT INTO customers (id, company_name) VALUES (1, 'Acme')");
    // Sized before the threads start, so the outer vector never moves and each thread appends only
    // to its own entry.
    std::vector<std::vector<std::string>> got(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The index is copied because the loop changes it. Everything else is used by reference
        // and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                // Number and insert in one transaction, as invoice creation does.
                auto r = qv::db::with_transaction(company.db(), [&](qv::db::Connection& c) -> qv::Result<std::string> {
                    auto n = next_document_number(company.db(), DocumentKind::Invoice);
                    if (!n) return n;
                    if (auto w = c.execute(
                            "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date) "
                            "VALUES (?1, 1, '2026-01-01', '2026-01-31')",
                            *n); !w) {
                        // Failing here undoes the draw as well, so the counter does not pass a
                        // number that no invoice uses.
                        return qv::fail(qv::AppError::from_sqlite(w.error()));
                    }
                    return n;
                });
                // A failed round is not reported here. It shows up as a missing number in the
                // count of 100 below.
                if (r) got[t].push_back(*r);
            }
        });
    }
    // The results may be read only after every thread has finished writing them.
    for (auto& th : threads) th.join();
    std::set<std::string> all;
    for (auto& g : got) all.insert(g.begin(), g.end());
    // The set drops duplicates, so 100 entries mean that all 4 times 25 draws succeeded and
    // differed.
    EXPECT_EQ(all.size(), 100u);
    // The draws used 1000 to 1099, so a counter at 1100 also shows that no number was skipped.
    EXPECT_EQ(scalar(company, "SELECT next_invoice_number FROM company_settings"), 1100);
}

}  // namespace
