// Readers of the cash-basis figures: customer receipts, settlements without
// payment rows and refunds with the invoice amounts they are spread over; bill
// payments, prepayment applications, undated bill settlements and vendor
// refunds; posted pay runs; each invoice's income composition; and the
// revenue and expense lines of entries that move cash directly. Dates are
// compared as text, both ends included. Each runs on the caller's connection
// with the connection lock held by the caller.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app_error.hpp"
#include "repositories/purchases/bill_payment_rows.hpp"
#include "repositories/reports/statement_rows.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// The amounts of an invoice that a receipt is spread over.
struct InvoiceSettlementRow {
    std::int64_t invoice_id = 0;
    double subtotal = 0.0;
    double discount_amount = 0.0;
    double freight_amount = 0.0;   // NULL reads 0
    double late_fee_amount = 0.0;  // NULL reads 0
    double total = 0.0;
};

// An amount against an invoice: a payment, the part of amount_paid without
// payment rows, or a refund's receivables debit.
struct InvoiceAmountRow {
    double amount = 0.0;
    InvoiceSettlementRow invoice;
};

// One InvoiceAmountRow of a statement whose columns are the amount, then the
// invoice's id, subtotal, discount, freight, late fee and total.
DbResult<InvoiceAmountRow> read_invoice_amount_row(const db::Stmt& st);

// Payments dated in the range, with their invoice.
Result<std::vector<InvoiceAmountRow>> read_cash_invoice_payments(db::Connection& conn, std::string_view from,
                                                                 std::string_view through);
// Invoices dated in the range, neither void nor draft, with amount_paid
// minus the sum of all their payments as the amount.
Result<std::vector<InvoiceAmountRow>> read_cash_invoice_unrecorded_paid(db::Connection& conn, std::string_view from,
                                                                        std::string_view through);
// Entries of source "refund" dated in the range on an invoice, with their
// debit to the receivables (role) account as the amount.
Result<std::vector<InvoiceAmountRow>> read_cash_invoice_refunds(db::Connection& conn, std::string_view from,
                                                                std::string_view through);

// What the receipts of the range on invoices in another currency (rate not
// 1) moved beyond their own amounts: per payment, the home dollars the bank
// got (QV_PAYMENT_RECEIVED_HOME_SQL) less the payment's own amount; per such
// invoice dated in the range, its part of amount_paid without payment rows
// at the invoice's rate less that part. Spread as a receipt is, these bring
// the income of a receipt counted in its own currency to the dollars that
// moved (cash_exchange_rows.cpp).
Result<std::vector<InvoiceAmountRow>> read_cash_foreign_receipt_differences(db::Connection& conn,
                                                                            std::string_view from,
                                                                            std::string_view through);
// The same of bill payments of the range on bills in another currency, in
// the bill's own units: (bill, home dollars paid ÷ the bill's rate less the
// amount, bill total). Spread as a payment is over the bill's home expense,
// the payment then counts the dollars that left the bank.
Result<std::vector<BillPaidAmount>> read_cash_foreign_bill_payment_differences(db::Connection& conn,
                                                                                std::string_view from,
                                                                                std::string_view through);
// (bill, amount, bill total) of bill payments dated in the range, and of
// prepayment applications applied in the range.
Result<std::vector<BillPaidAmount>> read_cash_bill_payments(db::Connection& conn, std::string_view from,
                                                            std::string_view through);
Result<std::vector<BillPaidAmount>> read_cash_prepayment_applications(db::Connection& conn, std::string_view from,
                                                                      std::string_view through);
// Paid and partial bills dated in the range: (bill, amount_paid, total, payments' sum).
Result<std::vector<BillPaymentTotals>> read_cash_bill_settlements(db::Connection& conn, std::string_view from,
                                                                  std::string_view through);
// Entries of source "refund" dated in the range on a bill: (bill, bill
// total, credit to the payables (role) account).
Result<std::vector<BillPaidAmount>> read_cash_bill_refunds(db::Connection& conn, std::string_view from,
                                                           std::string_view through);

// Gross pay and employer taxes of the pay runs with a journal entry paid in the range.
struct PayRunCashTotals {
    double gross = 0.0;
    double employer_taxes = 0.0;
};
Result<PayRunCashTotals> read_cash_pay_run_totals(db::Connection& conn, std::string_view from,
                                                  std::string_view through);

// One group of an invoice's lines: their income account (none when the line
// names no service or product with one) and location, and the sum of line
// total minus tax.
struct InvoiceIncomeGroup {
    std::optional<std::string> account_number;
    std::optional<std::string> account_name;
    std::optional<std::int64_t> location_id;
    double amount = 0.0;
};
// One invoice's groups in one grouped statement, in the order of their
// smallest line order, then smallest line id.
Result<std::vector<InvoiceIncomeGroup>> read_invoice_income_groups(db::Connection& conn, std::int64_t invoice_id);
// The groups of every invoice of `invoice_ids`: by invoice, each invoice's
// groups as read_invoice_income_groups gives them, to the last bit (an
// invoice without lines has none). The lines are read in one statement, by
// invoice then line id, without their services, products or accounts; those
// are read afterwards, each named one once, and matched to the lines here, so
// every group still adds its lines in line id order as the grouped statement
// does.
Result<std::unordered_map<std::int64_t, std::vector<InvoiceIncomeGroup>>> read_invoices_income_groups(
    db::Connection& conn, const std::vector<std::int64_t>& invoice_ids);

// The customer receipts of a period as the file keeps them
// (db/receipt_totals.hpp), summed per kind (db::ReceiptIncomeKind), income
// account and location: for a service's or product's kind, account_number
// and account_name when it has an income account that exists (else none:
// sales revenue); the settlements without payment rows as a count (amount 0). The amounts are the
// kept whole cents plus their rests; location none for kinds 3, 4 and 9.
struct CashReceiptGroup {
    int kind = 0;
    std::optional<std::string> account_number;
    std::optional<std::string> account_name;
    std::optional<std::int64_t> location_id;
    double amount = 0.0;
    std::int64_t count = 0;
};
// None when the file keeps no receipt totals (the receipts are then read
// from the documents). Fails when a kept location is no integer (as reading
// the invoice lines does).
Result<std::optional<std::vector<CashReceiptGroup>>> read_cash_receipt_totals(db::Connection& conn, std::string_view from,
                                                               std::string_view through);

// What the period's bill payments, prepayment applications and settlements
// without payment rows cost the expense accounts, as the file keeps them
// (db/bill_payment_totals.hpp): per account and location (none for
// location_key -1), the kept whole cents plus their rests; and one row
// (settlements true, amount 0) counting the settlements without payment
// rows. By account id, then location.
struct CashBillPaidGroup {
    bool settlements = false;
    std::string account_number;
    std::string account_name;
    std::optional<std::int64_t> location_id;
    double amount = 0.0;
    std::int64_t count = 0;
};
// None when the file keeps no bill payment totals (the bills are then read
// from the documents). Fails when a kept location is no integer.
Result<std::optional<std::vector<CashBillPaidGroup>>> read_cash_bill_paid_totals(db::Connection& conn,
                                                                                 std::string_view from,
                                                                                 std::string_view through);

// The freight income account: an account with role "freight_income" or
// numbered "4300", one with a role first; none when there is neither.
std::optional<StatementAccount> read_freight_income_account(db::Connection& conn);

// Revenue and expense lines of entries dated in the range that touch a cash
// and bank (type 1) or credit card (type 7) account and have no source, a
// direct-cash source, or reverse such an entry; per account and location.
struct CashEntryLineGroup {
    std::string account_number;
    std::string account_name;
    std::string category;
    std::optional<std::int64_t> location_id;
    double credits = 0.0;
    double debits = 0.0;
};
// By account number, then location (none first). The accounts and the
// period's entries are read once, then the lines of runs of nearby entry ids
// from a covering index; the sums are made here, each group adding its lines
// in the order the grouped statement this replaced added them on a file
// without planner statistics (entries without a source, then by source, then
// reversals; each by date, then id; lines by id), so each sum is that
// statement's to the last bit.
//
// When the file keeps the direct-cash totals (db/cash_totals.hpp) the groups
// come from them: whole months from the month rows, the days at either end
// from the day rows, each sum made of whole cents and the rest beyond them.
// Otherwise from the lines, as read_direct_cash_entry_lines_from_lines.
Result<std::vector<CashEntryLineGroup>> read_direct_cash_entry_lines(db::Connection& conn, std::string_view from,
                                                                     std::string_view through);
// The same groups read from every entry and line of the period.
Result<std::vector<CashEntryLineGroup>> read_direct_cash_entry_lines_from_lines(db::Connection& conn,
                                                                                std::string_view from,
                                                                                std::string_view through);
// One group from its row: account number, name, category, location, credits, debits.
DbResult<CashEntryLineGroup> read_cash_entry_line_group(const db::Stmt& st);

// Every account's id by account number ("SELECT account_number, id FROM accounts").
Result<std::map<std::string, std::int64_t>> read_account_ids_by_number(db::Connection& conn);

}  // namespace qv::repo
