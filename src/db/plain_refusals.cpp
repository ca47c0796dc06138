/*
 * Checks rows before a write and turns the failures that still happen into refusals a person can
 * read. A delete goes through a lookup, a check for rows that hold it and then the DELETE; if that
 * fails, the error goes to delete_refusal, which hands anything but a foreign key failure to
 * write_refusal. Those functions work from SQLite's result codes, while plain_reply_text has only
 * finished text and matches substrings, so the order of its tests decides the answer. The state
 * kept between calls is the run's memo, when the connection has one, which require_row reads and
 * fills.
 */
#include "db/plain_refusals.hpp"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "db/connection.hpp"
#include "db/row_holders.hpp"
#include "db/run_lookups.hpp"

namespace qv::db {

namespace {

// Extended result codes: the low byte is the primary code 19 (SQLITE_CONSTRAINT) and the next byte
// the kind, so this one is 19 + 2048 = 2067. They match only when DbError::code carries the
// extended code, not the bare 19.
constexpr int kConstraintUnique = 19 | (8 << 8);      // SQLITE_CONSTRAINT_UNIQUE
constexpr int kConstraintPrimaryKey = 19 | (6 << 8);  // SQLITE_CONSTRAINT_PRIMARYKEY
constexpr int kConstraintForeignKey = 19 | (3 << 8);  // SQLITE_CONSTRAINT_FOREIGNKEY

// A table or column name cannot be bound as an SQL parameter, so it is pasted into the statement;
// this test must pass before that happens. Only lower-case ASCII letters, digits and underscores
// get through, so quotes, spaces, dots and capitals are refused.
bool plain_identifier(std::string_view name) {
    if (name.empty()) return false;
    for (char ch : name)
        if (!((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_')) return false;
    return true;
}

AppError bad_name(std::string_view name) {
    return AppError::database("not a table or column name: " + std::string(name));
}

// The tables whose rows a run's memo may vouch for: `id` is their rowid.
constexpr std::string_view kRunMemoTables[] = {"products", "accounts", "customers", "vendors", "services", "tax_rates"};
// Only the addresses of the elements are used, as memo keys; their values are never read. A
// separate address per table keeps id 5 of products apart from id 5 of accounts. The array takes
// its size from kRunMemoTables, so the two stay in step when a table is added.
constexpr char kRowExists[std::size(kRunMemoTables)] = {};  // one question per table

// "customers.customer_number" -> "customer number": the column of the first
// "{table}.{column}" after `at`, in words; "" when there is none.
std::string column_words(std::string_view text, std::size_t at) {
    const std::size_t dot = text.find('.', at);
    if (dot == std::string_view::npos) return {};
    std::string out;
    // The name ends at the first character that is not a lower-case letter, digit or underscore,
    // so a comma, space or bracket after the column is left out.
    for (std::size_t i = dot + 1; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '_') out += ' ';
        else if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) out += ch;
        else break;
    }
    return out;
}

std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

bool holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// SQLite's own sentence as it is passed on: the whole text, or after ": " or
// "(" ("Database error: file is not a database"), not inside a sentence of
// the program's ("This file is not a database Quorvane can restore").
bool holds_passed_on(std::string_view text, std::string_view sentence) {
    // Searching on from at + 1 matters: a first occurrence inside a sentence of the program's own
    // must not hide a later one that was passed on.
    for (std::size_t at = text.find(sentence); at != std::string_view::npos; at = text.find(sentence, at + 1)) {
        const std::string_view before = text.substr(0, at);
        if (before.empty() || before.ends_with(": ") || before.ends_with("(")) return true;
    }
    return false;
}

// SQLite's own texts that mean a fault of the program or the file, not
// something the person typed; "Database error: " says the same of any text.
constexpr std::string_view kEngineTexts[] = {
    "Database error: ", "SQL logic error", "no such table", "no such column", "constraint failed",
    "datatype mismatch", "Query returned no rows", "bad parameter or other API misuse", "SQLITE_", "sqlite3_",
    "unable to open database file", "database schema has changed", "too many SQL variables",
    "cannot start a transaction within a transaction", "cannot commit - no transaction is active",
    "cannot rollback - no transaction is active",
};

constexpr std::string_view kKindPrefixes[] = {"Validation error: ", "Business rule violation: ", "Not found: ",
                                              "IO error: ", "Database error: "};

// The system's texts of a failed file operation and what they mean to the
// person, with what to do.
struct SystemWords {
    std::string_view system;
    std::string_view words;
};
constexpr SystemWords kSystemWords[] = {
    {"No such file or directory",
     "That file or folder is not there: it may have been moved, renamed or removed. Choose it again."},
    {"Permission denied",
     "This computer's user may not open that file or folder. Choose another, or ask whoever owns it to let you use it."},
    {"Operation not permitted",
     "This computer's user may not open that file or folder. Choose another, or ask whoever owns it to let you use it."},
    {"Is a directory", "That is a folder, not a file. Choose the file inside it."},
    {"Not a directory", "Part of that path is a file, not a folder. Choose the folder again."},
    {"File exists", "A file of that name is already there. Choose another name."},
    {"File name too long", "That file name is too long. Choose a shorter one."},
};

// The text with every kind prefix after its start removed, and a "Failed to
// ...: " lead that directly follows another such lead removed.
std::string said_once(std::string text) {
    // The search starts at 1 so that a kind at the very start stays. After an erase it resumes at
    // the same position, because the following text has moved there and may begin with the same
    // prefix again.
    for (std::string_view prefix : kKindPrefixes) {
        for (std::size_t at = text.find(prefix, 1); at != std::string::npos; at = text.find(prefix, at))
            text.erase(at, prefix.size());
    }
    constexpr std::string_view kLead = "Failed to ";
    if (!text.starts_with(kLead)) return text;
    // Each pass removes the second of two adjoining leads: "Failed to send: Failed to connect:
    // timed out" becomes "Failed to send: timed out". The loop then looks again, so a third lead
    // goes too. A second lead with no ": " after it is kept, since it is the message itself.
    for (;;) {
        const std::size_t end = text.find(": ");
        if (end == std::string::npos) break;
        const std::size_t next = end + 2;
        if (text.compare(next, kLead.size(), kLead) != 0) break;
        const std::size_t next_end = text.find(": ", next);
        if (next_end == std::string::npos) break;
        text.erase(next, next_end + 2 - next);
    }
    return text;
}

}  // namespace

Status require_row(Connection& c, std::string_view table, std::int64_t id, std::string_view label) {
    if (!plain_identifier(table)) return fail(bad_name(table));
    // For a table not in the list, find returns the end, so `at` equals the list's size; the next
    // line then leaves the memo null, and kRowExists is never indexed out of range.
    const auto at = std::ranges::find(kRunMemoTables, table) - std::begin(kRunMemoTables);
    RunLookups* memo = at < std::ssize(kRunMemoTables) ? run_lookups(c) : nullptr;
    const void* question = memo ? &kRowExists[at] : nullptr;
    if (memo && memo->find(question, id)) return {};
    // SELECT EXISTS yields a row whether or not the id is there, so an error here is a real
    // database failure, and a missing record shows up as false.
    auto r = c.query_row("SELECT EXISTS (SELECT 1 FROM " + std::string(table) + " WHERE id = ?1)",
                         [](Stmt& st) { return st.get_int64(0) != 0; }, id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    if (!*r) return fail(AppError::not_found(std::string(label) + " " + std::to_string(id) + " not found"));
    // Only a row that was found is remembered. A missing one is asked for again each time, so a
    // row inserted later in the run is seen.
    if (memo) memo->remember(question, id, {}, {{table, id}});
    return {};
}

Status require_row(Connection& c, std::string_view table, const std::optional<std::int64_t>& id,
                   std::string_view label) {
    if (!id) return {};
    return require_row(c, table, *id, label);
}

Status delete_row(Connection& c, std::string_view table, std::int64_t id, std::string_view label) {
    // The order gives the clearest answer: a missing row is reported as not found before anything
    // asks who holds it, and held rows are refused before the DELETE is tried.
    if (auto r = require_row(c, table, id, label); !r) return r;
    if (auto r = refuse_held_row(c, table, id, label); !r) return r;
    auto d = c.execute("DELETE FROM " + std::string(table) + " WHERE id = ?1", id);
    if (!d) return fail(delete_refusal(c, d.error(), table, id, label));
    return {};
}

AppError delete_refusal(Connection& c, const DbError& e, std::string_view table, std::int64_t id,
                        std::string_view label) {
    if (!(e.reported_by_sqlite && e.code == kConstraintForeignKey)) return write_refusal(e);
    // If this lookup itself fails, its error is dropped and an empty list is used: the person
    // still learns that the row is in use, only without the kinds.
    auto kinds = kinds_holding_row(c, table, id);
    return held_row_refusal(c, table, label, kinds ? *kinds : std::vector<std::string>{});
}

Status require_rows(Connection& c, std::initializer_list<RowRef> refs) {
    // ref.id is optional, so this calls the overload that lets an absent id pass.
    for (const auto& ref : refs)
        if (auto r = require_row(c, ref.table, ref.id, ref.label); !r) return r;
    return {};
}

Status require_unused(Connection& c, std::string_view table, std::string_view column, std::string_view value,
                      std::string_view label, std::optional<std::int64_t> except_id) {
    if (!plain_identifier(table)) return fail(bad_name(table));
    if (!plain_identifier(column)) return fail(bad_name(column));
    // except_id lets a record keep its own value: saving record 7 with its number unchanged skips
    // row 7. The IS NULL test is needed because id != NULL is never true in SQL, so without it a
    // check with no exception would find no row at all.
    auto r = c.query_row("SELECT EXISTS (SELECT 1 FROM " + std::string(table) + " WHERE " + std::string(column) +
                             " = ?1 AND (?2 IS NULL OR id != ?2))",
                         [](Stmt& st) { return st.get_int64(0) != 0; }, value, except_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    if (*r) return fail(AppError::validation(std::string(label) + " " + std::string(value) + " is already used"));
    return {};
}

AppError not_found_or_error(const DbError& e, std::string_view label, std::int64_t id) {
    // The "no rows" failure is raised by Connection, not by SQLite, and is recognised by its
    // message. Any other error must not be reported as a missing record.
    if (!e.reported_by_sqlite && e.message == Connection::no_rows_error().message)
        return AppError::not_found(std::string(label) + " " + std::to_string(id) + " not found");
    return AppError::from_sqlite(e);
}

bool unique_refusal_of(const DbError& e, std::string_view constraint) {
    return e.reported_by_sqlite && (e.code == kConstraintUnique || e.code == kConstraintPrimaryKey) &&
           e.message.find(constraint) != std::string::npos;
}

AppError write_refusal(const DbError& e, std::span<const UniqueLabel> uniques) {
    // The first listed label whose constraint occurs in the message answers, so the caller's order
    // decides when a message names several columns.
    for (const auto& u : uniques)
        if (unique_refusal_of(e, u.constraint)) return AppError::validation(std::string(u.label) + " is already used");
    if (e.reported_by_sqlite && e.code == kConstraintForeignKey)
        return AppError::validation(kMissingReferenceText);
    return AppError::from_sqlite(e);
}


// The header's extern declaration gives this constant external linkage; a const at namespace scope
// would otherwise be local to this source.
const char* const kBooksFaultText =
    "Something went wrong inside the program while it read or wrote your books, so this was not done and nothing "
    "was changed. If it happens again, open Settings \xE2\x86\x92 Export & Backup and run the database health "
    "check; the program's log holds the details for whoever looks after it.";

std::string plain_reply_text(std::string text) {
    // Damage is tested first because "Database error: file is not a database" also matches
    // kEngineTexts and would get the general fault text instead.
    if (holds_passed_on(text, "database disk image is malformed") || holds_passed_on(text, "file is not a database")) {
        std::fprintf(stderr, "damaged data file: %s\n", text.c_str());
        return kDamagedFileText;
    }
    // This and the UNIQUE and NOT NULL tests must come before kEngineTexts, whose "constraint
    // failed" would catch them all. What is left for it is, for example, a CHECK failure.
    if (holds(text, "FOREIGN KEY constraint failed")) return std::string("Validation error: ") + kMissingReferenceText;
    if (const std::size_t at = text.find("UNIQUE constraint failed"); at != std::string::npos) {
        // Several columns together ("t.a, t.b"): the same values, not one of them.
        const std::size_t end = text.find_first_of(" ", text.find('.', at));
        // In "UNIQUE constraint failed: t.a, t.b" the first space after the first dot follows a
        // comma, which marks several columns. With "t.a" alone there is no such space, and the
        // single-column answer below is used.
        if (end != std::string::npos && text.compare(end - 1, 1, ",") == 0)
            return "Validation error: Another record already holds the same values. Change them and save.";
        const std::string column = column_words(text, at);
        return "Validation error: Another record already has this " + (column.empty() ? "value" : column) +
               ". Change it and save.";
    }
    if (const std::size_t at = text.find("NOT NULL constraint failed"); at != std::string::npos) {
        const std::string column = column_words(text, at);
        return "Validation error: " + capitalised(column.empty() ? "a required value" : column) +
               " is missing. Fill it in and save.";
    }
    if (std::ranges::any_of(kEngineTexts, [&](std::string_view t) { return holds(text, t); })) {
        // The reply drops the original text, so standard error is where it is kept.
        std::fprintf(stderr, "books fault: %s\n", text.c_str());
        return kBooksFaultText;
    }
    if (const std::size_t at = text.find("Failed to execute child process \""); at != std::string::npos) {
        // 33 is the length of the searched text including its opening quote, so name_at is the
        // first character of the program's name. This test comes before kSystemWords because
        // GLib's message can end in "(No such file or directory)", which would be answered as a
        // missing file.
        const std::size_t name_at = at + 33;
        const std::size_t name_end = text.find('"', name_at);
        const std::string name = name_end == std::string::npos ? std::string() : text.substr(name_at, name_end - name_at);
        std::fprintf(stderr, "helper program failed: %s\n", text.c_str());
        return "A program this needs" + (name.empty() ? std::string() : " (" + name + ")") +
               " is not installed on this computer, so this was not done. Ask whoever looks after this computer "
               "to install it.";
    }
    for (const auto& [system, words] : kSystemWords) {
        const std::size_t at = text.find(system);
        if (at == std::string::npos) continue;
        // What the caller said it was doing stays before the meaning.
        std::string lead = text.substr(0, at);
        // 10 is the length of "IO error: ". For "Failed to read logo: IO error: Permission denied.
        // Pick another." the lead shrinks to "Failed to read logo", and the tail becomes " Pick
        // another.", placed after the meaning.
        if (lead.ends_with("IO error: ")) lead.resize(lead.size() - 10);
        while (!lead.empty() && (lead.back() == ' ' || lead.back() == ':' || lead.back() == '(')) lead.pop_back();
        // What it said after the system's text (a next step of its own) stays after it.
        std::string tail = text.substr(at + system.size());
        // Skips the punctuation that closed the system's text, so the ")" left over from
        // "(Permission denied)" yields an empty tail.
        const std::size_t kept = tail.find_first_not_of(" .):");
        tail = kept == std::string::npos ? std::string() : " " + tail.substr(kept);
        return said_once((lead.empty() ? std::string(words) : lead + ": " + std::string(words)) + tail);
    }
    return said_once(std::move(text));
}

}  // namespace qv::db
