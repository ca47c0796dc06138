// The front end's commands on tax jurisdictions, collected sales tax and
// sales tax filings. None writes an audit row.
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

// Registers get_tax_jurisdictions, get_tax_jurisdiction,
// create_tax_jurisdiction, update_tax_jurisdiction, delete_tax_jurisdiction,
// record_sales_tax_collected, get_sales_tax_collected_by_period,
// get_sales_tax_filings, get_sales_tax_filing, create_sales_tax_filing,
// update_sales_tax_filing, delete_sales_tax_filing,
// mark_sales_tax_filing_filed, mark_sales_tax_filing_paid,
// generate_sales_tax_filing_report, get_sales_tax_report and
// get_upcoming_sales_tax_filings.
void register_sales_tax_commands(lib::CommandRegistry& registry);

namespace sales_tax_detail {
void register_jurisdiction_commands(lib::CommandRegistry& registry);
void register_filing_commands(lib::CommandRegistry& registry);
}  // namespace sales_tax_detail

}  // namespace qv::commands
