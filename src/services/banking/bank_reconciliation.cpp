// Reading reconciliations and starting one: the record, the worksheet, the
// report, the list and the JSON forms. The changes of a started
// reconciliation are in reconciliation_changes.cpp.
#include "services/banking/bank_reconciliation.hpp"

#include <algorithm>
#include <optional>
#include <tuple>
#include <string>

#include "db/connection.hpp"
#include "db/posted_lines.hpp"
#include "json/json.hpp"
#include "models/banking/reconciliation.hpp"
#include "repositories/banking/reconciliation_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/banking/reconciliation_steps.hpp"
#include "util/field_checks.hpp"

namespace qv::banking {

namespace {

// Builds a reconciliation's figures from posted ledger lines, and starts new drafts. Starting one
// checks for an open draft and the last finalized date, inserts the row, clears the lines of bank
// transactions already marked reconciled, and then loads the result. Loading adds the opening
// balance to the stored beginning balance; the worksheet builds on that load, and the report
// builds on the worksheet. Amounts are debit minus credit throughout, so money into the account is
// positive and a debt is negative. The public readers lock the connection and call one another
// while holding it, so the lock has to be one its holder can take again.
constexpr std::string_view kColumns =
    "SELECT id, bank_account_id, statement_date, statement_ending_balance, beginning_balance, status, notes, "
    "finalized_at, created_at, updated_at FROM bank_reconciliations";

// Every line of the bank's ledger account dated on or before the statement
// date, in one pass: columns 0-8 are a ReconciliationLine, column 9 tells
// whether the line cleared in another reconciliation (a line is an item of at
// most one, by the unique index). All of them make the book balance; only the
// others are worksheet lines. CROSS JOIN keeps SQLite walking the account's
// lines (idx_journal_lines_account) rather than every entry up to the date;
// the order is applied to the few kept lines afterwards.
constexpr std::string_view kLinesSql =
    "SELECT jel.id, je.id, je.entry_date, je.entry_number, jel.description, "
    "(jel.debit_amount - jel.credit_amount) AS amount, je.source_type, je.source_id, "
    "COALESCE(ri.reconciliation_id = ?1, 0) AS cleared, "
    "COALESCE(ri.reconciliation_id <> ?1, 0) AS cleared_elsewhere "
    "FROM journal_entry_lines jel CROSS JOIN journal_entries je ON je.id = jel.journal_entry_id "
    "LEFT JOIN bank_reconciliation_items ri ON ri.journal_entry_line_id = jel.id "
    "WHERE jel.account_id = ?2 AND je.entry_date <= ?3 AND " QV_SQL_ENTRY_POSTED(je);

// The result of one pass over the account. The two members cover different sets: the balance also
// counts lines cleared in other reconciliations, which the list leaves out, so the balance can't
// be recomputed from the list.
struct LedgerLines {
    std::vector<models::ReconciliationLine> lines;  // by entry date, then entry id
    double book_balance = 0.0;
};

// Folds the rows of kLinesSql into one LedgerLines, then sorts what was kept. The statement date
// is inclusive, and an account without lines gives an empty list and a balance of 0.
Result<LedgerLines> read_ledger_lines(db::Connection& c, std::int64_t rec_id, std::int64_t ledger,
                                      const std::string& statement_date) {
    auto folded = rows::query_fold(
        c, kLinesSql, LedgerLines{},
        [](LedgerLines& acc, db::Stmt& st) -> DbResult<void> {
            rows::RowReader r(st);
            const double amount = r.real(5);
            const bool elsewhere = r.nonzero_flag(9);
            // A failed column read has to stop the fold here, before its amount gets into the
            // balance.
            if (r.failed()) return std::unexpected(*r.error());
            // Added before the test below, because a line cleared in an earlier reconciliation
            // still belongs to the book balance. With lines of 300 cleared elsewhere and -80 still
            // open, the balance is 220 while only the -80 is listed.
            acc.book_balance += amount;
            if (elsewhere) return {};
            auto line = repo::reconciliation_line_from_row(st);
            if (!line) return std::unexpected(line.error());
            acc.lines.push_back(std::move(*line));
            return {};
        },
        rec_id, ledger, statement_date);
    if (!folded) return fail(AppError::from_sqlite(folded.error()));
    // The query has no ORDER BY, so the order is made here. A stable sort keeps the lines of one
    // entry in the order in which they were read.
    std::stable_sort(folded->lines.begin(), folded->lines.end(), [](const auto& x, const auto& y) {
        return std::tie(x.entry_date, x.journal_entry_id) < std::tie(y.entry_date, y.journal_entry_id);
    });
    return std::move(*folded);
}

}  // namespace

namespace detail {

// The link a new reconciliation continues from. The highest id decides between two finalized on
// the same statement date, and an account with none finalized gives no value.
std::optional<LastFinalized> last_finalized(db::Connection& c, std::int64_t bank_account_id) {
    auto r = c.query_optional(
        "SELECT id, statement_date, statement_ending_balance FROM bank_reconciliations "
        "WHERE bank_account_id = ?1 AND status = 'finalized' ORDER BY statement_date DESC, id DESC LIMIT 1",
        [](db::Stmt& st) -> DbResult<LastFinalized> {
            rows::RowReader r(st);
            LastFinalized f;
            f.id = r.integer(0);
            f.statement_date = r.text(1);
            f.ending_balance = r.real(2);
            return r.finish(std::move(f));
        },
        bank_account_id);
    if (!r || !*r) return std::nullopt;
    return std::move(**r);
}

Result<std::int64_t> draft_count(db::Connection& c, std::int64_t bank_account_id) {
    return rows::mapped(c.query_row("SELECT COUNT(*) FROM bank_reconciliations WHERE bank_account_id = ?1 AND "
                                    "status = 'draft'",
                                    [](db::Stmt& st) { return rows::read_integer(st, 0); }, bank_account_id));
}

// The ledger account whose journal lines make up this bank account. Lines are selected by this id,
// while reconciliations and bank transactions are selected by the bank account id; the two must
// not be swapped.
Result<std::int64_t> reconciliation_ledger_account(db::Connection& c, std::int64_t bank_account_id) {
    auto r = c.query_row("SELECT ledger_account_id FROM bank_accounts WHERE id = ?1",
                         [](db::Stmt& st) { return rows::read_integer(st, 0); }, bank_account_id);
    if (!r) return fail(AppError::not_found("bank account " + std::to_string(bank_account_id) + " not found"));
    return *r;
}

// Finds the opening entry's lines that belong to this reconciliation, with their sum. A line
// belongs if it is already an item of this reconciliation. For a draft, it also belongs if it is
// an item of none and is dated by the statement date. Once another reconciliation holds the line
// it no longer counts here, so the opening balance enters the chain once. No such line gives an
// amount of 0 and no ids.
Result<OpeningPart> opening_part(db::Connection& c, const models::BankReconciliation& rec) {
    // Driven by the opening entry (source index), never by the account's lines.
    auto folded = rows::query_fold(
        c,
        "SELECT jel.id, jel.debit_amount - jel.credit_amount FROM bank_accounts ba "
        "JOIN journal_entries je ON je.source_type = 'opening_balance' AND je.source_id = ba.ledger_account_id "
        "JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id AND jel.account_id = ba.ledger_account_id "
        "LEFT JOIN bank_reconciliation_items ri ON ri.journal_entry_line_id = jel.id "
        "WHERE ba.id = ?1 AND " QV_SQL_ENTRY_POSTED(je)
        " AND (ri.reconciliation_id = ?2 OR (ri.id IS NULL AND ?3 = 1 AND je.entry_date <= ?4))",
        OpeningPart{},
        [](OpeningPart& acc, db::Stmt& st) -> DbResult<void> {
            rows::RowReader r(st);
            const std::int64_t id = r.integer(0);
            const double amount = r.real(1);
            if (r.failed()) return std::unexpected(*r.error());
            acc.line_ids.push_back(id);
            acc.amount += amount;
            // The third parameter is 1 only for a draft, which opens the second branch of the
            // condition. Any other status counts just the lines recorded as its own items, so a
            // later unclaimed opening line doesn't change its beginning balance.
            return {};
        },
        rec.bank_account_id, rec.id.value_or(0), std::int64_t{rec.status == "draft" ? 1 : 0}, rec.statement_date);
    if (!folded) return fail(AppError::from_sqlite(folded.error()));
    return std::move(*folded);
}

// Makes items of the ledger lines whose entries are matched to reconciled bank transactions. Both
// the bank's date and the entry's date must fall by the statement date; the bank's date is the
// post date, or the transaction date when that is null or empty. DISTINCT covers two transactions
// matched to one entry, and NOT EXISTS skips lines that are already items, since a line may be an
// item only once.
Status clear_feed_reconciled(db::Connection& c, std::int64_t rec_id, std::int64_t bank_account_id,
                             std::int64_t ledger, const std::string& statement_date) {
    auto r = c.execute(
        "INSERT INTO bank_reconciliation_items (reconciliation_id, journal_entry_line_id) "
        "SELECT DISTINCT ?1, jel.id FROM bank_transactions bt "
        "JOIN journal_entries je ON je.id = bt.matched_journal_entry_id "
        "JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id AND jel.account_id = ?3 "
        "WHERE bt.bank_account_id = ?2 AND bt.reconciliation_status = 'reconciled' "
        "AND COALESCE(NULLIF(bt.post_date, ''), bt.transaction_date) <= ?4 AND je.entry_date <= ?4 AND "
        QV_SQL_ENTRY_POSTED(je) " "
        "AND NOT EXISTS (SELECT 1 FROM bank_reconciliation_items ri WHERE ri.journal_entry_line_id = jel.id)",
        rec_id, bank_account_id, ledger, statement_date);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

}  // namespace detail

namespace {

// The record with its beginning balance as the statement begins: the stored
// link of the chain plus the opening balance it begins from.
struct LoadedReconciliation {
    models::BankReconciliation rec;
    detail::OpeningPart opening;
};

// Takes the record by value and returns it with the opening balance added. Call it once per record
// read from the table: a second call on the same record would add the opening again.
Result<LoadedReconciliation> load_with_opening(db::Connection& c, models::BankReconciliation rec) {
    auto opening = detail::opening_part(c, rec);
    if (!opening) return fail(opening.error());
    // This changes only the copy in memory. A first reconciliation stored with 0 and an opening
    // entry of 1000 is returned as beginning at 1000, while the row keeps 0. Writing the loaded
    // figure back would count the opening twice at the next load.
    rec.beginning_balance += opening->amount;
    return LoadedReconciliation{std::move(rec), std::move(*opening)};
}

Result<LoadedReconciliation> load_reconciliation_parts(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    auto r = g->query_row(std::string(kColumns) + " WHERE id = ?1",
                          [](db::Stmt& st) { return repo::reconciliation_from_row(st, false); }, id);
    // The orientation depends on the account, which is known only after the row is read. So the
    // row is read with false and the flag is set below.
    if (!r) return fail(AppError::not_found("reconciliation " + std::to_string(id) + " not found"));
    auto owed = account_owed_orientation(db, r->bank_account_id);
    if (!owed) return fail(owed.error());
    r->owed_orientation = *owed;
    return load_with_opening(g.conn(), std::move(*r));
}

}  // namespace

// True for accounts whose statement shows what is owed, which are credit cards and loans. Their
// ledger balance is normally negative, so a statement figure has to change sign before it is
// compared with the ledger.
Result<bool> account_owed_orientation(db::Database& db, std::int64_t bank_account_id) {
    auto g = db::lock_connection(db);
    auto r = g->query_row("SELECT account_type FROM bank_accounts WHERE id = ?1",
                          [](db::Stmt& st) { return rows::read_text(st, 0); }, bank_account_id);
    if (!r) return fail(AppError::not_found("bank account " + std::to_string(bank_account_id) + " not found"));
    return *r == "credit_card" || *r == "loan";
}

Result<models::BankReconciliation> load_reconciliation(db::Database& db, std::int64_t id) {
    auto r = load_reconciliation_parts(db, id);
    if (!r) return fail(r.error());
    return std::move(r->rec);
}

// Runs its checks and writes in one transaction, so the draft count and the last finalized date
// still hold when the row is inserted. The ending balance is given as the statement prints it, and
// the returned record has the ledger's sign.
Result<models::BankReconciliation> start_reconciliation(db::Database& db, std::int64_t bank_account_id,
                                                        std::string_view statement_date,
                                                        double statement_ending_balance) {
    if (auto r = parse_calendar_date_field(statement_date, "Statement date"); !r) return fail(r.error());
    return db::with_transaction(db, [&](db::Connection& c) -> Result<models::BankReconciliation> {
        auto drafts = detail::draft_count(c, bank_account_id);
        if (!drafts) return fail(drafts.error());
        if (*drafts > 0)
            return fail(AppError::validation(
                "This account already has a reconciliation in progress. Finish or discard it first."));
        const auto last = detail::last_finalized(c, bank_account_id);
        // The dates are compared as text, which follows the calendar for year-first dates of fixed
        // width. The same date is refused too: after 2024-01-31, the earliest accepted is
        // 2024-02-01.
        if (last && !(statement_date > std::string_view(last->statement_date)))
            return fail(AppError::validation("Statement date must be after the last finalized reconciliation (" +
                                             last->statement_date + ")."));
        // The last ending balance was stored with the ledger's sign, so it carries over without a
        // flip.
        const double beginning = last ? last->ending_balance : 0.0;
        auto owed = account_owed_orientation(db, bank_account_id);
        if (!owed) return fail(owed.error());
        // A card statement showing 500 owed is stored as -500, which matches debit minus credit on
        // the ledger side.
        const double ending = *owed ? -statement_ending_balance : statement_ending_balance;
        auto ins = c.execute(
            "INSERT INTO bank_reconciliations (bank_account_id, statement_date, statement_ending_balance, "
            "beginning_balance, status) VALUES (?1, ?2, ?3, ?4, 'draft')",
            bank_account_id, statement_date, ending, beginning);
        if (!ins) return fail(AppError::from_sqlite(ins.error()));
        // Read before any further insert, because the items added below would replace the last row
        // id.
        const std::int64_t id = c.last_insert_rowid();
        auto ledger = detail::reconciliation_ledger_account(c, bank_account_id);
        if (!ledger) return fail(ledger.error());
        if (auto fed = detail::clear_feed_reconciled(c, id, bank_account_id, *ledger, std::string(statement_date));
            !fed)
            return fail(fed.error());
        // Loaded after the feed's lines are cleared, since an opening line among them counts
        // through its item.
        return load_reconciliation(db, id);
    });
}

// Holds the lock across all its reads, so the record, the opening lines and the ledger lines
// describe the same state.
Result<models::ReconciliationWorksheet> build_reconciliation_worksheet(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    auto loaded = load_reconciliation_parts(db, id);
    if (!loaded) return fail(loaded.error());
    auto* rec = &loaded->rec;
    auto ledger = detail::reconciliation_ledger_account(g.conn(), rec->bank_account_id);
    if (!ledger) return fail(ledger.error());
    auto lines = read_ledger_lines(g.conn(), id, *ledger, rec->statement_date);
    if (!lines) return fail(lines.error());
    // The opening balance is in the beginning balance, not a line to tick.
    const auto& opening_ids = loaded->opening.line_ids;
    // The opening is already part of the beginning balance, so a cleared opening line would count
    // twice and an uncleared one would show as outstanding. The book balance was summed earlier
    // and still includes it.
    std::erase_if(lines->lines, [&](const models::ReconciliationLine& l) {
        return std::find(opening_ids.begin(), opening_ids.end(), l.journal_entry_line_id) != opening_ids.end();
    });

    models::ReconciliationWorksheet ws;
    for (const auto& l : lines->lines) {
        if (!l.cleared) continue;
        if (l.amount >= 0) ws.cleared_deposits += l.amount;
        else ws.cleared_payments += -l.amount;
    }
    // With a beginning of 1000, cleared deposits of 300 and cleared payments of 200 (kept as a
    // positive sum), the cleared balance is 1100. A statement ending at 1100 then leaves a
    // difference of 0.
    ws.cleared_balance = rec->beginning_balance + ws.cleared_deposits - ws.cleared_payments;
    ws.difference = rec->statement_ending_balance - ws.cleared_balance;
    ws.book_balance = lines->book_balance;
    // Moved out last, because the balances above are read through rec.
    ws.reconciliation = std::move(*rec);
    ws.lines = std::move(lines->lines);
    return ws;
}

// Splits the worksheet's uncleared lines by sign into checks and deposits, and takes the other
// figures from the worksheet, so the two agree.
Result<models::ReconciliationReport> build_reconciliation_report(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    auto ws = build_reconciliation_worksheet(db, id);
    if (!ws) return fail(ws.error());
    models::ReconciliationReport rep;
    auto name = g->query_row("SELECT name FROM bank_accounts WHERE id = ?1",
                             [](db::Stmt& st) { return rows::read_text(st, 0); }, ws->reconciliation.bank_account_id);
    rep.bank_account_name = name ? *name : std::string();
    double outstanding = 0.0;
    for (const auto& l : ws->lines) {
        if (l.cleared) continue;
        if (l.amount < 0) {
            rep.outstanding_checks.push_back(l);
            outstanding += l.amount;
        } else {
            rep.deposits_in_transit.push_back(l);
            rep.deposits_in_transit_total += l.amount;
        }
    }
    rep.outstanding_checks_total = -outstanding;
    rep.beginning_balance = ws->reconciliation.beginning_balance;
    rep.statement_ending_balance = ws->reconciliation.statement_ending_balance;
    // Brings the statement to the books. An ending of 1100, a deposit of 50 in transit and checks
    // of 80 outstanding give 1070, which is also the book balance when everything else has cleared
    // and the difference is 0.
    rep.adjusted_bank_balance =
        rep.statement_ending_balance + rep.deposits_in_transit_total - rep.outstanding_checks_total;
    rep.cleared_deposits = ws->cleared_deposits;
    rep.cleared_payments = ws->cleared_payments;
    rep.cleared_balance = ws->cleared_balance;
    rep.book_balance = ws->book_balance;
    rep.reconciliation = std::move(ws->reconciliation);
    return rep;
}

Result<std::vector<models::BankReconciliation>> list_reconciliations(db::Database& db, std::int64_t bank_account_id) {
    auto owed = account_owed_orientation(db, bank_account_id);
    if (!owed) return fail(owed.error());
    auto g = db::lock_connection(db);
    auto list = rows::mapped(g->query_all(std::string(kColumns) +
                                              " WHERE bank_account_id = ?1 ORDER BY statement_date DESC, id DESC",
                                          [&](db::Stmt& st) { return repo::reconciliation_from_row(st, *owed); },
                                          bank_account_id));
    if (!list) return list;
    // Each record gets its own opening part, so the list shows the same beginning balances as a
    // single load. The record is moved out and then replaced by the loaded one.
    for (auto& rec : *list) {
        auto loaded = load_with_opening(g.conn(), std::move(rec));
        if (!loaded) return fail(loaded.error());
        rec = std::move(loaded->rec);
    }
    return list;
}

std::string write_worksheet_json(const models::ReconciliationWorksheet& worksheet) { return json::write(worksheet); }

json::Value reconciliation_to_json_value(const models::BankReconciliation& rec) { return json::build(rec); }

json::Value worksheet_to_json_value(const models::ReconciliationWorksheet& worksheet) {
    return json::build(worksheet);
}

}  // namespace qv::banking
