// Every kind of document the program numbers goes on in its own series: the
// next number after "X-2026-0009" is "X-2026-0010" (never "X-2027"), across a
// year's end too, and a first document takes its kind's first number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "repositories/settings/series_numbers.hpp"
#include "support/company_db.hpp"

namespace qv {
namespace {

struct SeriesBooks : test::CompanyDb {
    SeriesBooks() { exec("PRAGMA foreign_keys = OFF"); }

    // A row of `table` numbered `number` in `column`, every other required
    // column filled with a stand-in (the rows are read for their numbers only).
    void store(std::string_view table, std::string_view column, const std::string& number, const std::string& dated) {
        auto g = db::lock_connection(db());
        auto cols = g->query_all(
            "SELECT name, type FROM pragma_table_info(?1) WHERE \"notnull\" AND pk = 0 AND dflt_value IS NULL",
            [](db::Stmt& st) { return std::make_pair(st.get_text(0), st.get_text(1)); }, std::string(table));
        ASSERT_TRUE(cols);
        std::string names(column), values = "'" + number + "'";
        for (const auto& [name, type] : *cols) {
            if (name == column) continue;
            names += ", " + name;
            values += type == "TEXT" ? ", '" + dated + "'" : ", 1";
        }
        const std::string sql = "INSERT INTO " + std::string(table) + " (" + names + ") VALUES (" + values + ")";
        auto r = g->exec_batch(sql);
        ASSERT_TRUE(r) << sql << ": " << r.error().message;
    }
    std::string next(repo::DocumentSeries kind) {
        auto g = db::lock_connection(db());
        auto n = repo::next_series_number(g.conn(), kind);
        EXPECT_TRUE(n) << (n ? "" : n.error().message());
        return n ? *n : "";
    }
};

// The prefix of a kind's series with the first number, as a new company offers it.
std::string first_number(const repo::NumberSeries& s) {
    std::string digits = std::to_string(s.first);
    if (digits.size() < s.width) digits.insert(0, s.width - digits.size(), '0');
    return std::string(s.prefix) + digits;
}

TEST(DocumentSeries, EveryKindGoesOnInItsOwnSeriesAcrossTheYearsEnd) {
    struct Case {
        std::vector<std::string> stored;  // after the prefix, in the order stored
        std::string next;                 // after the prefix; "" for the kind's first number
    };
    const Case cases[] = {
        {{}, ""},
        {{"2026-0009"}, "2026-0010"},
        {{"2026-0009", "2026-0003"}, "2026-0010"},
        {{"0012", "2026-0009"}, "2026-0010"},
        {{"2026-0009", "0012"}, "0013"},
        {{"2026-0999"}, "2026-1000"},
        {{"1041"}, "1042"},
        {{"9999"}, "10000"},
    };
    for (const auto kind : repo::kEveryDocumentSeries) {
        const repo::NumberSeries& s = repo::document_series(kind);
        SeriesBooks books;
        for (const auto& c : cases) {
            books.exec("DELETE FROM " + std::string(s.table));
            for (const auto& n : c.stored) books.store(s.table, s.column, std::string(s.prefix) + n, "2026-12-31");
            const std::string want = c.next.empty() ? first_number(s) : std::string(s.prefix) + c.next;
            const std::string at = std::string(s.table) + " after " + std::to_string(c.stored.size()) + " numbers";
            EXPECT_EQ(books.next(kind), want) << at;
            if (c.next.empty()) continue;
            // The number offered, used on the first day of the new year, is followed by the next of the same series.
            books.store(s.table, s.column, want, "2027-01-01");
            const auto split = want.substr(s.prefix.size());
            const auto dash = split.rfind('-');
            const std::string stem = dash == std::string::npos ? "" : split.substr(0, dash + 1);
            const std::string digits = split.substr(stem.size());
            std::string after = std::to_string(std::stoull(digits) + 1);
            if (after.size() < digits.size()) after.insert(0, digits.size() - after.size(), '0');
            EXPECT_EQ(books.next(kind), std::string(s.prefix) + stem + after) << at << ", then the new year's";
        }
    }
}

// Numbers of other series in the same column (a prepayment beside vendor
// credits, a write-off beside credit memos) and a cancelled order's renamed
// number do not move a kind's series; a payment's number counts past the
// credits its overpayments left.
TEST(DocumentSeries, OtherNumbersInTheColumnLeaveTheSeriesAlone) {
    {
        SeriesBooks books;
        books.store("vendor_credits", "credit_number", "VC-1004", "2026-05-01");
        books.store("vendor_credits", "credit_number", "PRE-2026-0007", "2026-05-02");
        EXPECT_EQ(books.next(repo::DocumentSeries::VendorCredit), "VC-1005");
        EXPECT_EQ(books.next(repo::DocumentSeries::VendorPrepayment), "PRE-2026-0008");
    }
    {
        SeriesBooks books;
        books.store("customer_credits", "credit_number", "CC-1010", "2026-05-01");
        books.store("customer_credits", "credit_number", "WO-INV-1042", "2026-05-02");
        books.store("customer_credits", "credit_number", "PMT-1020", "2026-05-03");
        books.store("received_payments", "receipt_number", "PMT-1019", "2026-05-03");
        EXPECT_EQ(books.next(repo::DocumentSeries::CreditMemo), "CC-1011");
        EXPECT_EQ(books.next(repo::DocumentSeries::ReceivedPayment), "PMT-1021");
    }
    {
        SeriesBooks books;
        books.store("sales_orders", "order_number", "SO-1003", "2026-05-01");
        books.store("sales_orders", "order_number", "SO-1002-CANCELLED2", "2026-05-02");
        EXPECT_EQ(books.next(repo::DocumentSeries::SalesOrder), "SO-1004");
    }
    {
        // The only order so far was cancelled: its number is not offered again.
        SeriesBooks books;
        books.store("sales_orders", "order_number", "SO-1001-CANCELLED", "2026-05-01");
        EXPECT_EQ(books.next(repo::DocumentSeries::SalesOrder), "SO-1002");
    }
}

}  // namespace
}  // namespace qv
