// Argument records of the LAN host's payroll tax table commands (local taxes,
// state tables, templates, workers' compensation classes). Reading checks only
// JSON types; the services check that the ids name stored rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/payroll_tax/local_tax.hpp"
#include "models/payroll_tax/payroll_tax_settings.hpp"

namespace qv::models {

// get_local_tax_brackets.
struct LocalTaxArgs {
    std::int64_t local_tax_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(LocalTaxArgs);

// get_state_tax_brackets.
struct TableArgs {
    std::int64_t table_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(TableArgs);

// get_tax_table_template.
struct TaxTypeArgs {
    std::string tax_type;  // required
};
QV_JSON_RECORD_DECLARE(TaxTypeArgs);

// save_local_tax_brackets: the brackets replace the tax's stored ones; an
// empty list leaves the tax without brackets.
struct BracketsArgs {
    std::int64_t local_tax_id = 0;          // required
    std::vector<LocalTaxBracket> brackets;  // required
};
QV_JSON_RECORD_DECLARE(BracketsArgs);

// save_workers_comp_class.
struct WorkersCompClassArgs {
    WorkersCompClass workers_comp_class;  // key "class", required
};
QV_JSON_RECORD_DECLARE(WorkersCompClassArgs);

}  // namespace qv::models
