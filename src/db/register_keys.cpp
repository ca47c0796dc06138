#include "db/register_keys.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "db/derived_objects.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace qv::db {

namespace {

constexpr std::string_view kRegisterGlob = "qv_perf_regkeys_*";

// The objects register_keys_ready looks for (the triggers are made with them).
constexpr std::array<std::string_view, 14> kRegisterObjects = {
    kRegisterLines,    kRegisterAccounts, kRegisterStale,      kRegisterMark,      kRegisterByNum,
    kRegisterByPayee,  kRegisterByMemo,   kRegisterByCategory, kRegisterByPayment, kRegisterByDeposit,
    kRegisterEntries,  kRegisterText,     kRegisterWords,      kRegisterWordsByText};

// Marks stale the entries `entries` gives (SQL: a SELECT of entry ids, or
// one id as an expression); a NULL id is no entry. Only those not stale
// already, each once: a trigger's OR IGNORE gives way to the conflict
// handling of the statement that fired it, and an upsert's (ON CONFLICT DO
// UPDATE) aborts on a second row of one entry.
std::string mark_entries(const std::string& entries) {
    return fmt::format("INSERT OR IGNORE INTO {0} (entry_id) SELECT DISTINCT e FROM ({1}) WHERE e IS NOT NULL AND "
                       "e NOT IN (SELECT entry_id FROM {0});\n",
                       kRegisterStale, entries);
}
std::string mark_entry(std::string_view id) { return mark_entries(fmt::format("SELECT {} AS e", id)); }

// True in SQL when some account's lines are held (whole or in part): with
// none, nothing is out of date.
constexpr std::string_view kAnyHeld = "EXISTS (SELECT 1 FROM qv_perf_regkeys_accounts)";

// "OLD.c IS NOT NEW.c OR ..." over `columns`.
std::string any_differs(const std::vector<std::string_view>& columns) {
    std::string out;
    for (auto c : columns) out += fmt::format("{}OLD.{} IS NOT NEW.{}", out.empty() ? "" : " OR ", c, c);
    return out;
}

// The index of each column order: of every line, or of the lines whose key
// is not blank (register_order_held_sql).
std::vector<DerivedObject> order_indexes() {
    const std::pair<std::string_view, std::string_view> orders[] = {
        {kRegisterByNum, "num_key"},           {kRegisterByPayee, "payee_key"},  {kRegisterByMemo, "memo_word"},
        {kRegisterByCategory, "category_word"}, {kRegisterByPayment, "credit"}, {kRegisterByDeposit, "debit"}};
    std::vector<DerivedObject> out;
    for (const auto& [name, key] : orders)
        out.push_back({std::string(name),
                       fmt::format("CREATE INDEX {} ON {}(account_id, {}, day, entry_id, line_id){}", name,
                                   kRegisterLines, key,
                                   register_order_leaves_blank(key) ? " WHERE " + register_order_held_sql(key) : "")});
    return out;
}

// The line's own searched texts as the full-text table holds them: the
// reference, the payee and the rest (its description and its vendor's or
// customer's name: search_rest, NULL when it is the memo again) joined by
// single spaces, the empty ones left out; or search_whole when it is held
// whole. The memo and the category are not among them: their lines are
// found by their texts' numbers (qv_perf_regkeys_words).
std::string own_text_sql() {
    std::string joined;
    for (auto part : {"search_reference", "payee_key", "coalesce(search_rest, '')"})
        joined += fmt::format("{}iif({} <> '', ' ' || {}, '')", joined.empty() ? "" : " || ", part, part);
    return fmt::format("coalesce(search_whole, substr({}, 2))", joined);
}

std::vector<DerivedObject> register_objects() {
    std::vector<DerivedObject> out;
    out.push_back({std::string(kRegisterLines),
                   fmt::format("CREATE TABLE {} (account_id INTEGER NOT NULL, day INTEGER NOT NULL /* days since "
                               "1970-01-01 */, entry_id INTEGER NOT NULL, line_id INTEGER NOT NULL, debit REAL NOT NULL, credit REAL NOT NULL, "
                               "num_key REAL NOT NULL, payee_key TEXT NOT NULL, memo_word INTEGER NOT NULL, "
                               "category_word INTEGER NOT NULL, search_reference TEXT NOT NULL, search_rest TEXT, "
                               "search_whole TEXT, own_text TEXT GENERATED ALWAYS AS ({}) VIRTUAL, "
                               "day_cents INTEGER NOT NULL, "
                               "day_rest REAL NOT NULL, kinds INTEGER NOT NULL, "
                               "PRIMARY KEY (account_id, day, entry_id, line_id)) WITHOUT ROWID",
                               kRegisterLines, own_text_sql())});
    for (auto& index : order_indexes()) out.push_back(std::move(index));
    // An entry's day: its held lines, and a line found by its entry and its
    // id (a line id alone is first looked up in the journal), are then
    // sought in the register's order (some 12 bytes an entry, where an
    // index of the lines by entry takes some 20 a line).
    out.push_back({std::string(kRegisterEntries),
                   fmt::format("CREATE TABLE {} (entry_id INTEGER PRIMARY KEY, day INTEGER NOT NULL)",
                               kRegisterEntries)});
    // Contentless: the text is the held line's own (own_text); the search
    // checks each line it finds against its whole search text, so this only
    // narrows which are read. The
    // texts are lowered already, so the trigrams are taken as they are.
    // Which lines hold a trigram and nothing more (no places: detail=none),
    // so a needle is asked for as all of its trigrams, not as a phrase; and
    // no sizes of the texts (columnsize=0: nothing here ranks by them).
    out.push_back({std::string(kRegisterText),
                   fmt::format("CREATE VIRTUAL TABLE {} USING fts5(search_text, content='', "
                               "tokenize='trigram case_sensitive 1', detail=none, columnsize=0)",
                               kRegisterText)});
    // The memo and category texts, each once, by a number of its own (as
    // small as a varint can be: numbered from 1 as they are first held),
    // and in their order by the index of the texts.
    out.push_back({std::string(kRegisterWords),
                   fmt::format("CREATE TABLE {} (id INTEGER PRIMARY KEY, word TEXT NOT NULL)", kRegisterWords)});
    out.push_back({std::string(kRegisterWordsByText),
                   fmt::format("CREATE UNIQUE INDEX {} ON {}(word)", kRegisterWordsByText, kRegisterWords)});
    out.push_back({std::string(kRegisterAccounts),
                   fmt::format("CREATE TABLE {} (account_id INTEGER PRIMARY KEY, held_through INTEGER)", kRegisterAccounts)});
    out.push_back({std::string(kRegisterStale),
                   fmt::format("CREATE TABLE {} (entry_id INTEGER PRIMARY KEY)", kRegisterStale)});
    out.push_back({std::string(kRegisterMark),
                   fmt::format("CREATE TABLE {} (through_line INTEGER NOT NULL)", kRegisterMark)});

    const auto trigger = [&](std::string_view name, std::string_view event, std::string_view table,
                             const std::string& when, const std::string& body) {
        const std::string full = fmt::format("qv_perf_regkeys_on_{}", name);
        out.push_back({full, fmt::format("CREATE TRIGGER {} AFTER {} ON {} FOR EACH ROW WHEN {}{} BEGIN\n{}END", full,
                                         event, table, kAnyHeld, when.empty() ? "" : " AND (" + when + ")", body)});
    };
    // A new line needs no trigger: its id is above the mark. A changed or
    // removed one changes what its entry's lines show.
    trigger("line_changed", "UPDATE OF journal_entry_id, account_id, debit_amount, credit_amount, description",
            "journal_entry_lines",
            any_differs({"journal_entry_id", "account_id", "debit_amount", "credit_amount", "description"}),
            mark_entry("OLD.journal_entry_id") + mark_entry("NEW.journal_entry_id"));
    trigger("line_removed", "DELETE", "journal_entry_lines", "", mark_entry("OLD.journal_entry_id"));
    // An entry without lines shows nothing, so a new one needs no trigger either.
    trigger("entry_changed",
            "UPDATE OF id, entry_date, description, source_type, source_id, is_posted, vendor_id, customer_id",
            "journal_entries",
            any_differs({"id", "entry_date", "description", "source_type", "source_id", "is_posted", "vendor_id",
                         "customer_id"}),
            mark_entry("OLD.id") + mark_entry("NEW.id"));
    trigger("entry_removed", "DELETE", "journal_entries", "", mark_entry("OLD.id"));
    trigger("details_added", "INSERT", "bank_register_details", "", mark_entry("NEW.journal_entry_id"));
    trigger("details_changed", "UPDATE OF journal_entry_id, entry_type, payee, memo, check_number, to_print",
            "bank_register_details",
            any_differs({"journal_entry_id", "entry_type", "payee", "memo", "check_number", "to_print"}),
            mark_entry("OLD.journal_entry_id") + mark_entry("NEW.journal_entry_id"));
    trigger("details_removed", "DELETE", "bank_register_details", "", mark_entry("OLD.journal_entry_id"));
    // The reference of a bill payment's or a payment's entry is that row's.
    for (const auto& [table, source] : {std::pair<std::string_view, std::string_view>{"bill_payments", "bill_payment"},
                                        {"payments", "payment"}}) {
        const auto of = [&source](std::string_view row) {
            return mark_entries(fmt::format("SELECT id AS e FROM journal_entries WHERE source_type = '{}' AND "
                                            "source_id = {}.id",
                                            source, row));
        };
        const std::string prefix = table == "payments" ? "payment" : "bill_payment";
        trigger(prefix + "_added", "INSERT", table, "", of("NEW"));
        trigger(prefix + "_changed", "UPDATE OF id, reference_number", table, any_differs({"id", "reference_number"}),
                of("OLD") + of("NEW"));
        trigger(prefix + "_removed", "DELETE", table, "", of("OLD"));
    }
    trigger("vendor_payment_added", "INSERT", "vendor_payments", "", mark_entry("NEW.journal_entry_id"));
    trigger("vendor_payment_changed", "UPDATE OF journal_entry_id, check_number", "vendor_payments",
            any_differs({"journal_entry_id", "check_number"}),
            mark_entry("OLD.journal_entry_id") + mark_entry("NEW.journal_entry_id"));
    trigger("vendor_payment_removed", "DELETE", "vendor_payments", "", mark_entry("OLD.journal_entry_id"));
    // A party's name is its entries' payee; an account's name the category
    // of the entries with a line on it.
    const auto party = [&](std::string_view name, std::string_view table, std::string_view column,
                           std::initializer_list<std::string_view> names) {
        const auto of = [&](std::string_view row) {
            return mark_entries(fmt::format("SELECT id AS e FROM journal_entries WHERE {} = {}.id", column, row));
        };
        std::string columns = "id";
        for (auto n : names) columns += fmt::format(", {}", n);
        std::vector<std::string_view> all = {"id"};
        all.insert(all.end(), names.begin(), names.end());
        trigger(std::string(name) + "_renamed", "UPDATE OF " + columns, table, any_differs(all), of("OLD") + of("NEW"));
        trigger(std::string(name) + "_removed", "DELETE", table, "", of("OLD"));
    };
    party("vendor", "vendors", "vendor_id", {"company_name"});
    party("customer", "customers", "customer_id", {"company_name", "first_name", "last_name"});
    const auto lines_on = [](std::string_view row) {
        return mark_entries(
            fmt::format("SELECT journal_entry_id AS e FROM journal_entry_lines WHERE account_id = {}.id", row));
    };
    trigger("account_renamed", "UPDATE OF id, name", "accounts", any_differs({"id", "name"}),
            lines_on("OLD") + lines_on("NEW"));
    trigger("account_removed", "DELETE", "accounts", "", lines_on("OLD"));
    return out;
}

}  // namespace

bool register_order_leaves_blank(std::string_view key) {
    return key == "num_key" || key == "payee_key" || key == "credit" || key == "debit";
}

std::string_view register_order_blank(std::string_view key) {
    return key == "payee_key" ? "''" : "0";
}

std::string register_order_held_sql(std::string_view key) {
    return fmt::format("{} <> {}", key, register_order_blank(key));
}

std::optional<std::int64_t> register_day_number(std::string_view date) {
    const auto d = dates::parse_civil_date(date);
    if (!d) return std::nullopt;
    return dates::days_since_epoch(*d);
}

std::string register_day_text(std::int64_t day) {
    const auto d = dates::date_from_days_since_epoch(day);
    return d ? dates::format_civil_date(*d) : std::string();
}

double register_amount_key(double amount) {
    const std::int64_t cents = to_cents(amount);
    if (from_cents(cents) == amount) return static_cast<double>(cents);
    return amount * 100.0;
}

double register_amount_of_key(double key) {
    // Whole cent counts within 2^53 are exact doubles.
    if (std::abs(key) < 9.0e15 && key == std::floor(key)) return from_cents(static_cast<std::int64_t>(key));
    return key / 100.0;
}

void create_register_keys(Connection& conn) {
    // Made again, the tables are empty: the register builds an account's
    // lines when it first needs them.
    keep_derived_objects(conn, kRegisterGlob, register_objects(), "", false, "Register keys");
}

DbResult<void> drop_register_order_indexes(Connection& conn) {
    for (const auto& index : order_indexes())
        if (auto r = conn.exec_batch("DROP INDEX IF EXISTS " + index.name); !r) return r;
    return {};
}

DbResult<void> make_register_order_indexes(Connection& conn) {
    for (const auto& index : order_indexes())
        if (auto r = conn.exec_batch(index.sql); !r) return r;
    return {};
}

bool register_keys_ready(Connection& conn) { return derived_objects_ready(conn, kRegisterObjects); }

}  // namespace qv::db
