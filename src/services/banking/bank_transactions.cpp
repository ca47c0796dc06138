/*
 * Reads bank transactions together with details of their matched entries, and moves them between
 * review states. Each state change is a small function that takes the lock and runs one UPDATE.
 * Undoing a match and posting a transfer are built from these functions inside
 * db::with_transaction, so a failure at a later step also takes back the earlier ones. The list
 * query builds its SQL from fixed fragments and binds the filter's values separately.
 */
#include "services/banking/bank_transactions.hpp"

#include "services/banking/bank_review.hpp"

#include <string>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "util/read_date.hpp"
#include "models/banking/bank_transaction.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/banking/bank_transaction_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/banking/bank_review.hpp"
#include "services/ledger/posting.hpp"

namespace qv::banking {

namespace {

// A line categorized on the bank feed keeps no payee or category of its own:
// `entry_payee` is the customer or vendor of the entry it was posted to, and
// `entry_category` that entry's other account ("Split (n accounts)" for more).
#define QV_BANK_TXN_SELECT                                                                            \
    "SELECT bt.*, ba.name as bank_name, je.entry_number, je.entry_date AS matched_entry_date, "     \
    "je.source_type AS matched_source_type, "                                                       \
    "CASE WHEN TRIM(COALESCE(v.company_name, '')) <> '' THEN TRIM(v.company_name) "                 \
    "WHEN TRIM(COALESCE(c.company_name, '')) <> '' THEN TRIM(c.company_name) "                      \
    "ELSE NULLIF(TRIM(COALESCE(c.first_name, '') || ' ' || COALESCE(c.last_name, '')), '') END "    \
    "AS entry_payee, "                                                                              \
    "(SELECT CASE WHEN COUNT(*) = 1 THEN MAX(a.name) WHEN COUNT(*) > 1 "                            \
    "THEN 'Split (' || COUNT(*) || ' accounts)' END FROM journal_entry_lines l "                    \
    "JOIN accounts a ON a.id = l.account_id WHERE l.journal_entry_id = je.id "                      \
    "AND l.account_id <> ba.ledger_account_id) AS entry_category "                                  \
    "FROM bank_transactions bt "                                                                    \
    "LEFT JOIN bank_accounts ba ON ba.id = bt.bank_account_id "                                     \
    "LEFT JOIN journal_entries je ON je.id = bt.matched_journal_entry_id "                          \
    "LEFT JOIN customers c ON c.id = je.customer_id "                                               \
    "LEFT JOIN vendors v ON v.id = je.vendor_id"
constexpr std::string_view kSelect = QV_BANK_TXN_SELECT;
// Shares the list's SELECT text through the macro, so both reads return the same columns; a column
// added there reaches both.
constexpr std::string_view kLoadBankTxnSql = QV_BANK_TXN_SELECT " WHERE bt.id = ?1";
#undef QV_BANK_TXN_SELECT

// Keeps only success or failure. The integer from execute is dropped, so an UPDATE that matched no
// row still succeeds.
Status txn_changed(DbResult<std::int64_t> r) {
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

// One bound parameter of the filtered list, in order of appearance.
struct Param {
    // Tells the binding loop which one of the three values below to use; the other two keep their
    // defaults.
    enum class Kind { Integer, Real, Text } kind;
    std::int64_t i = 0;
    double d = 0.0;
    std::string s;
};

Param int_param(std::int64_t v) { return {Param::Kind::Integer, v, 0.0, {}}; }
Param real_param(double v) { return {Param::Kind::Real, 0, v, {}}; }
Param text_param(std::string v) { return {Param::Kind::Text, 0, 0.0, std::move(v)}; }

}  // namespace

Result<std::vector<models::BankTransaction>> query_bank_transactions(db::Database& db,
                                                                     const models::BankTransactionFilter& f) {
    if (auto r = check_optional_read_date(f.date_from, "From date"); !r) return fail(r.error());
    if (auto r = check_optional_read_date(f.date_to, "To date"); !r) return fail(r.error());
    const std::int64_t per_page = f.per_page.value_or(100);
    // Page 3 with 50 per page gives (3 - 1) * 50 = 100. The page is widened to 64 bits before the
    // arithmetic.
    const std::int64_t offset = f.page ? (static_cast<std::int64_t>(*f.page) - 1) * per_page : 0;
    std::string sql(kSelect);
    // An always-true start lets each later condition begin with AND, whichever of them are
    // present.
    sql += " WHERE 1=1";
    std::vector<Param> params;
    // The condition must end in "?", because the parameter's number is appended to it. With only
    // an account and a To date set, the account becomes ?1 and the date ?2. The number is taken
    // before the push, which keeps it equal to the value's index plus one, as the binding loop
    // expects.
    auto add = [&](std::string_view condition, Param p) {
        sql += condition;
        sql += std::to_string(params.size() + 1);
        params.push_back(std::move(p));
    };
    using K = Param::Kind;
    if (f.bank_account_id) add(" AND bt.bank_account_id = ?", int_param(*f.bank_account_id));
    if (f.date_from) add(" AND bt.transaction_date >= ?", text_param(*f.date_from));
    if (f.date_to) add(" AND bt.transaction_date <= ?", text_param(*f.date_to));
    if (f.reconciliation_status) add(" AND bt.reconciliation_status = ?", text_param(*f.reconciliation_status));
    // Amounts are compared with their sign: a minimum of -50 keeps -20 but drops -80.
    if (f.min_amount) add(" AND bt.amount >= ?", real_param(*f.min_amount));
    if (f.max_amount) add(" AND bt.amount <= ?", real_param(*f.max_amount));
    // The parentheses opened in the first condition and closed after the third hold the ORs
    // together. Without them AND would bind tighter, and a hit on payee or memo would bypass the
    // other filters. An empty search becomes "%%", which still drops a row whose three texts are
    // all NULL.
    if (f.search) {
        const std::string pattern = "%" + *f.search + "%";
        add(" AND (bt.description LIKE ?", text_param(pattern));
        add(" OR bt.payee LIKE ?", text_param(pattern));
        add(" OR bt.memo LIKE ?", text_param(pattern));
        sql += ")";
    }
    // Both signs leave out zero amounts; an absent or different value adds no condition.
    if (f.amount_sign == "negative") sql += " AND bt.amount < 0";
    else if (f.amount_sign == "positive") sql += " AND bt.amount > 0";
    // A direction cannot be a bound parameter, so it is chosen from two fixed words. The id
    // follows the same direction and settles equal dates, which keeps rows from shifting between
    // pages.
    const char* dir = f.sort_direction == "asc" ? "ASC" : "DESC";
    sql += std::string(" ORDER BY bt.transaction_date ") + dir + ", bt.id " + dir;
    sql += " LIMIT " + std::to_string(per_page) + " OFFSET " + std::to_string(offset);

    auto g = db::lock_connection(db);
    auto st = g->prepare(sql);
    if (!st) return fail(AppError::from_sqlite(st.error()));
    for (std::size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1, the vector from 0.
        const int n = static_cast<int>(i + 1);
        const Param& p = params[i];
        DbResult<void> b = p.kind == K::Integer ? st->bind(n, p.i) : p.kind == K::Real ? st->bind(n, p.d) : st->bind(n, p.s);
        if (!b) return fail(AppError::from_sqlite(b.error()));
    }
    return rows::mapped(repo::read_bank_transaction_rows(*st));
}

Result<models::BankTransaction> load_bank_transaction(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    repo::BankTransactionColumns cols;
    auto r = g->query_row(kLoadBankTxnSql, [&](db::Stmt& st) { return repo::read_bank_transaction_row(st, cols); }, id);
    if (!r) return fail(AppError::not_found("Bank transaction " + std::to_string(id) + " not found"));
    return std::move(*r);
}

// The entry is looked up first, so the UPDATE does not run when that check fails. Any
// reconciled_at already on the row is left alone.
Status match_bank_transaction_row(db::Database& db, std::int64_t id, std::int64_t journal_entry_id) {
    auto g = db::lock_connection(db);
    if (auto r = db::require_row(g.conn(), "journal_entries", journal_entry_id, "Journal entry"); !r) return r;
    return txn_changed(g->execute(
        "UPDATE bank_transactions SET matched_journal_entry_id = ?1, reconciliation_status = 'matched', "
        "updated_at = datetime('now') WHERE id = ?2",
        journal_entry_id, id));
}

// Because the entry id is kept, undo_bank_transaction_match can still find the entry behind an
// excluded transaction.
Status exclude_bank_transaction_row(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return txn_changed(g->execute(
        "UPDATE bank_transactions SET reconciliation_status = 'excluded', updated_at = datetime('now') WHERE id = ?1",
        id));
}

// Clears what matching and reconciling wrote, but leaves the payee and category texts in place.
Status unmatch_bank_transaction_row(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return txn_changed(g->execute(
        "UPDATE bank_transactions SET matched_journal_entry_id = NULL, reconciliation_status = 'unreconciled', "
        "reconciled_at = NULL, updated_at = datetime('now') WHERE id = ?1",
        id));
}

// When used with match_bank_transaction_row it must run second, since matching sets the status
// back to 'matched'.
Status mark_bank_transaction_reconciled(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return txn_changed(g->execute(
        "UPDATE bank_transactions SET reconciliation_status = 'reconciled', reconciled_at = datetime('now'), "
        "updated_at = datetime('now') WHERE id = ?1",
        id));
}

Status set_bank_transaction_payee(db::Database& db, std::int64_t id, std::string_view payee) {
    auto g = db::lock_connection(db);
    return txn_changed(
        g->execute("UPDATE bank_transactions SET payee = ?1, updated_at = datetime('now') WHERE id = ?2", payee, id));
}

Status set_bank_transaction_category(db::Database& db, std::int64_t id, std::string_view category) {
    auto g = db::lock_connection(db);
    return txn_changed(g->execute("UPDATE bank_transactions SET category = ?1, updated_at = datetime('now') WHERE id = ?2",
                              category, id));
}

// Has three outcomes: with no entry, or an entry made elsewhere, only this row is reset; with an
// entry made from this transaction, all rows matched to it are reset and the entry is deleted.
Status undo_bank_transaction_match(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto txn = load_bank_transaction(db, id);
        if (!txn) return fail(txn.error());
        if (auto reviewed = check_review_step(c, id, ReviewStep::Undo); !reviewed) return reviewed;
        if (!txn->matched_journal_entry_id) return unmatch_bank_transaction_row(db, id);
        const std::int64_t entry_id = *txn->matched_journal_entry_id;
        // Both the source type and the source id must agree. Say entry 42 was made from
        // transaction 7 and is also matched to 9: undoing 9 counts 0 and releases only 9, while
        // undoing 7 counts 1, releases both and deletes 42.
        auto made = c.query_row(
            "SELECT COUNT(*) FROM journal_entries WHERE id = ?1 AND source_type = 'bank_transaction' AND source_id = ?2",
            [](db::Stmt& st) { return rows::read_integer(st, 0); }, entry_id, id);
        if (!made) return fail(AppError::from_sqlite(made.error()));
        if (*made == 0) return unmatch_bank_transaction_row(db, id);
        // The ids are collected before any update, because unmatching clears the very column this
        // query searches. The list includes the transaction being undone.
        auto matched = c.query_all("SELECT id FROM bank_transactions WHERE matched_journal_entry_id = ?1",
                                   [](db::Stmt& st) { return rows::read_integer(st, 0); }, entry_id);
        if (!matched) return fail(AppError::from_sqlite(matched.error()));
        for (std::int64_t other : *matched)
            if (auto r = unmatch_bank_transaction_row(db, other); !r) return r;
        // Comes after the resets so that no transaction still refers to the entry when it is
        // deleted. If the deletion is refused, the resets are rolled back with it.
        return ledger::delete_source_entries(db, "bank_transaction", id);
    });
}

Result<TransferPosting> post_transfer_and_match_counterpart(db::Database& db, const models::JournalEntry& entry,
                                                            const models::CategorizeTransferRequest& request,
                                                            std::string_view source_date, double source_amount) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<TransferPosting> {
        // A clashing "BC-" number is drawn again inside the transaction.
        auto posted = ledger::post_new_journal_entry(db, entry, ledger::PostOptions{"BC-"});
        if (!posted) return fail(posted.error());
        TransferPosting out{*posted, false};
        // Matching comes first because it writes 'matched', which the next step turns into
        // 'reconciled'. Both precede the search below, which takes only unreconciled rows and so
        // cannot pick the source itself.
        if (auto r = match_bank_transaction_row(db, request.bank_transaction_id, *posted); !r) return fail(r.error());
        if (auto r = mark_bank_transaction_reconciled(db, request.bank_transaction_id); !r) return fail(r.error());
        // For a source of -250.00 on the 10th this looks for +250.00 dated from the 3rd to the
        // 17th: 250 + (-250) is 0, under the 0.005 tolerance. Candidates on the 8th and the 12th
        // are equally near, so the lower id wins.
        auto other = c.query_optional(
            "SELECT id FROM bank_transactions WHERE bank_account_id = ?1 AND reconciliation_status = 'unreconciled' "
            "AND ABS(amount + ?2) < 0.005 AND ABS(julianday(transaction_date) - julianday(?3)) <= 7 "
            "ORDER BY ABS(julianday(transaction_date) - julianday(?3)), id LIMIT 1",
            [](db::Stmt& st) { return rows::read_integer(st, 0); }, request.other_bank_account_id, source_amount,
            source_date);
        // Finding no counterpart is still a success: the entry and the source's match stay.
        if (!other || !*other) return out;
        // Once a counterpart is found, failing to update it fails the whole transfer, including
        // the posted entry.
        if (auto r = match_bank_transaction_row(db, **other, *posted); !r) return fail(r.error());
        if (auto r = mark_bank_transaction_reconciled(db, **other); !r) return fail(r.error());
        out.counterpart_matched = true;
        return out;
    });
}

}  // namespace qv::banking
