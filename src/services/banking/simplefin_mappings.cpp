/*
 * Puts two lookups in front of the store's mapping writes and turns what they find into refusals a
 * user can read. Lookup and write share one transaction, so the rows tested are still the rows in
 * place when the store writes. A failed lookup returns at once and the store is not called.
 */
#include "services/banking/simplefin_mappings.hpp"

#include <string>

#include "db/connection.hpp"
#include "models/banking/bank_account.hpp"
#include "services/banking/simplefin_store.hpp"

namespace qv::banking {

namespace {

// The outer result tells whether the query ran, the inner optional whether a row came back; only
// the second case is NotFound.
Status simplefin_bank_account_known(db::Connection& c, std::int64_t bank_account_id) {
    auto bank = c.query_optional("SELECT 1 FROM bank_accounts WHERE id = ?1", [](db::Stmt& s) { return s.get_int64(0); },
                                 bank_account_id);
    if (!bank) return fail(AppError::from_sqlite(bank.error()));
    if (!*bank) return fail(AppError::not_found("Bank account " + std::to_string(bank_account_id) + " not found"));
    return {};
}

}  // namespace

Result<std::int64_t> create_simplefin_mapping(db::Database& db, const models::SimplefinAccountMapping& mapping) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        if (auto known = simplefin_bank_account_known(c, mapping.bank_account_id); !known) return fail(known.error());
        // Looks at every mapping, so an inactive one also holds its bridge account.
        auto taken = c.query_optional("SELECT 1 FROM simplefin_account_mappings WHERE simplefin_account_id = ?1",
                                      [](db::Stmt& s) { return s.get_int64(0); }, mapping.simplefin_account_id);
        if (!taken) return fail(AppError::from_sqlite(taken.error()));
        if (*taken)
            return fail(AppError::validation(
                "This SimpleFIN account is already linked to a bank account. Change that link instead."));
        return insert_simplefin_mapping(db, mapping);
    });
}

Status change_simplefin_mapping(db::Database& db, const models::SimplefinAccountMapping& mapping) {
    // Tested before the transaction opens, so a missing id is reported ahead of an unknown bank
    // account.
    if (!mapping.id) return fail(AppError::validation("Mapping ID required"));
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        if (auto known = simplefin_bank_account_known(c, mapping.bank_account_id); !known) return known;
        return update_simplefin_mapping_row(db, mapping);
    });
}

}  // namespace qv::banking
