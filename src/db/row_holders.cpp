/*
 * Finds which kinds of records still refer to a row through foreign keys, and words a refusal to
 * delete it. refuse_held_row asks kinds_holding_row for the kinds and, when there are some, has
 * held_row_refusal build the sentence. The links are read from the schema at each call, so a new
 * table with such a key is covered as it stands, and needs a kKindWords entry only when its name
 * reads badly. Nothing here writes to the database.
 */
#include "db/row_holders.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "db/connection.hpp"

namespace qv::db {

namespace {

// Names that pass can be put into SQL text without escaping. Empty names and capitals fail.
bool plain_name(std::string_view name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
    });
}

// Tables whose name does not read as the kind of record a person knows.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kKindWords{{
    {"invoice_line_items", "invoices"},
    {"estimate_line_items", "estimates"},
    {"purchase_order_line_items", "purchase orders"},
    {"bill_line_items", "bills"},
    {"sales_order_line_items", "sales orders"},
    {"sales_receipt_lines", "sales receipts"},
    {"customer_credit_lines", "customer credits"},
    {"vendor_credit_lines", "vendor credits"},
    {"journal_entry_lines", "journal entries"},
    {"budget_items", "budgets"},
    {"deposit_fees", "deposits"},
    {"payroll_item_splits", "paychecks"},
    {"employee_pay_lines", "employees' pay lines"},
    {"direct_deposit_files", "direct-deposit files"},
    {"customer_contacts", "contacts"},
    {"form_1099_accounts", "1099 settings"},
}};

// A table not listed above is worded by its own name: "sales_receipts" gives "sales receipts".
std::string table_words(std::string_view table) {
    for (const auto& [name, words] : kKindWords)
        if (name == table) return std::string(words);
    std::string out(table);
    std::replace(out.begin(), out.end(), '_', ' ');
    return out;
}

// The kind of the holding rows of `holder`: a vendor credit kept as a
// prepayment is a prepayment; a table's own rows (a parent column) are its
// sub-records.
Result<std::vector<std::string>> kinds_of_rows(Connection& c, std::string_view table, std::string_view holder,
                                               std::string_view column, std::int64_t id) {
    // SQL can't bind a table or column name, so these two, read from the schema, are quoted into
    // the text; the id is bound.
    const std::string where = " FROM \"" + std::string(holder) + "\" WHERE \"" + std::string(column) + "\" = ?1";
    if (holder == "vendor_credits") {
        auto r = c.query_all("SELECT DISTINCT CASE WHEN COALESCE(is_prepayment, 0) <> 0 THEN 'prepayments' ELSE "
                             "'vendor credits' END" + where,
                             [](Stmt& st) { return st.get_text(0); }, id);
        if (!r) return fail(AppError::from_sqlite(r.error()));
        // Descending order puts "vendor credits" before "prepayments", whichever row SQLite
        // returned first.
        std::sort(r->begin(), r->end(), [](const auto& a, const auto& b) { return a > b; });
        return std::move(*r);
    }
    auto held = c.query_row("SELECT EXISTS (SELECT 1" + where + ")", [](Stmt& st) { return st.get_int64(0) != 0; },
                            id);
    if (!held) return fail(AppError::from_sqlite(held.error()));
    if (!*held) return std::vector<std::string>{};
    // A row of accounts held by a child account gives "sub-accounts".
    if (holder == table) return std::vector<std::string>{"sub-" + table_words(table)};
    return std::vector<std::string>{table_words(holder)};
}

// One part stands alone, two give "a and b", three give "a, b and c"; none gives an empty string.
std::string joined_in_words(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return out;
}

// "Vendor" -> "vendor"; "SUTA rate" stays as it is.
std::string label_in_sentence(std::string_view label) {
    std::string out(label);
    // A capital second letter marks an abbreviation, which keeps its case, and a label of one
    // letter is left alone too.
    if (out.size() > 1 && out[0] >= 'A' && out[0] <= 'Z' && !(out[1] >= 'A' && out[1] <= 'Z')) out[0] += 'a' - 'A';
    return out;
}

}  // namespace

Result<std::vector<std::string>> kinds_holding_row(Connection& c, std::string_view table, std::int64_t id) {
    // The query below lowers only the schema's side, so a name with capitals would match no key
    // and a held row would look free; it is an error instead.
    if (!plain_name(table)) return fail(AppError::database("not a table name: " + std::string(table)));
    struct Link {
        std::string holder, column;
    };
    // Single-column keys onto the table's id that would refuse the delete.
    auto links = c.query_all(
        "SELECT m.name, f.\"from\" FROM sqlite_schema m, pragma_foreign_key_list(m.name) f WHERE m.type = 'table' "
        "AND m.name NOT LIKE 'sqlite_%' AND LOWER(f.\"table\") = ?1 AND COALESCE(f.\"to\", 'id') = 'id' AND "
        "UPPER(f.on_delete) NOT IN ('CASCADE', 'SET NULL', 'SET DEFAULT') AND NOT EXISTS (SELECT 1 FROM "
        "pragma_foreign_key_list(m.name) g WHERE g.id = f.id AND g.seq > 0) ORDER BY m.rowid, f.id",
        [](Stmt& st) { return Link{st.get_text(0), st.get_text(1)}; }, table);
    if (!links) return fail(AppError::from_sqlite(links.error()));
    std::vector<std::string> kinds;
    bool journal = false;
    for (const auto& link : *links) {
        auto found = kinds_of_rows(c, table, link.holder, link.column, id);
        if (!found) return fail(found.error());
        for (auto& kind : *found) {
            // Journal entries are set aside, as they are named only when no other kind holds the
            // row: bills and journal entries together give just "bills".
            if (kind == "journal entries" && link.holder != table) {
                journal = true;
                continue;
            }
            // Several tables or columns can give one kind (invoices and invoice_line_items both
            // read "invoices"), so each is kept once, in the order first found.
            if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(std::move(kind));
        }
    }
    if (kinds.empty() && journal) kinds.emplace_back("journal entries");
    return kinds;
}

AppError held_row_refusal(Connection& c, std::string_view table, std::string_view label,
                          const std::vector<std::string>& kinds) {
    auto active = plain_name(table)
                      ? c.query_row("SELECT EXISTS (SELECT 1 FROM pragma_table_info('" + std::string(table) +
                                        "') WHERE name = 'is_active')",
                                    [](Stmt& st) { return st.get_int64(0) != 0; })
                      : DbResult<bool>(false);
    // A failed lookup counts as having no is_active column: the refusal stands, and only its
    // advice changes.
    const bool can_deactivate = active && *active;
    return AppError::validation("This " + label_in_sentence(label) + " is in use by " +
                                (kinds.empty() ? std::string("other records") : joined_in_words(kinds)) +
                                ", so it can't be deleted. " +
                                (can_deactivate ? "Deactivate it instead." : "Change or delete those first."));
}

// Success means no blocking key held the row when asked. Failure is either a database error or the
// refusal itself, such as "This vendor is in use by bills and vendor credits, so it can't be
// deleted."
Status refuse_held_row(Connection& c, std::string_view table, std::int64_t id, std::string_view label) {
    auto kinds = kinds_holding_row(c, table, id);
    if (!kinds) return fail(kinds.error());
    if (kinds->empty()) return {};
    return fail(held_row_refusal(c, table, label, *kinds));
}

}  // namespace qv::db
