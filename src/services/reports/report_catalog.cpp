/*
 * Describes the data a report can be built on as constant tables: small builder functions fix the
 * flags of a field, the field arrays pair keys and labels with SQL expressions, and the source
 * table joins each array to its FROM text and conditions. The aliases are the link between them,
 * so an alias changed in a FROM text has to change in that source's expressions and conditions
 * too. The lookup functions hand out pointers into these tables, which live as long as the program
 * and are not modified after start. The schema function copies out the descriptive part and leaves
 * the SQL behind.
 */
#include "services/reports/report_catalog.hpp"

#include <array>
#include <string>

#include "db/posted_lines.hpp"
#include "repositories/ledger/home_amount_sql.hpp"
#include "repositories/projects/time_rate.hpp"

namespace qv::reports {

namespace {

using K = models::ReportFieldKind;

// A filterable field with the given flags.
constexpr ReportField text_group(std::string_view key, std::string_view label, std::string_view sql) {
    // The three flags are filterable, groupable and aggregatable, in that order. Being positional
    // and of one type, two swapped by mistake would still compile.
    return {key, label, sql, K::Text, true, true, false};
}
constexpr ReportField text_only(std::string_view key, std::string_view label, std::string_view sql) {
    return {key, label, sql, K::Text, true, false, false};
}
constexpr ReportField date_group(std::string_view key, std::string_view label, std::string_view sql) {
    return {key, label, sql, K::Date, true, true, false};
}
constexpr ReportField money(std::string_view key, std::string_view label, std::string_view sql) {
    // Can be summed but not grouped by. The Currency kind also makes a filter value parse as a
    // number before it is bound.
    return {key, label, sql, K::Currency, true, false, true};
}
constexpr ReportField number(std::string_view key, std::string_view label, std::string_view sql) {
    return {key, label, sql, K::Number, true, false, true};
}
// An amount in a document's own currency: shown and filtered, never summed
// (a sum across currencies means nothing).
constexpr ReportField own_amount(std::string_view key, std::string_view label, std::string_view sql) {
    return {key, label, sql, K::Number, true, false, false};
}

// Customer name: company name when not blank, else first and last name.
// The home currency's code, "USD" when the settings hold none.
#define QV_CATALOG_HOME_CODE_SQL \
    "(SELECT COALESCE(NULLIF(TRIM(currency_code), ''), 'USD') FROM company_settings WHERE id = 1)"

// The name parts are joined with a space and trimmed again, so a missing first name with last name
// 'Ng' gives ' Ng', then 'Ng'. With company and both names blank the result is NULL, and a
// comparison with NULL is not true, so a filter on the name, even "not equal", leaves such rows
// out.
constexpr std::string_view kCatalogCustomerName =
    "COALESCE(NULLIF(TRIM(c.company_name), ''), NULLIF(TRIM(COALESCE(c.first_name, '') || ' ' || "
    "COALESCE(c.last_name, '')), ''))";
// Same rule with a visible fallback: a ledger line's entry may have no customer, the LEFT JOIN
// then gives NULL names, and such lines group under '(none)'.
constexpr std::string_view kCatalogLedgerCustomerName =
    "COALESCE(NULLIF(TRIM(c.company_name), ''), NULLIF(TRIM(COALESCE(c.first_name, '') || ' ' || "
    "COALESCE(c.last_name, '')), ''), '(none)')";
constexpr std::string_view kCatalogEmployeeName = "(e.first_name || ' ' || e.last_name)";
// Projects are LEFT JOINed, so a row without one gets '' rather than NULL and can be found or left
// out by an ordinary comparison.
constexpr std::string_view kCatalogProjectName = "COALESCE(p.name, '')";

// Class, location, customer and vendor come from LEFT JOINs, so their placeholders keep lines that
// lack them in a named group. The description falls back from the line's own text to its entry's,
// then to ''.
constexpr std::array kTransactionFields{
    date_group("date", "Date", "je.entry_date"),
    text_group("account_number", "Account #", "a.account_number"),
    text_group("account_name", "Account", "a.name"),
    text_only("entry_number", "Entry #", "je.entry_number"),
    text_only("description", "Description", "COALESCE(NULLIF(l.description, ''), NULLIF(je.description, ''), '')"),
    text_group("source_type", "Source", "COALESCE(NULLIF(je.source_type, ''), 'manual')"),
    text_group("class", "Class", "COALESCE(cl.name, '(unclassified)')"),
    text_group("location", "Location", "COALESCE(lo.name, '(none)')"),
    text_group("customer", "Customer", kCatalogLedgerCustomerName),
    text_group("vendor", "Vendor", "COALESCE(v.company_name, '(none)')"),
    money("debit", "Debit", "l.debit_amount"),
    money("credit", "Credit", "l.credit_amount"),
};

// Paid is not read from a column but worked out as home total less home open amount, so Paid and
// Balance Due add up to Total: a total of 100 with 30 open shows 70 paid. A change to one of the
// three expressions must keep that sum. A blank currency code falls back to the home code, so
// those invoices group with the home-currency ones.
constexpr std::array kInvoiceFields{
    date_group("date", "Invoice Date", "i.invoice_date"),
    text_only("number", "Invoice #", "i.invoice_number"),
    text_group("customer", "Customer", kCatalogCustomerName),
    text_group("project", "Project / Job", kCatalogProjectName),
    text_group("status", "Status", "i.status"),
    date_group("due_date", "Due Date", "i.due_date"),
    text_group("currency", "Currency", "COALESCE(NULLIF(TRIM(i.currency_code), ''), " QV_CATALOG_HOME_CODE_SQL ")"),
    money("subtotal", "Subtotal", QV_HOME_AMOUNT_SQL("i.subtotal", "i")),
    money("tax", "Tax", QV_HOME_AMOUNT_SQL("i.tax_amount", "i")),
    money("total", "Total", QV_HOME_AMOUNT_SQL("i.total", "i")),
    money("amount_paid", "Paid", "(" QV_HOME_AMOUNT_SQL("i.total", "i") " - " QV_INVOICE_HOME_OPEN_SQL("i") ")"),
    money("balance_due", "Balance Due", QV_INVOICE_HOME_OPEN_SQL("i")),
    own_amount("total_own", "Total (invoice's currency)", "i.total"),
    own_amount("balance_due_own", "Balance Due (invoice's currency)", "i.balance_due"),
};

// Follows the invoice fields, Paid being total less open here too, with the vendor in place of the
// customer. The key "status" has a second role: a filter on it switches off the source's unvoided
// condition.
constexpr std::array kBillFields{
    date_group("date", "Bill Date", "b.bill_date"),
    text_only("number", "Bill #", "b.bill_number"),
    text_group("vendor", "Vendor", "v.company_name"),
    text_group("project", "Project / Job", kCatalogProjectName),
    text_group("status", "Status", "b.status"),
    date_group("due_date", "Due Date", "b.due_date"),
    text_group("currency", "Currency", "COALESCE(NULLIF(TRIM(b.currency_code), ''), " QV_CATALOG_HOME_CODE_SQL ")"),
    money("subtotal", "Subtotal", QV_HOME_AMOUNT_SQL("b.subtotal", "b")),
    money("tax", "Tax", QV_HOME_AMOUNT_SQL("b.tax_amount", "b")),
    money("total", "Total", QV_HOME_AMOUNT_SQL("b.total", "b")),
    money("amount_paid", "Paid", "(" QV_HOME_AMOUNT_SQL("b.total", "b") " - " QV_BILL_HOME_OPEN_SQL("b") ")"),
    money("balance_due", "Balance Due", QV_BILL_HOME_OPEN_SQL("b")),
    own_amount("total_own", "Total (bill's currency)", "b.total"),
    own_amount("balance_due_own", "Balance Due (bill's currency)", "b.balance_due"),
};

// Dividing by 60.0 rather than 60 keeps the fraction of an hour: 90 minutes is 1.5 hours, where
// integer division would give 1. Amount repeats the same hours expression times the rate, so 90
// minutes at 80 is 120; change both together. The two CASE expressions show 'No' for NULL as well
// as for 0.
constexpr std::array kTimeEntryFields{
    date_group("date", "Date", "t.entry_date"),
    text_group("project", "Project / Job", kCatalogProjectName),
    text_group("customer", "Customer", kCatalogCustomerName),
    text_only("description", "Description", "COALESCE(t.description, '')"),
    text_group("billable", "Billable", "CASE WHEN t.is_billable = 1 THEN 'Yes' ELSE 'No' END"),
    text_group("billed", "Billed", "CASE WHEN t.is_billed = 1 THEN 'Yes' ELSE 'No' END"),
    number("hours", "Hours", "(t.duration_minutes / 60.0)"),
    money("rate", "Rate", QV_TIME_ENTRY_RATE_SQL),
    money("amount", "Amount", "((t.duration_minutes / 60.0) * " QV_TIME_ENTRY_RATE_SQL ")"),
};

// The rows are paychecks, so a sum by employee or department adds up over the pay runs in range.
// Status is that of the pay run, not of the employee. Employer taxes add four columns, and a NULL
// in one of them would make the whole sum NULL.
constexpr std::array kPayrollFields{
    date_group("pay_date", "Pay Date", "pr.pay_date"),
    date_group("period_end", "Period End", "pr.pay_period_end"),
    text_group("employee", "Employee", kCatalogEmployeeName),
    text_group("department", "Department", "COALESCE(e.department, '')"),
    text_group("job_title", "Job Title", "COALESCE(e.job_title, '')"),
    text_group("status", "Pay Run Status", "pr.status"),
    number("regular_hours", "Regular Hours", "pi.regular_hours"),
    number("overtime_hours", "Overtime Hours", "pi.overtime_hours"),
    money("gross_pay", "Gross Pay", "pi.gross_pay"),
    money("federal_tax", "Federal Tax", "pi.federal_tax"),
    money("state_tax", "State Tax", "pi.state_tax"),
    money("social_security", "Social Security", "pi.social_security"),
    money("medicare", "Medicare", "pi.medicare"),
    money("total_deductions", "Total Deductions", "pi.total_deductions"),
    money("net_pay", "Net Pay", "pi.net_pay"),
    money("employer_taxes", "Employer Taxes",
          "(pi.employer_social_security + pi.employer_medicare + pi.employer_futa + pi.employer_suta)"),
};

// The hire date is the source's date field, and a missing one becomes '', which sorts before a
// written date. With a start date such an employee drops out ('' >= '2024-01-01' is false); with
// just an end date they stay in ('' <= '2024-12-31' is true).
constexpr std::array kEmployeeFields{
    text_group("name", "Name", kCatalogEmployeeName),
    text_only("employee_number", "Employee #", "COALESCE(e.employee_number, '')"),
    text_group("department", "Department", "COALESCE(e.department, '')"),
    text_group("job_title", "Job Title", "COALESCE(e.job_title, '')"),
    text_group("employment_type", "Employment Type", "COALESCE(e.employment_type, '')"),
    text_group("pay_type", "Pay Type", "COALESCE(e.pay_type, '')"),
    money("pay_rate", "Pay Rate", "e.pay_rate"),
    text_group("pay_frequency", "Pay Frequency", "COALESCE(e.pay_frequency, '')"),
    text_group("state", "State", "COALESCE(e.state, '')"),
    date_group("hire_date", "Hire Date", "COALESCE(e.hire_date, '')"),
    text_group("status", "Status", "CASE WHEN e.is_active = 1 THEN 'Active' ELSE 'Inactive' END"),
};

// The date field must be the key of a field in the same source, or a query with a date range is
// refused. Conditions are joined with AND and without added parentheses, so one holding a
// top-level OR must bring its own. A join that could match several rows would repeat the main
// table's rows and inflate sums. An inner JOIN drops rows without a partner, so use LEFT JOIN
// where the link is optional. Sources that leave out the last member get no unvoided condition:
// employees, for one, lists inactive people too.
const std::array<ReportDataSource, 6> kReportSources{{
    {"transactions", "Transactions (General Ledger)", "Every posted journal line — the raw double-entry ledger.",
     "journal_entry_lines l JOIN journal_entries je ON je.id = l.journal_entry_id JOIN accounts a ON a.id = "
     "l.account_id LEFT JOIN classes cl ON cl.id = l.class_id LEFT JOIN locations lo ON lo.id = l.location_id "
     "LEFT JOIN customers c ON c.id = je.customer_id LEFT JOIN vendors v ON v.id = je.vendor_id",
     "date", QV_SQL_ENTRY_POSTED(je), kTransactionFields},
    {"invoices", "Invoices", "Customer invoices with customer and project.",
     "invoices i JOIN customers c ON c.id = i.customer_id LEFT JOIN projects p ON p.id = i.project_id", "date", "",
     kInvoiceFields, "i.status <> 'void'"},
    {"bills", "Bills / Expenses", "Vendor bills with vendor and project.",
     "bills b JOIN vendors v ON v.id = b.vendor_id LEFT JOIN projects p ON p.id = b.project_id", "date", "",
     kBillFields, "b.status <> 'void'"},
    {"time_entries", "Time Entries", "Logged time with project, customer, hours and value.",
     "time_entries t LEFT JOIN projects p ON p.id = t.project_id LEFT JOIN customers c ON c.id = t.customer_id",
     "date", "", kTimeEntryFields},
    {"payroll", "Payroll", "Per-employee paychecks: hours, gross, taxes, deductions and net pay.",
     "payroll_items pi JOIN pay_runs pr ON pr.id = pi.pay_run_id JOIN employees e ON e.id = pi.employee_id",
     "pay_date", "", kPayrollFields, "pr.status = 'processed' AND pr.voids_run_id IS NULL"},
    {"employees", "Employees", "Your employee roster: department, role, pay rate and status.", "employees e",
     "hire_date", "", kEmployeeFields},
}};

}  // namespace

std::span<const ReportDataSource> report_sources() { return kReportSources; }

// A linear search where the first match wins, so a second source with the same key could not be
// reached. The pointer leads into the constant table; callers don't free it.
const ReportDataSource* find_source_by_key(std::string_view key) {
    for (const auto& s : kReportSources) {
        if (s.key == key) return &s;
    }
    return nullptr;
}

// The result points into the constant field array that the span views, not into `source` itself,
// so it stays valid after a copied source is gone.
const ReportField* find_field_by_key(const ReportDataSource& source, std::string_view key) {
    for (const auto& f : source.fields) {
        if (f.key == key) return &f;
    }
    return nullptr;
}

// Looks at the key alone, so the answer is the same in whichever source the field appears. A new
// field keyed "customer" or "vendor" gets the lookup without further work.
std::string_view report_field_lookup(std::string_view field_key) {
    if (field_key == "customer") return "customers";
    if (field_key == "vendor") return "vendors";
    return {};
}

// Copies the views into owned strings, so the reply does not depend on the tables. Sources and
// fields keep their table order.
std::vector<models::ReportBuilderSource> report_builder_schema() {
    std::vector<models::ReportBuilderSource> out;
    out.reserve(kReportSources.size());
    for (const auto& s : kReportSources) {
        models::ReportBuilderSource src{std::string(s.key), std::string(s.label), std::string(s.description),
                                        std::string(s.date_field), {}};
        for (const auto& f : s.fields) {
            models::ReportBuilderField bf{std::string(f.key), std::string(f.label), f.kind, f.filterable,
                                          f.groupable,        f.aggregatable,       std::nullopt};
            // The lookup stays unset, not an empty string, for fields that have none.
            if (auto l = report_field_lookup(f.key); !l.empty()) bf.lookup = std::string(l);
            src.fields.push_back(std::move(bf));
        }
        out.push_back(std::move(src));
    }
    return out;
}

}  // namespace qv::reports
