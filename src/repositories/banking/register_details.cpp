/*
 * Writes the details row that belongs to a journal entry, inserting or replacing it in a single
 * upsert keyed on journal_entry_id. The optional texts pass through one helper first, so blank
 * input reaches the table as NULL.
 */
#include "repositories/banking/register_details.hpp"

#include <optional>
#include <string>

#include "db/connection.hpp"
#include "models/banking/bank_register.hpp"
#include "util/text.hpp"

namespace qv::repo {

namespace {

// Trimmed text; none when absent or blank.
std::optional<std::string> trimmed_or_null(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const auto t = util::trim_blanks(*text);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

}  // namespace

Status save_register_details(db::Database& db, std::int64_t journal_entry_id, const models::BankRegisterEntry& entry) {
    // The type is compared exactly: an entry of another type stores 0 even when its to_print is
    // set.
    const bool to_print = entry.to_print && entry.entry_type == "check";
    auto g = db::lock_connection(db);
    // An update replaces and does not merge: excluded holds the values offered by the insert, so a
    // payee or memo absent from this entry overwrites a stored one with NULL.
    auto r = g->execute(
        "INSERT INTO bank_register_details (journal_entry_id, bank_account_id, entry_type, payee, payee_address, "
        "check_number, memo, to_print) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
        "ON CONFLICT(journal_entry_id) DO UPDATE SET bank_account_id = excluded.bank_account_id, "
        "entry_type = excluded.entry_type, payee = excluded.payee, payee_address = excluded.payee_address, "
        "check_number = excluded.check_number, memo = excluded.memo, to_print = excluded.to_print",
        journal_entry_id, entry.bank_account_id, entry.entry_type, trimmed_or_null(entry.payee),
        trimmed_or_null(entry.payee_address), trimmed_or_null(entry.reference), trimmed_or_null(entry.memo),
        to_print ? 1 : 0);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

}  // namespace qv::repo
