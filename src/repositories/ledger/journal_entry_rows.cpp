/*
 * Reads journal entries, their lines and two kinds of ledger summary out of the database and turns
 * each row into a model. A query function builds or picks its SQL, hands the connection a row
 * reader, and passes the outcome through rows::mapped to get the caller's error type. Entries and
 * lines are read by column name through a lookup object that lives as long as the query, while the
 * summary rows are read by position and so depend on the order of their SELECT list. Lines are
 * loaded by one function, whether for a whole list of entries or a single one, and only after the
 * entry rows have been read.
 */
#include "repositories/ledger/journal_entry_rows.hpp"

#include "db/connection.hpp"
#include "db/posted_lines.hpp"
#include "repositories/rows/built_query.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/column.hpp"
#include "repositories/rows/paging.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// The values index kEntryNames, so both lists must keep the same order: kEntryColIsPosted is 6 and
// picks "is_posted", the seventh name. A column added to one alone shifts every field after it.
enum EntryCol : std::size_t {
    kEntryColId, kEntryColNumber, kEntryColDate, kEntryColDescription, kEntryColSourceType, kEntryColSourceId, kEntryColIsPosted, kEntryColIsAdjusting, kEntryColIsClosing,
    kEntryColPostedAt, kEntryColPostedBy, kEntryColCreatedAt, kEntryColUpdatedAt,
};
constexpr std::string_view kEntryNames[] = {
    "id", "entry_number", "entry_date", "description", "source_type", "source_id", "is_posted",
    "is_adjusting", "is_closing", "posted_at", "posted_by", "created_at", "updated_at",
};

// Paired by position with kLineNames in the same way. The last two come from the joined account,
// not from the line's own table.
enum LineCol : std::size_t {
    kLineColLineId, kLineColLineEntryId, kLineColLineAccountId, kLineColLineDescription, kLineColLineDebit, kLineColLineCredit, kLineColLineOrder,
    kLineColLineClassId, kLineColLineLocationId, kLineColLineAccountNumber, kLineColLineAccountName,
};
constexpr std::string_view kLineNames[] = {
    "id", "journal_entry_id", "account_id", "description", "debit_amount", "credit_amount", "line_order",
    "class_id", "location_id", "account_number", "name",
};

// The left join keeps a line whose account row is gone; its account number and name then read as
// absent instead of the line dropping out of the entry.
constexpr std::string_view kLinesSql =
    "SELECT jel.*, a.account_number, a.name FROM journal_entry_lines jel "
    "LEFT JOIN accounts a ON a.id = jel.account_id WHERE jel.journal_entry_id = ?1 ORDER BY jel.line_order";

// An account with no lines passes the date test through the IS NULL branch at most, and HAVING
// then drops it because its sums are NULL. HAVING tests each side and not the difference, so an
// account with 100 debited and 100 credited still gets a row, with a zero balance. An account
// without a type yields a NULL normal_balance, which the row reader refuses.
constexpr std::string_view kTrialBalanceSql =
    "SELECT a.account_number, a.name, at.normal_balance, SUM(jel.debit_amount) as total_debits, "
    "SUM(jel.credit_amount) as total_credits FROM accounts a "
    "LEFT JOIN account_types at ON at.id = a.account_type_id "
    "LEFT JOIN journal_entry_lines jel ON jel.account_id = a.id "
    "LEFT JOIN journal_entries je ON je.id = jel.journal_entry_id "
    "WHERE (je.entry_date <= ?1 OR je.entry_date IS NULL) AND " QV_SQL_ENTRY_ON_BOOKS(je) " GROUP BY a.id "
    "HAVING total_debits > 0 OR total_credits > 0 ORDER BY a.account_number";

// read_source_line_amounts takes these columns by position, so the SELECT order is part of its
// contract.
constexpr std::string_view kSourceLinesSql =
    "SELECT l.account_id, l.debit_amount, l.credit_amount, l.id FROM journal_entry_lines l "
    "JOIN journal_entries je ON je.id = l.journal_entry_id WHERE je.source_type = ?1 AND je.source_id = ?2 "
    "AND " QV_SQL_ENTRY_POSTED(je) " ORDER BY l.id";

// Fills the lines of each entry, one lines query per entry.
Status attach_lines(db::Connection& conn, std::vector<models::JournalEntry>& entries) {
    // Stops at the first entry whose lines cannot be read, leaving later entries without lines;
    // the list must then be discarded, as fetch_journal_entries does.
    for (auto& e : entries) {
        auto lines = load_journal_entry_lines(conn, e.id.value_or(0));
        if (!lines) return fail(lines.error());
        e.lines = std::move(*lines);
    }
    return {};
}

}  // namespace

JournalEntryColumns::JournalEntryColumns() : rows::ColumnLookup(kEntryNames) {}
JournalEntryLineColumns::JournalEntryLineColumns() : rows::ColumnLookup(kLineNames) {}

DbResult<models::JournalEntry> read_journal_entry_row(const db::Stmt& st, JournalEntryColumns& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::JournalEntry e;
    e.id = r.integer(cols[kEntryColId]);
    e.entry_number = r.text(cols[kEntryColNumber]);
    e.entry_date = r.text(cols[kEntryColDate]);
    e.description = r.opt_text(cols[kEntryColDescription]);
    e.source_type = r.opt_text(cols[kEntryColSourceType]);
    e.source_id = r.opt_integer(cols[kEntryColSourceId]);
    e.is_posted = r.int32_is_one(cols[kEntryColIsPosted]);
    e.is_adjusting = r.int32_is_one(cols[kEntryColIsAdjusting]);
    e.is_closing = r.int32_is_one(cols[kEntryColIsClosing]);
    e.posted_at = r.opt_text(cols[kEntryColPostedAt]);
    e.posted_by = r.opt_text(cols[kEntryColPostedBy]);
    e.created_at = r.opt_text(cols[kEntryColCreatedAt]);
    e.updated_at = r.opt_text(cols[kEntryColUpdatedAt]);
    // The field reads hand back plain values, so a column that could not be read shows up only
    // here: finish returns either the filled entry or the row's error.
    return r.finish(std::move(e));
}

DbResult<models::JournalEntryLine> read_journal_entry_line_row(const db::Stmt& st, JournalEntryLineColumns& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::JournalEntryLine l;
    l.id = r.integer(cols[kLineColLineId]);
    l.journal_entry_id = r.opt_integer(cols[kLineColLineEntryId]);
    l.account_id = r.integer(cols[kLineColLineAccountId]);
    l.description = r.opt_text(cols[kLineColLineDescription]);
    l.debit_amount = r.real(cols[kLineColLineDebit]);
    l.credit_amount = r.real(cols[kLineColLineCredit]);
    l.line_order = r.int32(cols[kLineColLineOrder]);
    l.class_id = r.lenient_opt_integer(cols[kLineColLineClassId]);
    l.location_id = r.lenient_opt_integer(cols[kLineColLineLocationId]);
    l.account_number = r.opt_text(cols[kLineColLineAccountNumber]);
    l.account_name = r.opt_text(cols[kLineColLineAccountName]);
    return r.finish(std::move(l));
}

models::TrialBalanceSummaryRow trial_balance_row(std::string account_number, std::string account_name,
                                                std::string_view normal_balance, double debits, double credits) {
    models::TrialBalanceSummaryRow row;
    const double difference = debits - credits;
    // The normal balance matters only when the difference is exactly 0. Otherwise the sign
    // decides: a "debit" account with 100 debited and 150 credited has a difference of -50 and
    // shows 50 on the credit side.
    const bool to_debit = normal_balance == "debit" ? difference >= 0.0 : difference > 0.0;
    if (to_debit) row.debit_balance = difference;
    else if (difference != 0.0) row.credit_balance = -difference;  // a zero stays 0, never -0
    row.account_number = std::move(account_number);
    row.account_name = std::move(account_name);
    return row;
}

DbResult<models::TrialBalanceSummaryRow> read_trial_balance_row(const db::Stmt& st) {
    rows::RowReader r(st);
    const std::string normal_balance = r.text(2);
    const double debits = r.opt_real(3).value_or(0.0);
    const double credits = r.opt_real(4).value_or(0.0);
    std::string number = r.text(0);
    std::string name = r.text(1);
    return r.finish(trial_balance_row(std::move(number), std::move(name), normal_balance, debits, credits));
}

DbResult<IdPairAmount> read_id_pair_amount_row(const db::Stmt& st) {
    rows::RowReader r(st);
    std::int64_t first = r.integer(0);
    std::int64_t second = r.integer(1);
    std::string text = r.text(2);
    double amount = r.real(3);
    return r.finish(IdPairAmount{first, second, std::move(text), amount});
}

DbResult<SourceLineAmount> read_source_line_amounts(const db::Stmt& st) {
    rows::RowReader r(st);
    SourceLineAmount a;
    a.account_id = r.integer(0);
    a.debit_amount = r.real(1);
    a.credit_amount = r.real(2);
    a.line_id = r.integer(3);
    return r.finish(a);
}

Result<std::vector<models::JournalEntry>> fetch_journal_entries(db::Connection& conn,
                                                                const models::JournalEntryFilter& filter) {
    // The always-true condition lets every filter be added as a plain " AND ..." whichever of them
    // are present.
    rows::BuiltQuery q("SELECT * FROM journal_entries WHERE 1=1");
    if (filter.date_from) q.add(" AND entry_date >= ?", *filter.date_from);
    if (filter.date_to) q.add(" AND entry_date <= ?", *filter.date_to);
    if (filter.is_posted) q.add(" AND is_posted = ?", std::int64_t{*filter.is_posted ? 1 : 0});
    // Entries of the same date are ordered by id, so the order is fully determined and consecutive
    // pages neither repeat nor skip an entry while the data stays unchanged.
    q.append(" ORDER BY entry_date DESC, id DESC");
    q.append(rows::pagination_clause(filter.page, filter.per_page));
    JournalEntryColumns cols;
    auto entries = rows::mapped(q.query_all(conn, [&](db::Stmt& s) { return read_journal_entry_row(s, cols); }));
    if (!entries) return entries;
    // Runs one more query per entry returned, so an unpaged list of 1,000 entries costs 1,001
    // queries.
    if (auto s = attach_lines(conn, *entries); !s) return fail(s.error());
    return entries;
}

Result<std::optional<models::JournalEntry>> find_journal_entry(db::Connection& conn, std::int64_t id) {
    JournalEntryColumns cols;
    const auto read = rows::with_row_version([&](db::Stmt& st) { return read_journal_entry_row(st, cols); });
    auto entry = rows::mapped(conn.query_optional("SELECT * FROM journal_entries WHERE id = ?1", read, id));
    // Returns both a failed query and an id that matches nothing; the second is a success holding
    // an empty optional, and no lines are queried for it.
    if (!entry || !*entry) return entry;
    auto lines = load_journal_entry_lines(conn, id);
    if (!lines) return fail(lines.error());
    (*entry)->lines = std::move(*lines);
    return entry;
}

// An id that belongs to no entry gives an empty list, the same as an entry without lines, so this
// cannot serve as an existence check.
Result<std::vector<models::JournalEntryLine>> load_journal_entry_lines(db::Connection& conn,
                                                                       std::int64_t journal_entry_id) {
    JournalEntryLineColumns cols;
    return rows::mapped(conn.query_all(
        kLinesSql, [&](db::Stmt& st) { return read_journal_entry_line_row(st, cols); }, journal_entry_id));
}

Result<std::vector<models::TrialBalanceSummaryRow>> trial_balance_rows(db::Connection& conn,
                                                                       std::string_view as_of_date) {
    return rows::mapped(conn.query_all(kTrialBalanceSql, read_trial_balance_row, as_of_date));
}

// Lines are not summed by account: an account used on two lines comes back twice, told apart by
// line_id.
Result<std::vector<SourceLineAmount>> source_line_amounts(db::Connection& conn, std::string_view source_type,
                                                          std::int64_t source_id) {
    return rows::mapped(conn.query_all(kSourceLinesSql, read_source_line_amounts, source_type, source_id));
}

}  // namespace qv::repo
