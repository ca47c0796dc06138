// The export of an accountant's copy.
#include <array>
#include <atomic>
#include <cstdint>

#include <sqlite3.h>

#include "db/connection.hpp"
#include "db/storage_faults.hpp"
#include "repositories/rows/row_read.hpp"
#include "util/version.hpp"
#include "services/accountant/container.hpp"
#include "services/accountant/copy_files.hpp"
#include "services/accountant/file_io.hpp"
#include "util/dates.hpp"
#include "util/random_bytes.hpp"
#include "util/unicode_space.hpp"
#include "util/uuid.hpp"

namespace qv::accountant {

namespace {

// 31 characters, without i, l, o, 0 and 1. The shift by 59 in suggest_accountant_passphrase
// depends on this count: with 32 characters the limit would wrap to 0, each draw would be rejected
// and the loop would never end.
constexpr std::string_view kPassphraseAlphabet = "abcdefghjkmnpqrstuvwxyz23456789";
constexpr std::string_view kStagingPrefix = "accountant-copy-";
constexpr std::string_view kStagingSuffix = ".staging";

std::atomic<CopyExportFault> g_copy_export_fault{CopyExportFault::None};

// Takes the armed fault at most once: the exchange resets it to None only when it equals `f`. With
// Strip armed, the earlier VacuumInto check leaves it in place for prepare_copy.
bool take_fault(CopyExportFault f) {
    CopyExportFault expected = f;
    return g_copy_export_fault.compare_exchange_strong(expected, CopyExportFault::None);
}

// What leaves with the copy is the books alone: the office's people and
// machines, the app password, service credentials, the key material of
// stored-value encryption with the identifiers it protected, and the
// business's backup schedule (a folder of the business's machine).
constexpr const char* kStripCopySql =
    "DELETE FROM user_grants;"
    "DELETE FROM users;"
    "DELETE FROM paired_devices;"
    "DELETE FROM access_log;"
    "UPDATE auth_settings SET password_hash = NULL, is_enabled = 0, hint = NULL;"
    "UPDATE email_settings SET smtp_password = NULL;"
    "UPDATE payment_settings SET stripe_secret_key = NULL, stripe_webhook_secret = NULL;"
    "UPDATE simplefin_connection SET access_url = '', is_active = 0;"
    "UPDATE qbwc_connections SET password = NULL, is_active = 0;"
    "UPDATE encryption_settings SET encryption_enabled = 0, key_salt = NULL, key_hash = NULL;"
    "UPDATE employees SET ssn_encrypted = NULL, bank_routing_number = NULL, bank_account_number = NULL;"
    "UPDATE direct_deposit_settings SET offset_account = NULL;"
    "DELETE FROM backup_schedule;";

// SQLite names its side files by appending to the database's file name, hence `+=` and not `/=`.
// Errors are dropped because most of these files are normally absent.
void remove_staging_files(const fs::path& staging) {
    std::error_code ignored;
    fs::remove(staging, ignored);
    for (const char* side : {"-wal", "-shm", "-journal"}) {
        fs::path p = staging;
        p += side;
        fs::remove(p, ignored);
    }
}

// Staging files of earlier exports that did not finish (a crash) hold a full
// unstripped copy; none may outlive the next export.
void remove_leftover_staging(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kStagingPrefix)) continue;
        for (std::string_view tail : {"", "-wal", "-shm", "-journal"}) {
            const std::string suffix = std::string(kStagingSuffix) + std::string(tail);
            // Strictly longer, so something must stand between prefix and suffix: a real name has
            // 16 + 36 + 8 = 60 characters, while the bare 24-character "accountant-copy-.staging"
            // is left alone.
            if (name.size() > kStagingPrefix.size() + suffix.size() && name.ends_with(suffix)) {
                std::error_code ignored;
                fs::remove(entry.path(), ignored);
                break;
            }
        }
    }
}

// Doubles each single quote so that the text stays inside one SQL literal: O'Brien becomes
// O''Brien. The caller adds the enclosing quotes.
std::string quote_sql_text(const std::string& text) {
    std::string out;
    for (char ch : text) {
        out.push_back(ch);
        if (ch == '\'') out.push_back('\'');
    }
    return out;
}

DbResult<std::optional<std::string>> read_opt_name(const db::Stmt& st) { return db::read_optional_text(st, 0); }

// A failed step of the copy, which is written into the company's folder
// beside the books before it is sealed: a full, read-only or failing disk is
// said of that folder (the books themselves are as they were), anything else
// is the database's error.
AppError copy_failure(const DbError& e, const fs::path& company_dir) {
    if (auto fault = db::storage_fault(e)) {
        return AppError::storage(db::storage_fault_words(*fault, db::StorageWork::FileOutput, company_dir));
    }
    return AppError::from_sqlite(e);
}

// Steps on the copy's own connection: strip, mark, record what is already in
// the business's books, compact. Gives the copy's company name and version.
Result<models::Manifest> prepare_copy(const fs::path& staging, const std::string& copy_id) {
    const fs::path folder = staging.parent_path();
    auto opened = db::Connection::open(staging.string(), db::Connection::default_flags());
    if (!opened) return fail(copy_failure(opened.error(), folder));
    db::Connection& c = **opened;
    if (take_fault(CopyExportFault::Strip)) return fail(AppError::database("no such table: injected"));
    if (auto s = c.exec_batch(kStripCopySql); !s) return fail(copy_failure(s.error(), folder));

    models::Manifest m;
    m.format = 1;
    m.company_name = "this company";
    // The checks peel the layers in turn: the query worked, the row exists, the column is not
    // NULL, the text is not blank. If one fails, the default name stays and the export goes on; a
    // name that passes is kept untrimmed.
    if (auto name = c.query_optional("SELECT company_name FROM company_settings WHERE id = 1", read_opt_name);
        name && *name && **name && !util::trim_unicode_space(***name).empty()) {
        m.company_name = ***name;
    }
    m.exported_at = dates::local_now_formatted("%Y-%m-%d %H:%M");
    m.app_version = std::string(util::kAppVersion);
    // REPLACE matters when the exported books are themselves a copy and already hold row 1: the
    // new name, date and id take its place.
    auto marker = c.execute(
        "INSERT OR REPLACE INTO accountant_copy (id, company_name, exported_at, app_version, copy_id) "
        "VALUES (1, ?1, ?2, ?3, ?4)",
        m.company_name, m.exported_at, m.app_version, copy_id);
    if (!marker) return fail(copy_failure(marker.error(), folder));
    // These rows came over with the books and describe other copies. They must go before the next
    // insert, which fills accountant_entries_imported again under the new copy_id.
    if (auto d = c.exec_batch("DELETE FROM accountant_copies_sent; DELETE FROM accountant_entries_imported;"); !d) {
        return fail(copy_failure(d.error(), folder));
    }
    // Entries imported from an accountant before are in the business's books
    // already: recorded under this copy, they are never listed or sent back.
    auto held = c.execute(
        "INSERT OR IGNORE INTO accountant_entries_imported (copy_id, entry_number, journal_entry_id, imported_at) "
        "SELECT ?1, entry_number, id, datetime('now') FROM journal_entries WHERE source_type = 'accountant'",
        copy_id);
    if (!held) return fail(copy_failure(held.error(), folder));
    // The caller reads only the main file, so no content may remain in a -wal beside it; hence the
    // journal mode. VACUUM then rebuilds the file, so that the rows deleted above do not linger in
    // its free pages. Both must follow the last write.
    if (auto j = c.exec_batch("PRAGMA journal_mode = DELETE; VACUUM;"); !j) {
        return fail(copy_failure(j.error(), folder));
    }
    auto version = c.query_row("PRAGMA user_version", [](const db::Stmt& st) { return db::read_int64(st, 0); });
    if (!version) return fail(AppError::from_sqlite(version.error()));
    m.schema_version = *version;
    return m;
}

// What outlives the staging file: the sealed bytes to write, and the id and date to record once
// they are written.
struct SealedCopy {
    models::Manifest manifest;
    std::string copy_id;
    std::string bytes;
};

}  // namespace

std::string suggest_accountant_passphrase() {
    constexpr std::uint64_t n = kPassphraseAlphabet.size();
    // Multiplying a 64-bit draw by 31 puts the index, 0 to 30, in the high half of the product.
    // Accepting only low halves below 31 × 2^59 leaves exactly 2^59 draws for each index, and
    // turns away about one in 32. For example, v = 2^63 gives 15.5 × 2^64: index 15, low half
    // 2^63, accepted as 's'.
    constexpr std::uint64_t reject_from = n << 59;  // 31 × 2^59
    std::string out;
    for (int group = 0; group < 4; ++group) {
        if (group > 0) out.push_back('-');
        // `i` moves on only after an accepted pick, so a failed or rejected draw is repeated and
        // each group gets its five characters.
        for (int i = 0; i < 5;) {
            std::uint64_t v = 0;
            if (!util::random_bytes(&v, sizeof v)) continue;
            const unsigned __int128 product = static_cast<unsigned __int128>(v) * n;
            if (static_cast<std::uint64_t>(product) >= reject_from) continue;
            out.push_back(kPassphraseAlphabet[static_cast<std::size_t>(product >> 64)]);
            ++i;
        }
    }
    return out;
}

void set_copy_export_fault_for_tests(CopyExportFault fault) { g_copy_export_fault = fault; }

Result<models::Manifest> export_accountant_copy(db::Database& db, const fs::path& company_dir, const fs::path& path,
                                                std::string_view passphrase) {
    // Checked before anything on disk is touched, so a short passphrase leaves even the leftover
    // staging files in place.
    if (auto rule = check_new_passphrase(passphrase); !rule) return fail(std::move(rule.error()));
    remove_leftover_staging(company_dir);
    const fs::path staging = company_dir / (std::string(kStagingPrefix) + new_uuid_v4() + std::string(kStagingSuffix));
    // VACUUM INTO refuses a target that already exists with content, so the name is cleared first.
    remove_staging_files(staging);

    // A lambda, so that each early return inside it still reaches the one removal of the staging
    // files below.
    auto sealed_copy = [&]() -> Result<SealedCopy> {
        {
            // The lock covers only the snapshot of the open books. Stripping, key derivation and
            // sealing work on the staging file and do not hold up other users of the connection.
            auto guard = db::lock_connection(db);
            if (take_fault(CopyExportFault::VacuumInto)) {
                return fail(copy_failure(DbError{SQLITE_IOERR_WRITE, "disk I/O error", true}, company_dir));
            }
            if (auto v = guard->exec_batch("VACUUM INTO '" + quote_sql_text(staging.string()) + "'"); !v) {
                return fail(copy_failure(v.error(), company_dir));
            }
        }
        const std::string copy_id = new_uuid_v4();
        auto manifest = prepare_copy(staging, copy_id);
        if (!manifest) return fail(std::move(manifest.error()));
        auto bytes = read_whole_file(staging);
        if (!bytes) return fail(std::move(bytes.error()));
        auto sealed = write_copy_container(*manifest, *bytes, passphrase);
        if (!sealed) return fail(AppError::json(std::move(sealed.error())));
        return SealedCopy{std::move(*manifest), copy_id, std::move(*sealed)};
    };
    auto made = sealed_copy();
    // Runs before the result is looked at, so success and failure both clean up, and the unsealed
    // copy is gone before the target is written.
    remove_staging_files(staging);
    if (!made) return fail(std::move(made.error()));
    auto written = write_through_partial(path, ".quoraccountant", made->bytes);
    if (!written) return fail(std::move(written.error()));

    // Recorded only once the file is in place, so a failed write leaves no entry for a copy that
    // was never delivered. The id and date match the marker row inside the copy.
    auto guard = db::lock_connection(db);
    auto rec = guard->execute("INSERT INTO accountant_copies_sent (copy_id, exported_at) VALUES (?1, ?2)",
                              made->copy_id, made->manifest.exported_at);
    if (!rec) return fail(AppError::from_sqlite(rec.error()));
    return std::move(made->manifest);
}

}  // namespace qv::accountant
