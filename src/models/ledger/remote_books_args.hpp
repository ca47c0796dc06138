// Argument records of the LAN host's books and reports commands that carry a
// form, dates or a filter of their own. Reading checks only JSON types; dates
// are checked by the services.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"
#include "models/audit/audit_filter.hpp"

namespace qv::models {

// get_tax_line_mappings, accept_tax_line_suggestions: the tax form meant.
struct FormArgs {
    std::string form;  // required
};
QV_JSON_RECORD_DECLARE(FormArgs);

// get_tax_form: none asks for the company's own form.
struct TaxFormArgs {
    std::optional<std::string> form;
};
QV_JSON_RECORD_DECLARE(TaxFormArgs);

// set_account_tax_line: none clears the account's line.
struct SetTaxLineArgs {
    std::int64_t account_id = 0;       // required
    std::string form;                  // required
    std::optional<std::string> line;
};
QV_JSON_RECORD_DECLARE(SetTaxLineArgs);

// get_comparative_profit_loss.
struct ComparativePlArgs {
    std::string start_date;             // required
    std::string end_date;               // required
    std::string mode;                   // required
    std::optional<std::string> basis;   // none: "accrual"
    std::optional<std::int64_t> class_id;
};
QV_JSON_RECORD_DECLARE(ComparativePlArgs);

// get_custom_transaction_report.
struct CustomTransactionArgs {
    std::string start_date;  // required
    std::string end_date;    // required
    std::optional<std::int64_t> account_id;
    std::optional<std::string> source_type;
    std::optional<std::string> group_by;
};
QV_JSON_RECORD_DECLARE(CustomTransactionArgs);

// get_audit_log (administrator): an empty filter selects every row.
struct AuditArgs {
    AuditFilter filter;  // required
};
QV_JSON_RECORD_DECLARE(AuditArgs);

// One civil date ("%Y-%m-%d"), e.g. get_current_mileage_rate.
struct DateArgs {
    std::string date;  // required
};
QV_JSON_RECORD_DECLARE(DateArgs);

}  // namespace qv::models
