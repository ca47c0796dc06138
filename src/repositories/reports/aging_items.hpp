// The agings' open documents, read in a few passes each in id order and put
// together here, where one statement would probe each document's payments,
// credits and fees one by one: index probes grow faster than the books do,
// passes in key order as fast as they grow. The caller holds the connection
// lock and, for one state of the books, a read transaction.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "db/db_error.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// One open item: its party, open amount rounded to cents (never within half a
// cent of zero) and bucket (0 current, 1 for 1–30 days, 2 for 31–60, 3 for
// 61–90, 4 over 90, -1 when its due date gives none).
struct AgingItem {
    std::int64_t party;
    double open;
    std::int32_t bucket;
};

// Buckets by the days from a due date to the as-of date, as julianday(as of)
// − julianday(due) gives them. Dates in the stored form ("YYYY-MM-DD", a day
// that exists) are counted here; any other value is handed to SQLite's own
// julianday, so that every due date gets the bucket the SQL form gives it.
class AgingBuckets {
public:
    AgingBuckets(db::Connection& c, std::string_view as_of);
    // The bucket of column `col` of the current row of `st`.
    DbResult<std::int32_t> of_column(const db::Stmt& st, int col);
    // The bucket of a due date given as text.
    DbResult<std::int32_t> of_text(std::string_view due);

private:
    static DbResult<std::int32_t> by_sqlite(db::Stmt& q);
    db::Connection& c_;
    std::string_view as_of_;
    std::optional<std::int64_t> as_of_days_;
};

// Whether an amount is open: beyond half a cent either way (NaN is not).
inline bool aging_beyond_half_cent(double v) { return std::fabs(v) > 0.005; }

// What an item's open amount (NULL: none) leaves open: the amount rounded to
// cents when that is beyond half a cent either way, else none (not open).
std::optional<double> aging_open_cents(std::optional<double> open);

// Posted invoices dated by `as_of`, each as its total less its stored late
// fee, less its payments and credit applications dated by then, brought home
// at the invoice's rate, plus the fee's receivable postings dated by then;
// in invoice id order. Open amounts are in the home currency.
DbResult<void> read_receivable_aging_documents(db::Connection& c, std::string_view as_of,
                                               std::vector<AgingItem>& items);
// Posted bills dated by `as_of`, each as its total less its payments (with
// their discounts) and vendor credit applications dated by then, brought home
// at the bill's rate; in bill id order.
DbResult<void> read_payable_aging_documents(db::Connection& c, std::string_view as_of,
                                            std::vector<AgingItem>& items);

// The statements each side's documents are read with (for their plans).
std::span<const std::string_view> receivable_aging_document_statements();
std::span<const std::string_view> payable_aging_document_statements();

}  // namespace qv::repo
