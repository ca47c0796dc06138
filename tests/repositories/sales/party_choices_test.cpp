// A form's searching choice of customers and vendors: on random books each
// search returns the active parties (with the payment form's scope, the
// retired customers with an invoice open for a payment too) whose name
// starts with the text (ASCII case aside), in name order, then those with a
// later word starting with it, as many as asked,
// exactly as a filter over the whole list would pick them; and with and without planner statistics the
// search walks the name index in its order, sorting nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "repositories/sales/party_choices.hpp"
#include "support/company_db.hpp"
#include "support/statement_plans.hpp"
#include "util/text.hpp"

namespace qv::repo {
namespace {

// Builds the same kind of book for each seed, in one transaction: 200 customers and 200 vendors
// drawn from a few short name lists, so that many rows share a name and the order among equal
// names gets tested too. About one party in five is retired.
std::string party_choice_books(unsigned seed) {
    std::mt19937 rng(seed);
    // The blank and NULL entries make a customer fall back to the person's name, and the padded
    // Ace has to be trimmed before it is compared. Smith-Acme (Zed/ann) holds each of the four
    // characters that begin a later word, and 50% Off_Ace holds the two wildcards of LIKE as plain
    // text.
    const char* const companies[] = {"'Acme'",   "'acme tools'", "'  Ace '", "''",
                                     "NULL",     "'Zed'",        "'Ábaco'",  "'ac'",
                                     "'Łukasz Wiśniewski'", "'Smith-Acme (Zed/ann)'", "'50% Off_Ace'", "'Tools Acme'"};
    const char* const firsts[] = {"'Ann'", "NULL", "'ace'", "''"};
    const char* const lasts[] = {"'Lee'", "NULL", "'Ng'"};
    std::string sql = "BEGIN;";
    for (int n = 0; n < 200; ++n) {
        sql += std::string("INSERT INTO customers (company_name, first_name, last_name, is_active) VALUES (") +
               companies[rng() % 12] + ", " + firsts[rng() % 4] + ", " + lasts[rng() % 3] + ", " +
               (rng() % 5 == 0 ? "0" : "1") + ");";
        // Every third customer has an invoice of some status and balance.
        if (n % 3 == 0) {
            // Paid, void and draft invoices never count as open for a payment; the other three do
            // if enough is still owed. The balances 0.004 and 0.01 lie on either side of the 0.005
            // that kActiveOrOwingCustomerNames tests.
            const char* const statuses[] = {"'sent'", "'paid'", "'void'", "'draft'", "'overdue'", "'partial'"};
            const char* const balances[] = {"0", "0.004", "0.01", "75"};
            // The invoice names its customer as n + 1, which holds only while the customers are
            // inserted one per pass into an empty table, with ids counting from 1.
            sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, subtotal, total, "
                   "balance_due) VALUES ('N-" + std::to_string(n) + "', " + std::to_string(n + 1) +
                   ", '2026-01-05', '2026-02-04', " + statuses[rng() % 6] + ", 75, 75, " + balances[rng() % 4] + ");";
        }
        // Even passes draw a vendor from the first four names and odd passes from the last four,
        // so both prefix and later-word matches occur. The NULL entry is never drawn: a vendor has
        // no person's name to fall back on.
        sql += std::string("INSERT INTO vendors (company_name, is_active) VALUES (") +
               companies[n % 2 == 0 ? rng() % 4 : 8 + rng() % 4] + ", " +
               (rng() % 5 == 0 ? "0" : "1") + ");";
    }
    return sql + "COMMIT;";
}

// Every active party with its name, filtered and ordered in C++.
std::vector<std::string> expected_choices(db::Connection& conn, const std::string& names_sql, std::string text,
                                          std::size_t limit) {
    auto all = conn.query_all(names_sql, [](db::Stmt& st) {
        return std::pair<std::int64_t, std::string>{st.get_int64(0), st.get_text(1)};
    });
    // An ASSERT cannot leave a function that returns a value, so a failed query is only recorded
    // here and the rows below become an empty list.
    EXPECT_TRUE(all);
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // The folded name comes first in each pair and the id second, so a plain sort gives name order
    // with equal names in id order.
    std::vector<std::pair<std::string, std::int64_t>> starting, later_word;
    const std::vector<std::pair<std::int64_t, std::string>> rows =
        all ? *all : std::vector<std::pair<std::int64_t, std::string>>{};
    const std::string needle = util::ascii_lower(text);
    for (const auto& [id, name] : rows) {
        const std::string folded = util::ascii_lower(name);
        // This is a starts-with test. An empty needle passes it for every name, so an empty text
        // lists everyone and leaves no later-word matches. The continue keeps a name out of the
        // second group when a later word matches as well.
        if (folded.rfind(needle, 0) == 0) {
            starting.emplace_back(folded, id);
            continue;
        }
        // The scan starts at 1 because it looks at the character before. With the text "a",
        // smith-acme (zed/ann) matches at acme and again at ann; the break lists it once.
        for (std::size_t at = 1; at < folded.size(); ++at)
            if (std::string_view(" -(/").find(folded[at - 1]) != std::string_view::npos &&
                folded.compare(at, needle.size(), needle) == 0) {
                later_word.emplace_back(folded, id);
                break;
            }
    }
    // The groups are sorted apart and then joined, so a later-word match never comes before a
    // prefix match, whatever its name. The limit cuts the joined list.
    std::sort(starting.begin(), starting.end());
    std::sort(later_word.begin(), later_word.end());
    starting.insert(starting.end(), later_word.begin(), later_word.end());
    std::vector<std::string> out;
    for (std::size_t k = 0; k < starting.size() && k < limit; ++k) out.push_back(std::to_string(starting[k].second));
    return out;
}

// Keeps the order of the search's result, so comparing the two lists checks order as well as
// membership.
std::vector<std::string> ids_of(const Result<std::vector<models::PartyChoice>>& r) {
    EXPECT_TRUE(r);
    std::vector<std::string> out;
    for (const auto& c : r ? *r : std::vector<models::PartyChoice>{}) out.push_back(std::to_string(c.id));
    return out;
}

// The shown name is the trimmed company, else the trimmed first and last name, else empty. A blank
// company with no first name and the last name Lee gives " Lee", trimmed to "Lee".
constexpr const char* kActiveCustomerNames =
    "SELECT id, COALESCE(NULLIF(TRIM(company_name), ''), NULLIF(TRIM(COALESCE(first_name, '') || ' ' || "
    "COALESCE(last_name, '')), ''), '') FROM customers WHERE is_active = 1";
constexpr const char* kActiveOrOwingCustomerNames =
    "SELECT id, COALESCE(NULLIF(TRIM(company_name), ''), NULLIF(TRIM(COALESCE(first_name, '') || ' ' || "
    "COALESCE(last_name, '')), ''), '') FROM customers c WHERE is_active = 1 OR id IN (SELECT customer_id FROM "
    "invoices WHERE status NOT IN ('paid', 'void', 'draft') AND balance_due > 0.005)";
constexpr const char* kActiveVendorNames =
    "SELECT id, TRIM(company_name) FROM vendors WHERE is_active = 1";

TEST(PartyChoices, RandomBooksGiveTheActivePartiesWhoseNameOrALaterWordStartsWithTheText) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        test::CompanyDb book;
        book.exec(party_choice_books(seed));
        auto g = db::lock_connection(book.db());
        // The texts are matched literally: a % taken as a wildcard would return every name, while
        // as plain text it starts no word here. WIŚ finds nothing although wiś does, because
        // folding changes ASCII letters only and leaves Ś as it is.
        for (const char* text : {"", "a", "AC", "acme", " Ace", "acme t", "z", "Á", "ann", "nobody", "Wiśniewski",
                                 "wiś", "WIŚ", "tools", "zed/", "Off_", "%", "_ace", "lee"})
            for (int limit : {1, 7, 100}) {
                EXPECT_EQ(ids_of(search_customer_choices(g.conn(), text, limit)),
                          expected_choices(g.conn(), kActiveCustomerNames, text, limit))
                    << "customers, seed " << seed << ", \"" << text << "\", " << limit;
                EXPECT_EQ(ids_of(search_customer_choices(g.conn(), text, limit, CustomerChoiceScope::ActiveOrOwing)),
                          expected_choices(g.conn(), kActiveOrOwingCustomerNames, text, limit))
                    << "customers with the owing, seed " << seed << ", \"" << text << "\", " << limit;
                EXPECT_EQ(ids_of(search_vendor_choices(g.conn(), text, limit)),
                          expected_choices(g.conn(), kActiveVendorNames, text, limit))
                    << "vendors, seed " << seed << ", \"" << text << "\", " << limit;
            }
        // The later-word cases are in these books (the comparisons above are not all empty).
        EXPECT_FALSE(search_customer_choices(g.conn(), "Wiśniewski", 20)->empty()) << "seed " << seed;
        EXPECT_FALSE(search_vendor_choices(g.conn(), "wiś", 20)->empty()) << "seed " << seed;
        // A limit outside 1..100 is taken to the nearer end.
        EXPECT_EQ(search_customer_choices(g.conn(), "", 0)->size(), 1u);
        // This needs at least 100 active customers in the book; about 160 of the 200 are.
        EXPECT_EQ(search_customer_choices(g.conn(), "", 5000)->size(), 100u);
        // The current party by id, retired or not; none for an id of nobody.
        g->execute("UPDATE customers SET is_active = 0, company_name = 'Gone' WHERE id = 3");
        // The change comes after this book's comparisons, and the next seed starts a new book.
        // Unlike the search, the lookup by id also returns a retired party.
        const auto one = customer_choice_of(g.conn(), 3);
        ASSERT_TRUE(one);
        ASSERT_EQ(one->size(), 1u);
        EXPECT_EQ(one->front().name, "Gone");
        EXPECT_FALSE(one->front().is_active);
        EXPECT_TRUE(vendor_choice_of(g.conn(), 99999)->empty());
    }
}

TEST(PartyChoices, SearchesWalkTheNameIndexesInOrder) {
    test::CompanyDb book;
    book.exec(party_choice_books(7));
    // The order of the two passes matters: what ANALYZE stores stays in the book, so the pass
    // without statistics has to come first.
    for (const char* statistics : {"without statistics", "with statistics"}) {
        if (std::string(statistics) == "with statistics") book.exec("ANALYZE");
        auto g = db::lock_connection(book.db());
        const struct {
            const char* index;
            std::function<void()> run;
        } cases[] = {
            {"qv_perf_customers_listed_name", [&] { ASSERT_TRUE(search_customer_choices(g.conn(), "ac", 20)); }},
            {"qv_perf_customers_listed_name",
             [&] {
                 ASSERT_TRUE(search_customer_choices(g.conn(), "ac", 20, CustomerChoiceScope::ActiveOrOwing));
             }},
            {"qv_perf_vendors_name_key", [&] { ASSERT_TRUE(search_vendor_choices(g.conn(), "ac", 20)); }},
        };
        for (const auto& c : cases) {
            // Far more than 20 active names start with "ac", so the prefix matches fill the limit
            // and the search must stop after a single statement.
            const auto ran = test::statements_run(g.conn(), c.run);
            ASSERT_EQ(ran.size(), 1u);
            const std::string plan = test::statement_plan(g.conn(), ran.front());
            // The lower and upper bound show that the prefix is read as a range of the index and
            // not by testing each name.
            EXPECT_NE(plan.find(std::string("USING INDEX ") + c.index + " (<expr>>? AND <expr><?)"), std::string::npos)
                << statistics << ":\n" << plan;
            // SQLite's plan names a TEMP B-TREE when it has to sort rows itself.
            EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << statistics << ":\n" << plan;
        }
        // A text no name starts with reads the later words from the same index, in its order.
        const struct {
            const char* index;
            std::function<void()> run;
        } word_cases[] = {
            {"qv_perf_customers_listed_name", [&] { ASSERT_TRUE(search_customer_choices(g.conn(), "wiś", 20)); }},
            {"qv_perf_customers_listed_name",
             [&] { ASSERT_TRUE(search_customer_choices(g.conn(), "wiś", 20, CustomerChoiceScope::ActiveOrOwing)); }},
            {"qv_perf_vendors_name_key", [&] { ASSERT_TRUE(search_vendor_choices(g.conn(), "wiś", 20)); }},
        };
        for (const auto& c : word_cases) {
            const auto ran = test::statements_run(g.conn(), c.run);
            // No name starts with wiś, so the prefix statement finds nothing and a second one
            // looks for later words; the last statement run is the one examined.
            ASSERT_EQ(ran.size(), 2u);
            const std::string plan = test::statement_plan(g.conn(), ran.back());
            // No range is expected here: a later word can stand in any name, so the index is
            // walked for its order alone.
            EXPECT_NE(plan.find(std::string("USING INDEX ") + c.index), std::string::npos) << statistics << ":\n" << plan;
            EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << statistics << ":\n" << plan;
        }
    }
}

}  // namespace
}  // namespace qv::repo
