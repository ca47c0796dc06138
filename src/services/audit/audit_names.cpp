/*
 * Turns raw audit rows into entries a screen can show, adding the record's name, its currency and
 * the names of records its logged values point at. query_audit_trail fetches the rows and
 * describe_audit_entries walks them under one connection lock, asking a Names object that looks up
 * SQL by table and remembers the answers for that call. Names come from the tables as they are
 * now, not as they were when the row was logged. A name that can't be found is left out and never
 * fails the call.
 */
#include "services/audit/audit_names.hpp"

#include <map>
#include <string_view>
#include <utility>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "json/record.hpp"
#include "services/audit/bulk_audit.hpp"
#include "services/ledger/entry_names.hpp"
#include "util/dates.hpp"

namespace qv::audit {

QV_JSON_RECORD(AuditReference,
               field("field", &Self::field),
               field("name", &Self::name));

QV_JSON_RECORD(AuditTrailEntry,
               field("id", &Self::id),
               field("table_name", &Self::table_name),
               field("record_id", &Self::record_id),
               field("action", &Self::action),
               field("old_values", &Self::old_values),
               field("new_values", &Self::new_values),
               field("user_id", &Self::user_id),
               field("timestamp", &Self::timestamp),
               field("record_name", &Self::record_name),
               field("currency_code", &Self::currency_code),
               field("references", &Self::references),
               field("source", &Self::source));

namespace {

// The company name if it isn't blank, else first and last name, else NULL. With only the first
// name "Ann" the joined text is "Ann ", which the outer TRIM cuts to "Ann"; with both missing it
// is a single space, which becomes NULL. Any query using this must give customers the alias c.
constexpr const char* kCustomerName =
    "COALESCE(NULLIF(TRIM(c.company_name), ''), NULLIF(TRIM(COALESCE(c.first_name, '') || ' ' || "
    "COALESCE(c.last_name, '')), ''))";

// How a record of a table is named on the screens, and the currency its
// amounts are in: SQL over the row `?1`, each answering one text or NULL.
struct Naming {
    std::string_view table;
    // A view, as are the other members, so the text behind it must live as long as the table in
    // naming_of: a literal or a static string.
    std::string_view name_sql;
    std::string_view currency_sql;  // empty: the home currency
};

// Answers null for a table with no row here, and its records then show neither name nor currency.
// The pointer stays valid for the whole run because the table is static. The two customer texts
// are declared first since the table's views point into them.
const Naming* naming_of(std::string_view table) {
    static const std::string customer_name = std::string("SELECT ") + kCustomerName + " FROM customers c WHERE c.id = ?1";
    static const std::string recurring_invoice_name = std::string("SELECT ") + kCustomerName +
                                                      " FROM recurring_invoices r JOIN customers c ON c.id = "
                                                      "r.customer_id WHERE r.id = ?1";
    // In SQL, joining text with NULL gives NULL, so a missing required part drops the whole name,
    // while optional parts are wrapped in COALESCE together with their separator. A time entry of
    // 2026-11-05 without a description is thus named by its day alone, with no trailing ": ". Days
    // are left in stored form, since Names::text rewrites them for the screen. Each query must
    // take the record id as ?1 and answer one column.
    static const Naming kNamings[] = {
        // Its name is worked out by Names::entry_name; listed for its currency (the home one).
        {"journal_entries", "SELECT entry_number FROM journal_entries WHERE id = ?1", ""},
        {"invoices", "SELECT invoice_number FROM invoices WHERE id = ?1",
         "SELECT currency_code FROM invoices WHERE id = ?1"},
        {"bills", "SELECT bill_number FROM bills WHERE id = ?1", "SELECT currency_code FROM bills WHERE id = ?1"},
        {"payments",
         "SELECT i.invoice_number || ' on ' || p.payment_date FROM payments p JOIN invoices i ON i.id = p.invoice_id "
         "WHERE p.id = ?1",
         "SELECT i.currency_code FROM payments p JOIN invoices i ON i.id = p.invoice_id WHERE p.id = ?1"},
        {"bill_payments",
         "SELECT b.bill_number || ' on ' || p.payment_date FROM bill_payments p JOIN bills b ON b.id = p.bill_id "
         "WHERE p.id = ?1",
         "SELECT b.currency_code FROM bill_payments p JOIN bills b ON b.id = p.bill_id WHERE p.id = ?1"},
        {"estimates", "SELECT estimate_number FROM estimates WHERE id = ?1", ""},
        {"sales_orders", "SELECT order_number FROM sales_orders WHERE id = ?1", ""},
        {"purchase_orders", "SELECT po_number FROM purchase_orders WHERE id = ?1", ""},
        {"customers", customer_name, ""},
        {"vendors", "SELECT NULLIF(TRIM(company_name), '') FROM vendors WHERE id = ?1", ""},
        {"accounts", "SELECT account_number || ' - ' || name FROM accounts WHERE id = ?1", ""},
        {"bank_accounts", "SELECT name FROM bank_accounts WHERE id = ?1", ""},
        {"employees",
         "SELECT NULLIF(TRIM(COALESCE(first_name, '') || ' ' || COALESCE(last_name, '')), '') FROM employees "
         "WHERE id = ?1",
         ""},
        {"products", "SELECT name FROM products WHERE id = ?1", ""},
        {"services", "SELECT name FROM services WHERE id = ?1", ""},
        {"projects", "SELECT name FROM projects WHERE id = ?1", ""},
        {"classes", "SELECT name FROM classes WHERE id = ?1", ""},
        {"locations", "SELECT name FROM locations WHERE id = ?1", ""},
        {"pay_runs",
         "SELECT CASE run_type WHEN 'off_cycle' THEN 'Off-cycle pay run of ' ELSE 'Pay run of ' END || pay_date "
         "FROM pay_runs WHERE id = ?1",
         ""},
        {"customer_contacts", "SELECT name FROM customer_contacts WHERE id = ?1", ""},
        {"tax_rates", "SELECT name FROM tax_rates WHERE id = ?1", ""},
        {"tax_jurisdictions", "SELECT name FROM tax_jurisdictions WHERE id = ?1", ""},
        {"recurring_bills", "SELECT name FROM recurring_bills WHERE id = ?1", ""},
        {"vehicles", "SELECT name FROM vehicles WHERE id = ?1", ""},
        {"saved_reports", "SELECT name FROM saved_reports WHERE id = ?1", ""},
        {"budgets", "SELECT name FROM budgets WHERE id = ?1", ""},
        {"mileage_entries", "SELECT entry_date || ': ' || purpose FROM mileage_entries WHERE id = ?1", ""},
        {"time_entries",
         "SELECT entry_date || COALESCE(': ' || NULLIF(TRIM(description), ''), '') FROM time_entries WHERE id = ?1", ""},
        {"customer_credits", "SELECT credit_number FROM customer_credits WHERE id = ?1", ""},
        {"vendor_credits", "SELECT credit_number FROM vendor_credits WHERE id = ?1", ""},
        {"recurring_invoices", recurring_invoice_name, ""},
        {"recurring_journal_entries", "SELECT name FROM recurring_journal_entries WHERE id = ?1", ""},
        {"fixed_assets", "SELECT name FROM fixed_assets WHERE id = ?1", ""},
        {"bank_rules", "SELECT name FROM bank_rules WHERE id = ?1", ""},
        {"import_profiles", "SELECT name FROM import_profiles WHERE id = ?1", ""},
        {"garnishments",
         "SELECT NULLIF(TRIM(COALESCE(e.first_name, '') || ' ' || COALESCE(e.last_name, '')), '') || ': ' || "
         "CASE g.garnishment_type WHEN 'child_support' THEN 'Child support' WHEN 'creditor' THEN 'Creditor' "
         "WHEN 'tax_levy' THEN 'Tax levy' WHEN 'student_loan' THEN 'Student loan' ELSE 'Other' END || "
         "COALESCE(' ' || NULLIF(TRIM(g.description), ''), '') FROM garnishments g JOIN employees e ON e.id = "
         "g.employee_id WHERE g.id = ?1",
         ""},
        {"sales_receipts", "SELECT receipt_number FROM sales_receipts WHERE id = ?1", ""},
        {"received_payments", "SELECT receipt_number FROM received_payments WHERE id = ?1", ""},
        {"vendor_payments", "SELECT payment_number FROM vendor_payments WHERE id = ?1", ""},
        {"deposits",
         "SELECT COALESCE(NULLIF(TRIM(deposit_number), ''), 'Deposit of ' || deposit_date) FROM deposits WHERE id = ?1",
         ""},
        {"bank_reconciliations",
         "SELECT b.name || ' to ' || r.statement_date FROM bank_reconciliations r JOIN bank_accounts b ON b.id = "
         "r.bank_account_id WHERE r.id = ?1",
         ""},
        {"receipts", "SELECT COALESCE(NULLIF(TRIM(original_name), ''), file_name) FROM receipts WHERE id = ?1", ""},
        {"attachments", "SELECT COALESCE(NULLIF(TRIM(original_name), ''), file_name) FROM attachments WHERE id = ?1", ""},
        {"currencies", "SELECT code || ' - ' || name FROM currencies WHERE id = ?1", ""},
        {"mileage_rates", "SELECT 'Rate from ' || effective_date FROM mileage_rates WHERE id = ?1", ""},
        {"local_tax_definitions", "SELECT name FROM local_tax_definitions WHERE id = ?1", ""},
        {"workers_comp_classes",
         "SELECT code || COALESCE(' - ' || NULLIF(TRIM(description), ''), '') FROM workers_comp_classes WHERE id = ?1", ""},
        {"state_tax_tables", "SELECT state_code || ' ' || tax_year FROM state_tax_tables WHERE id = ?1", ""},
        {"state_suta_tables", "SELECT state_code || ' ' || tax_year FROM state_suta_tables WHERE id = ?1", ""},
        {"employer_suta_rates", "SELECT state_code || ' ' || tax_year FROM employer_suta_rates WHERE id = ?1", ""},
        {"prior_payroll",
         "SELECT NULLIF(TRIM(COALESCE(e.first_name, '') || ' ' || COALESCE(e.last_name, '')), '') || ', ' || "
         "p.tax_year FROM prior_payroll p JOIN employees e ON e.id = p.employee_id WHERE p.id = ?1",
         ""},
        {"tax_payments", "SELECT tax_type || ' paid ' || payment_date FROM tax_payments WHERE id = ?1", ""},
        {"sales_tax_filings",
         "SELECT j.name || ', ' || f.period_start || ' to ' || f.period_end FROM sales_tax_filings f JOIN "
         "tax_jurisdictions j ON j.id = f.jurisdiction_id WHERE f.id = ?1",
         ""},
        {"budget_items",
         "SELECT a.account_number || ' - ' || a.name || ', ' || i.period_start || ' to ' || i.period_end FROM "
         "budget_items i JOIN accounts a ON a.id = i.account_id WHERE i.id = ?1",
         ""},
        {"users", "SELECT COALESCE(NULLIF(TRIM(display_name), ''), login) FROM users WHERE id = ?1", ""},
        {"qbwc_connections", "SELECT app_name FROM qbwc_connections WHERE id = ?1", ""},
        {"simplefin_account_mappings",
         "SELECT simplefin_account_name FROM simplefin_account_mappings WHERE id = ?1", ""},
        {"invoice_payment_links",
         "SELECT i.invoice_number FROM invoice_payment_links l JOIN invoices i ON i.id = l.invoice_id WHERE l.id = ?1",
         "SELECT i.currency_code FROM invoice_payment_links l JOIN invoices i ON i.id = l.invoice_id WHERE l.id = ?1"},
        {"exchange_rates",
         "SELECT from_currency_code || ' to ' || to_currency_code || ' on ' || effective_date FROM exchange_rates "
         "WHERE id = ?1",
         ""},
    };
    for (const auto& n : kNamings)
        if (n.table == table) return &n;
    return nullptr;
}

// The table an id field of logged values points at ("invoice_id" -> invoices).
std::string_view table_of_field(std::string_view field) {
    // Several fields may share a table, as the account fields do. Every table on the right has a
    // row in naming_of, and a new pair needs one too, or its references will never get a name. A
    // field not listed gives an empty view, which add_references takes as "not a reference".
    static constexpr std::pair<std::string_view, std::string_view> kFields[] = {
        {"invoice_id", "invoices"},       {"bill_id", "bills"},
        {"journal_entry_id", "journal_entries"}, {"customer_id", "customers"},
        {"vendor_id", "vendors"},         {"account_id", "accounts"},
        {"bank_account_id", "bank_accounts"}, {"ledger_account_id", "accounts"},
        {"deposit_account_id", "accounts"}, {"income_account_id", "accounts"},
        {"expense_account_id", "accounts"}, {"payment_account_id", "accounts"},
        {"employee_id", "employees"},     {"product_id", "products"},
        {"service_id", "services"},       {"project_id", "projects"},
        {"class_id", "classes"},          {"location_id", "locations"},
        {"estimate_id", "estimates"},     {"sales_order_id", "sales_orders"},
        {"purchase_order_id", "purchase_orders"}, {"pay_run_id", "pay_runs"},
        {"jurisdiction_id", "tax_jurisdictions"}, {"tax_rate_id", "tax_rates"},
    };
    for (const auto& [f, t] : kFields)
        if (f == field) return t;
    return {};
}

std::optional<std::int64_t> integer_of(const json::Value& v) {
    if (const auto* i = v.signed_if()) return *i;
    // The bound keeps the cast from turning a huge unsigned value into a negative id. Values that
    // aren't integers, such as null or text, give no id and so no reference.
    if (const auto* u = v.unsigned_if(); u && *u <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(*u);
    return std::nullopt;
}

// A name with every stored day in it ("2026-11-05") as the screens write it
// ("Nov 5, 2026"); other text unchanged.
std::string with_screen_dates(std::string text) {
    // Answers false past the end of the text, so the test below can look ahead without checking
    // the length for each digit.
    const auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // Matches four digits, "-", two digits, "-", two digits, with no digit on either side. In
        // "INV-7 on 2026-11-05" it matches at the "2" of the year; in "12026-11-05" or
        // "2026-11-051" it never does, so longer digit runs in document numbers stay as they are.
        const bool starts = (i == 0 || !digit(i - 1)) && digit(i) && digit(i + 1) && digit(i + 2) && digit(i + 3) &&
                            i + 4 < text.size() && text[i + 4] == '-' && digit(i + 5) && digit(i + 6) &&
                            i + 7 < text.size() && text[i + 7] == '-' && digit(i + 8) && digit(i + 9) && !digit(i + 10);
        if (starts) {
            out += dates::display_date(std::string_view(text).substr(i, 10));
            // Steps over the whole day just rewritten, so its characters are neither copied nor
            // tested again.
            i += 10;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Answers each (sql, id) once per call.
class Names {
public:
    // Keeps only a reference and takes no lock itself: the caller must hold the connection for as
    // long as this object is used.
    explicit Names(db::Connection& c) : c_(c) {}

    // The key includes the SQL because the same id is asked for different things: invoice 7 has
    // one cached answer for its number and another for its currency. An empty statement stands for
    // the home currency and answers nothing without a query.
    std::optional<std::string> text(std::string_view sql, std::int64_t id) {
        if (sql.empty()) return std::nullopt;
        auto key = std::make_pair(std::string(sql), id);
        if (auto it = cache_.find(key); it != cache_.end()) return it->second;
        auto r = c_.query_optional(sql, [](db::Stmt& st) { return st.get_optional_text(0); }, id);
        std::optional<std::string> out;
        // Four things must hold for an answer: the query worked, it found a row, the column isn't
        // NULL, and the text isn't empty. Otherwise the result is no name.
        if (r && *r && **r && !(**r)->empty()) out = with_screen_dates(***r);
        // Misses and failed queries are remembered too, so a deleted record that appears in many
        // rows is looked up once.
        cache_.emplace(std::move(key), out);
        return out;
    }

    std::optional<std::string> record_name(std::string_view table, std::int64_t id) {
        // Must come before the table lookup: naming_of also lists journal_entries, and its plain
        // entry_number query would otherwise supply the name.
        if (table == "journal_entries") return entry_name(id);
        const Naming* n = naming_of(table);
        return n ? text(n->name_sql, id) : std::nullopt;
    }

    // An entry as the journal's screens name it: a person's number as it is,
    // else what it posts and its day (a number the program made is a key).
    std::optional<std::string> entry_name(std::int64_t id) {
        // Has its own cache keyed by id alone, because the name is composed from three columns by
        // ledger::entry_name and not answered by a single SQL text. COALESCE in the query turns
        // NULL columns into empty text before they are read.
        if (auto it = entries_.find(id); it != entries_.end()) return it->second;
        auto r = c_.query_optional(
            "SELECT COALESCE(entry_number, ''), COALESCE(source_type, ''), COALESCE(entry_date, '') "
            "FROM journal_entries WHERE id = ?1",
            [](db::Stmt& st) { return ledger::entry_name(st.get_text(0), st.get_text(1), st.get_text(2)); }, id);
        std::optional<std::string> out;
        if (r && *r && !(*r)->empty()) out = std::move(**r);
        entries_.emplace(id, out);
        return out;
    }

private:
    db::Connection& c_;
    // A stored nullopt means "asked, no name", which differs from a key that isn't there. Both
    // maps last as long as this object, which is one describe_audit_entries call, so a renamed
    // record shows its new name at the next call.
    std::map<std::pair<std::string, std::int64_t>, std::optional<std::string>> cache_;
    std::map<std::int64_t, std::optional<std::string>> entries_;
};

// The id fields of one logged value text, named; each field once.
void add_references(Names& names, const std::optional<std::string>& values, std::vector<AuditReference>& out) {
    if (!values || values->empty()) return;
    auto parsed = json::parse(*values);
    // Text that doesn't parse, or isn't an object, adds no references; the entry still carries the
    // raw text.
    if (!parsed || !parsed->is_object()) return;
    for (const auto& member : *parsed->object_if()) {
        const std::string_view table = table_of_field(member.key);
        if (table.empty()) continue;
        const auto id = integer_of(member.value);
        if (!id) continue;
        bool seen = false;
        // The first named value of a field wins. If an update moves customer_id from 5 to 8, the
        // old values are read first and customer 5 is named; the 8 is then skipped as seen.
        for (const auto& r : out) seen = seen || r.field == member.key;
        if (seen) continue;
        // A field is added only when its name is found, so if customer 5 no longer exists, the
        // field isn't marked as seen and the new values can still supply customer 8.
        if (auto name = names.record_name(table, *id)) out.push_back({member.key, *name});
    }
}

}  // namespace

// Gives one entry per row, in the order received. The lock is held for the whole loop because
// Names queries through this connection for each row.
std::vector<AuditTrailEntry> describe_audit_entries(db::Database& db, const std::vector<AuditLogEntry>& rows) {
    auto guard = db::lock_connection(db);
    Names names(guard.conn());
    std::vector<AuditTrailEntry> out;
    out.reserve(rows.size());
    for (const auto& r : rows) {
        // The entry's user_id and source both come from the actor read out of the stored user_id,
        // so the text shown may differ from the one in the log.
        auto actor = ledger::read_audit_actor(r.user_id);
        // Filled by position, so this list must follow the member order of AuditTrailEntry. The
        // two nullopts and the empty braces are the name, currency and references set below.
        AuditTrailEntry e{r.id,        r.table_name,  r.record_id,  r.action, r.old_values,           r.new_values,
                          std::move(actor.user), r.timestamp, std::nullopt, std::nullopt, {}, std::move(actor.source)};
        e.record_name = names.record_name(r.table_name, r.record_id);
        // Empty both for a table in the home currency and for one that naming_of doesn't list.
        if (const Naming* n = naming_of(r.table_name)) e.currency_code = names.text(n->currency_sql, r.record_id);
        // Old values go before new ones, and this order decides which name a changed field shows.
        add_references(names, r.old_values, e.references);
        add_references(names, r.new_values, e.references);
        out.push_back(std::move(e));
    }
    return out;
}

std::expected<std::vector<AuditTrailEntry>, std::string> query_audit_trail(db::Database& db,
                                                                          const AuditFilter& filter) {
    // query_audit_log gives up its lock when it returns, and describe_audit_entries takes it
    // again. The rows are copies, so a prune in between doesn't affect them, but a record renamed
    // in between appears under its new name.
    auto rows = query_audit_log(db, filter);
    if (!rows) return std::unexpected(std::move(rows.error()));
    return describe_audit_entries(db, *rows);
}

}  // namespace qv::audit
