// The filings register (table `filings`): one row per W-2 wage file made,
// born "generated" and marked "marked_submitted" once, never deleted. Each
// function takes the connection lock for its one statement and joins a
// caller's transaction.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "models/payroll_tax/filing.hpp"

namespace qv::db {
class Database;
}

namespace qv::repo {

// What a new register row carries; the status is "generated" and the time
// stamp the database's own.
struct NewFiling {
    std::string form_type;  // "efw2"
    std::int32_t tax_year = 0;
    std::string channel;    // "electronic"
    std::string file_name;
    std::string file_sha256;
    std::int64_t record_count = 0;
    double total_wages = 0.0;
};
// The new row's id, or the database error.
Result<std::int64_t> insert_filing_row(db::Database& db, const NewFiling& filing);

// "generated" -> "marked_submitted" with datetime('now'); an unknown id or a
// row already marked changes nothing and succeeds. A failure answers the
// database's own text.
std::expected<void, std::string> mark_filing_row_submitted(db::Database& db, std::int64_t filing_id);

// The rows of `form_type` (every row when none), newest first: generated_at
// descending, then id descending. A failure answers the database's own text.
std::expected<std::vector<models::FilingRow>, std::string> list_filing_rows(
    db::Database& db, const std::optional<std::string>& form_type);

}  // namespace qv::repo
