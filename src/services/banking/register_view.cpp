// The register's companions: the payee suggestions, the last entry for a
// payee or vendor, the checks waiting to be printed (the pages themselves are
// in register_page.cpp, a searched or reordered page in register_scan.cpp).
#include "services/banking/register_view.hpp"

#include <string>
#include <string_view>
#include <unordered_set>

#include "db/connection.hpp"
#include "models/banking/bank_register.hpp"
#include "services/banking/register_entries.hpp"
#include "util/text.hpp"

namespace qv::banking {

namespace {

// The newest of two found entries (date, then id).
struct FoundEntry {
    std::int64_t id = 0;
    std::string date;
};

FoundEntry read_found_entry(db::Stmt& st) { return FoundEntry{st.get_int64(0), st.get_text(1)}; }

bool found_newer(const FoundEntry& a, const FoundEntry& b) { return a.date != b.date ? a.date > b.date : a.id > b.id; }

// A register entry that no entry reverses, of the kinds a new entry copies.
constexpr std::string_view kCopyableEntrySql =
    "d.entry_type IN ('check', 'withdrawal', 'deposit') AND NOT EXISTS (SELECT 1 FROM journal_entries rv WHERE "
    "rv.reverses_entry_id = je.id) ORDER BY je.entry_date DESC, je.id DESC LIMIT 1";

}  // namespace

Result<std::vector<std::string>> list_register_payees(db::Database& db) {
    constexpr std::size_t kMostPayees = 1000;
    auto g = db::lock_connection(db);
    // The register entries newest first (their own index), stopping once the
    // list is full; only payee texts are kept in memory.
    auto st = g->prepare(
        "SELECT d.payee FROM journal_entries je CROSS JOIN bank_register_details d ON d.journal_entry_id = je.id "
        "WHERE je.source_type = 'bank_register' AND d.payee IS NOT NULL AND TRIM(d.payee) <> '' "
        "ORDER BY je.entry_date DESC, je.id DESC");
    if (!st) return fail(AppError::from_sqlite(st.error()));
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    while (out.size() < kMostPayees) {
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        std::string payee = st->get_text(0);
        if (seen.insert(util::ascii_lower(payee)).second) out.push_back(std::move(payee));
    }
    return out;
}

Result<std::optional<models::RegisterEntryDetail>> find_last_register_entry_for_payee(
    db::Database& db, const std::optional<std::string>& payee, std::optional<std::int64_t> vendor_id) {
    std::optional<std::string> name;
    if (payee && !util::trim_blanks(*payee).empty()) name = std::string(util::trim_blanks(*payee));
    if (!name && !vendor_id) return std::optional<models::RegisterEntryDetail>{};
    std::optional<FoundEntry> found;
    {
        auto g = db::lock_connection(db);
        // Two index walks, newest first: the payee's entries (NOCASE folds
        // ASCII letters only, as lower() does) and the vendor's; the newer wins.
        if (name) {
            auto r = g->query_optional("SELECT je.id, je.entry_date FROM bank_register_details d CROSS JOIN "
                                       "journal_entries je ON je.id = d.journal_entry_id WHERE d.payee = ?1 COLLATE "
                                       "NOCASE AND " + std::string(kCopyableEntrySql),
                                       read_found_entry, *name);
            if (!r) return fail(AppError::from_sqlite(r.error()));
            if (*r) found = std::move(**r);
        }
        if (vendor_id) {
            auto r = g->query_optional("SELECT je.id, je.entry_date FROM journal_entries je CROSS JOIN "
                                       "bank_register_details d ON d.journal_entry_id = je.id WHERE je.vendor_id = ?1 "
                                       "AND je.source_type = 'bank_register' AND " + std::string(kCopyableEntrySql),
                                       read_found_entry, *vendor_id);
            if (!r) return fail(AppError::from_sqlite(r.error()));
            if (*r && (!found || found_newer(**r, *found))) found = std::move(**r);
        }
    }
    if (!found) return std::optional<models::RegisterEntryDetail>{};
    auto detail = load_register_entry(db, found->id);
    if (!detail) return fail(detail.error());
    return std::optional<models::RegisterEntryDetail>(std::move(*detail));
}

Result<std::vector<std::int64_t>> list_register_checks_to_print(db::Database& db, std::int64_t bank_account_id) {
    auto g = db::lock_connection(db);
    auto r = g->query_all(
        "SELECT d.journal_entry_id FROM bank_register_details d JOIN journal_entries je ON je.id = d.journal_entry_id "
        "WHERE d.bank_account_id = ?1 AND d.to_print = 1 AND d.entry_type = 'check' AND NOT EXISTS (SELECT 1 FROM "
        "journal_entries rv WHERE rv.reverses_entry_id = je.id) ORDER BY je.entry_date, je.id",
        [](db::Stmt& st) { return st.get_int64(0); }, bank_account_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return std::move(*r);
}

}  // namespace qv::banking
