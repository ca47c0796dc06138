// The host's party and management reports: receivables and payables aging,
// income by customer, expense by vendor with its transactions, the payroll
// summary, the custom transaction report, project profitability and the
// profit margins. Each reads its record, calls the service of the local
// command and answers the report's record. Nothing here writes.
#include <cstdint>
#include <string>

#include "boundary/handler.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/json.hpp"
#include "json/record.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/ledger/remote_books_args.hpp"
#include "models/purchases/purchase_args.hpp"
#include "models/reports/aging.hpp"
#include "models/reports/management_reports.hpp"
#include "models/reports/party_reports.hpp"
#include "services/reports/aging.hpp"
#include "services/reports/income_by_customer.hpp"
#include "services/reports/management_reports.hpp"
#include "services/reports/profit_loss.hpp"
#include "services/reports/vendor_expenses.hpp"
#include "util/dates.hpp"

namespace qv::boundary {

// get_project_profitability: the project meant.
struct ProjectIdArgs {
    // The 0 is only the value before reading. The field list below gives this key no `defaulted`
    // mark, so 0 does not stand in for a missing project.
    std::int64_t project_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(ProjectIdArgs);
QV_JSON_RECORD(ProjectIdArgs, field("project_id", &Self::project_id));

namespace {

// Like the handlers after it, this one reads the whole request before touching the database and
// returns early when reading fails. The error is moved into a new std::unexpected because the
// reader's result and RemoteResult hold different value types. The actor parameter has no name
// because nothing here depends on who asks.
RemoteResult remote_get_accounts_receivable_aging(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_report_args<models::AsOfArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Only the date goes on. AsOfArgs also has a basis, which the balance sheet handler uses, but
    // the aging does not receive it, so a basis in the request leaves these figures unchanged.
    return remote_record(reports::compute_receivables_aging(db, a->as_of_date));
}

RemoteResult remote_get_accounts_payable_aging(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_report_args<models::AsOfArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(reports::compute_payables_aging(db, a->as_of_date));
}

RemoteResult remote_get_income_by_customer(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_report_args<models::DateRangeArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The service takes a flag, not the basis text, so the text is turned into one here. "cash"
    // gives true, while "accrual" or a capitalised "Cash" gives false and so yields the accrual
    // report.
    return remote_record(
        reports::income_by_customer_report(db, a->start_date, a->end_date, reports::is_cash_basis(a->basis)));
}

RemoteResult remote_get_expense_by_vendor(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_report_args<models::DateRangeArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(
        reports::expense_by_vendor_report(db, a->start_date, a->end_date, reports::is_cash_basis(a->basis)));
}

RemoteResult remote_get_vendor_expense_transactions(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_report_args<models::VendorExpenseArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The basis is converted exactly as for the vendor totals above. Keep the two conversions
    // alike: a caller that sends the same period and basis to both commands expects the
    // transactions to belong to the totals.
    return remote_record(reports::list_vendor_expense_transactions(db, a->vendor_id, a->start_date, a->end_date,
                                                                         reports::is_cash_basis(a->basis)));
}

RemoteResult remote_get_payroll_summary(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_report_args<models::DateRangeArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The period alone decides the result. DateRangeArgs also carries a basis, but it is not
    // passed on here.
    return remote_record(reports::compute_payroll_summary(db, a->start_date, a->end_date));
}

RemoteResult remote_get_custom_transaction_report(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_report_args<models::CustomTransactionArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The account, source type and grouping go through just as they were read. No default is
    // chosen here, so what a missing one means is settled by the service.
    return remote_record(reports::compute_custom_transaction_report(db, a->start_date, a->end_date, a->account_id,
                                                                          a->source_type, a->group_by));
}

RemoteResult remote_get_profit_margin_report(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_report_args<models::DateRangeArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // As with the payroll summary, the basis of the record has no effect on the margins.
    return remote_record(reports::compute_profit_margins(db, a->start_date, a->end_date));
}

RemoteResult remote_get_project_profitability(const SessionActor&, db::Database& db, json::Value args) {
    // This record has no dates, so it is read with read_remote_args and not with the
    // read_report_args of the dated reports. The request therefore can't narrow the project's
    // figures to a period.
    auto a = read_remote_args<ProjectIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(reports::compute_project_profitability(db, a->project_id));
}

}  // namespace

// The handlers sit in an unnamed namespace, so this function is how they are reached from outside.
// Callers know a command by its string: a C++ function can be renamed freely, but changing a
// string breaks those who send it. The handlers share one signature so that one bind call fits
// them, which is why unused parameters stay in place.
void register_party_report_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_accounts_receivable_aging", &remote_get_accounts_receivable_aging);
    binder.bind("get_accounts_payable_aging", &remote_get_accounts_payable_aging);
    binder.bind("get_income_by_customer", &remote_get_income_by_customer);
    binder.bind("get_expense_by_vendor", &remote_get_expense_by_vendor);
    binder.bind("get_vendor_expense_transactions", &remote_get_vendor_expense_transactions);
    binder.bind("get_payroll_summary", &remote_get_payroll_summary);
    binder.bind("get_custom_transaction_report", &remote_get_custom_transaction_report);
    binder.bind("get_profit_margin_report", &remote_get_profit_margin_report);
    binder.bind("get_project_profitability", &remote_get_project_profitability);
}

}  // namespace qv::boundary
