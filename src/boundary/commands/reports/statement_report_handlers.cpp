// The host's financial statement commands: profit and loss (also by
// location), balance sheet, cash flow, the trial balances, the fiscal-year
// balances, the general ledger and the comparative statements. Each reads its
// snake_case record, calls the service of the local command (exactly "cash"
// selects the cash basis) and answers the report's record. Nothing here
// writes.
#include <cstdint>
#include <string>

#include "boundary/handler.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/json.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/ledger/remote_books_args.hpp"
#include "models/reports/comparative_report.hpp"
#include "models/reports/financial_statements.hpp"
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

namespace qv::boundary {

namespace {

RemoteResult remote_get_profit_loss(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_report_args<models::DateRangeArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The two bases have separate services here, and the plainly named compute_profit_loss is the
    // cash one. The balance sheet names its pair the other way round, so check the branch before
    // copying it from one handler to the other.
    if (reports::is_cash_basis(a->basis))
        return remote_record(reports::compute_profit_loss(db, a->start_date, a->end_date));
    // Whatever is_cash_basis does not accept ends up here, so accrual is the fallback and not a
    // value that has to be spelled out.
    return remote_record(reports::compute_accrual_profit_loss(db, a->start_date, a->end_date));
}

RemoteResult remote_get_profit_loss_by_location(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_report_args<models::DateRangeArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Unlike the plain profit and loss, a single service covers both bases and takes the choice as
    // a flag.
    return remote_record(
        reports::compute_profit_loss_by_location(db, a->start_date, a->end_date, reports::is_cash_basis(a->basis)));
}

RemoteResult remote_get_balance_sheet(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_report_args<models::AsOfArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Here the cash service carries the word cash in its name and the plain compute_balance_sheet
    // below is the accrual one, the reverse of the profit and loss pair. Swapping them would still
    // compile, as both take the same arguments.
    if (reports::is_cash_basis(a->basis))
        return remote_record(reports::compute_cash_balance_sheet(db, a->as_of_date));
    return remote_record(reports::compute_balance_sheet(db, a->as_of_date));
}

RemoteResult remote_get_cash_flow(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_report_args<models::DateRangeArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The basis that DateRangeArgs can hold is not handed on, so "cash" and "accrual" requests for
    // one period get the same cash flow.
    return remote_record(reports::compute_cash_flow(db, a->start_date, a->end_date));
}

RemoteResult remote_get_trial_balance_report(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_report_args<models::AsOfArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Only the date matters for this report and for the two after it; the basis in AsOfArgs is
    // left unused by all three.
    return remote_record(reports::compute_trial_balance(db, a->as_of_date));
}

RemoteResult remote_get_adjusted_trial_balance(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_report_args<models::AsOfArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // This takes the same input as the plain trial balance and differs only in the service called,
    // so a caller can send one request record to both commands and compare the replies.
    return remote_record(reports::compute_adjusted_trial_balance(db, a->as_of_date));
}

RemoteResult remote_get_fiscal_year_balances(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_report_args<models::AsOfArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The caller sends a day, not a fiscal year. Which year that day belongs to is worked out
    // beyond this handler.
    return remote_record(reports::compute_fiscal_year_balances(db, a->as_of_date));
}

// The whole report (the remote record has no paging keys).
RemoteResult remote_get_general_ledger(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_report_args<models::GeneralLedgerArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The braces fill the query by position: start, end, account, then the collapse flag.
    // Reordering the members of GeneralLedgerQuery would change what is asked without any change
    // here. A missing collapse_reversals becomes false, so reversals are collapsed only when the
    // request says true.
    const reports::GeneralLedgerQuery q{a->start_date, a->end_date, a->account_id, a->collapse_reversals.value_or(false)};
    return remote_record(reports::compute_general_ledger(db, q));
}

// The dates are read by the service, after its class check, so refusals keep
// the local command's order and wording; basis "accrual" when absent or null.
RemoteResult remote_get_comparative_profit_loss(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ComparativePlArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The basis goes on as text and not through is_cash_basis, so the service decides what an
    // unfamiliar word means. The mode and class are also passed as read.
    return remote_record(reports::compute_comparative_profit_loss(
        db, a->start_date, a->end_date, a->mode, a->basis.value_or("accrual"), a->class_id));
}

// One earlier year when years_back is absent or null.
RemoteResult remote_get_comparative_balance_sheet(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ComparativeBsArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // value_or fills in only a missing number: no years_back gives 1, while 3 stays 3 and 0 stays
    // 0. The date and the basis text are left for the service to judge, as in the comparative
    // profit and loss.
    return remote_record(reports::compute_comparative_balance_sheet(db, a->as_of_date, a->years_back.value_or(1),
                                                                              a->basis.value_or("accrual")));
}

}  // namespace

// Each string is the command name a remote caller sends, tied to its handler by a plain function
// pointer. A new statement handler can't be called until it has a line here, since the functions
// are not visible outside this source.
void register_statement_report_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_profit_loss", &remote_get_profit_loss);
    binder.bind("get_profit_loss_by_location", &remote_get_profit_loss_by_location);
    binder.bind("get_balance_sheet", &remote_get_balance_sheet);
    binder.bind("get_cash_flow", &remote_get_cash_flow);
    binder.bind("get_trial_balance_report", &remote_get_trial_balance_report);
    binder.bind("get_adjusted_trial_balance", &remote_get_adjusted_trial_balance);
    binder.bind("get_fiscal_year_balances", &remote_get_fiscal_year_balances);
    binder.bind("get_general_ledger", &remote_get_general_ledger);
    binder.bind("get_comparative_profit_loss", &remote_get_comparative_profit_loss);
    binder.bind("get_comparative_balance_sheet", &remote_get_comparative_balance_sheet);
}

}  // namespace qv::boundary
