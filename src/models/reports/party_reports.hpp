// Records of the party reports: income by customer and the single vendor
// expense transactions behind a vendor's line of the expense-by-vendor report
// (its summary records are in report_records.hpp). Amounts are unrounded sums
// of the stored doubles.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/reports/report_records.hpp"

namespace qv::models {

// One customer's line of income by customer.
struct CustomerIncomeSummary {
    std::int64_t customer_id = 0;
    std::string customer_name;
    std::int64_t invoice_count = 0;  // accrual: invoices; cash: payments; both: plus sales receipts
    double total_invoiced = 0.0;     // accrual: invoice totals; cash: income recognised
    double total_paid = 0.0;
    double outstanding = 0.0;        // always 0 on the cash basis
    // What the profit and loss counts as income from the customer, home
    // dollars: accrual, the income its documents posted in the period (no
    // sales tax; credit memos lessen it); cash, the income recognised (as
    // total_invoiced). The report's total_income is the sum of these.
    double income = 0.0;
};
QV_JSON_RECORD_DECLARE(CustomerIncomeSummary);
using CustomerIncomeLine = CustomerIncomeSummary;

struct IncomeByCustomerReport {
    std::string start_date;
    std::string end_date;
    std::vector<CustomerIncomeSummary> customers;  // largest total_invoiced first
    double total_income = 0.0;  // the rows' income, the sum of what they show
    std::string basis;  // "cash" or "accrual"
    // The profit and loss's income of the same period and basis, and the part
    // of it on no customer's row (an exchange gain, an entry made by hand, a
    // deposit with no customer): total_income + income_on_no_customer is
    // profit_loss_income, to the cent.
    double income_on_no_customer = 0.0;
    double profit_loss_income = 0.0;
};
QV_JSON_RECORD_DECLARE(IncomeByCustomerReport);

using VendorExpenseSummary = VendorExpenseRow;
using VendorExpenseLine = VendorExpenseRow;

// One expense transaction of one vendor. `kind` is one of "Bill",
// "Bill payment", "Paid bill", "Refund", "Bank feed", "Vendor credit",
// "Void", "Withdrawal", "Check", "Register", "Journal entry".
struct VendorExpenseTransaction {
    std::string date;
    std::string kind;
    std::optional<std::string> number;  // bill, check or entry number
    std::optional<std::string> memo;    // bill notes, register memo or entry description
    double amount = 0.0;                // negative for refunds and entries that reduce expense
    // amount = paid + outstanding + refunded, in home dollars to the cent.
    double paid = 0.0;         // what was paid for it in money (a refund is no payment)
    double outstanding = 0.0;  // what it leaves owed (a vendor credit's open and applied part lessens it)
    std::optional<std::int64_t> bill_id;
    std::optional<std::int64_t> journal_entry_id;
    std::optional<std::int64_t> bank_account_id;
    std::optional<std::string> register_entry_type;
    double refunded = 0.0;  // the part of a vendor credit the vendor refunded in cash (negative), else 0
};
QV_JSON_RECORD_DECLARE(VendorExpenseTransaction);

}  // namespace qv::models
