/*
 * Holds the queries for bank rules and for the transactions they may apply to, and turns
 * transaction, rule and candidate rows into models. Transaction columns are found by name through
 * a lookup shared by all rows of a statement, so queries with and without the matched entry's
 * columns can use the same reader. Rules and candidates are read by position and depend on the
 * exact order of the SELECT lists here. The list readers leave the stepping to collect_rows.
 */
#include "repositories/banking/bank_transaction_rows.hpp"
#include "util/text.hpp"

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// These values index kTxnNames and must keep its order: kTxnColAmount is 8 and kTxnNames[8] is
// "amount". The last four columns are the ones a query may leave out.
enum TxnCol : std::size_t {
    kTxnColStatus, kTxnColId, kTxnColAccount, kTxnColTxnId, kTxnColDate, kTxnColPostDate, kTxnColDescription, kTxnColOriginal, kTxnColAmount, kTxnColType, kTxnColCategory,
    kTxnColCheck, kTxnColMemo, kTxnColPayee, kTxnColMatched, kTxnColReconciledAt, kTxnColReconciledBy, kTxnColBatch, kTxnColCreated, kTxnColBankName, kTxnColEntryNumber,
    kTxnColEntryPayee, kTxnColEntryCategory, kTxnColEntryDate, kTxnColEntrySource,
};
constexpr std::string_view kTxnNames[] = {
    "reconciliation_status", "id", "bank_account_id", "transaction_id", "transaction_date", "post_date",
    "description", "original_description", "amount", "transaction_type", "category", "check_number", "memo",
    "payee", "matched_journal_entry_id", "reconciled_at", "reconciled_by", "import_batch_id", "created_at",
    "bank_name", "entry_number", "entry_payee", "entry_category", "matched_entry_date", "matched_source_type",
};

}  // namespace

// The 21 columns are read by number in read_bank_rule_row, so a new one belongs at the end. MAX
// with two arguments picks the larger value in a row: times_applied 5 with 3 linked transactions
// gives 5, and 2 with 4 gives 4. The party name is the vendor's, else the customer's company, else
// the person's name, else the rule's payee; a customer with a blank company, first name "Ann" and
// no last name gives "Ann". There is no filter on is_active, so inactive rules are listed too.
const std::string_view kBankRuleSelect =
    "SELECT r.id, r.name, r.priority, r.bank_account_id, r.direction, r.match_type, r.match_text, "
    "r.amount_min, r.amount_max, r.category_account_id, r.vendor_id, r.customer_id, r.payee, r.class_id, "
    "r.memo, r.auto_post, r.is_active, "
    // Used: the lines the rule filled (a suggestion too), or its posting count when more were posted than remain.
    "MAX(r.times_applied, (SELECT COUNT(*) FROM bank_transactions t WHERE t.bank_rule_id = r.id)), "
    "a.account_number || ' - ' || a.name, b.name, "
    "CASE WHEN v.company_name IS NOT NULL THEN v.company_name "
    "WHEN TRIM(COALESCE(c.company_name, '')) <> '' THEN TRIM(c.company_name) "
    "WHEN TRIM(COALESCE(c.first_name, '') || ' ' || COALESCE(c.last_name, '')) <> '' "
    "THEN TRIM(COALESCE(c.first_name, '') || ' ' || COALESCE(c.last_name, '')) "
    "ELSE r.payee END "
    "FROM bank_rules r LEFT JOIN accounts a ON a.id = r.category_account_id "
    "LEFT JOIN bank_accounts b ON b.id = r.bank_account_id "
    "LEFT JOIN vendors v ON v.id = r.vendor_id LEFT JOIN customers c ON c.id = r.customer_id "
    "ORDER BY r.priority, r.id";

// Binding NULL to ?1 selects every account. COALESCE gives a missing description as empty text,
// because the candidate reader takes that column as required text.
const std::string_view kRuleCandidateSelect =
    "SELECT id, bank_account_id, COALESCE(description, ''), amount, transaction_date FROM bank_transactions "
    "WHERE reconciliation_status = 'unreconciled' AND (?1 IS NULL OR bank_account_id = ?1) "
    "ORDER BY transaction_date, id";

// Here the account is required: a NULL bound to ?1 would equal nothing and select no rows.
const std::string_view kAccountRuleCandidateSelect =
    "SELECT id, bank_account_id, COALESCE(description, ''), amount, transaction_date FROM bank_transactions "
    "WHERE bank_account_id = ?1 AND reconciliation_status = 'unreconciled' ORDER BY transaction_date, id";

// The bound on id is exclusive, so with ?2 = 100 the transaction 99 can be selected and 100
// cannot. It limits by id although the rows are sorted by date.
const std::string_view kAccountRuleCandidateBeforeSelect =
    "SELECT id, bank_account_id, COALESCE(description, ''), amount, transaction_date FROM bank_transactions "
    "WHERE bank_account_id = ?1 AND reconciliation_status = 'unreconciled' AND id < ?2 "
    "ORDER BY transaction_date, id";

BankTransactionColumns::BankTransactionColumns() : rows::ColumnLookup(kTxnNames) {}

models::ReconciliationStatus parse_reconciliation_status(std::string_view stored) {
    using S = models::ReconciliationStatus;
    const std::string t = util::ascii_lower(stored);
    if (t == "matched") return S::Matched;
    if (t == "reconciled") return S::Reconciled;
    if (t == "excluded") return S::Excluded;
    // Takes "unreconciled" itself as well as empty text and any unknown word, so an odd stored
    // status does not fail the row.
    return S::Unreconciled;
}

DbResult<models::BankTransaction> read_bank_transaction_row(const db::Stmt& st, BankTransactionColumns& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::BankTransaction t;
    // The reads from here on are not checked one by one; finish decides at the end whether the row
    // is a model or a failure.
    t.reconciliation_status = parse_reconciliation_status(r.text(cols[kTxnColStatus]));
    t.id = r.integer(cols[kTxnColId]);
    t.bank_account_id = r.integer(cols[kTxnColAccount]);
    t.transaction_id = r.opt_text(cols[kTxnColTxnId]);
    t.transaction_date = r.text(cols[kTxnColDate]);
    t.post_date = r.opt_text(cols[kTxnColPostDate]);
    t.description = r.text(cols[kTxnColDescription]);
    t.original_description = r.opt_text(cols[kTxnColOriginal]);
    t.amount = r.real(cols[kTxnColAmount]);
    t.transaction_type = r.opt_text(cols[kTxnColType]);
    t.category = r.opt_text(cols[kTxnColCategory]);
    t.check_number = r.opt_text(cols[kTxnColCheck]);
    t.memo = r.opt_text(cols[kTxnColMemo]);
    t.payee = r.opt_text(cols[kTxnColPayee]);
    t.matched_journal_entry_id = r.opt_integer(cols[kTxnColMatched]);
    t.reconciled_at = r.opt_text(cols[kTxnColReconciledAt]);
    t.reconciled_by = r.opt_text(cols[kTxnColReconciledBy]);
    t.import_batch_id = r.opt_text(cols[kTxnColBatch]);
    t.created_at = r.opt_text(cols[kTxnColCreated]);
    t.bank_account_name = r.opt_text(cols[kTxnColBankName]);
    t.matched_entry_number = r.opt_text(cols[kTxnColEntryNumber]);
    // The matched entry's day and source, where the query has them.
    if (!cols[kTxnColEntryDate].unresolved()) t.matched_entry_date = r.opt_text(cols[kTxnColEntryDate]);
    // The lookup has no position for a column the query lacks, so unresolved is tested before the
    // read and the field keeps its default.
    if (!cols[kTxnColEntrySource].unresolved()) t.matched_source_type = r.opt_text(cols[kTxnColEntrySource]);
    // A line categorized on the feed shows what its entry names, where it has none of its own
    // (a query without those columns reads the line's own).
    auto blank = [](const std::optional<std::string>& v) { return !v || v->empty(); };
    // Runs after the line's own payee was read, since that value decides. An own payee of "" with
    // entry_payee "Landlord" becomes "Landlord"; one of a single space counts as present and
    // stays.
    if (blank(t.payee) && !cols[kTxnColEntryPayee].unresolved()) {
        // A NULL in the entry's column leaves the line's own value as it was, whether none or
        // empty text.
        if (auto p = r.opt_text(cols[kTxnColEntryPayee])) t.payee = std::move(p);
    }
    // Category is decided apart from payee, so a line can keep its own payee and still take the
    // entry's category.
    if (blank(t.category) && !cols[kTxnColEntryCategory].unresolved()) {
        if (auto c = r.opt_text(cols[kTxnColEntryCategory])) t.category = std::move(c);
    }
    return r.finish(std::move(t));
}

DbResult<std::vector<models::BankTransaction>> read_bank_transaction_rows(db::Stmt& st) {
    BankTransactionColumns cols;
    return rows::collect_rows(st, [&](db::Stmt& s) { return read_bank_transaction_row(s, cols); });
}

// The numbers are positions in kBankRuleSelect: 0 to 16 are the rule's own columns, 17 is the
// computed use count, and 18 to 20 are display names that may be NULL when a join finds nothing.
DbResult<models::BankRule> read_bank_rule_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::BankRule b;
    b.id = r.opt_integer(0);
    b.name = r.text(1);
    b.priority = r.integer(2);
    b.bank_account_id = r.opt_integer(3);
    b.direction = r.text(4);
    b.match_type = r.text(5);
    b.match_text = r.text(6);
    b.amount_min = r.opt_real(7);
    b.amount_max = r.opt_real(8);
    b.category_account_id = r.integer(9);
    b.vendor_id = r.opt_integer(10);
    b.customer_id = r.opt_integer(11);
    b.payee = r.opt_text(12);
    b.class_id = r.opt_integer(13);
    b.memo = r.opt_text(14);
    b.auto_post = r.int64_is_one(15);
    b.is_active = r.int64_is_one(16);
    b.times_applied = r.integer(17);
    b.category_account_name = r.opt_text(18);
    b.bank_account_name = r.opt_text(19);
    b.party_name = r.opt_text(20);
    return r.finish(std::move(b));
}

DbResult<std::vector<models::BankRule>> read_bank_rule_rows(db::Stmt& st) {
    return rows::collect_rows(st, [](db::Stmt& s) { return read_bank_rule_row(s); });
}

// Serves all three candidate queries, which select the same five columns in the same order; a
// change to one list has to be made in the others and here.
DbResult<std::vector<RuleCandidate>> read_rule_candidate_transaction_rows(db::Stmt& st) {
    return rows::collect_rows(st, [](db::Stmt& s) -> DbResult<RuleCandidate> {
        rows::RowReader r(s);
        std::int64_t id = r.integer(0);
        std::int64_t account = r.integer(1);
        std::string description = r.text(2);
        double amount = r.real(3);
        std::string date = r.text(4);
        // The values are passed by position, so their order must match RuleCandidate's.
        return r.finish(RuleCandidate{id, account, std::move(description), amount, std::move(date)});
    });
}

}  // namespace qv::repo
