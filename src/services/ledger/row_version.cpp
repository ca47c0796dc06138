/*
 * Tells whether a stored record is still the one a form was opened on. check_record_version sends
 * a save to a compare of either the row_version column or a digest worked from the row's values.
 * Reads hand out that digest through add_contents_versions, or add_nested_contents_versions when
 * the records sit under named members, so that a client can send it back with its save. Both sides
 * get it from contents_versions_of, which is what makes the two numbers comparable. Nothing is
 * remembered between calls, and the functions taking a Connection rely on the caller to hold its
 * lock.
 */
#include "services/ledger/row_version.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"
#include "services/audit/row_audit.hpp"
#include "services/ledger/program_tables.hpp"
#include "util/utf8.hpp"

namespace qv::ledger {

namespace {

const RowVersionRefusal& gone_refusal() {
    static const RowVersionRefusal gone{"not_found", "That record no longer exists.", std::nullopt};
    return gone;
}

// Carries the version stored now, so the reply says which version the record has moved to. The
// writer appends to `details`, which is moved out only after the object is closed.
RowVersionRefusal stale_refusal(std::string_view table, std::int64_t record_id, std::int64_t stored) {
    std::string details;
    json::Writer w(details);
    w.begin_object();
    w.key("table");
    w.string(table);
    w.key("id");
    w.i64(record_id);
    w.key("row_version");
    w.i64(stored);
    w.end_object();
    return RowVersionRefusal{
        "stale",
        "This record changed while you were editing — someone else saved it first. Reload to see the latest "
        "before saving again.",
        std::move(details)};
}

}  // namespace

std::expected<void, RowVersionRefusal> check_row_version(db::Database& db, std::string_view table,
                                                         std::int64_t record_id,
                                                         std::optional<std::int64_t> expected_version) {
    if (!expected_version) return {};
    // A table name cannot be bound as a parameter and is joined into the SQL text below, so a name
    // outside the program's list must stop here.
    if (!is_program_table(table)) return std::unexpected(gone_refusal());
    auto g = db::lock_connection(db);
    auto stored = g->query_optional("SELECT row_version FROM " + std::string(table) + " WHERE id = ?1",
                                    [](db::Stmt& st) { return st.get_int64(0); }, record_id);
    // The outer test is a failed query, the inner one a missing row; both give the same refusal.
    if (!stored || !*stored) return std::unexpected(gone_refusal());
    // Tested for equality, not order, so a stored version lower than the expected one is refused
    // too.
    if (**stored == *expected_version) return {};
    return std::unexpected(stale_refusal(table, record_id, **stored));
}

namespace {

// Records whose other stored figures the program itself rewrites (an
// account's balance as entries post, a budget's totals and a line's actuals
// as they are summed): their version is worked from the fields a person
// edits on their form only, so a posting never makes an open form stale.
struct EditedFields {
    std::string_view table;
    std::string_view fields;  // the column names, one space between each
};

// These names serve twice: as the filter on a row's values and as the column list of the SELECT in
// contents_versions_of. A name the table lacks makes that query fail, and every record of the
// table then counts as gone. Adding or removing a name changes the digests, so versions already
// handed out no longer match.
constexpr EditedFields kEditedFields[] = {
    {"accounts", "account_number name account_type_id parent_account_id description is_active"},
    {"budgets", "name fiscal_year start_date end_date budget_type status notes"},
    {"budget_items", "budget_id account_id class_id location_id period_start period_end budgeted_amount notes"},
};

const EditedFields* edited_fields_of(std::string_view table) {
    for (const auto& e : kEditedFields)
        if (e.table == table) return &e;
    return nullptr;
}

// Compares whole words, so "account" does not match "account_id". For the last word find gives
// npos, and substr then takes all that is left.
bool is_edited_field(const EditedFields& e, std::string_view column) {
    std::string_view rest = e.fields;
    while (!rest.empty()) {
        const auto space = rest.find(' ');
        if (rest.substr(0, space) == column) return true;
        if (space == std::string_view::npos) break;
        rest.remove_prefix(space + 1);
    }
    return false;
}

}  // namespace

namespace {

// FNV-1a (64 bits) of `text`, kept to 53 bits.
std::int64_t digest_of(std::string_view text) {
    std::uint64_t h = 14695981039346656037ull;
    // Read as unsigned char because a signed one would be sign-extended for bytes above 127 and
    // give another digest.
    for (const unsigned char ch : text) {
        h ^= ch;
        // Unsigned multiplication wraps modulo 2^64, which the hash relies on.
        h *= 1099511628211ull;
    }
    // With the upper 11 bits cleared, the cast to a signed type can never give a negative number.
    return static_cast<std::int64_t>(h & ((std::uint64_t{1} << 53) - 1));
}

// The version of a row's stored values (all of them, or the edited fields of
// a table that has them): FNV-1a (64 bits) of the values as written, kept to
// 53 bits.
std::int64_t version_of_values(std::string_view table, json::Value values) {
    // The route by way of a JSON value, for rows that version_of_row cannot write straight from
    // the statement. It keeps the same edited fields as version_columns does, so unlisted columns
    // stay out on either route.
    if (const auto* edited = edited_fields_of(table); edited && values.is_object()) {
        json::Value kept = json::Value::object();
        for (const auto& member : *values.object_if())
            if (is_edited_field(*edited, member.key)) kept.set(member.key, member.value);
        values = std::move(kept);
    }
    // The digest covers the text itself, so member order and number formatting are part of the
    // version.
    return digest_of(json::write(values));
}

// The columns of a statement that go into a row's version, in the order
// row_values keeps them (ascending byte order of their names): every column
// row_values keeps, or only the edited fields of a table that has them.
struct VersionColumns {
    std::vector<int> order;
    std::vector<bool> masked;  // for each of `order`: written as row_values masks it
    int id = -1;               // the id column, -1 when none
    bool one_each = true;      // no name repeated (else the row is read as row_values reads it)
};

VersionColumns version_columns(const db::Stmt& st, const EditedFields* edited) {
    VersionColumns cols;
    for (int c = 0; c < st.column_count(); ++c) {
        const std::string_view name = st.column_name(c);
        // Noted before the filter, since the id is needed to key the result even where it is not
        // an edited field.
        if (name == "id") cols.id = c;
        if (snapshot_leaves_out(name) || (edited && !is_edited_field(*edited, name))) continue;
        cols.order.push_back(c);
    }
    // Sorting by name makes the digest independent of the order in which columns are declared or
    // selected. It also puts equal names side by side, which the duplicate test below needs.
    std::stable_sort(cols.order.begin(), cols.order.end(),
                     [&](int a, int b) { return st.column_name(a) < st.column_name(b); });
    for (std::size_t k = 0; k < cols.order.size(); ++k) {
        cols.masked.push_back(snapshot_masks(st.column_name(cols.order[k])));
        if (k > 0 && st.column_name(cols.order[k]) == st.column_name(cols.order[k - 1])) cols.one_each = false;
    }
    return cols;
}

// The version of the current row of `st`: the digest of the compact text of
// its row_values (of `cols` only), written straight from the row. `text` is
// scratch space.
std::int64_t version_of_row(const db::Stmt& st, std::string_view table, const VersionColumns& cols,
                            std::string& text) {
    // Writing a repeated name straight out would put the same key into the text twice, so such a
    // row goes through row_values.
    if (!cols.one_each) return version_of_values(table, row_values(st));
    // The buffer is shared by all rows of a query; without the clear, a row's digest would take in
    // the text of the row before.
    text.clear();
    json::Writer w(text);
    w.begin_object();
    for (std::size_t k = 0; k < cols.order.size(); ++k) {
        const int c = cols.order[k];
        const auto type = st.column_type(c);
        w.key(st.column_name(c));
        // Null and non-null are written differently, so filling or clearing a masked column still
        // changes the version.
        if (cols.masked[k]) {
            w.string(type == db::ColumnType::Null ? "" : "(on file)");
            continue;
        }
        switch (type) {
            case db::ColumnType::Null: w.null(); break;
            case db::ColumnType::Integer: w.i64(st.get_int64(c)); break;
            case db::ColumnType::Float: w.f64(st.get_double(c)); break;
            // When the fallback is taken, the half-written text is dropped; the next row clears
            // the buffer before using it.
            case db::ColumnType::Text: {
                const std::string_view t = st.text_view(c);
                // Text that is no UTF-8 is read as row_values repairs it.
                if (util::utf8_error(t)) return version_of_values(table, row_values(st));
                w.string(t);
                break;
            }
            case db::ColumnType::Blob: w.string("(file)"); break;
        }
    }
    w.end_object();
    return digest_of(text);
}

// contents_version of each of `ids` that is there, read in one statement.
std::unordered_map<std::int64_t, std::int64_t> contents_versions_of(db::Connection& c, std::string_view table,
                                                                    std::span<const std::int64_t> ids) {
    std::unordered_map<std::int64_t, std::int64_t> out;
    // An empty list needs no query. The table name is joined into the SQL, so it must be one of
    // the program's.
    if (ids.empty() || !is_program_table(table)) return out;
    // The ids travel as one JSON array in a single bound parameter, so the statement text is the
    // same for any number of them: ids 4 and 9 become "[4,9]". An id given twice still yields one
    // row.
    std::string list = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) list += (i ? "," : "") + std::to_string(ids[i]);
    list += "]";
    // A table versioned by its edited fields reads only those (and the id).
    const EditedFields* edited = edited_fields_of(table);
    std::string columns = "*";
    // For budgets this builds "id, name, fiscal_year, start_date" and so on; the id comes first
    // because the field list does not hold it.
    if (edited) {
        columns = "id";
        std::string_view rest = edited->fields;
        while (!rest.empty()) {
            const auto space = rest.find(' ');
            columns += ", " + std::string(rest.substr(0, space));
            if (space == std::string_view::npos) break;
            rest.remove_prefix(space + 1);
        }
    }
    std::optional<VersionColumns> cols;
    std::string text;
    auto rows = c.query_all(
        "SELECT " + columns + " FROM " + std::string(table) + " WHERE id IN (SELECT value FROM json_each(?1))",
        [&](db::Stmt& st) -> std::optional<std::pair<std::int64_t, std::int64_t>> {
            // Worked out on the first row and reused, as every row of one statement has the same
            // columns.
            if (!cols) cols = version_columns(st, edited);
            // A row without an integer id cannot be keyed, so it is skipped and looks absent to
            // the callers.
            if (cols->id < 0 || st.column_type(cols->id) != db::ColumnType::Integer) return std::nullopt;
            return std::pair{st.get_int64(cols->id), version_of_row(st, table, *cols, text)};
        },
        list);
    // A failed query gives an empty map, so callers cannot tell it from rows that are not there.
    if (!rows) return out;
    for (const auto& row : *rows)
        if (row) out[row->first] = row->second;
    return out;
}

}  // namespace

// Goes through the list query with a single id, so a version read in a list equals the one checked
// at save.
std::optional<std::int64_t> contents_version(db::Connection& c, std::string_view table, std::int64_t id) {
    const auto found = contents_versions_of(c, table, std::span(&id, 1));
    const auto at = found.find(id);
    if (at == found.end()) return std::nullopt;
    return at->second;
}

std::vector<std::optional<std::int64_t>> contents_versions(db::Connection& c, std::string_view table,
                                                           std::span<const std::int64_t> ids) {
    const auto found = contents_versions_of(c, table, ids);
    std::vector<std::optional<std::int64_t>> out;
    out.reserve(ids.size());
    // Looked up by id because the query returns rows in no set order; a repeated id gets its
    // version at each place.
    for (const std::int64_t id : ids) {
        const auto at = found.find(id);
        out.push_back(at == found.end() ? std::nullopt : std::optional<std::int64_t>(at->second));
    }
    return out;
}

namespace {

// Each table here also has a read in the list below that hands out its versions. A save whose form
// got no version sends none and passes unchecked, so keep the two lists in step.
constexpr ContentsVersionedCall kContentsVersionedSaves[] = {
    {"update_mileage_rate", "mileage_rates", "rate"},
    {"update_garnishment", "garnishments", "garnishment"},
    {"update_sales_tax_filing", "sales_tax_filings", "filing"},
    {"update_email_template", "email_templates", "template"},
    {"update_local_tax_definition", "local_tax_definitions", "definition"},
    {"update_receipt", "receipts", "receipt"},
    {"update_account", "accounts", "account"},
    {"update_budget", "budgets", "budget"},
    {"update_budget_item", "budget_items", "item"},
};

constexpr ContentsVersionedCall kContentsVersionedReads[] = {
    {"get_mileage_rates", "mileage_rates", ""},
    {"get_mileage_rate", "mileage_rates", ""},
    {"get_garnishments", "garnishments", ""},
    {"get_sales_tax_filings", "sales_tax_filings", ""},
    {"get_sales_tax_filing", "sales_tax_filings", ""},
    {"get_email_templates", "email_templates", ""},
    {"get_email_template", "email_templates", ""},
    {"get_local_tax_definitions", "local_tax_definitions", ""},
    {"get_local_tax_definition", "local_tax_definitions", ""},
    {"get_receipts", "receipts", ""},
    {"get_receipt", "receipts", ""},
    {"get_accounts", "accounts", ""},
    {"get_accounts_including_inactive", "accounts", ""},
    {"get_account", "accounts", ""},
    {"list_accounts", "accounts", ""},
    {"list_accounts_including_inactive", "accounts", ""},
    {"get_budgets", "budgets", ""},
    {"get_budget", "budgets", ""},
    {"get_budget_items", "budget_items", ""},
};

constexpr NestedVersionedRead kNestedVersionedReads[] = {
    {"get_budget_with_items", {"budget", "budgets"}, {"items", "budget_items"}},
};

std::optional<std::int64_t> whole_number_of(const json::Value* v) {
    if (!v) return std::nullopt;
    if (const auto* i = v->signed_if()) return *i;
    // A larger unsigned value would turn negative in the cast and name another record, so it
    // counts as no id.
    if (const auto* u = v->unsigned_if(); u && *u <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(*u);
    return std::nullopt;
}

bool add_record_contents_version(db::Connection& c, std::string_view table, json::Value& record) {
    // A row_version already in the record is kept, so a second pass adds nothing.
    if (!record.is_object() || record.find("row_version")) return false;
    const auto id = whole_number_of(record.find("id"));
    if (!id) return false;
    const auto version = contents_version(c, table, *id);
    if (!version) return false;
    record.set("row_version", json::Value(*version));
    return true;
}

}  // namespace

// The pointer refers to a constant table that lives as long as the program, so the caller neither
// frees nor copies it.
const ContentsVersionedCall* contents_versioned_save(std::string_view command) {
    for (const auto& s : kContentsVersionedSaves)
        if (s.command == command) return &s;
    return nullptr;
}

const ContentsVersionedCall* contents_versioned_read(std::string_view command) {
    for (const auto& r : kContentsVersionedReads)
        if (r.command == command) return &r;
    return nullptr;
}

bool add_contents_versions(db::Connection& c, std::string_view table, json::Value& reply) {
    auto* items = reply.array_if();
    if (!items) return add_record_contents_version(c, table, reply);
    // A list's records are read in one statement.
    std::vector<std::int64_t> ids;
    for (const auto& item : *items) {
        // The same test stands in both loops, so only records that will receive a version are
        // queried.
        if (!item.is_object() || item.find("row_version")) continue;
        if (const auto id = whole_number_of(item.find("id"))) ids.push_back(*id);
    }
    const auto versions = contents_versions_of(c, table, ids);
    bool added = false;
    for (auto& item : *items) {
        if (!item.is_object() || item.find("row_version")) continue;
        const auto id = whole_number_of(item.find("id"));
        if (!id) continue;
        // Matched by id rather than by position, so skipped items cannot shift versions onto the
        // wrong record.
        const auto found = versions.find(*id);
        if (found == versions.end()) continue;
        item.set("row_version", json::Value(found->second));
        added = true;
    }
    return added;
}

const NestedVersionedRead* nested_versioned_read(std::string_view command) {
    for (const auto& r : kNestedVersionedReads)
        if (r.command == command) return &r;
    return nullptr;
}

bool add_nested_contents_versions(db::Connection& c, const NestedVersionedRead& read, json::Value& reply) {
    if (!reply.is_object()) return false;
    bool added = false;
    for (const VersionedMember& m : {read.first, read.second}) {
        json::Value* held = reply.find(m.member);
        // The call stands before the || on purpose: the other way round, a version added to the
        // first member would short-circuit and leave the second without any.
        if (held) added = add_contents_versions(c, m.table, *held) || added;
    }
    return added;
}

std::expected<void, RowVersionRefusal> check_contents_version(db::Database& db, std::string_view table,
                                                              std::int64_t record_id,
                                                              std::optional<std::int64_t> expected_version) {
    if (!expected_version) return {};
    // Held until return, as contents_version expects its caller to have the connection.
    auto g = db::lock_connection(db);
    const auto stored = contents_version(g.conn(), table, record_id);
    // None covers a missing row, a table outside the program's list and a failed query alike.
    if (!stored) return std::unexpected(gone_refusal());
    // Digests have no order, so a mismatch says only that the values differ, not which are newer.
    // Values changed and then put back give the old digest and are accepted.
    if (*stored == *expected_version) return {};
    return std::unexpected(stale_refusal(table, record_id, *stored));
}

// The flag must fit how the form got its version: a digest compared with a row_version column, or
// the reverse, would come out as stale.
std::expected<void, RowVersionRefusal> check_record_version(db::Database& db, const VersionedRecord& record) {
    return record.by_contents ? check_contents_version(db, record.table, record.id, record.expected_version)
                              : check_row_version(db, record.table, record.id, record.expected_version);
}

}  // namespace qv::ledger
