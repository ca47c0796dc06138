#include "repositories/purchases/vendor_payment_rows.hpp"

#include <map>
#include <string>
#include <utility>

#include "db/connection.hpp"
#include "repositories/ledger/home_amount_sql.hpp"
#include "repositories/settings/series_numbers.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/text.hpp"

namespace qv::repo {

namespace {

constexpr std::string_view kVendorPaymentSelectSql =
    "SELECT vp.id, vp.payment_number, vp.vendor_id, COALESCE(v.company_name, ''), vp.payment_date, vp.amount, "
    "vp.discount_total, vp.payment_method, vp.check_number, vp.bank_account_id, b.name, vp.journal_entry_id, "
    "vp.memo, vp.printed_at, vp.created_at, vp.voided_at FROM vendor_payments vp "
    "JOIN vendors v ON v.id = vp.vendor_id LEFT JOIN bank_accounts b ON b.id = vp.bank_account_id";

constexpr std::string_view kVendorPaymentLineSelectSql =
    "SELECT p.id, p.bill_id, b.bill_number, b.bill_date, b.reference_number, p.amount, "
    "COALESCE(p.discount_amount, 0), p.vendor_payment_id FROM bill_payments p JOIN bills b ON b.id = p.bill_id ";

struct PaymentLineOf {
    std::int64_t vendor_payment_id = 0;
    models::VendorPaymentLine line;
};

DbResult<PaymentLineOf> read_line_of_payment(const db::Stmt& st) {
    auto line = read_vendor_payment_line_row(st);
    if (!line) return std::unexpected(line.error());
    auto owner = rows::read_integer(st, 7);
    if (!owner) return std::unexpected(owner.error());
    return PaymentLineOf{*owner, std::move(*line)};
}

}  // namespace

DbResult<models::VendorPayment> read_vendor_payment_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::VendorPayment p;
    p.id = r.integer(0);
    p.payment_number = r.text(1);
    p.vendor_id = r.integer(2);
    p.vendor_name = r.text(3);
    p.payment_date = r.text(4);
    p.amount = r.real(5);
    p.discount_total = r.real(6);
    p.payment_method = r.opt_text(7);
    p.check_number = r.opt_text(8);
    p.bank_account_id = r.opt_integer(9);
    p.bank_account_name = r.opt_text(10);
    p.journal_entry_id = r.opt_integer(11);
    p.memo = r.opt_text(12);
    p.printed_at = r.opt_text(13);
    p.created_at = r.opt_text(14);
    p.voided_at = r.opt_text(15);
    return r.finish(std::move(p));
}

DbResult<models::VendorPaymentLine> read_vendor_payment_line_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::VendorPaymentLine l;
    l.bill_payment_id = r.integer(0);
    l.bill_id = r.integer(1);
    l.bill_number = r.text(2);
    l.bill_date = r.text(3);
    l.vendor_reference = r.opt_text(4);
    l.amount = r.real(5);
    l.discount = r.real(6);
    if (l.vendor_reference && util::trim_blanks(*l.vendor_reference).empty()) l.vendor_reference.reset();
    return r.finish(std::move(l));
}

Result<std::vector<models::VendorPayment>> list_vendor_payments(db::Connection& conn,
                                                                std::optional<std::int64_t> vendor_id,
                                                                std::int64_t limit) {
    if (limit < 1) limit = 1;
    auto payments = rows::mapped(conn.query_all(
        std::string(kVendorPaymentSelectSql) +
            " WHERE (?1 IS NULL OR vp.vendor_id = ?1) ORDER BY vp.payment_date DESC, vp.id DESC LIMIT ?2",
        [](const db::Stmt& st) { return read_vendor_payment_row(st); }, vendor_id, limit));
    if (!payments || payments->empty()) return payments;
    // The lines of the whole page in one query, handed out by payment.
    auto lines = rows::mapped(conn.query_all(
        std::string(kVendorPaymentLineSelectSql) +
            "WHERE p.voids_payment_id IS NULL AND p.vendor_payment_id IN (SELECT vp.id FROM vendor_payments vp "
            "JOIN vendors v ON v.id = vp.vendor_id WHERE (?1 IS NULL OR vp.vendor_id = ?1) "
            "ORDER BY vp.payment_date DESC, vp.id DESC LIMIT ?2) ORDER BY b.bill_date, p.id",
        [](const db::Stmt& st) { return read_line_of_payment(st); }, vendor_id, limit));
    if (!lines) return fail(lines.error());
    std::map<std::int64_t, models::VendorPayment*> by_id;
    for (auto& p : *payments) by_id[p.id] = &p;
    for (auto& l : *lines)
        if (auto it = by_id.find(l.vendor_payment_id); it != by_id.end()) it->second->lines.push_back(std::move(l.line));
    return payments;
}

Result<models::VendorPayment> load_vendor_payment(db::Connection& conn, std::int64_t id) {
    const std::string missing = "Bill payment " + std::to_string(id) + " not found";
    auto head = conn.query_optional(std::string(kVendorPaymentSelectSql) + " WHERE vp.id = ?1",
                                    [](const db::Stmt& st) { return read_vendor_payment_row(st); }, id);
    if (!head || !*head) return fail(AppError::not_found(missing));
    models::VendorPayment p = std::move(**head);
    auto lines = load_vendor_payment_lines(conn, id);
    if (!lines) return fail(lines.error());
    p.lines = std::move(*lines);
    return p;
}

Result<std::vector<models::VendorPaymentLine>> load_vendor_payment_lines(db::Connection& conn, std::int64_t id) {
    return rows::mapped(conn.query_all(
        std::string(kVendorPaymentLineSelectSql) +
            "WHERE p.vendor_payment_id = ?1 AND p.voids_payment_id IS NULL ORDER BY b.bill_date, p.id",
        [](const db::Stmt& st) { return read_vendor_payment_line_row(st); }, id));
}

Result<std::string> next_vendor_payment_number(db::Connection& conn) {
    return next_series_number(conn, DocumentSeries::BillPayment);
}

Result<std::int64_t> count_check_number_uses(db::Connection& conn, std::int64_t bank_account_id,
                                             std::string_view check_text) {
    return rows::mapped(conn.query_row(
        "SELECT (SELECT COUNT(*) FROM payroll_items WHERE check_bank_account_id = ?1 AND check_number = ?2) "
        "+ (SELECT COUNT(*) FROM bill_payments WHERE bank_account_id = ?1 AND payment_method = 'check' "
        "AND TRIM(reference_number) = ?2) "
        "+ (SELECT COUNT(*) FROM journal_entries WHERE source_type = 'bank_register' AND source_id = ?1 "
        "AND description LIKE 'Check #' || ?2 || ' %')",
        [](const db::Stmt& st) { return rows::read_integer(st, 0); }, bank_account_id, check_text));
}

Result<std::optional<std::string>> first_voided_bill_of(db::Connection& conn, std::int64_t vendor_payment_id) {
    return rows::mapped(conn.query_optional(
        "SELECT b.bill_number FROM bill_payments p JOIN bills b ON b.id = p.bill_id "
        "WHERE p.vendor_payment_id = ?1 AND b.status = 'void' LIMIT 1",
        [](const db::Stmt& st) { return rows::read_text(st, 0); }, vendor_payment_id));
}

Result<std::optional<double>> vendor_payment_bank_amount(db::Connection& conn, std::int64_t id) {
    auto r = rows::mapped(conn.query_row(
        "SELECT ROUND(SUM(l.credit_amount - l.debit_amount), 2) FROM vendor_payments vp "
        "JOIN bank_accounts ba ON ba.id = vp.bank_account_id "
        "JOIN journal_entry_lines l ON l.journal_entry_id = vp.journal_entry_id AND l.account_id = ba.ledger_account_id "
        "WHERE vp.id = ?1",
        [](const db::Stmt& st) { return rows::read_opt_real(st, 0); }, id));
    if (!r) return fail(r.error());
    return *r;
}

Result<std::vector<PaidBillCurrency>> vendor_payment_bill_currencies(db::Connection& conn, std::int64_t id) {
    return rows::mapped(conn.query_all(
        "SELECT p.id, " QV_FOREIGN_CODE_SQL("b") ", b.exchange_rate FROM bill_payments p "
        "JOIN bills b ON b.id = p.bill_id WHERE p.vendor_payment_id = ?1",
        [](const db::Stmt& st) -> DbResult<PaidBillCurrency> {
            rows::RowReader r(st);
            PaidBillCurrency c;
            c.bill_payment_id = r.integer(0);
            c.foreign_code = r.opt_text(1);
            const auto rate = r.opt_real(2);
            if (c.foreign_code && rate && *rate > 0) c.rate = *rate;
            return r.finish(std::move(c));
        },
        id));
}

Result<std::int64_t> insert_vendor_payment(db::Connection& conn, const NewVendorPayment& vp) {
    if (auto w = rows::written(conn.execute(
            "INSERT INTO vendor_payments (payment_number, vendor_id, payment_date, amount, discount_total, "
            "payment_method, check_number, bank_account_id, journal_entry_id, memo) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
            vp.payment_number, vp.vendor_id, vp.payment_date, vp.amount, vp.discount_total, vp.payment_method,
            vp.check_number, vp.bank_account_id, vp.journal_entry_id, vp.memo));
        !w)
        return fail(w.error());
    const std::int64_t id = conn.last_insert_rowid();
    if (auto w = rows::written(conn.execute("UPDATE journal_entries SET source_id = ?1, vendor_id = ?2 WHERE id = ?3",
                                            id, vp.vendor_id, vp.journal_entry_id));
        !w)
        return fail(w.error());
    return id;
}

Status insert_vendor_payment_bill_row(db::Connection& conn, const NewVendorPayment& vp,
                                      std::int64_t vendor_payment_id, std::int64_t bill_id, double amount,
                                      double discount) {
    return rows::written(conn.execute(
        "INSERT INTO bill_payments (bill_id, payment_date, amount, payment_method, reference_number, "
        "bank_account_id, notes, discount_amount, journal_entry_id, vendor_payment_id) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
        bill_id, vp.payment_date, amount, vp.payment_method, vp.check_number, vp.bank_account_id,
        "Part of " + vp.payment_number, discount, vp.journal_entry_id, vendor_payment_id));
}

Status delete_vendor_payment_bill_rows(db::Connection& conn, std::int64_t vendor_payment_id) {
    if (auto d = rows::written(conn.execute("DELETE FROM bill_payments WHERE vendor_payment_id = ?1",
                                            vendor_payment_id));
        !d)
        return d;
    return rows::written(
        conn.execute("UPDATE vendor_payments SET journal_entry_id = NULL WHERE id = ?1", vendor_payment_id));
}

Status delete_vendor_payment_row(db::Connection& conn, std::int64_t vendor_payment_id) {
    return rows::written(conn.execute("DELETE FROM vendor_payments WHERE id = ?1", vendor_payment_id));
}

Status set_vendor_payment_voided(db::Connection& conn, std::int64_t vendor_payment_id, std::string_view void_date) {
    return rows::written(
        conn.execute("UPDATE vendor_payments SET voided_at = ?1 WHERE id = ?2", void_date, vendor_payment_id));
}

}  // namespace qv::repo
