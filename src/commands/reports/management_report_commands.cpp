// The party and management report commands: aging, income by customer,
// expense by vendor with its drill-down, payroll summary, custom
// transactions, project profitability and profit margins. Dates go to the
// services unchanged (compared as text, not checked); exactly "cash" selects
// the cash basis. Nothing here writes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/reports/register.hpp"
#include "lib/command_binding.hpp"
#include "models/reports/aging.hpp"
#include "models/reports/management_reports.hpp"
#include "models/reports/party_reports.hpp"
#include "services/reports/aging.hpp"
#include "services/reports/income_by_customer.hpp"
#include "services/reports/management_reports.hpp"
#include "services/reports/profit_loss.hpp"
#include "services/reports/vendor_expenses.hpp"
#include "util/read_date.hpp"

namespace qv::commands {

namespace {

using OptText = std::optional<std::string>;

// Answers the aging, party and management reports by handing arguments to the reports services and
// returning their records unchanged. Commands that cover a period first put both dates through
// check_read_period and stop at its refusal, so no report is computed for a refused period. The
// aging commands take a single day as a DateArg instead, and project profitability takes no date
// at all. Where a basis is offered, it is reduced to a yes or no for cash before the service sees
// it.
Result<models::AgingReport> get_accounts_receivable_aging(db::Database& db,
                                                          lib::DateArg<"asOfDate"> as_of) {
    return reports::compute_receivables_aging(db, *as_of);
}

// Same shape as the receivables command, with the date bound by DateArg, so there is no period
// check in the body.
Result<models::AgingReport> get_accounts_payable_aging(db::Database& db, lib::DateArg<"asOfDate"> as_of) {
    return reports::compute_payables_aging(db, *as_of);
}

Result<models::IncomeByCustomerReport> get_income_by_customer(db::Database& db,
                                                              lib::Arg<"startDate", std::string> start,
                                                              lib::Arg<"endDate", std::string> end,
                                                              lib::Arg<"basis", OptText> basis) {
    // Has to run before the service call, which receives the same two strings. The error is
    // rewrapped with `fail` because the check's result and the report's are different types.
    if (auto r = check_read_period(*start, *end); !r) return fail(r.error());
    // The optional basis text becomes a bool here, so the service has just two cases to handle and
    // never meets an absent basis.
    return reports::income_by_customer_report(db, *start, *end, reports::is_cash_basis(*basis));
}

// Its rows are broken down by get_vendor_expense_transactions, which must keep treating the period
// and the basis the same way for the two to be comparable.
Result<models::ExpenseByVendorReport> get_expense_by_vendor(db::Database& db, lib::Arg<"startDate", std::string> start,
                                                            lib::Arg<"endDate", std::string> end,
                                                            lib::Arg<"basis", OptText> basis) {
    if (auto r = check_read_period(*start, *end); !r) return fail(r.error());
    return reports::expense_by_vendor_report(db, *start, *end, reports::is_cash_basis(*basis));
}

// Unlike in the commands where a vendor is optional, vendorId is required here: the list is for
// one vendor. Called with the dates and basis of an expense by vendor report, it asks its service
// for the same period on the same basis.
Result<std::vector<models::VendorExpenseTransaction>> get_vendor_expense_transactions(
    db::Database& db, lib::Arg<"vendorId", std::int64_t> vendor, lib::Arg<"startDate", std::string> start,
    lib::Arg<"endDate", std::string> end, lib::Arg<"basis", OptText> basis) {
    if (auto r = check_read_period(*start, *end); !r) return fail(r.error());
    return reports::list_vendor_expense_transactions(db, *vendor, *start, *end, reports::is_cash_basis(*basis));
}

// Offers no basis argument, so a caller cannot choose between cash and accrual for this report.
Result<models::PayrollSummaryReport> get_payroll_summary(db::Database& db, lib::Arg<"startDate", std::string> start,
                                                         lib::Arg<"endDate", std::string> end) {
    if (auto r = check_read_period(*start, *end); !r) return fail(r.error());
    return reports::compute_payroll_summary(db, *start, *end);
}

Result<models::CustomTransactionReport> get_custom_transaction_report(
    db::Database& db, lib::Arg<"startDate", std::string> start, lib::Arg<"endDate", std::string> end,
    lib::Arg<"accountId", std::optional<std::int64_t>> account, lib::Arg<"sourceType", OptText> source,
    lib::Arg<"groupBy", OptText> group_by) {
    if (auto r = check_read_period(*start, *end); !r) return fail(r.error());
    // Account, source type and grouping are handed on as optionals. No default is filled in here,
    // so the service has to deal with nullopt for each of the three.
    return reports::compute_custom_transaction_report(db, *start, *end, *account, *source, *group_by);
}

// Has no period to check: the project id is its sole argument, and the service decides which dates
// count.
Result<models::ProjectProfitability> get_project_profitability(db::Database& db,
                                                               lib::Arg<"projectId", std::int64_t> project) {
    return reports::compute_project_profitability(db, *project);
}

// Takes a checked period but no basis, like the payroll summary.
Result<models::ProfitMarginReport> get_profit_margin_report(db::Database& db, lib::Arg<"startDate", std::string> start,
                                                            lib::Arg<"endDate", std::string> end) {
    if (auto r = check_read_period(*start, *end); !r) return fail(r.error());
    return reports::compute_profit_margins(db, *start, *end);
}

}  // namespace

// A handler whose line is missing here still compiles but cannot be called by name, so a new
// report needs both. The strings must match the names the front end sends.
void register_management_report_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_accounts_receivable_aging", &get_accounts_receivable_aging);
    lib::add_command(r, "get_accounts_payable_aging", &get_accounts_payable_aging);
    lib::add_command(r, "get_income_by_customer", &get_income_by_customer);
    lib::add_command(r, "get_expense_by_vendor", &get_expense_by_vendor);
    lib::add_command(r, "get_vendor_expense_transactions", &get_vendor_expense_transactions);
    lib::add_command(r, "get_payroll_summary", &get_payroll_summary);
    lib::add_command(r, "get_custom_transaction_report", &get_custom_transaction_report);
    lib::add_command(r, "get_project_profitability", &get_project_profitability);
    lib::add_command(r, "get_profit_margin_report", &get_profit_margin_report);
}

}  // namespace qv::commands
