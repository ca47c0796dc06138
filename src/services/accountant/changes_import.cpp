// The import of an accountant's changes file: one decryption, then the check
// and the postings inside one transaction under one hold of the lock.
#include <fmt/format.h>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/ledger/journal_entry.hpp"
#include "services/accountant/changes_check.hpp"
#include "services/accountant/sent_entries.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/ledger/posting.hpp"
#include "util/unicode_space.hpp"

namespace qv::accountant {

namespace {

// Used both for the number drawn in build_imported_entry and in the posting options, so a number
// redrawn after a clash keeps the same prefix.
constexpr std::string_view kAccountantPrefix = "ACC-";

bool has_visible_text(const std::optional<std::string>& text) {
    return text && !util::trim_unicode_space(*text).empty();
}

// The journal entry the books receive for one checked entry.
Result<models::JournalEntry> build_imported_entry(const models::PreviewEntry& e) {
    models::JournalEntry je;
    // The books give the entry a number of their own. The sender's number survives in
    // accountant_entries_imported and in the audit row.
    je.entry_number = ledger::new_entry_number(kAccountantPrefix);
    je.entry_date = e.entry_date;
    je.description = fmt::format("From your accountant: {}", has_visible_text(e.description)
                                                                 ? *e.description
                                                                 : std::string("Journal entry"));
    je.source_type = "accountant";
    je.is_posted = true;
    je.is_adjusting = e.is_adjusting;
    je.is_closing = false;
    // Lines are numbered from 0 in file order: three lines get 0, 1 and 2.
    std::int32_t order = 0;
    for (const auto& l : e.lines) {
        // The check already refuses a new entry with such a line. The test is repeated because
        // apply_accountant_changes takes its entries from any caller, and the id is dereferenced
        // just below.
        if (!l.account_id) {
            return fail(AppError::business_rule(fmt::format(
                "There's no account here like {}. Add it to the chart of accounts, then import again.", l.account)));
        }
        models::JournalEntryLine line;
        line.account_id = *l.account_id;
        line.description = l.description;
        line.debit_amount = l.debit;
        line.credit_amount = l.credit;
        line.line_order = order++;
        line.class_id = l.class_id;
        line.location_id = l.location_id;
        je.lines.push_back(std::move(line));
    }
    return je;
}

// Step 2 of the refusal: the first file problem, else the first problem of
// the first entry that has one.
std::string refusal_text(const models::ChangesPreview& preview) {
    // File-wide problems go first because they concern every entry; correcting a single entry
    // would not help while one of them stands.
    if (!preview.problems.empty()) return preview.problems.front();
    for (const auto& e : preview.entries) {
        if (!e.problems.empty()) return e.problems.front();
    }
    return "These entries can't be imported.";
}

}  // namespace

Result<std::vector<std::int64_t>> apply_accountant_changes(db::Database& db,
                                                           const std::vector<models::PreviewEntry>& entries,
                                                           std::string_view copy_id) {
    std::vector<std::int64_t> ids;
    const ledger::PostOptions options{kAccountantPrefix};
    for (const auto& e : entries) {
        // Skipped entries add no id, so the answer can be shorter than the input and does not line
        // up with it by index.
        if (e.already_imported) continue;
        auto entry = build_imported_entry(e);
        if (!entry) return fail(std::move(entry.error()));
        // From here on a failure leaves earlier entries of the loop already posted; undoing them
        // is left to the caller's transaction.
        auto id = ledger::post_new_journal_entry(db, *entry, options);
        if (!id) return fail(std::move(id.error()));
        {
            auto guard = db::lock_connection(db);
            // Stores the sender's number beside the new journal entry's id, which serves both
            // tests of a later check. If "JE-12" was posted as "ACC-1A2B3C4D", the same file sent
            // again matches on copy_id and "JE-12", and a newer copy that sends back
            // "ACC-1A2B3C4D" matches through the joined journal entry.
            auto rec = guard->execute(
                "INSERT INTO accountant_entries_imported (copy_id, entry_number, journal_entry_id, imported_at) "
                "VALUES (?1, ?2, ?3, datetime('now'))",
                std::string(copy_id), e.entry_number, *id);
            if (!rec) return fail(AppError::from_sqlite(rec.error()));
        }
        const models::AccountantImportAudit audit{e.entry_number, e.description};
        // The audit row is part of the import: if it can't be written the call fails, and the
        // posting is not kept without its trace.
        if (auto a = ledger::write_audit_log(db, "journal_entries", *id, ledger::kAuditInsert, std::nullopt,
                                             json::write(audit));
            !a) {
            // Display text already: a disk fault in the storage words, else
            // "Failed to write audit log: {SQLite's text}".
            const bool worded = !a.error().starts_with("Failed to write audit log: ");
            return fail(worded ? AppError::storage(std::move(a.error())) : AppError::database(std::move(a.error())));
        }
        ids.push_back(*id);
    }
    return ids;
}

Result<std::vector<std::int64_t>> import_accountant_changes(db::Database& db, const std::filesystem::path& path,
                                                            std::string_view passphrase) {
    // Opened before the transaction begins, so a wrong passphrase or an unreadable file costs no
    // transaction and the key derivation does not lengthen one.
    auto opened = open_changes_file(path, passphrase);
    if (!opened) return fail(std::move(opened.error()));
    return db::with_transaction(db, [&]() -> Result<std::vector<std::int64_t>> {
        auto preview = check_opened_changes(db, *opened);
        if (!preview) return fail(std::move(preview.error()));
        // A refusal is returned as an error from inside the transaction, before anything has been
        // posted.
        if (!preview->can_import) return fail(AppError::business_rule(refusal_text(*preview)));
        return apply_accountant_changes(db, preview->entries, opened->payload.copy_id);
    });
}

}  // namespace qv::accountant
