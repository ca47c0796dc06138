/*
 * Builds the income by customer report by merging lists of customer lines matched on customer id.
 * Cash lines come from payments, paid amounts without a payment row, and refunds, while accrual
 * lines come from invoices and later take their income from the ledger. Sales receipts are merged
 * into either list before the income figure is settled. The period's profit and loss is computed
 * first, and whatever part of its income the rows do not explain is reported beside them.
 */
#include "services/reports/income_by_customer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "db/connection.hpp"
#include "repositories/sales/income_rows.hpp"
#include "services/reports/cash_basis.hpp"
#include "services/reports/profit_loss.hpp"
#include "util/money.hpp"

namespace qv::reports {

namespace {

// Amounts up to this size count as zero. The same bound on an invoice total keeps the divisions
// below away from zero.
constexpr double kIbcHalfCent = 0.005;

// Running cash figures of one customer. Only payment rows raise the count; paid amounts without a
// payment row and refunds change just the money.
struct IbcCashEntry {
    std::string name;
    double income = 0.0;
    double paid = 0.0;
    std::int64_t count = 0;
};
using IbcCashTable = std::map<std::int64_t, IbcCashEntry>;

// The customer's entry; a new one keeps the name of the row that made it.
IbcCashEntry& ibc_entry(IbcCashTable& table, std::int64_t id, const std::string& name) {
    return table.try_emplace(id, IbcCashEntry{name}).first->second;
}

// The rows' income added up in cents, each row's rounded once: the total is
// what the rows show.
void ibc_sort_and_total(models::IncomeByCustomerReport& r) {
    // Largest invoiced amount first; customers with equal amounts stay in the order in which their
    // lines were built.
    std::stable_sort(r.customers.begin(), r.customers.end(),
                     [](const auto& a, const auto& b) { return a.total_invoiced > b.total_invoiced; });
    std::int64_t cents = 0;
    // Rounding before adding makes the total match the printed rows: 10.004 and 20.004 show as
    // 10.00 and 20.00 and total 30.00, where the raw sum would round to 30.01.
    for (auto& c : r.customers) {
        c.income = round_cents(c.income);
        cents += to_cents(c.income);
    }
    r.total_income = from_cents(cents);
}

// Each customer's income as the ledger holds it onto its line; a customer
// with income and no line (credit memos or receipts alone) gets one.
Status ibc_add_ledger_income(db::Connection& conn, std::string_view from, std::string_view to,
                             std::vector<models::CustomerIncomeSummary>& lines) {
    auto rows = repo::fetch_customer_ledger_income(conn, from, to);
    if (!rows) return fail(rows.error());
    for (auto& [id, name, income] : *rows) {
        if (std::abs(income) <= kIbcHalfCent) continue;
        auto it = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.customer_id == id; });
        if (it == lines.end()) {
            lines.push_back(models::CustomerIncomeSummary{id, std::move(name), 0, 0.0, 0.0, 0.0, income});
            continue;
        }
        // The ledger's figure replaces the line's income and is not added to it, so this relies on
        // one ledger row per customer.
        it->income = income;
    }
    return {};
}

// Cash lines, with the income part of the money in total_invoiced and the full money in
// total_paid. Each amount is scaled by base over total: a payment of 55 on an invoice of 110 whose
// base is 100 gives 55 * 100 / 110 = 50 of income and 55 paid.
Result<std::vector<models::CustomerIncomeSummary>> ibc_cash_lines(db::Connection& conn, std::string_view from,
                                                                  std::string_view to) {
    auto rows = repo::fetch_income_by_customer_rows(conn, from, to);
    if (!rows) return fail(rows.error());
    IbcCashTable table;
    for (const auto& [id, name, amount, base, total] : rows->payments) {
        if (total <= kIbcHalfCent) continue;
        auto& e = ibc_entry(table, id, name);
        e.income += amount * base / total;
        e.paid += amount;
        e.count += 1;
    }
    for (const auto& [id, name, amount_paid, base, total, payments] : rows->invoices) {
        // The part of the paid amount that no payment row accounts for: 110 paid with payments of
        // 80 leaves 30 to spread here. Without the subtraction the 80 would count twice.
        const double unrecorded = amount_paid - payments;
        if (total <= kIbcHalfCent || unrecorded <= kIbcHalfCent) continue;
        auto& e = ibc_entry(table, id, name);
        e.income += unrecorded * base / total;
        e.paid += unrecorded;
    }
    for (const auto& [id, name, base, total, refunded] : rows->refunds) {
        if (total <= kIbcHalfCent || refunded <= kIbcHalfCent) continue;
        auto& e = ibc_entry(table, id, name);
        e.income -= refunded * base / total;
        e.paid -= refunded;
    }
    std::vector<models::CustomerIncomeSummary> lines;
    for (const auto& [id, e] : table) {
        // A customer whose refunds cancel the income received gets no line. The others leave the
        // map in id order, which later settles ties in the sort.
        if (std::abs(e.income) <= kIbcHalfCent) continue;
        lines.push_back(models::CustomerIncomeSummary{id, e.name, e.count, e.income, e.paid, 0.0});
    }
    return lines;
}

Result<std::vector<models::CustomerIncomeSummary>> ibc_accrual_lines(db::Connection& conn, std::string_view from,
                                                                     std::string_view to) {
    auto rows = repo::fetch_accrual_customer_income_rows(conn, from, to);
    if (!rows) return fail(rows.error());
    std::vector<models::CustomerIncomeSummary> lines;
    for (auto& [id, name, count, total, paid, due] : *rows)
        lines.push_back(models::CustomerIncomeSummary{id, std::move(name), count, total, paid, due});
    return lines;
}

}  // namespace

// Receipts count as paid in full, so the same sum goes to invoiced and paid and nothing is
// outstanding. Lines are found by a linear search on customer id, and the list may be empty on
// entry.
Status add_sales_receipt_income(db::Connection& conn, std::string_view start_date, std::string_view end_date,
                                std::vector<models::CustomerIncomeSummary>& lines) {
    auto receipts = repo::fetch_customer_receipt_totals(conn, start_date, end_date);
    if (!receipts) return fail(receipts.error());
    for (auto& [id, name, count, sum] : *receipts) {
        auto it = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.customer_id == id; });
        if (it == lines.end()) {
            lines.push_back(models::CustomerIncomeSummary{id, std::move(name), count, sum, sum, 0.0});
            continue;
        }
        it->invoice_count += count;
        it->total_invoiced += sum;
        it->total_paid += sum;
    }
    return {};
}

Result<models::IncomeByCustomerReport> income_by_customer_report(db::Database& db, std::string_view start_date,
                                                                 std::string_view end_date, bool cash) {
    // The profit and loss's income of the period, which the rows are tied to.
    auto pl = cash ? compute_profit_loss(db, start_date, end_date)
                   : compute_accrual_profit_loss(db, start_date, end_date);
    if (!pl) return fail(pl.error());
    // The accrual statement takes the connection lock itself, so the statement is finished before
    // the lock is taken here for the rows.
    auto g = db::lock_connection(db);
    auto& conn = g.conn();
    auto lines = cash ? ibc_cash_lines(conn, start_date, end_date) : ibc_accrual_lines(conn, start_date, end_date);
    if (!lines) return fail(lines.error());
    if (auto s = add_sales_receipt_income(conn, start_date, end_date, *lines); !s) return fail(s.error());
    if (cash) {
        // On the cash basis total_invoiced already holds the income part. Copying it before the
        // receipts were merged would leave them out of the income.
        for (auto& l : *lines) l.income = l.total_invoiced;
    } else if (auto s = ibc_add_ledger_income(conn, start_date, end_date, *lines); !s) {
        return fail(s.error());
    }
    models::IncomeByCustomerReport r;
    r.start_date = std::string(start_date);
    r.end_date = std::string(end_date);
    r.customers = std::move(*lines);
    r.basis = cash ? "cash" : "accrual";
    ibc_sort_and_total(r);
    r.profit_loss_income = round_cents(pl->total_revenue);
    // Subtracted in whole cents so no binary fraction is left over: 1000.10 of statement income
    // against rows of 999.85 gives 0.25. It is negative when the rows exceed the statement.
    r.income_on_no_customer = from_cents(to_cents(r.profit_loss_income) - to_cents(r.total_income));
    return r;
}

}  // namespace qv::reports
