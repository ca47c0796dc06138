#include "services/reports/cash_basis.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "db/connection.hpp"
#include "db/receipt_totals.hpp"
#include "services/reports/statement_amounts.hpp"
#include "util/money.hpp"

namespace qv::reports {

namespace {

constexpr double kCashHalfCent = 0.005;

// The invoice's shares from its line groups (see InvoiceIncomeShare).
std::vector<InvoiceIncomeShare> cash_shares_of_groups(const CashBasisAccounts& accounts,
                                                      const std::vector<repo::InvoiceIncomeGroup>& groups) {
    std::vector<InvoiceIncomeShare> shares;
    double sum = 0.0;
    for (const auto& g : groups) {
        const bool known = g.account_number && g.account_name;
        const std::string number = known ? *g.account_number : accounts.sales_revenue.account_number;
        const std::string name = known ? *g.account_name : accounts.sales_revenue.account_name;
        auto same = std::find_if(shares.begin(), shares.end(), [&](const auto& s) {
            return s.account_number == number && s.location_id == g.location_id;
        });
        if (same == shares.end()) shares.push_back(InvoiceIncomeShare{number, name, g.location_id, g.amount});
        else same->weight += g.amount;
        sum += g.amount;
    }
    if (shares.empty() || std::fabs(sum) <= kCashHalfCent)
        return std::vector<InvoiceIncomeShare>{InvoiceIncomeShare{
            accounts.sales_revenue.account_number, accounts.sales_revenue.account_name, std::nullopt, 1.0}};
    for (auto& s : shares) s.weight /= sum;
    return shares;
}

Result<std::vector<InvoiceIncomeShare>> cash_invoice_shares(db::Connection& conn, const CashBasisAccounts& accounts,
                                                            std::int64_t invoice_id) {
    auto groups = repo::read_invoice_income_groups(conn, invoice_id);
    if (!groups) return fail(groups.error());
    return cash_shares_of_groups(accounts, *groups);
}

// Fills the cache with the shares of the invoices `ids` names (repeats and
// invoices already there skipped), read in one statement
// (allocate_invoice_receipt then finds each one there).
Status cash_cache_invoice_shares(db::Connection& conn, const CashBasisAccounts& accounts, InvoiceShareCache& cache,
                                 const std::vector<std::int64_t>& wanted) {
    std::vector<std::int64_t> ids;
    for (const auto id : wanted)
        if (cache.emplace(id, std::vector<InvoiceIncomeShare>{}).second) ids.push_back(id);
    auto groups = repo::read_invoices_income_groups(conn, ids);
    if (!groups) return fail(groups.error());
    static const std::vector<repo::InvoiceIncomeGroup> kNoLines;
    for (const auto id : ids) {
        const auto it = groups->find(id);
        cache[id] = cash_shares_of_groups(accounts, it == groups->end() ? kNoLines : it->second);
    }
    return {};
}

// The invoices of `rows` whose amount is spread: a total over half a cent
// and, when `positive_only`, an amount over half a cent (the rows the
// spreading below skips need no shares).
void cash_spread_invoices(const std::vector<repo::InvoiceAmountRow>& rows, bool positive_only,
                          std::vector<std::int64_t>& ids) {
    for (const auto& row : rows)
        if (row.invoice.total > kCashHalfCent && (!positive_only || row.amount > kCashHalfCent))
            ids.push_back(row.invoice.invoice_id);
}

// The expense shares of every bill the period's bill rows name, read in a
// few statements.
Result<purchases::BillExpenseShares> cash_bill_shares(db::Connection& conn, const std::vector<std::int64_t>& bills) {
    std::vector<std::int64_t> ids = bills;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return purchases::read_bill_expense_shares(conn, ids);
}

void cash_allocate_bill(const purchases::BillExpenseShares& shares, std::int64_t bill_id, double amount, double total,
                        purchases::AccountLocationTotals& expenses) {
    if (total <= kCashHalfCent) return;
    static const std::vector<purchases::BillExpenseShare> kNone;
    const auto it = shares.find(bill_id);
    purchases::apportion_bill_payment_expenses(it == shares.end() ? kNone : it->second, amount, total, expenses);
}

// The kept receipts into the figures: each group to its income account (a
// service or product without one, sales revenue) and location.
void cash_add_kept_receipts(const CashBasisAccounts& accounts, const std::vector<repo::CashReceiptGroup>& groups,
                            CashBasisFigures& f) {
    for (const auto& g : groups) {
        switch (g.kind) {
            case db::kReceiptFreight:
                purchases::add_to_account_location_totals(f.income, accounts.freight_income.account_number,
                                                          accounts.freight_income.account_name, std::nullopt, g.amount);
                break;
            case db::kReceiptLateFee:
                purchases::add_to_account_location_totals(f.income, accounts.other_income.account_number,
                                                          accounts.other_income.account_name, std::nullopt, g.amount);
                break;
            case db::kReceiptSettlement: f.undated_settlement_count += static_cast<std::uint64_t>(g.count); break;
            default: {
                const bool known = g.account_number && g.account_name;
                purchases::add_to_account_location_totals(
                    f.income, known ? *g.account_number : accounts.sales_revenue.account_number,
                    known ? *g.account_name : accounts.sales_revenue.account_name, g.location_id, g.amount);
            }
        }
    }
}

// The kept bill payments into the expenses, and their settlements' count.
void cash_add_kept_bill_payments(const std::vector<repo::CashBillPaidGroup>& groups, CashBasisFigures& f) {
    for (const auto& g : groups) {
        if (g.settlements) f.undated_settlement_count += static_cast<std::uint64_t>(g.count);
        else
            purchases::add_to_account_location_totals(f.expenses, g.account_number, g.account_name, g.location_id,
                                                      g.amount);
    }
}

}  // namespace

CashBasisAccounts read_cash_basis_accounts(db::Connection& conn) {
    CashBasisAccounts a;
    a.sales_revenue = repo::account_for_role_or_number(conn, "sales_revenue", "4000", "Sales Revenue");
    a.freight_income = repo::read_freight_income_account(conn).value_or(a.sales_revenue);
    a.other_income = repo::account_for_role_or_number(conn, "other_income", "4200", "Other Income");
    return a;
}

Status allocate_invoice_receipt(db::Connection& conn, const CashBasisAccounts& accounts, InvoiceShareCache& cache,
                                purchases::AccountLocationTotals& income, const repo::InvoiceSettlementRow& invoice,
                                double amount) {
    if (invoice.total <= kCashHalfCent) return {};
    const double base = std::max(invoice.subtotal - invoice.discount_amount, 0.0) * amount / invoice.total;
    auto it = cache.find(invoice.invoice_id);
    if (it == cache.end()) {
        auto shares = cash_invoice_shares(conn, accounts, invoice.invoice_id);
        if (!shares) return fail(shares.error());
        it = cache.emplace(invoice.invoice_id, std::move(*shares)).first;
    }
    for (const auto& s : it->second)
        purchases::add_to_account_location_totals(income, s.account_number, s.account_name, s.location_id,
                                                  s.weight * base);
    if (std::fabs(invoice.freight_amount) > kCashHalfCent)
        purchases::add_to_account_location_totals(income, accounts.freight_income.account_number,
                                                  accounts.freight_income.account_name, std::nullopt,
                                                  invoice.freight_amount * amount / invoice.total);
    if (std::fabs(invoice.late_fee_amount) > kCashHalfCent)
        purchases::add_to_account_location_totals(income, accounts.other_income.account_number,
                                                  accounts.other_income.account_name, std::nullopt,
                                                  amount * invoice.late_fee_amount / invoice.total);
    return {};
}

Result<CashBasisFigures> collect_cash_basis_figures(db::Connection& conn, std::string_view start_date,
                                                    std::string_view end_date) {
    CashBasisFigures f;
    if (start_date > end_date) return f;
    const CashBasisAccounts accounts = read_cash_basis_accounts(conn);
    InvoiceShareCache cache;

    auto receive = [&](const std::vector<repo::InvoiceAmountRow>& rows, bool count_undated, double sign) -> Status {
        for (const auto& row : rows) {
            if (count_undated && !(row.amount > kCashHalfCent && row.invoice.total > kCashHalfCent)) continue;
            if (sign < 0 && !(row.amount > kCashHalfCent)) continue;
            if (auto s = allocate_invoice_receipt(conn, accounts, cache, f.income, row.invoice, sign * row.amount); !s)
                return s;
            if (count_undated) ++f.undated_settlement_count;
        }
        return {};
    };
    // The payments and the settlements without payment rows come from the
    // kept receipt totals when the file has them, else from the documents.
    // Every row is read first, then the invoices' and bills' shares in a few
    // statements; the spreading below runs in the same order as ever.
    auto kept = repo::read_cash_receipt_totals(conn, start_date, end_date);
    if (!kept) return fail(kept.error());
    std::vector<repo::InvoiceAmountRow> payments, unrecorded;
    if (*kept) {
        cash_add_kept_receipts(accounts, **kept, f);
    } else {
        auto paid = repo::read_cash_invoice_payments(conn, start_date, end_date);
        if (!paid) return fail(paid.error());
        auto settled = repo::read_cash_invoice_unrecorded_paid(conn, start_date, end_date);
        if (!settled) return fail(settled.error());
        payments = std::move(*paid);
        unrecorded = std::move(*settled);
    }
    auto refunds = repo::read_cash_invoice_refunds(conn, start_date, end_date);
    if (!refunds) return fail(refunds.error());
    // Cash basis counts the home dollars that moved. The receipts above are
    // counted in the invoice's own amounts (its lines and the kept totals
    // know no rate), so a receipt on an invoice in another currency is
    // brought to what the bank got by its difference, spread the same way.
    // That amount already holds the realised exchange difference (the 4900
    // line of the payment's entry: what the bank got less the receivable at
    // the invoice's rate), and a payment's entry is not one of the direct
    // cash entries below, so the difference is counted once, inside the
    // income it came with, and never again as a line of its own. Refunds are
    // the ledger's home debits already.
    auto exchanged = repo::read_cash_foreign_receipt_differences(conn, start_date, end_date);
    if (!exchanged) return fail(exchanged.error());
    std::vector<std::int64_t> spread;
    cash_spread_invoices(payments, false, spread);
    cash_spread_invoices(unrecorded, true, spread);
    cash_spread_invoices(*refunds, true, spread);
    cash_spread_invoices(*exchanged, false, spread);
    if (auto s = cash_cache_invoice_shares(conn, accounts, cache, spread); !s) return fail(s.error());
    if (auto s = receive(payments, false, 1.0); !s) return fail(s.error());
    if (auto s = receive(unrecorded, true, 1.0); !s) return fail(s.error());
    if (auto s = receive(*refunds, false, -1.0); !s) return fail(s.error());
    if (auto s = receive(*exchanged, false, 1.0); !s) return fail(s.error());

    // The bill payments, prepayment applications and settlements without
    // payment rows likewise come from the kept bill totals when the file has
    // them; the few vendor refunds are always read from their entries.
    auto kept_bills = repo::read_cash_bill_paid_totals(conn, start_date, end_date);
    if (!kept_bills) return fail(kept_bills.error());
    std::vector<repo::BillPaidAmount> bill_payments, prepayments;
    std::vector<repo::BillPaymentTotals> settlements;
    if (*kept_bills) {
        cash_add_kept_bill_payments(**kept_bills, f);
    } else {
        auto paid = repo::read_cash_bill_payments(conn, start_date, end_date);
        if (!paid) return fail(paid.error());
        auto applied = repo::read_cash_prepayment_applications(conn, start_date, end_date);
        if (!applied) return fail(applied.error());
        auto settled = repo::read_cash_bill_settlements(conn, start_date, end_date);
        if (!settled) return fail(settled.error());
        bill_payments = std::move(*paid);
        prepayments = std::move(*applied);
        settlements = std::move(*settled);
    }
    auto vendor_refunds = repo::read_cash_bill_refunds(conn, start_date, end_date);
    if (!vendor_refunds) return fail(vendor_refunds.error());
    // A bill's payments above are spread over its home expense at the bill's
    // rate; one in another currency is brought to the dollars that left the
    // bank by its difference (in the bill's units), the exchange difference
    // thereby inside the expense once, as for receipts.
    auto bills_exchanged = repo::read_cash_foreign_bill_payment_differences(conn, start_date, end_date);
    if (!bills_exchanged) return fail(bills_exchanged.error());
    std::vector<std::int64_t> bill_ids;
    for (const auto& [bill, amount, total] : *bills_exchanged) bill_ids.push_back(bill);
    for (const auto& [bill, amount, total] : bill_payments) bill_ids.push_back(bill);
    for (const auto& [bill, amount, total] : prepayments) bill_ids.push_back(bill);
    for (const auto& [bill, paid, total, recorded] : settlements) bill_ids.push_back(bill);
    for (const auto& [bill, total, credited] : *vendor_refunds) bill_ids.push_back(bill);
    auto bill_shares = cash_bill_shares(conn, bill_ids);
    if (!bill_shares) return fail(bill_shares.error());
    for (const auto& [bill, amount, total] : bill_payments)
        cash_allocate_bill(*bill_shares, bill, amount, total, f.expenses);
    for (const auto& [bill, amount, total] : prepayments)
        cash_allocate_bill(*bill_shares, bill, amount, total, f.expenses);
    for (const auto& [bill, amount, total] : *bills_exchanged)
        cash_allocate_bill(*bill_shares, bill, amount, total, f.expenses);
    for (const auto& [bill, paid, total, recorded] : settlements) {
        if (!(total > kCashHalfCent && paid - recorded > kCashHalfCent)) continue;
        cash_allocate_bill(*bill_shares, bill, paid - recorded, total, f.expenses);
        ++f.undated_settlement_count;
    }

    auto pay_runs = repo::read_cash_pay_run_totals(conn, start_date, end_date);
    if (!pay_runs) return fail(pay_runs.error());
    if (pay_runs->gross > kCashHalfCent) {
        const auto wages = repo::account_for_role_or_number(conn, "wages", "6000", "Wages Expense");
        purchases::add_to_account_location_totals(f.expenses, wages.account_number, wages.account_name, std::nullopt,
                                                  pay_runs->gross);
    }
    if (pay_runs->employer_taxes > kCashHalfCent) {
        const auto taxes = repo::account_for_role_or_number(conn, "payroll_taxes", "6100", "Payroll Tax Expense");
        purchases::add_to_account_location_totals(f.expenses, taxes.account_number, taxes.account_name, std::nullopt,
                                                  pay_runs->employer_taxes);
    }

    for (const auto& [bill, total, credited] : *vendor_refunds) {
        if (!(total > kCashHalfCent && credited > kCashHalfCent)) continue;
        cash_allocate_bill(*bill_shares, bill, -credited, total, f.expenses);
    }

    auto direct = repo::read_direct_cash_entry_lines(conn, start_date, end_date);
    if (!direct) return fail(direct.error());
    for (const auto& g : *direct) {
        if (g.category == "revenue")
            purchases::add_to_account_location_totals(f.income, g.account_number, g.account_name, g.location_id,
                                                      g.credits - g.debits);
        else if (g.category == "expense")
            purchases::add_to_account_location_totals(f.expenses, g.account_number, g.account_name, g.location_id,
                                                      g.debits - g.credits);
    }
    return f;
}

std::vector<models::AccountBalanceRow> cash_basis_lines(const purchases::AccountLocationTotals& figures) {
    // The map orders by account number first, so one account's locations are adjacent.
    std::vector<models::AccountBalanceRow> merged;
    std::vector<double> sums;
    for (const auto& [key, value] : figures) {
        if (merged.empty() || merged.back().account_number != key.account_number) {
            merged.push_back(models::AccountBalanceRow{key.account_number, value.account_name, 0.0});
            sums.push_back(0.0);
        }
        sums.back() += value.amount;
    }
    std::vector<models::AccountBalanceRow> out;
    for (std::size_t i = 0; i < merged.size(); ++i) {
        const std::int64_t cents = to_cents(sums[i]);
        if (cents == 0) continue;
        merged[i].balance = from_cents(cents);
        out.push_back(std::move(merged[i]));
    }
    return out;
}

Result<models::ProfitLossReport> compute_profit_loss(db::Database& db, std::string_view start_date,
                                                     std::string_view end_date) {
    models::ProfitLossReport r;
    r.start_date = std::string(start_date);
    r.end_date = std::string(end_date);
    r.basis = "cash";
    CashBasisFigures figures;
    {
        auto g = db::lock_connection(db);
        auto f = collect_cash_basis_figures(g.conn(), start_date, end_date);
        if (!f) return fail(f.error());
        figures = std::move(*f);
    }
    r.revenue = cash_basis_lines(figures.income);
    r.expenses = cash_basis_lines(figures.expenses);
    r.total_revenue = statement_lines_total(r.revenue);
    r.total_expenses = statement_lines_total(r.expenses);
    r.net_income = from_cents(to_cents(r.total_revenue) - to_cents(r.total_expenses));
    r.undated_settlement_count = figures.undated_settlement_count;
    return r;
}

std::vector<CashTaxAmount> build_cash_tax_amounts(const std::vector<models::AccountBalanceRow>& revenue,
                                                  const std::vector<models::AccountBalanceRow>& expenses,
                                                  const std::map<std::string, std::int64_t>& account_ids) {
    std::vector<CashTaxAmount> out;
    auto add = [&](const std::vector<models::AccountBalanceRow>& lines, const char* category) {
        for (const auto& l : lines) {
            auto it = account_ids.find(l.account_number);
            if (it == account_ids.end()) continue;
            out.push_back(CashTaxAmount{l.account_number + " " + l.account_name, category, it->second, l.balance});
        }
    };
    add(revenue, "revenue");
    add(expenses, "expense");
    return out;
}

}  // namespace qv::reports
