// The receipts and bill payments in another currency of a cash-basis
// period, as the differences between the home dollars that moved and the
// amounts the rest of the cash-basis figures count for them.
#include "repositories/ledger/home_amount_sql.hpp"
#include "repositories/reports/cash_basis_rows.hpp"

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// The documents in another currency: a rate above 0 other than 1 (the
// condition of qv_perf_invoices_foreign and qv_perf_bills_foreign, where
// the few are found without reading the others; CROSS JOIN keeps the
// documents before their payments, which the planner might otherwise reach
// from every payment of the period).
#define QV_CASH_FOREIGN_SQL(a) a ".exchange_rate > 0 AND " a ".exchange_rate <> 1"
#define QV_CASH_FOREIGN_INVOICE_COLUMNS \
    "i.id, i.subtotal, i.discount_amount, COALESCE(i.freight_amount, 0), COALESCE(i.late_fee_amount, 0), i.total"

constexpr std::string_view kForeignReceiptsSql =
    "SELECT " QV_PAYMENT_RECEIVED_HOME_SQL("p", "i") " - p.amount, " QV_CASH_FOREIGN_INVOICE_COLUMNS
    " FROM invoices i CROSS JOIN payments p ON p.invoice_id = i.id WHERE " QV_CASH_FOREIGN_SQL("i")
    " AND p.payment_date >= ?1 AND p.payment_date <= ?2 ORDER BY p.payment_date, p.id";

// amount_paid less the payments, at the rate less as it stands; only where
// that part is over half a cent (as the settlements are counted).
constexpr std::string_view kForeignUnrecordedSql =
    "SELECT x.unrecorded * (x.rate - 1), x.id, x.subtotal, x.discount_amount, x.freight, x.fee, x.total FROM "
    "(SELECT i.amount_paid - COALESCE((SELECT SUM(pp.amount) FROM payments pp WHERE pp.invoice_id = i.id), 0) "
    "AS unrecorded, i.exchange_rate AS rate, i.id AS id, i.subtotal AS subtotal, i.discount_amount AS "
    "discount_amount, COALESCE(i.freight_amount, 0) AS freight, COALESCE(i.late_fee_amount, 0) AS fee, i.total AS "
    "total FROM invoices i WHERE " QV_CASH_FOREIGN_SQL("i") " AND i.standing NOT IN ('void', 'draft') "
    "AND i.invoice_date >= ?1 AND i.invoice_date <= ?2) x WHERE x.unrecorded > 0.005 AND x.total > 0.005 "
    "ORDER BY x.id";

constexpr std::string_view kForeignBillPaymentsSql =
    "SELECT b.id, " QV_BILL_PAYMENT_PAID_HOME_SQL("p", "b") " / b.exchange_rate - p.amount, b.total "
    "FROM bills b CROSS JOIN bill_payments p ON p.bill_id = b.id WHERE " QV_CASH_FOREIGN_SQL("b")
    " AND p.payment_date >= ?1 AND p.payment_date <= ?2 ORDER BY p.payment_date, p.id";
// Whether any invoice is in another currency, from the index that holds
// only those: the statement above, without statistics, walks a covering index
// of every invoice instead, and most books have none. A file without that
// index fails it, and the statement is run.
constexpr std::string_view kAnyForeignInvoiceSql =
    "SELECT EXISTS (SELECT 1 FROM invoices i INDEXED BY qv_perf_invoices_foreign WHERE " QV_CASH_FOREIGN_SQL("i")
    ")";

#undef QV_CASH_FOREIGN_INVOICE_COLUMNS
#undef QV_CASH_FOREIGN_SQL

}  // namespace

Result<std::vector<InvoiceAmountRow>> read_cash_foreign_receipt_differences(db::Connection& conn,
                                                                            std::string_view from,
                                                                            std::string_view through) {
    auto paid = rows::mapped(conn.query_all(kForeignReceiptsSql, read_invoice_amount_row, from, through));
    if (!paid) return paid;
    if (auto any = conn.query_row(kAnyForeignInvoiceSql, [](const db::Stmt& st) { return st.get_int64(0); });
        any && *any == 0)
        return paid;
    auto unrecorded = rows::mapped(conn.query_all(kForeignUnrecordedSql, read_invoice_amount_row, from, through));
    if (!unrecorded) return fail(unrecorded.error());
    paid->insert(paid->end(), unrecorded->begin(), unrecorded->end());
    return paid;
}

Result<std::vector<BillPaidAmount>> read_cash_foreign_bill_payment_differences(db::Connection& conn,
                                                                                std::string_view from,
                                                                                std::string_view through) {
    return rows::mapped(conn.query_all(kForeignBillPaymentsSql, read_bill_paid_amount_row, from, through));
}

}  // namespace qv::repo
