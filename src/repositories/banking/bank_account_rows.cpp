/*
 * Turns rows of bank account and feed mapping queries into models, finding columns by name instead
 * of by position in the query. A list reader makes one column lookup and shares it across the rows
 * of its statement, while the name arrays fix which slot of the lookup stands for which column.
 * Each row gets its own RowReader, whose finish gives either the model or the failure.
 */
#include "repositories/banking/bank_account_rows.hpp"
#include "util/text.hpp"

#include <string>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// Each enumerator is an index into kBankNames, so both must keep the same order:
// kBankColOwnBalance is 7 and kBankNames[7] is "current_balance". An insertion in one of them
// alone would make later slots read the wrong column.
enum BankCol : std::size_t {
    kBankColType, kBankColId, kBankColName, kBankColInstitution, kBankColLast4, kBankColLedger, kBankColLive, kBankColOwnBalance, kBankColSynced, kBankColActive, kBankColCreated,
    kBankColUpdated, kBankColLedgerName, kBankColLedgerNumber,
};
constexpr std::string_view kBankNames[] = {
    "account_type", "id", "name", "institution_name", "account_number_last4", "ledger_account_id",
    "live_balance", "current_balance", "last_synced_at", "is_active", "created_at", "updated_at",
    "ledger_name", "ledger_number",
};

// read_mapping_row uses bare indexes into this array, for example cols[6] for is_active, so
// inserting a name before the end means renumbering them.
constexpr std::string_view kMappingNames[] = {
    "id", "simplefin_account_id", "bank_account_id", "simplefin_account_name", "simplefin_org_name",
    "simplefin_currency", "is_active", "last_synced_at", "created_at", "updated_at", "bank_name",
};

class MappingColumns : public rows::ColumnLookup {
public:
    MappingColumns() : rows::ColumnLookup(kMappingNames) {}
};

using util::ascii_lower;

DbResult<models::SimplefinAccountMapping> read_mapping_row(const db::Stmt& st, MappingColumns& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::SimplefinAccountMapping m;
    m.id = r.integer(cols[0]);
    m.simplefin_account_id = r.text(cols[1]);
    m.bank_account_id = r.integer(cols[2]);
    m.simplefin_account_name = r.opt_text(cols[3]);
    m.simplefin_org_name = r.opt_text(cols[4]);
    m.simplefin_currency = r.opt_text(cols[5]);
    m.is_active = r.int32_is_one(cols[6]);
    m.last_synced_at = r.opt_text(cols[7]);
    m.created_at = r.opt_text(cols[8]);
    m.updated_at = r.opt_text(cols[9]);
    m.bank_account_name = r.opt_text(cols[10]);
    return r.finish(std::move(m));
}

}  // namespace

BankAccountColumns::BankAccountColumns() : rows::ColumnLookup(kBankNames) {}

models::BankAccountType parse_bank_account_type(std::string_view stored) {
    using T = models::BankAccountType;
    // Only case is evened out: "CreditCard" becomes "creditcard" and is a credit card, while
    // "credit card" with a space matches nothing and gives Other.
    const std::string t = ascii_lower(stored);
    if (t == "checking") return T::Checking;
    if (t == "savings") return T::Savings;
    if (t == "credit_card" || t == "creditcard" || t == "credit") return T::CreditCard;
    if (t == "loan") return T::Loan;
    if (t == "investment") return T::Investment;
    return T::Other;
}

DbResult<double> read_bank_account_balance(const db::Stmt& st, BankAccountColumns& cols) {
    cols.resolve(st);
    // A failure of this first read is dropped, and only the second read's failure reaches the
    // caller. With live_balance 250.0 and current_balance 100.0 the result is 250.0; if
    // live_balance cannot be read as a real, it is 100.0.
    if (auto live = rows::read_real(st, cols[kBankColLive])) return *live;
    return rows::read_real(st, cols[kBankColOwnBalance]);
}

DbResult<models::BankAccount> read_bank_account_row(const db::Stmt& st, BankAccountColumns& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::BankAccount a;
    const std::string type = r.text(cols[kBankColType]);
    a.account_type = parse_bank_account_type(type);
    a.id = r.integer(cols[kBankColId]);
    a.name = r.text(cols[kBankColName]);
    a.institution_name = r.opt_text(cols[kBankColInstitution]);
    a.account_number_last4 = r.opt_text(cols[kBankColLast4]);
    a.ledger_account_id = r.integer(cols[kBankColLedger]);
    // The balance is read straight from the statement, not through r, so an earlier field's
    // failure has to be returned here or a balance error could take its place.
    if (r.failed()) return r.finish(std::move(a));
    auto balance = read_bank_account_balance(st, cols);
    if (!balance) return std::unexpected(balance.error());
    a.current_balance = *balance;
    a.last_synced_at = r.opt_text(cols[kBankColSynced]);
    a.is_active = r.int32_is_one(cols[kBankColActive]);
    a.created_at = r.opt_text(cols[kBankColCreated]);
    a.updated_at = r.opt_text(cols[kBankColUpdated]);
    a.ledger_account_name = r.opt_text(cols[kBankColLedgerName]);
    a.ledger_account_number = r.opt_text(cols[kBankColLedgerNumber]);
    return r.finish(std::move(a));
}

DbResult<std::vector<models::BankAccount>> read_bank_account_rows(db::Stmt& st) {
    // The lookup is made anew for each statement, because column positions belong to one query's
    // result.
    BankAccountColumns cols;
    return rows::collect_rows(st, [&](db::Stmt& s) { return read_bank_account_row(s, cols); });
}

DbResult<std::vector<models::SimplefinAccountMapping>> read_simplefin_mapping_rows(db::Stmt& st) {
    MappingColumns cols;
    return rows::collect_rows(st, [&](db::Stmt& s) { return read_mapping_row(s, cols); });
}

}  // namespace qv::repo
