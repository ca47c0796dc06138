/*
 * Decides who may be told of a change to a table, going by the table's name alone. The leasable
 * documents come from the lease code's own list, and the two arrays here add the tables open to
 * every user and those tied to one area. A name found in none of them has no readers.
 */
#include "boundary/notice_readers.hpp"

#include <array>

#include "boundary/leases.hpp"

namespace qv::boundary {

namespace {

// Read through any-user commands: every screen may show them.
constexpr std::array<std::string_view, 10> kSharedTables{{
    "tax_jurisdictions", "tax_rates", "company_settings", "classes", "locations", "currencies", "exchange_rates",
    "email_settings", "payment_settings", "saved_reports",
}};

// One row of the area list. The array's length is written out, so adding a row means raising it
// too; a length larger than the rows leaves entries with an empty name at the end.
struct AreaTable {
    std::string_view table;
    Area area;
};

// Tables of one area besides the leasable documents, by the area of the
// commands that read them.
constexpr std::array<AreaTable, 31> kAreaTables{{
    {"payments", Area::Sales},
    {"sales_receipts", Area::Sales},
    {"customer_contacts", Area::Sales},
    {"bill_payments", Area::Purchasing},
    {"vendor_payments", Area::Purchasing},
    {"receipts", Area::Purchasing},
    {"deposits", Area::Banking},
    {"bank_reconciliations", Area::Banking},
    {"bank_rules", Area::Banking},
    {"payroll_items", Area::Payroll},
    {"garnishments", Area::Payroll},
    {"filings", Area::Payroll},
    {"state_tax_tables", Area::Payroll},
    {"state_tax_brackets", Area::Payroll},
    {"state_suta_tables", Area::Payroll},
    {"employer_suta_rates", Area::Payroll},
    {"local_tax_definitions", Area::Payroll},
    {"local_tax_brackets", Area::Payroll},
    {"employee_local_taxes", Area::Payroll},
    {"direct_deposit_files", Area::Payroll},
    {"direct_deposit_settings", Area::Payroll},
    {"sales_tax_filings", Area::Books},
    {"sales_tax_collected", Area::Books},
    {"tax_payments", Area::Books},
    {"budgets", Area::Books},
    {"budget_items", Area::Books},
    {"budget_alerts", Area::Books},
    {"time_entries", Area::Books},
    {"mileage_entries", Area::Books},
    {"mileage_rates", Area::Books},
    {"vehicles", Area::Books},
}};

}  // namespace

std::optional<NoticeReaders> notice_readers(std::string_view table) {
    // The first match wins, so the lease list overrides the arrays. "tax_rates" gives {true,
    // Books} and "vehicles" {false, Books}: only the flag tells them apart.
    if (const auto area = table_area(table)) return NoticeReaders{false, *area};
    for (const auto t : kSharedTables)
        if (t == table) return NoticeReaders{true, Area::Books};
    for (const auto& t : kAreaTables)
        if (t.table == table) return NoticeReaders{false, t.area};
    return std::nullopt;
}

}  // namespace qv::boundary
