// The rows of the income-by-customer report: per customer and date range, the
// payments, refunds, invoices and sales receipts as plain tuples. The report
// combines them; nothing here rounds, sums across rows or skips a row. The
// caller holds the connection lock; the first failing row (for example a
// customer with no name at all: a NULL name) fails the query with the
// database error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// (customer id, customer name, three amounts): for a payment the payment's
// amount, the paid invoice's income base and its total; for a refund the
// refunded invoice's base, its total and the refund's receivable debit.
using CustomerIncomeRow = std::tuple<std::int64_t, std::string, double, double, double>;
// (customer id, customer name, amount paid, base, total, all payments ever
// applied to the invoice).
using CustomerInvoiceIncomeRow = std::tuple<std::int64_t, std::string, double, double, double, double>;
// (customer id, customer name, receipt count, receipt total).
using CustomerReceiptTotalRow = std::tuple<std::int64_t, std::string, std::int64_t, double>;

DbResult<CustomerIncomeRow> read_customer_income_row(const db::Stmt& st);
DbResult<CustomerInvoiceIncomeRow> read_customer_invoice_income_row(const db::Stmt& st);
DbResult<CustomerReceiptTotalRow> read_customer_receipt_total_row(const db::Stmt& st);

// The four queries over the inclusive range [from, to] ("%Y-%m-%d"). The
// income base of an invoice is max(subtotal - discount, 0) + freight + late
// fees, without tax.
struct IncomeByCustomerRows {
    std::vector<CustomerIncomeRow> payments;   // payments dated in the range
    std::vector<CustomerIncomeRow> refunds;    // 'refund' journal entries dated in the range
    std::vector<CustomerInvoiceIncomeRow> invoices;  // invoices not void or draft dated in the range
    std::vector<CustomerReceiptTotalRow> receipts;   // sales receipts not voided, one row per customer
};
Result<IncomeByCustomerRows> fetch_income_by_customer_rows(db::Connection& conn, std::string_view from,
                                                           std::string_view to);

}  // namespace qv::repo
