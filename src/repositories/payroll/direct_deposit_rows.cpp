/*
 * Lists direct deposit files and the paychecks tied to them, and records a file's name. Each
 * database function holds its connection guard until its statement has finished and the rows are
 * copied into models; the two readers count on the column order of the SELECT beside their use.
 */
#include "repositories/payroll/direct_deposit_rows.hpp"

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

DbResult<models::DirectDepositFile> read_direct_deposit_file_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::DirectDepositFile f;
    f.id = r.integer(0);
    f.pay_run_id = r.opt_integer(1);
    f.kind = r.text(2);
    f.file_name = r.opt_text(3);
    f.effective_date = r.text(4);
    f.entry_count = r.integer(5);
    f.total_amount = r.real(6);
    f.created_at = r.text(7);
    return r.finish(std::move(f));
}

DbResult<std::pair<std::int64_t, std::optional<std::int64_t>>> read_direct_deposit_file_item_row(const db::Stmt& st) {
    rows::RowReader r(st);
    // The braces make the two reads run from left to right, and both are done before finish
    // reports a failure. The second value is absent when the paycheck has no check line.
    std::pair<std::int64_t, std::optional<std::int64_t>> out{r.integer(0), r.opt_integer(1)};
    return r.finish(std::move(out));
}

Result<std::vector<models::DirectDepositFile>> list_direct_deposit_files(db::Database& db,
                                                                          std::optional<std::int64_t> pay_run_id) {
    auto g = db::lock_connection(db);
    // In SQL pay_run_id = NULL is never true, so the first half is needed to find files without a
    // pay run. With pay run 7 the first half is false and the second picks its files. ?1 appears
    // three times but is bound once.
    return rows::mapped(g->query_all(
        "SELECT id, pay_run_id, kind, file_name, effective_date, entry_count, total_amount, created_at FROM "
        "direct_deposit_files WHERE (?1 IS NULL AND pay_run_id IS NULL) OR pay_run_id = ?1 ORDER BY id DESC",
        read_direct_deposit_file_row, pay_run_id));
}

Result<std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>>> list_direct_deposit_file_items(
    db::Database& db, std::int64_t file_id) {
    auto g = db::lock_connection(db);
    // No order is requested, so callers must not rely on one; a file without paychecks gives an
    // empty list.
    return rows::mapped(g->query_all("SELECT id, check_line_id FROM payroll_items WHERE direct_deposit_file_id = ?1",
                                     read_direct_deposit_file_item_row, file_id));
}

Status set_direct_deposit_file_name(db::Database& db, std::int64_t file_id, const std::string& file_name) {
    auto g = db::lock_connection(db);
    if (auto r = g->execute("UPDATE direct_deposit_files SET file_name = ?1 WHERE id = ?2", file_name, file_id); !r)
        return fail(AppError::from_sqlite(r.error()));
    return {};
}

}  // namespace qv::repo
