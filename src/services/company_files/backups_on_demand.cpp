/*
 * Makes a backup by copying the open books, then checking and sealing the finished file, and
 * decides what becomes of a copy that does not pass. At a path the user chose, an unproven copy is
 * deleted. In the company's own folder, a copy found bad is set aside under another name, and old
 * backups are thinned out only after a success.
 */
#include "services/company_files/backups_on_demand.hpp"

#include <system_error>

#include "app_error.hpp"
#include "db/run_stop.hpp"
#include "db/storage_faults.hpp"
#include "models/company_files/backup_records.hpp"
#include "services/company_files/backup_digest.hpp"
#include "services/company_files/backup_files.hpp"
#include "util/dates.hpp"
#include "util/utf8.hpp"

namespace qv::company_files {

namespace {

// Errors are dropped because the callers are already returning the failure that matters.
void remove_quietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

std::uint64_t size_or_zero(const fs::path& p) {
    std::error_code ec;
    const auto n = fs::file_size(p, ec);
    return ec ? 0 : static_cast<std::uint64_t>(n);
}

}  // namespace

fs::path verified_backups_folder(const fs::path& company_dir) { return company_dir / "backups"; }

std::expected<void, std::string> create_database_backup(db::Database& db, const fs::path& path) {
    if (auto written = write_backup_file(db, path); !written) return std::unexpected(written.error());
    auto checked = check_and_seal_written_backup(db, path);
    if (checked && *checked) return {};
    // Reached both when the check could not run and when it found damage; only the message
    // differs.
    remove_quietly(path);
    if (!checked) return std::unexpected("Backup could not be verified and was discarded: " + checked.error());
    return std::unexpected(std::string(
        "Backup failed integrity verification (SQLite reported corruption). The file was discarded — please try "
        "again."));
}

std::expected<models::BackupResult, std::string> create_verified_backup(db::Database& db, const fs::path& company_dir) {
    const fs::path folder = verified_backups_folder(company_dir);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        return std::unexpected(
            db::file_failure_words(ec, db::StorageWork::Backup, folder, "Failed to create backup directory: "));
    }

    fs::path path = unused_backup_path(folder, "accounting_backup_" + dates::local_now_formatted("%Y%m%d_%H%M%S"));
    if (auto written = write_backup_file(db, path); !written) return std::unexpected(written.error());
    auto checked = check_and_seal_written_backup(db, path);
    if (!checked) {
        // Given up as the program ends: no copy is left unchecked or unsealed.
        if (db::every_run_stop_asked()) {
            remove_quietly(path);
            remove_digest(path);
        }
        return std::unexpected(checked.error());
    }

    if (!*checked) {
        fs::path aside = path;
        aside += ".failed-check";
        fs::rename(path, aside, ec);
        // If the rename failed, `path` still names the file where it lies, so the result and its
        // size describe a real place.
        if (!ec) path = aside;
    }
    models::BackupResult result;
    result.path = util::utf8_lossy(path.native());
    result.size_bytes = size_or_zero(path);
    result.integrity_ok = *checked;
    result.timestamp = dates::local_time_rfc3339(dates::now_instant());
    // The new file is the newest, so it is always among those kept.
    if (*checked) (void)prune_backup_files(folder, kVerifiedBackupsKept, company_dir / "accounting.db");
    return result;
}

}  // namespace qv::company_files
