/*
 * Builds the receipt list's SELECT from a filter and reads its rows into records. The SQL text and
 * its bound texts grow together in one query value, finished before the connection lock is taken.
 * Under the lock the statement is prepared, bound and stepped to its end, and the first failure
 * discards the rows gathered so far.
 */
#include "repositories/receipts/receipt_list_rows.hpp"

#include <string>
#include <utility>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// The statement and its texts to bind as ?1, ?2 ... in order.
struct ReceiptListQuery {
    std::string sql;
    std::vector<std::string> params;

    // Pushing the text first makes the new size its 1-based parameter number. With only a vendor
    // name and date_from given, they become ?1 and ?2, though status is added before them. The
    // filter's text travels only in `params`; `condition` is always a literal from
    // receipt_list_query.
    void add(const std::optional<std::string>& value, std::string_view condition, std::string bound) {
        if (!value) return;
        params.push_back(std::move(bound));
        sql += " AND ";
        sql += condition;
        sql += " ?" + std::to_string(params.size());
    }
};

ReceiptListQuery receipt_list_query(const models::ReceiptFilter& f) {
    ReceiptListQuery q;
    // "1=1" lets each condition start with AND, whether or not another precedes it.
    // read_receipt_list_row reads by position, so the column order here must change together with
    // it.
    q.sql = "SELECT id, original_name, file_size, mime_type, status, vendor_name, amount, receipt_date, bill_id, "
            "created_at FROM receipts WHERE 1=1";
    q.add(f.status, "status =", f.status.value_or(""));
    q.add(f.vendor_name, "vendor_name LIKE", "%" + f.vendor_name.value_or("") + "%");
    q.add(f.date_from, "receipt_date >=", f.date_from.value_or(""));
    q.add(f.date_to, "receipt_date <=", f.date_to.value_or(""));
    // Receipts with an equal created_at have no fixed order among themselves.
    q.sql += " ORDER BY created_at DESC";
    return q;
}

DbResult<std::vector<models::ReceiptRow>> run_receipt_list(db::Connection& c, const ReceiptListQuery& q) {
    auto st = c.prepare(q.sql);
    if (!st) return std::unexpected(st.error());
    for (std::size_t i = 0; i < q.params.size(); ++i) {
        if (auto b = st->bind(static_cast<int>(i + 1), q.params[i]); !b) return std::unexpected(b.error());
    }
    std::vector<models::ReceiptRow> out;
    for (;;) {
        auto has = st->step();
        if (!has) return std::unexpected(has.error());
        if (!*has) break;
        auto row = read_receipt_list_row(*st);
        if (!row) return std::unexpected(row.error());
        out.push_back(std::move(*row));
    }
    return out;
}

}  // namespace

DbResult<models::ReceiptRow> read_receipt_list_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::ReceiptRow row;
    row.id = r.integer(0);
    row.original_name = r.text(1);
    row.file_size = r.integer(2);
    row.mime_type = r.opt_text(3);
    row.status = models::parse_receipt_status(r.text(4));
    row.vendor_name = r.opt_text(5);
    row.amount = r.opt_real(6);
    row.receipt_date = r.opt_text(7);
    row.bill_id = r.opt_integer(8);
    row.created_at = r.text(9);
    // The reads above return plain values; whether the row was readable shows only here.
    return r.finish(std::move(row));
}

Result<std::vector<models::ReceiptRow>> list_receipt_records(db::Database& db, const models::ReceiptFilter& filter) {
    const ReceiptListQuery q = receipt_list_query(filter);
    auto g = db::lock_connection(db);
    return rows::mapped(run_receipt_list(g.conn(), q));
}

}  // namespace qv::repo
