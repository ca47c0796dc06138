// The financial statements' commands: each reads its arguments, picks the
// service (exactly "cash" selects the cash basis) and answers its record.
// Nothing here writes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "commands/reports/register.hpp"
#include "json/json.hpp"
#include "json/raw_json.hpp"
#include "lib/command_binding.hpp"
#include "models/reports/financial_statements.hpp"
#include "models/reports/comparative_report.hpp"
#include "models/reports/general_ledger.hpp"
#include "models/reports/location_report.hpp"
#include "services/reports/balance_sheet.hpp"
#include "services/reports/cash_basis.hpp"
#include "services/reports/cash_flow.hpp"
#include "services/reports/comparative_statements.hpp"
#include "services/reports/general_ledger.hpp"
#include "services/reports/location_profit_loss.hpp"
#include "services/reports/profit_loss.hpp"
#include "services/reports/trial_balances.hpp"

namespace qv::commands {

namespace {

// Produces the financial statements, mostly by one service call per command after choosing between
// cash and accrual. The general ledger is the exception: it checks its paging arguments, then
// either streams the whole report into JSON text or asks for one page, and answers ready-made JSON
// both ways. Dates come in as DateArg except in the comparative commands, which pass plain text
// on. This constant is the largest page accepted; the refusal message spells out the same number,
// so the two must change together.
constexpr std::int64_t kGeneralLedgerPageMax = 5000;

Result<models::ProfitLossReport> get_profit_loss(db::Database& db, lib::DateArg<"startDate"> start,
                                                 lib::DateArg<"endDate"> end,
                                                 lib::Arg<"basis", std::optional<std::string>> basis) {
    // Mind the names: for profit and loss the plain compute_profit_loss is the cash version and
    // accrual has its own function. The balance sheet below is named the other way round.
    if (reports::is_cash_basis(*basis)) return reports::compute_profit_loss(db, *start, *end);
    return reports::compute_accrual_profit_loss(db, *start, *end);
}

Result<models::LocationProfitLossReport> get_profit_loss_by_location(
    db::Database& db, lib::DateArg<"startDate"> start, lib::DateArg<"endDate"> end,
    lib::Arg<"basis", std::optional<std::string>> basis) {
    // One service covers both bases here, so the choice travels as a bool instead of selecting a
    // function.
    return reports::compute_profit_loss_by_location(db, *start, *end, reports::is_cash_basis(*basis));
}

Result<models::BalanceSheetReport> get_balance_sheet(db::Database& db, lib::DateArg<"asOfDate"> as_of,
                                                     lib::Arg<"basis", std::optional<std::string>> basis) {
    // Here the plain name is the accrual version. Any basis that is_cash_basis does not accept,
    // falls through to it.
    if (reports::is_cash_basis(*basis)) return reports::compute_cash_balance_sheet(db, *as_of);
    return reports::compute_balance_sheet(db, *as_of);
}

// The comparative commands read their dates in the service, after the class
// check: the refusals keep the service's order and wording.
Result<models::ComparativeReport> get_comparative_profit_loss(
    db::Database& db, lib::Arg<"startDate", std::string> start, lib::Arg<"endDate", std::string> end,
    lib::Arg<"mode", std::string> mode, lib::Arg<"basis", std::optional<std::string>> basis,
    lib::Arg<"classId", std::optional<std::int64_t>> class_id) {
    // The basis goes on as text, not as a bool. Only an absent one becomes "accrual"; other text,
    // like the mode, reaches the service unchanged.
    return reports::compute_comparative_profit_loss(db, *start, *end, *mode, basis->value_or("accrual"), *class_id);
}

Result<models::ComparativeReport> get_comparative_balance_sheet(
    db::Database& db, lib::Arg<"asOfDate", std::string> as_of, lib::Arg<"yearsBack", std::optional<std::int64_t>> years,
    lib::Arg<"basis", std::optional<std::string>> basis) {
    // Without yearsBack the service is given 1; a given 3 is passed as 3, and no range is checked
    // here.
    return reports::compute_comparative_balance_sheet(db, *as_of, years->value_or(1), basis->value_or("accrual"));
}

Result<models::CashFlowReport> get_cash_flow(db::Database& db, lib::DateArg<"startDate"> start,
                                             lib::DateArg<"endDate"> end) {
    return reports::compute_cash_flow(db, *start, *end);
}

Result<models::TrialBalanceReport> get_trial_balance_report(db::Database& db, lib::DateArg<"asOfDate"> as_of) {
    return reports::compute_trial_balance(db, *as_of);
}

Result<models::AdjustedTrialBalanceReport> get_adjusted_trial_balance(db::Database& db,
                                                                      lib::DateArg<"asOfDate"> as_of) {
    return reports::compute_adjusted_trial_balance(db, *as_of);
}

// Takes a day, not a year number, so the service has to work out the fiscal year from it.
Result<models::FiscalYearBalances> get_fiscal_year_balances(db::Database& db, lib::DateArg<"asOfDate"> as_of) {
    return reports::compute_fiscal_year_balances(db, *as_of);
}

// Without `limit` the whole report; with it one page and the paging keys.
Result<json::RawJson> get_general_ledger(db::Database& db, lib::DateArg<"startDate"> start,
                                         lib::DateArg<"endDate"> end,
                                         lib::Arg<"accountId", std::optional<std::int64_t>> account_id,
                                         lib::Arg<"collapseReversals", std::optional<bool>> collapse,
                                         lib::Arg<"offset", std::optional<std::int64_t>> offset,
                                         lib::Arg<"limit", std::optional<std::int64_t>> limit) {
    // The first `*` unwraps the argument and the second the optional, which is read only after the
    // test that it holds a value. The check runs even without a limit, so offset -1 is refused
    // although the whole report would not use it.
    if (*offset && **offset < 0) return fail(AppError::validation("The offset must be 0 or more."));
    // Both ends are allowed: 1 and 5000 pass, 0 and 5001 are refused. An absent limit skips the
    // test and selects the whole report below.
    if (*limit && (**limit < 1 || **limit > kGeneralLedgerPageMax))
        return fail(AppError::validation("The page size must be from 1 to 5000 lines."));
    // Shared by both branches, so a page and the whole report use the same dates, account and
    // reversal setting. Reversals are collapsed only on request.
    const reports::GeneralLedgerQuery q{*start, *end, *account_id, collapse->value_or(false)};
    // An offset sent without a limit has no effect from here on.
    if (!*limit) {
        // Written section by section as the report hands them on: a month of
        // a large book never stands whole beside its text.
        models::GeneralLedgerJsonText text(*start, *end);
        // The first callback passes the section and line counts to `reserve`, and the second
        // appends one section. Both hold `text` by reference, which works because it is declared
        // outside this call and is finished only after the call returns.
        auto done = reports::each_general_ledger_section(
            db, q,
            reports::GeneralLedgerSections{
                [&](std::size_t sections, std::size_t lines) { text.reserve(sections, lines); },
                [&](models::GeneralLedgerAccount& section) -> Status {
                    // Sections are appended in the order they arrive, so that order is the order
                    // in the JSON.
                    text.add(section);
                    return {};
                }});
        // Must come before `finish`: after a failure the text may hold only some of the sections,
        // and it is dropped here instead of being answered as a report.
        if (!done) return fail(done.error());
        // `finish` is called on an rvalue, so `text` counts as used up and must not be touched
        // afterwards.
        return json::RawJson{std::move(text).finish()};
    }
    // Offset 200 with limit 100 asks for a page of up to 100 starting at 200; without an offset it
    // starts at 0. `**limit` is valid because the branch above returned when there was none.
    auto page = reports::compute_general_ledger_page(db, q, offset->value_or(0), **limit);
    if (!page) return fail(page.error());
    // RawJson carries text that is already JSON, which lets this branch and the streamed one share
    // a return type.
    return json::RawJson{models::general_ledger_json(*page)};
}

}  // namespace

// The functions registered here are local to the file, so this is the way other code reaches them.
void register_statement_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_profit_loss", &get_profit_loss);
    lib::add_command(r, "get_profit_loss_by_location", &get_profit_loss_by_location);
    lib::add_command(r, "get_balance_sheet", &get_balance_sheet);
    lib::add_command(r, "get_comparative_profit_loss", &get_comparative_profit_loss);
    lib::add_command(r, "get_comparative_balance_sheet", &get_comparative_balance_sheet);
    lib::add_command(r, "get_cash_flow", &get_cash_flow);
    lib::add_command(r, "get_trial_balance_report", &get_trial_balance_report);
    lib::add_command(r, "get_adjusted_trial_balance", &get_adjusted_trial_balance);
    lib::add_command(r, "get_fiscal_year_balances", &get_fiscal_year_balances);
    lib::add_command(r, "get_general_ledger", &get_general_ledger);
}

}  // namespace qv::commands
