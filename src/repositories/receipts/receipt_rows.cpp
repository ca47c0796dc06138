/*
 * Reads and writes single receipt rows, each function taking the connection lock or opening a
 * transaction for itself. A receipt starts as 'pending' with its file columns only; later updates
 * fill in what was read from it and link it to a bill. Updates that name a bill check it before
 * they write, and deletion reads the file path before the row goes.
 */
#include "repositories/receipts/receipt_rows.hpp"

#include <utility>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// Positions follow the SELECT in load_receipt_record, which has more columns than the list query,
// so the two readers are not interchangeable.
DbResult<models::Receipt> read_receipt_record_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::Receipt rec;
    rec.id = r.integer(0);
    rec.file_name = r.text(1);
    rec.original_name = r.text(2);
    rec.file_path = r.text(3);
    rec.file_size = r.integer(4);
    rec.mime_type = r.opt_text(5);
    rec.status = models::parse_receipt_status(r.text(6));
    rec.vendor_name = r.opt_text(7);
    rec.amount = r.opt_real(8);
    rec.receipt_date = r.opt_text(9);
    rec.category = r.opt_text(10);
    rec.notes = r.opt_text(11);
    rec.bill_id = r.opt_integer(12);
    rec.created_at = r.opt_text(13);
    rec.updated_at = r.opt_text(14);
    return r.finish(std::move(rec));
}

}  // namespace

Result<models::Receipt> load_receipt_record(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return rows::found_or(
        g->query_optional("SELECT id, file_name, original_name, file_path, file_size, mime_type, status, "
                          "vendor_name, amount, receipt_date, category, notes, bill_id, created_at, updated_at "
                          "FROM receipts WHERE id = ?1",
                          read_receipt_record_row, id),
        "Receipt " + std::to_string(id) + " not found");
}

Result<std::int64_t> insert_receipt_record(db::Database& db, const std::string& file_name,
                                           const std::string& original_name, const std::string& file_path,
                                           std::int64_t file_size, const std::optional<std::string>& mime_type) {
    auto g = db::lock_connection(db);
    // The columns left out here are filled by update_receipt_record or set_receipt_status. The
    // literal 'pending' must stay the word count_pending_receipts compares with.
    if (auto w = rows::written(g->execute(
            "INSERT INTO receipts (file_name, original_name, file_path, file_size, mime_type, status) "
            "VALUES (?1, ?2, ?3, ?4, ?5, 'pending')",
            file_name, original_name, file_path, file_size, mime_type));
        !w)
        return fail(w.error());
    // The id belongs to the connection's latest insert, so it has to be read before the lock is
    // let go; otherwise another insert could replace it.
    return g->last_insert_rowid();
}

Result<std::int64_t> count_pending_receipts(db::Database& db) {
    auto g = db::lock_connection(db);
    return rows::mapped(g->query_row("SELECT COUNT(*) FROM receipts WHERE status = 'pending'",
                                     [](const db::Stmt& st) { return rows::read_integer(st, 0); }));
}

Status set_receipt_status(db::Database& db, std::int64_t id, models::ReceiptStatus status,
                          std::optional<std::int64_t> bill_id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Checked inside the transaction, so the bill found here is still there when the update
        // names it. Without a bill id the update stores NULL.
        if (auto r = db::require_row(c, "bills", bill_id, "Bill"); !r) return r;
        // An UPDATE that matches no row is no error to SQLite; written_one is what turns it into
        // NotFound.
        return rows::written_one(
            c.execute("UPDATE receipts SET status = ?1, bill_id = ?2, updated_at = datetime('now') WHERE id = ?3",
                      models::receipt_status_word(status), bill_id, id),
            "Receipt", id);
    });
}

// Overwrites every column it lists, so an empty optional in `r` stores NULL over an earlier value.
// To change one field, pass a record loaded in full, not one holding just that field.
Status update_receipt_record(db::Database& db, const models::Receipt& r) {
    // Refused before a transaction is opened; the later uses of *r.id rely on this check.
    if (!r.id) return fail(AppError::validation("Receipt ID required"));
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        if (auto b = db::require_row(c, "bills", r.bill_id, "Bill"); !b) return b;
        return rows::written_one(
            c.execute("UPDATE receipts SET vendor_name = ?1, amount = ?2, receipt_date = ?3, category = ?4, notes = ?5, "
                      "status = ?6, bill_id = ?7, updated_at = datetime('now') WHERE id = ?8",
                      r.vendor_name, r.amount, r.receipt_date, r.category, r.notes,
                      models::receipt_status_word(r.status), r.bill_id, *r.id),
            "Receipt", *r.id);
    });
}

Result<std::string> delete_receipt_record(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::string> {
        // The path must be read first, as it is gone once the row is deleted. For an unknown id
        // this read fails and the DELETE is not reached. The caller gets the path only after
        // with_transaction has returned, when the row's fate is settled.
        auto path = rows::mapped(
            c.query_row("SELECT file_path FROM receipts WHERE id = ?1",
                        [](const db::Stmt& st) { return rows::read_text(st, 0); }, id));
        if (!path) return path;
        if (auto d = rows::written(c.execute("DELETE FROM receipts WHERE id = ?1", id)); !d) return fail(d.error());
        return path;
    });
}

}  // namespace qv::repo
