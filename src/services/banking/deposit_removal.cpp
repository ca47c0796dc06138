/*
 * Takes a stored deposit apart by reversing its ledger entry, releasing the money it had gathered
 * and then deleting its own rows.
 */
#include "services/banking/deposit_removal.hpp"

#include <string>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "services/ledger/journal_edit.hpp"

namespace qv::banking {

Status remove_deposit_tx(db::Database& db, std::int64_t deposit_id, std::string_view deposit_number,
                         std::optional<std::int64_t> journal_entry_id) {
    // A deposit without an entry has nothing to reverse, and only its rows are handled.
    if (journal_entry_id) {
        auto rev = ledger::reverse_posted_entry(db, *journal_entry_id, "Delete " + std::string(deposit_number));
        if (!rev) return fail(rev.error());
    }
    auto g = db::lock_connection(db);
    // The order matters: marks and child rows go before the deposits row, so none of them still
    // points at it when it is deleted. The first failure ends the loop, and undoing the earlier
    // statements is left to the caller's transaction.
    for (const char* sql : {"UPDATE sales_receipts SET deposit_id = NULL WHERE deposit_id = ?1",
                            "UPDATE payments SET deposit_id = NULL WHERE deposit_id = ?1",
                            "UPDATE received_payments SET deposit_id = NULL WHERE deposit_id = ?1",
                            "DELETE FROM deposit_items WHERE deposit_id = ?1",
                            "DELETE FROM deposit_fees WHERE deposit_id = ?1", "DELETE FROM deposits WHERE id = ?1"})
        if (auto r = rows::written(g->execute(sql, deposit_id)); !r) return r;
    return {};
}

}  // namespace qv::banking
