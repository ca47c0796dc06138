// A company file with sales tax rows written straight into its tables, for
// the report, draft and filing tests.
#pragma once

#include <string>

#include "support/ledger_company.hpp"

namespace qv::test {

// Jurisdictions: 1 "Home State" (rate 1 at 6 %, default), 2 "County" (rate 2
// at 2 %), 3 "Zero Town" (rate 3 at 0 %), 4 "Retired" (inactive, rate 4 at
// 1 %). Customer 1 has no rate, customer 2 has rate 2.
class SalesTaxBooks : public LedgerCompany {
public:
    SalesTaxBooks() {
        exec("INSERT INTO tax_jurisdictions (name, jurisdiction_type, state_code, tax_rate) VALUES "
             "('Home State', 'state', 'OH', 6), ('County', 'county', 'OH', 2), ('Zero Town', 'city', 'OH', 0);"
             "INSERT INTO tax_jurisdictions (name, tax_rate, is_active) VALUES ('Retired', 1, 0);"
             "INSERT INTO tax_rates (name, rate, is_default, jurisdiction_id) VALUES "
             "('State', 6, 1, 1), ('County', 2, 0, 2), ('Zero', 0, 0, 3), ('Old', 1, 0, 4), ('Loose', 3, 0, NULL);"
             "INSERT INTO customers (company_name, tax_rate_id) VALUES ('Walk-in', NULL), ('County Buyer', 2);");
    }
    // A posted invoice (status sent, with an entry) unless `status` says otherwise.
    std::int64_t invoice(const std::string& date, double net, double tax, int customer = 1,
                         const std::string& rate = "NULL", const std::string& status = "sent", bool posted = true) {
        const auto n = std::to_string(++count_);
        if (posted) exec("INSERT INTO journal_entries (entry_number, entry_date) VALUES ('JE-T" + n + "', '" + date + "')");
        exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, tax_amount, "
             "tax_rate_id, journal_entry_id) VALUES ('INV-" + n + "', " + std::to_string(customer) + ", '" + date +
             "', '" + date + "', '" + status + "', " + std::to_string(net + tax) + ", " + std::to_string(tax) + ", " +
             rate + ", " + (posted ? "(SELECT MAX(id) FROM journal_entries)" : "NULL") + ")");
        return scalar_int("SELECT MAX(id) FROM invoices");
    }
    void invoice_tax(std::int64_t invoice_id, int jurisdiction, double taxable, double tax, const std::string& date) {
        exec("INSERT INTO sales_tax_collected (invoice_id, jurisdiction_id, taxable_amount, tax_amount, invoice_date) "
             "VALUES (" + std::to_string(invoice_id) + ", " + std::to_string(jurisdiction) + ", " +
             std::to_string(taxable) + ", " + std::to_string(tax) + ", '" + date + "')");
    }

private:
    int count_ = 0;
};

}  // namespace qv::test
