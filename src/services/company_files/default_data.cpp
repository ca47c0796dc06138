#include "services/company_files/default_data.hpp"

#include "services/audit/bulk_audit.hpp"
#include "services/payroll_tax/default_tax_tables.hpp"

namespace qv::company_files {

namespace {

// What the seed writes into new books.
constexpr std::string_view kSeededTables[] = {"state_tax_tables", "state_suta_tables", "employer_suta_rates"};

}  // namespace

Status seed_default_data(db::Database& db) {
    const ledger::BulkAudit audit(db, ledger::kSourceNewCompany, kSeededTables);
    if (!audit.ok()) return audit.ok();
    return payroll_tax::seed_builtin_tax_tables(db);
}

}  // namespace qv::company_files
