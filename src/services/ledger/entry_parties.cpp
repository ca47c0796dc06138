/*
 * Writes the customer and vendor columns of journal entries, either from a categorization request
 * or copied from another entry. The categorizing path posts the entry first, because the party
 * update and the bank match both need its id, and runs all its steps in one transaction.
 */
#include "services/ledger/entry_parties.hpp"

#include "db/connection.hpp"
#include "models/banking/bank_transaction.hpp"
#include "models/ledger/journal_entry.hpp"
#include "services/banking/bank_transactions.hpp"
#include "services/ledger/posting.hpp"

namespace qv::ledger {

Result<std::int64_t> post_categorized_bank_entry(db::Database& db, const models::JournalEntry& entry,
                                                 const models::CategorizeTransactionRequest& request) {
    return db::with_transaction(db, [&](db::Connection& conn) -> Result<std::int64_t> {
        auto id = post_new_journal_entry(db, entry, PostOptions{"BC-"});
        if (!id) return id;
        // An absent customer or vendor is bound as NULL.
        if (auto r = conn.execute("UPDATE journal_entries SET customer_id = ?1, vendor_id = ?2 WHERE id = ?3",
                                  request.customer_id, request.vendor_id, *id);
            !r)
            return fail(AppError::from_sqlite(r.error()));
        // A failure here or in the next step is returned from the transaction body, which also
        // takes back the entry already posted.
        if (auto m = banking::match_bank_transaction_row(db, request.bank_transaction_id, *id); !m)
            return fail(m.error());
        if (auto m = banking::mark_bank_transaction_reconciled(db, request.bank_transaction_id); !m)
            return fail(m.error());
        return *id;
    });
}

Status copy_entry_parties(db::Database& db, std::int64_t from_entry_id, std::int64_t to_entry_id) {
    auto g = db::lock_connection(db);
    // Each subselect yields NULL when the source entry is missing, so the target's parties are
    // then cleared rather than kept.
    auto r = g->execute(
        "UPDATE journal_entries SET vendor_id = (SELECT vendor_id FROM journal_entries WHERE id = ?1), "
        "customer_id = (SELECT customer_id FROM journal_entries WHERE id = ?1) WHERE id = ?2",
        from_entry_id, to_entry_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

}  // namespace qv::ledger
