/*
 * Carries an accountant's journal entries from a copy back to the business in a sealed file.
 * Exporting reads the copy's marker row, collects the entries, and seals manifest and payload
 * under a passphrase; opening runs the other way, from container header to decryption to parsed
 * payload. Peeking stops after the header and so needs no passphrase. Removal works on the books
 * themselves, inside one transaction, and first proves that the entry is the accountant's own.
 */
#include "services/accountant/sent_entries.hpp"

#include <optional>

#include "db/connection.hpp"
#include "repositories/rows/row_read.hpp"
#include "json/json.hpp"
#include "util/version.hpp"
#include "repositories/accountant/sent_entry_rows.hpp"
#include "services/accountant/container.hpp"
#include "services/accountant/file_io.hpp"
#include "services/ledger/posting.hpp"
#include "util/dates.hpp"

namespace qv::accountant {

namespace {

constexpr const char* kNotOwnEntryText = "Only your own journal entries can be removed from an accountant's copy.";

struct CopyMarkerRow {
    std::string company_name;
    std::string exported_at;
    // Empty in copies made before entries could be sent back; export_accountant_changes refuses
    // those.
    std::optional<std::string> copy_id;
};

DbResult<CopyMarkerRow> read_copy_marker_row(const db::Stmt& st) {
    CopyMarkerRow row;
    db::RowFields r(st);
    // The fields are read in the order of the SELECT in export_accountant_changes, so the two
    // lists must change together.
    r.get(row.company_name, db::read_text).get(row.exported_at, db::read_text).get(row.copy_id, db::read_optional_text);
    return r.finish(std::move(row));
}

}  // namespace

std::string write_changes_payload(const models::ChangesPayload& payload) { return json::write(payload); }

// Works on bytes alone, so a caller that already holds the file need not read it again;
// open_changes_file only adds the reading.
Result<OpenedChanges> open_changes_bytes(std::string_view bytes, std::string_view passphrase) {
    auto header = changes_file_container(bytes);
    if (!header) return fail(std::move(header.error()));
    auto plain = open_container(header->parts, passphrase);
    if (!plain) {
        // An error with a text is a failure that can be named; one without is reported as a
        // passphrase that doesn't fit or a damaged file.
        if (plain.error()) return fail(AppError::json(std::move(*plain.error())));
        return fail(AppError::business_rule(
            "That passphrase doesn't open this file. Check it with your accountant — and that the file arrived "
            "whole."));
    }
    auto payload = json::read_text<models::ChangesPayload>(*plain);
    // The parser's own message is dropped in favour of one plain sentence, since decryption has
    // already succeeded by now and the passphrase is not the problem.
    if (!payload) return fail(AppError::json("The file opened, but what's inside isn't readable."));
    return OpenedChanges{std::move(header->manifest), std::move(*payload)};
}

Result<OpenedChanges> open_changes_file(const std::filesystem::path& path, std::string_view passphrase) {
    auto bytes = read_whole_file(path);
    if (!bytes) return fail(std::move(bytes.error()));
    return open_changes_bytes(*bytes, passphrase);
}

Result<models::ChangesManifest> peek_accountant_changes(const std::filesystem::path& path) {
    auto bytes = read_whole_file(path);
    if (!bytes) return fail(std::move(bytes.error()));
    auto header = changes_file_container(*bytes);
    if (!header) return fail(std::move(header.error()));
    return std::move(header->manifest);
}

Result<std::vector<models::SentEntry>> get_accountant_entries(db::Database& db) {
    return collect_accountant_entries(db);
}

Status remove_accountant_entry(db::Database& db, std::int64_t entry_id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // The entry must be the accountant's own: of source type "accountant"
        // (byte for byte) and, in a copy, not one the export recorded as
        // already in the business's books.
        auto own = c.query_optional(
            "SELECT 1 FROM journal_entries je WHERE je.id = ?1 AND je.source_type = 'accountant' AND NOT "
            "(EXISTS (SELECT 1 FROM accountant_copy WHERE id = 1) AND EXISTS (SELECT 1 FROM "
            "accountant_entries_imported aei WHERE aei.journal_entry_id = je.id))",
            [](const db::Stmt&) -> DbResult<int> { return 1; }, entry_id);
        if (!own) return fail(AppError::from_sqlite(own.error()));
        // The query gives no row for an unknown id as well as for an entry of another source, so
        // both get this same refusal.
        if (!*own) return fail(AppError::business_rule(kNotOwnEntryText));
        // The ledger's removal is called with a source type and a source id, not an entry id.
        // Pointing the entry at itself makes the two the same: entry 57 gets source_id 57, and the
        // call below then asks for "accountant" 57. If that call refuses, the transaction takes
        // this update back as well.
        if (auto m = c.execute("UPDATE journal_entries SET source_id = id WHERE id = ?1", entry_id); !m) {
            return fail(AppError::from_sqlite(m.error()));
        }
        return ledger::delete_source_entries(db, "accountant", entry_id);
    });
}

Result<models::ChangesManifest> export_accountant_changes(db::Database& db, const std::filesystem::path& path,
                                                          std::string_view passphrase) {
    // The passphrase rule comes first, before the database is touched, so a passphrase that breaks
    // it is reported even when the file is no copy at all.
    if (auto rule = check_new_passphrase(passphrase); !rule) return fail(std::move(rule.error()));
    std::optional<CopyMarkerRow> marker;
    {
        // The inner braces end the connection lock before collect_accountant_entries is handed the
        // database.
        auto guard = db::lock_connection(db);
        auto row = guard->query_optional(
            "SELECT company_name, exported_at, copy_id FROM accountant_copy WHERE id = 1", read_copy_marker_row);
        if (!row) {
            // A file without the table is no copy either.
            if (row.error().message.find("no such table") == std::string::npos) {
                // Other database errors are real failures and are returned. A missing table leaves
                // marker empty, which gives the same refusal as a table without the row.
                return fail(AppError::from_sqlite(row.error()));
            }
        } else {
            marker = std::move(*row);
        }
    }
    if (!marker) return fail(AppError::business_rule("Only an accountant's copy has journal entries to send back."));
    // The id goes into the payload below, so nothing can be sent without it.
    if (!marker->copy_id) {
        return fail(AppError::business_rule(
            "This copy was made before entries could be sent back. Ask for a new copy, and enter the journal "
            "entries there."));
    }
    auto entries = collect_accountant_entries(db);
    if (!entries) return fail(std::move(entries.error()));
    if (entries->empty()) {
        return fail(AppError::validation("There are no journal entries of yours in this copy to send back."));
    }
    models::ChangesManifest manifest;
    manifest.format = 1;
    manifest.company_name = marker->company_name;
    manifest.copy_exported_at = marker->exported_at;
    manifest.sent_at = dates::local_now_formatted("%Y-%m-%d %H:%M");
    // Counted here because the entries are moved into the payload two statements further on; after
    // that the vector can no longer be relied on for its size.
    manifest.entry_count = entries->size();
    manifest.app_version = std::string(util::kAppVersion);
    models::ChangesPayload payload{*marker->copy_id, std::move(*entries)};
    auto sealed = write_changes_container(manifest, write_changes_payload(payload), passphrase);
    if (!sealed) return fail(AppError::json(std::move(sealed.error())));
    // The file is written only once sealing has succeeded, so the refusals above leave an existing
    // file at this path as it was.
    if (auto w = write_through_partial(path, ".quorchanges", *sealed); !w) return fail(std::move(w.error()));
    return manifest;
}

}  // namespace qv::accountant
