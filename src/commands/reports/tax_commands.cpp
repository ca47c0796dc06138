// The tax screens' commands: the return definitions, the account-to-line
// assignments with their proposals, and the tax summary of a period. Each is
// one service call of the ledger's tax services.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/command_binding.hpp"
#include "models/reports/tax_form.hpp"
#include "services/ledger/tax_forms.hpp"
#include "services/ledger/tax_line_mappings.hpp"
#include "services/ledger/tax_summary.hpp"

namespace qv::commands {

namespace {

// Without `form` the company's default return; a given one (even "") as it is.
Result<models::TaxForm> get_tax_form(db::Database& db, lib::Arg<"form", std::optional<std::string>> form) {
    return ledger::tax_form_definition(form->has_value() ? **form : ledger::default_tax_form(db));
}

Result<std::vector<models::TaxLineMapping>> get_tax_line_mappings(db::Database& db,
                                                                  lib::Arg<"form", std::string> form) {
    return ledger::list_tax_line_mappings(db, *form);
}

// A missing, null or blank `line` clears the account's line.
Status set_account_tax_line(db::Database& db, lib::Arg<"accountId", std::int64_t> account_id,
                            lib::Arg<"form", std::string> form, lib::Arg<"line", std::optional<std::string>> line) {
    return ledger::save_account_tax_line(db, *account_id, *form, *line);
}

Result<std::int64_t> accept_tax_line_suggestions(db::Database& db, lib::Arg<"form", std::string> form) {
    return ledger::apply_tax_line_suggestions(db, *form);
}

// `basis` defaults to "accrual"; only exactly "cash" selects the cash basis.
Result<models::TaxSummary> get_tax_summary(db::Database& db, lib::Arg<"form", std::string> form,
                                           lib::DateArg<"startDate"> start, lib::DateArg<"endDate"> end,
                                           lib::Arg<"basis", std::optional<std::string>> basis) {
    return ledger::compute_tax_summary(db, *form, *start, *end, basis->value_or("accrual"));
}

}  // namespace

void register_tax_report_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_tax_form", &get_tax_form);
    lib::add_command(r, "get_tax_line_mappings", &get_tax_line_mappings);
    lib::add_command(r, "set_account_tax_line", &set_account_tax_line);
    lib::add_command(r, "accept_tax_line_suggestions", &accept_tax_line_suggestions);
    lib::add_command(r, "get_tax_summary", &get_tax_summary);
}

}  // namespace qv::commands
