/*
 * Turns account totals held as doubles into whole cents and builds statement sections from them.
 * An account's debits and credits are subtracted first and rounded once; after that, sums run on
 * integers. The functions share no state, and totals_difference returns the same kind of totals
 * that the others take.
 */
#include "services/reports/statement_amounts.hpp"

#include <unordered_map>

#include "util/money.hpp"

namespace qv::reports {

StatementSection profit_loss_section(std::string_view category, std::int64_t account_type_id) {
    constexpr std::int64_t kCostOfGoodsSoldType = 14;
    // The category decides first, so a revenue account is Income whatever its type id.
    if (category == "revenue") return StatementSection::Income;
    if (category == "expense")
        return account_type_id == kCostOfGoodsSoldType ? StatementSection::CostOfGoodsSold : StatementSection::Expenses;
    return StatementSection::None;
}

std::int64_t debit_minus_credit_cents(const repo::AccountTotals& t) {
    return to_cents(t.debit_total - t.credit_total);
}

std::int64_t normal_side_cents(const repo::AccountTotals& t) {
    // Credits of 150.00 and debits of 20.00 on a credit-normal account give 13000.
    const double amount = t.normal_balance == "debit" ? t.debit_total - t.credit_total : t.credit_total - t.debit_total;
    return to_cents(amount);
}

std::int64_t net_income_cents(const std::vector<repo::AccountTotals>& totals) {
    std::int64_t net = 0;
    for (const auto& t : totals) {
        // Revenue of 500.00 and expenses of 320.00 give 50000 - 32000 = 18000; a loss comes out
        // negative.
        if (t.category == "revenue") net += normal_side_cents(t);
        else if (t.category == "expense") net -= normal_side_cents(t);
    }
    return net;
}

std::vector<repo::AccountTotals> totals_difference(const std::vector<repo::AccountTotals>& later,
                                                   const std::vector<repo::AccountTotals>& earlier) {
    // Points into `earlier`, which must stay unchanged while the map is in use.
    std::unordered_map<std::int64_t, const repo::AccountTotals*> before;
    for (const auto& t : earlier) before.emplace(t.account_id, &t);
    std::vector<repo::AccountTotals> out;
    for (const auto& t : later) {
        repo::AccountTotals d = t;
        if (auto it = before.find(t.account_id); it != before.end()) {
            d.debit_total -= it->second->debit_total;
            d.credit_total -= it->second->credit_total;
            d.line_count -= it->second->line_count;
        }
        // The line count decides, not the amounts: an account whose remaining lines cancel to 0.00
        // stays.
        if (d.line_count > 0) out.push_back(std::move(d));
    }
    return out;
}

void append_statement_line(std::vector<models::AccountBalanceRow>& lines, const repo::AccountTotals& t,
                           std::int64_t cents) {
    if (cents == 0) return;
    lines.push_back(models::AccountBalanceRow{t.account_number, t.account_name, from_cents(cents)});
}

double statement_lines_total(const std::vector<models::AccountBalanceRow>& lines) {
    std::int64_t sum = 0;
    for (const auto& l : lines) sum += to_cents(l.balance);
    return from_cents(sum);
}

// Negative zero compares equal to 0.0, so both zeros return the positive literal.
double without_negative_zero(double amount) { return amount == 0.0 ? 0.0 : amount; }

}  // namespace qv::reports
