#include "services/reports/statement_amounts.hpp"

#include "util/money.hpp"

namespace qv::reports {

std::int64_t debit_minus_credit_cents(const repo::AccountTotals& t) {
    return to_cents(t.debit_total - t.credit_total);
}

std::int64_t normal_side_cents(const repo::AccountTotals& t) {
    const double amount = t.normal_balance == "debit" ? t.debit_total - t.credit_total : t.credit_total - t.debit_total;
    return to_cents(amount);
}

std::int64_t net_income_cents(const std::vector<repo::AccountTotals>& totals) {
    std::int64_t net = 0;
    for (const auto& t : totals) {
        if (t.category == "revenue") net += normal_side_cents(t);
        else if (t.category == "expense") net -= normal_side_cents(t);
    }
    return net;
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

double without_negative_zero(double amount) { return amount == 0.0 ? 0.0 : amount; }

}  // namespace qv::reports
