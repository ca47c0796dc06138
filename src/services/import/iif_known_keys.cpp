/*
 * Answers duplicate checks from one key set per table and logs each key a run adds, so that the
 * keys of a lost batch can be taken out again.
 */
#include "services/import/iif_known_keys.hpp"

#include "db/connection.hpp"
#include "repositories/import/iif_lookup_rows.hpp"
#include "services/import/iif_transactions.hpp"

namespace qv::imports {

Status IifKnownKeys::read(db::Database& db, const std::vector<IifClassified>& kinds) {
    tables_.clear();
    added_.clear();
    for (const IifClassified& k : kinds) {
        if (k.kind == IifTransactionKind::Skip) continue;
        const std::string_view table = iif_kind_table(k.kind);
        if (tables_.contains(table)) continue;
        auto g = db::lock_connection(db);
        auto keys = repo::iif_external_refs_from(g.conn(), table, kIifImportKeyStart);
        if (!keys) return fail(keys.error());
        auto& known = tables_[table];
        known.reserve(keys->size());
        for (std::string& key : *keys) known.insert(std::move(key));
    }
    return {};
}

Result<bool> IifKnownKeys::has(db::Database& db, IifTransactionKind kind, const std::string& key) const {
    if (kind == IifTransactionKind::Skip) return false;
    const auto known = tables_.find(iif_kind_table(kind));
    // For a table that was not read, or a key without the importer's start, absence from memory
    // proves nothing, so the books are asked.
    if (known == tables_.end() || !std::string_view(key).starts_with(kIifImportKeyStart))
        return find_iif_import_key(db, kind, key);
    return known->second.contains(key);
}

void IifKnownKeys::add(IifTransactionKind kind, std::string key) {
    if (kind == IifTransactionKind::Skip) return;
    const auto known = tables_.find(iif_kind_table(kind));
    if (known == tables_.end()) return;
    // Only a key new to the set is logged: one that was already in the books must survive
    // take_back.
    if (known->second.insert(key).second) added_.emplace_back(known->first, std::move(key));
}

void IifKnownKeys::take_back(std::size_t mark) {
    // Newest first: with 5 keys logged and a mark of 3, the last two go.
    while (added_.size() > mark) {
        tables_[added_.back().first].erase(added_.back().second);
        added_.pop_back();
    }
}

}  // namespace qv::imports
