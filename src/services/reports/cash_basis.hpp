// Cash-basis income and expense figures of a period, rebuilt from the
// documents and the journal: receipts spread over the invoices they settle,
// bill payments over the bills' expense accounts, posted pay runs, and the
// revenue and expense lines of entries that move cash directly. And the
// cash-basis profit and loss built on them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app_error.hpp"
#include "models/reports/financial_statements.hpp"
#include "repositories/reports/cash_basis_rows.hpp"
#include "services/purchases/bill_payment_expenses.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::reports {

// Income and expense figures by (account number, location), not rounded.
struct CashBasisFigures {
    purchases::AccountLocationTotals income;
    purchases::AccountLocationTotals expenses;
    // Invoices and bills dated in the period whose amount_paid exceeds their
    // payment rows by more than half a cent (counted on their own date).
    std::uint64_t undated_settlement_count = 0;
};

// The accounts a run names once.
struct CashBasisAccounts {
    repo::StatementAccount sales_revenue;   // role "sales_revenue", else "4000"
    repo::StatementAccount freight_income;  // role "freight_income" or "4300", else sales revenue
    repo::StatementAccount other_income;    // role "other_income", else "4200"
};

// One income account and location of an invoice with its weight (its lines'
// share of the invoice's goods, the weights summing to 1).
struct InvoiceIncomeShare {
    std::string account_number;
    std::string account_name;
    std::optional<std::int64_t> location_id;
    double weight = 0.0;
};
// Each invoice's shares, worked out once per run.
using InvoiceShareCache = std::unordered_map<std::int64_t, std::vector<InvoiceIncomeShare>>;

CashBasisAccounts read_cash_basis_accounts(db::Connection& conn);

// Spreads `amount` received on the invoice (negative for a refund): the
// goods share max(subtotal − discount, 0) × amount ÷ total over the shares,
// freight × amount ÷ total to freight income, late fee × amount ÷ total to
// other income; the tax is not income. Nothing for a total of 0.005 or less.
Status allocate_invoice_receipt(db::Connection& conn, const CashBasisAccounts& accounts, InvoiceShareCache& cache,
                                purchases::AccountLocationTotals& income, const repo::InvoiceSettlementRow& invoice,
                                double amount);

// The period's figures (both ends included). The caller holds the connection
// lock for the whole run, so every read sees one state of the books.
Result<CashBasisFigures> collect_cash_basis_figures(db::Connection& conn, std::string_view start_date,
                                                    std::string_view end_date);
inline Result<CashBasisFigures> collect_cash_basis_rows(db::Connection& conn, std::string_view start_date,
                                                        std::string_view end_date) {
    return collect_cash_basis_figures(conn, start_date, end_date);
}

// One line per account number (locations added together, the first name
// kept), by account number, each rounded to cents; a line that rounds to
// 0.00 is left out.
std::vector<models::AccountBalanceRow> cash_basis_lines(const purchases::AccountLocationTotals& figures);
inline std::vector<models::AccountBalanceRow> merge_rows_by_account(const purchases::AccountLocationTotals& figures) {
    return cash_basis_lines(figures);
}

// The profit and loss on the cash basis: sections from cash_basis_lines,
// totals the sums of the listed lines, basis "cash" and the settlement
// count. A start after the end gives an empty statement. Reads under one
// hold of the connection lock.
Result<models::ProfitLossReport> compute_profit_loss(db::Database& db, std::string_view start_date,
                                                     std::string_view end_date);

// One account's amount of the cash-basis profit and loss for the tax summary.
struct CashTaxAmount {
    std::string label;     // "{number} {name}"
    std::string category;  // "revenue" or "expense"
    std::int64_t account_id = 0;
    double amount = 0.0;   // the line's amount, unchanged
};

// The revenue lines then the expense lines of a cash-basis profit and loss
// whose account number is in `account_ids` (read_account_ids_by_number);
// a line of an unknown number is left out. Never fails.
std::vector<CashTaxAmount> build_cash_tax_amounts(const std::vector<models::AccountBalanceRow>& revenue,
                                                  const std::vector<models::AccountBalanceRow>& expenses,
                                                  const std::map<std::string, std::int64_t>& account_ids);

}  // namespace qv::reports
