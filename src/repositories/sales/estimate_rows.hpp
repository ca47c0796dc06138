// Rows of estimates and their lines: the readers, the expiry sweep, the
// statements of the estimate store and the estimate list. Every function
// runs on a connection whose lock the caller holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/sales/estimate.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db
namespace qv::rows {
class ColumnLookup;
}

namespace qv::repo {

// The stored status word: "draft" ... "expired"; any other text is a draft.
models::EstimateStatus parse_estimate_status(std::string_view stored);
std::string_view estimate_status_word(models::EstimateStatus status);

// One row of "SELECT * FROM estimate_line_items", by name. attributes through
// parse_line_attributes (unreadable or blank text: none); a missing or
// unreadable service_id reads as none.
DbResult<models::EstimateLineItem> read_estimate_line_row(const db::Stmt& st, rows::ColumnLookup& cols);
// One row of "SELECT * FROM estimates", by name (no lines).
DbResult<models::Estimate> read_estimate_row(const db::Stmt& st, rows::ColumnLookup& cols);
// One row of the list query by position: id, estimate_number, customer_id,
// customer_name (NULL: ""), estimate_date, expiry_date, status, total.
DbResult<models::EstimateListRow> read_estimate_list_row(const db::Stmt& st);

// Draft and sent estimates whose non-empty expiry_date sorts before `today`
// ("%Y-%m-%d", the local date) become expired (updated_at now); only the one
// estimate when `id` is given. Rows changed.
DbResult<std::int64_t> expire_estimates(db::Connection& conn, std::string_view today,
                                        std::optional<std::int64_t> id = std::nullopt);

// The estimate with its lines by line_order, after its own expiry against
// `today` (a failing sweep is ignored). An unknown id, or any failure reading
// the row: NotFound "Estimate {id} not found"; failing lines: database error.
Result<models::Estimate> load_estimate_on(db::Connection& conn, std::int64_t id, std::string_view today);

// What a conversion made of an estimate that still stands: the first sales
// order naming it that is not cancelled, else the invoice its conversion to
// an invoice made when that is not void. Database errors only.
struct EstimateConversion {
    bool into_order = false;  // true: a sales order; false: an invoice
    std::int64_t id = 0;
    std::string number;
};
Result<std::optional<EstimateConversion>> find_estimate_conversion(db::Connection& conn, std::int64_t estimate_id);

// The estimate row's thirteen stored columns (number, customer, dates, status,
// five amounts, notes, terms, footer); its new id.
DbResult<std::int64_t> insert_estimate_row(db::Connection& conn, const models::Estimate& estimate);
// One estimate_line_items row as given (line_order kept), with the stored
// form of its attributes (line_attributes_json); its new id.
DbResult<std::int64_t> insert_estimate_line_row(db::Connection& conn, const models::EstimateLineItem& line,
                                                const std::optional<std::string>& attributes_json);
// Overwrites the same thirteen columns and updated_at of the row `estimate.id`
// (conversion fields untouched). Rows changed.
DbResult<std::int64_t> update_estimate_row(db::Connection& conn, const models::Estimate& estimate);
DbResult<std::int64_t> delete_estimate_lines(db::Connection& conn, std::int64_t estimate_id);
DbResult<std::int64_t> delete_estimate(db::Connection& conn, std::int64_t estimate_id);

// The list after the sweep of every estimate: status (exact, bound) and
// customer narrow it; newest estimate_date first, then highest id; paged by
// page/per_page. An estimate whose customer row is gone still lists.
Result<std::vector<models::EstimateListRow>> query_estimate_rows(db::Connection& conn,
                                                                 const models::EstimateFilter& filter,
                                                                 std::string_view today);

}  // namespace qv::repo
