/*
 * Adds rows to the filings register, moves them from generated to submitted, and lists them. The
 * insert writes the first status as a literal and the update accepts only that status, so the two
 * literals must stay the same. Listing shares one column list with a reader that goes by position.
 */
#include "repositories/payroll_tax/filing_rows.hpp"

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// A column added or moved here needs the same change in the reader's indexes. The trailing space
// lets WHERE or ORDER BY be appended directly.
constexpr const char* kFilingColumns =
    "SELECT id, form_type, tax_year, channel, status, file_name, record_count, total_wages, generated_at, "
    "marked_submitted_at FROM filings ";

// A register row by the column order of kFilingColumns. Named apart from the
// sales-tax filing reader so both may share one unity batch.
DbResult<models::FilingRow> read_payroll_filing_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::FilingRow f;
    f.id = r.integer(0);
    f.form_type = r.text(1);
    f.tax_year = r.int32(2);
    f.channel = r.text(3);
    f.status = r.text(4);
    f.file_name = r.opt_text(5);
    f.record_count = r.opt_integer(6);
    f.total_wages = r.opt_real(7);
    f.generated_at = r.opt_text(8);
    f.marked_submitted_at = r.opt_text(9);
    return r.finish(std::move(f));
}

}  // namespace

Result<std::int64_t> insert_filing_row(db::Database& db, const NewFiling& filing) {
    auto g = db::lock_connection(db);
    // generated_at is not among the columns written, so its value is left to the table's default.
    auto run = g->execute(
        "INSERT INTO filings (form_type, tax_year, channel, status, file_name, file_sha256, record_count, "
        "total_wages) VALUES (?1, ?2, ?3, 'generated', ?4, ?5, ?6, ?7)",
        filing.form_type, static_cast<std::int64_t>(filing.tax_year), filing.channel, filing.file_name,
        filing.file_sha256, filing.record_count, filing.total_wages);
    if (!run) return fail(AppError::from_sqlite(run.error()));
    // Read while the lock is still held, so another insert made under it cannot replace the id
    // first.
    return g->last_insert_rowid();
}

std::expected<void, std::string> mark_filing_row_submitted(db::Database& db, std::int64_t filing_id) {
    auto g = db::lock_connection(db);
    // The status test makes a second call match no row, which keeps the first submission time.
    auto run = g->execute(
        "UPDATE filings SET status = 'marked_submitted', marked_submitted_at = datetime('now') "
        "WHERE id = ?1 AND status = 'generated'",
        filing_id);
    // Only the message is passed on, because this function's error type is plain text and not
    // AppError.
    if (!run) return std::unexpected(run.error().message);
    return {};
}

std::expected<std::vector<models::FilingRow>, std::string> list_filing_rows(
    db::Database& db, const std::optional<std::string>& form_type) {
    auto g = db::lock_connection(db);
    // The id settles the order of rows sharing one generated_at, so the listing is stable; both
    // branches must keep the same ORDER BY.
    auto rows = form_type ? g->query_all(std::string(kFilingColumns) +
                                             "WHERE form_type = ?1 ORDER BY generated_at DESC, id DESC",
                                         &read_payroll_filing_row, *form_type)
                          : g->query_all(std::string(kFilingColumns) + "ORDER BY generated_at DESC, id DESC",
                                         &read_payroll_filing_row);
    if (!rows) return std::unexpected(rows.error().message);
    return std::move(*rows);
}

}  // namespace qv::repo
