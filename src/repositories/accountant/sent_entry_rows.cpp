/*
 * Collects all journal entries of the accountant's source type with two queries under one
 * connection lock. The entries are read completely first; then one prepared line statement is
 * reset, bound to an entry's id and stepped to its end, entry after entry. The two row readers
 * take columns by position, so their get calls must stay in the order of the SELECT lists. The
 * first database error ends the whole collection, and no partial list is returned.
 */
#include "repositories/accountant/sent_entry_rows.hpp"

#include "db/connection.hpp"
#include "repositories/rows/row_read.hpp"
#include "models/accountant/accountant_files.hpp"

namespace qv::accountant {

namespace {

// Entries already in the business's books are recorded by the copy's export
// under the copy's own copy_id; only a copy has that marker row.
constexpr const char* kSentEntriesSql =
    "SELECT je.id, je.entry_number, je.entry_date, je.description, je.is_adjusting FROM journal_entries je "
    "WHERE je.source_type = ?1 AND NOT (EXISTS (SELECT 1 FROM accountant_copy WHERE id = 1) AND EXISTS "
    "(SELECT 1 FROM accountant_entries_imported aei WHERE aei.journal_entry_id = je.id)) "
    "ORDER BY je.entry_date, je.id";

// A line's account is required by the inner join, while a line without a class or location is kept
// and gives NULL for that name. Three of the columns are called name, so they can only be told
// apart by position.
constexpr const char* kSentLinesSql =
    "SELECT a.account_number, a.name, a.system_role, l.description, l.debit_amount, l.credit_amount, c.name, "
    "loc.name FROM journal_entry_lines l JOIN accounts a ON a.id = l.account_id "
    "LEFT JOIN classes c ON c.id = l.class_id LEFT JOIN locations loc ON loc.id = l.location_id "
    "WHERE l.journal_entry_id = ?1 ORDER BY l.line_order, l.id";

}  // namespace

DbResult<models::SentEntry> read_sent_entry_row(const db::Stmt& st) {
    models::SentEntry e;
    db::RowFields r(st);
    r.get(e.id, db::read_optional_int64)
        .get(e.entry_number, db::read_text)
        .get(e.entry_date, db::read_text)
        .get(e.description, db::read_optional_text)
        .get(e.is_adjusting, db::read_nonzero_flag);
    return r.finish(std::move(e));
}

DbResult<models::SentLine> read_sent_line_row(const db::Stmt& st) {
    models::SentLine l;
    db::RowFields r(st);
    r.get(l.account_number, db::read_text)
        .get(l.account_name, db::read_text)
        .get(l.system_role, db::read_optional_text)
        .get(l.description, db::read_optional_text)
        .get(l.debit, db::read_double)
        .get(l.credit, db::read_double)
        .get(l.class_name, db::read_optional_text)
        .get(l.location_name, db::read_optional_text);
    return r.finish(std::move(l));
}

Result<std::vector<models::SentEntry>> collect_accountant_entries(db::Database& db) {
    auto guard = db::lock_connection(db);
    auto entries = guard->query_all(kSentEntriesSql, read_sent_entry_row, std::string("accountant"));
    if (!entries) return fail(AppError::from_sqlite(entries.error()));
    auto lines = guard->prepare(kSentLinesSql);
    if (!lines) return fail(AppError::from_sqlite(lines.error()));
    // SQLite refuses new bindings on a statement that was stepped and not reset, hence the reset
    // before each bind.
    for (auto& e : *entries) {
        (void)lines->reset();
        // The dereference relies on the stored id not being NULL.
        if (auto b = lines->bind_all(*e.id); !b) return fail(AppError::from_sqlite(b.error()));
        for (;;) {
            auto has = lines->step();
            if (!has) return fail(AppError::from_sqlite(has.error()));
            // An entry without lines leaves here on the first step and stays in the result with an
            // empty list.
            if (!*has) break;
            auto line = read_sent_line_row(*lines);
            if (!line) return fail(AppError::from_sqlite(line.error()));
            e.lines.push_back(std::move(*line));
        }
    }
    return std::move(*entries);
}

}  // namespace qv::accountant
