// The rows of the income-by-customer report: per customer and date range, the
// payments, refunds, invoices and sales receipts as plain tuples. The report
// combines them; nothing here rounds, sums across rows or skips a row. The
// caller holds the connection lock; the first failing row fails the query
// with the database error. A customer with no name at all is named
// "Customer {id}".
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

// (customer id, customer name, invoice count, sum of totals, sum paid, sum
// of balances due).
using CustomerAccrualIncomeRow = std::tuple<std::int64_t, std::string, std::int64_t, double, double, double>;

DbResult<CustomerIncomeRow> read_customer_income_row(const db::Stmt& st);
DbResult<CustomerInvoiceIncomeRow> read_customer_invoice_income_row(const db::Stmt& st);
DbResult<CustomerReceiptTotalRow> read_customer_receipt_total_row(const db::Stmt& st);
DbResult<CustomerAccrualIncomeRow> read_customer_accrual_income_row(const db::Stmt& st);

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

// Per customer, the invoices not void or draft dated in the range, largest
// invoiced sum first. A failure while stepping fails the list.
Result<std::vector<CustomerAccrualIncomeRow>> fetch_accrual_customer_income_rows(db::Connection& conn,
                                                                                 std::string_view from,
                                                                                 std::string_view to);
// (customer id, customer name, income): per customer, what the profit and
// loss counts as income from it in the range, in home dollars as posted.
using CustomerLedgerIncomeRow = std::tuple<std::int64_t, std::string, double>;

// The net credit on income accounts (account type category 'revenue') of the
// posted entries dated in the range that belong to a customer's documents:
// its invoices' sales and late-fee entries, its sales receipts', its credit
// memos' (lessening income), an entry naming the customer itself, and each
// reversal of one of these (a void) as the entry it reverses. Sales tax is
// not on an income account, so it is not income. One row per customer with
// any such line, in customer id order.
Result<std::vector<CustomerLedgerIncomeRow>> fetch_customer_ledger_income(db::Connection& conn,
                                                                          std::string_view from,
                                                                          std::string_view to);

// The sales receipts not voided dated in the range, one row per customer.
Result<std::vector<CustomerReceiptTotalRow>> fetch_customer_receipt_totals(db::Connection& conn,
                                                                           std::string_view from,
                                                                           std::string_view to);

}  // namespace qv::repo
