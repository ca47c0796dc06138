/*
 * Adds up each account's activity for a period onto the lines of one return. The activity comes
 * from the account totals or the cash-basis statement, and both are brought to the same
 * TaxSummaryActivity shape so that the rest does not depend on the basis. Each account then goes
 * to its stored line, else to its proposed one, else to the unmapped list. Amounts stay unrounded
 * while accounts are summed and are rounded once per line, and the totals are built from those
 * rounded lines.
 */
#include "services/ledger/tax_summary.hpp"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "json/value.hpp"
#include "repositories/ledger/tax_line_rows.hpp"
#include "repositories/reports/cash_basis_rows.hpp"
#include "services/ledger/account_totals.hpp"
#include "services/ledger/tax_forms.hpp"
#include "services/ledger/tax_line_mappings.hpp"
#include "services/reports/cash_basis.hpp"
#include "util/money.hpp"

namespace qv::ledger {

namespace {

// One account's activity of the period, on its normal side, not rounded.
struct TaxSummaryActivity {
    std::int64_t account_id = 0;
    std::string label;     // "{number} {name}"
    std::string category;  // "revenue" or "expense"
    double amount = 0.0;
};

Result<std::vector<TaxSummaryActivity>> accrual_tax_activity(db::Database& db, std::string_view start_date,
                                                              std::string_view end_date) {
    auto totals = account_totals_between(db, start_date, end_date);
    if (!totals) return fail(totals.error());
    std::vector<TaxSummaryActivity> out;
    for (const auto& t : *totals) {
        // Balance sheet accounts have no place on these lines, so only income and expense activity
        // goes on.
        if (t.category != "revenue" && t.category != "expense") continue;
        // Activity on the normal side is positive. A credit-normal account with credits of 1000
        // and debits of 200 gives 800; with the two swapped it gives -800.
        const double amount =
            t.normal_balance == "credit" ? t.credit_total - t.debit_total : t.debit_total - t.credit_total;
        out.push_back(TaxSummaryActivity{t.account_id, t.account_number + " " + t.account_name, t.category, amount});
    }
    return out;
}

// The cash-basis statement's revenue then expense lines; a line whose
// account number names no account is left out.
Result<std::vector<TaxSummaryActivity>> cash_tax_activity(db::Database& db, db::Connection& conn,
                                                           std::string_view start_date, std::string_view end_date) {
    auto statement = reports::compute_profit_loss(db, start_date, end_date);
    if (!statement) return fail(statement.error());
    // The statement names accounts by number, while stored lines and proposals are keyed by
    // account id, so the numbers are translated first.
    auto ids = repo::read_account_ids_by_number(conn);
    if (!ids) return fail(ids.error());
    std::vector<TaxSummaryActivity> out;
    for (auto& a : reports::build_cash_tax_amounts(statement->revenue, statement->expenses, *ids))
        out.push_back(TaxSummaryActivity{a.account_id, std::move(a.label), std::move(a.category), a.amount});
    return out;
}

models::TaxLineKind summary_line_kind(models::TaxFormLineKind kind) {
    return kind == models::TaxFormLineKind::Income ? models::TaxLineKind::Income : models::TaxLineKind::Deduction;
}

// The running figures of one line while the accounts are summed.
struct TaxLineRun {
    // Kept unrounded, so that fractions of a cent from several accounts can add up before the line
    // is rounded.
    double total = 0.0;
    std::vector<std::vector<json::Value>> accounts;
};

}  // namespace

Result<models::TaxSummary> compute_tax_summary(db::Database& db, std::string_view form, std::string_view start_date,
                                               std::string_view end_date, std::string_view basis) {
    auto definition = tax_form_definition(form);
    if (!definition) return fail(definition.error());

    // One hold of the (re-entrant) lock: the activity and the assignments
    // come from the same state of the books.
    auto g = db::lock_connection(db);
    // Any basis other than the exact text "cash" is computed as accrual, while the summary repeats
    // the text as it was given.
    auto activity = basis == "cash" ? cash_tax_activity(db, g.conn(), start_date, end_date)
                                    : accrual_tax_activity(db, start_date, end_date);
    if (!activity) return fail(activity.error());
    auto assigned = repo::read_account_tax_lines(g.conn(), form);
    if (!assigned) return fail(assigned.error());
    // An account with no line of its own counts on the proposed one (the
    // mapping screen shows the same proposal) until the user stores a line.
    auto proposed = suggested_tax_lines(g.conn(), form);
    if (!proposed) return fail(proposed.error());

    models::TaxSummary summary;
    summary.form = std::string(form);
    summary.form_name = definition->name;
    summary.start_date = std::string(start_date);
    summary.end_date = std::string(end_date);
    summary.basis = std::string(basis);

    // Keyed by line code and sorted as text, which puts "10" before "2". The map is therefore used
    // only for lookup, and the output order comes from the definition.
    std::map<std::string, TaxLineRun, std::less<>> runs;
    for (const auto& a : *activity) {
        // Drops accounts that would show as 0.00, including tiny remainders of floating-point
        // subtraction, before they can appear as suggested or unmapped.
        if (std::fabs(a.amount) < 0.005) continue;
        auto it = assigned->find(a.account_id);
        // A stored code that is not on this return gives null and sends the account to the
        // unmapped list. The proposal is not tried in that case, as it is meant only for accounts
        // with nothing stored.
        const models::TaxFormLine* line = it == assigned->end() ? nullptr : find_tax_form_line(*definition, it->second);
        std::string label = a.label;
        if (it == assigned->end()) {
            if (auto p = proposed->find(a.account_id); p != proposed->end()) {
                line = find_tax_form_line(*definition, p->second);
                if (line) {
                    // This list keeps the plain label; only the copy shown under the line gets the
                    // suffix.
                    summary.suggested.push_back({json::Value(a.account_id), json::Value(a.label), json::Value(line->code)});
                    label += " (suggested)";
                }
            }
        }
        if (!line) {
            summary.unmapped.push_back({json::Value(a.account_id), json::Value(a.label), json::money_value(a.amount)});
            continue;
        }
        // An account whose category goes against the line's kind reduces the line. An expense of
        // 200 on an Income line counts as -200, and revenue of 50 on a Deduction line as -50.
        const bool against_kind = line->kind == models::TaxFormLineKind::Income ? a.category == "expense"
                                                                                : a.category == "revenue";
        const double amount = against_kind ? -a.amount : a.amount;
        TaxLineRun& run = runs[line->code];
        run.total += amount;
        run.accounts.push_back({json::Value(label), json::money_value(amount)});
    }

    double income = 0.0;
    double deductions = 0.0;
    // Walks the definition to get the return's own order; lines without activity are left out.
    for (const auto& line : definition->lines) {
        auto it = runs.find(line.code);
        if (it == runs.end()) continue;
        // Rounding here makes the totals agree with the lines shown. Two lines of 10.004 appear as
        // 10.00 each and total 20.00, where adding first would give 20.01.
        models::TaxSummaryLine out{line.code, line.label, summary_line_kind(line.kind), round_cents(it->second.total),
                                   std::move(it->second.accounts)};
        // "none" is still listed with its accounts but enters neither total.
        if (line.kind == models::TaxFormLineKind::Income) income += out.amount;
        else if (line.code != "none") deductions += out.amount;
        summary.lines.push_back(std::move(out));
    }
    // The lines are already in whole cents; rounding again removes what adding binary fractions
    // leaves behind.
    summary.total_income = round_cents(income);
    summary.total_deductions = round_cents(deductions);
    return summary;
}

}  // namespace qv::ledger
