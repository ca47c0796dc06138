// The data directory and the company folders below it.
//
//   <data dir>/companies.json            the registry (company_registry.hpp)
//   <data dir>/companies/<id>/accounting.db (+ -wal, -shm), attachments/,
//                              receipts/, backups/
//   <data dir>/remote-host.json          the LAN client's saved host
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "app_error.hpp"

namespace qv::db {

namespace fs = std::filesystem;

// XDG_DATA_HOME/quorvane when set and non-empty, else HOME/.local/share/quorvane,
// else /tmp/quorvane. Values are taken unchanged; one that is not valid UTF-8
// counts as unset. Not created here.
fs::path resolve_data_dir();

// data dir / "companies" / id
fs::path company_dir(const fs::path& data_dir, std::string_view id);

// The active company's folder (created if missing). Without a readable
// registry a first company is made, moving an older single-company layout
// (accounting.db directly in the data dir) into its folder.
Result<fs::path> open_active_company_dir(const fs::path& data_dir);

// Writes all bytes to `path`, replacing it atomically: a temporary file in the
// same folder is written, flushed and renamed over the target, so a crash
// never leaves a half-written file.
Status write_file(const fs::path& path, std::span<const char> bytes);

// Flushes a file's data to disk, then its folder's entry (fsync both), so a
// file reported written survives a power cut. On failure the system's error
// (EIO, ENOSPC, EDQUOT on a disk that failed or filled), for the caller to
// word with db/storage_faults.
std::expected<void, std::error_code> flush_file_and_folder(const fs::path& file);

// Read-only connections to a WAL-mode file still create its "-shm" and an
// empty "-wal" beside it. Made before such a connection (and destroyed after
// it is closed), this removes the ones the connection created: a "-shm" that
// was not there before, and a "-wal" that was not there before and is empty.
// Files that were already there are never touched.
class SideFileTidy {
public:
    explicit SideFileTidy(const fs::path& db_file);
    ~SideFileTidy();
    SideFileTidy(const SideFileTidy&) = delete;
    SideFileTidy& operator=(const SideFileTidy&) = delete;

private:
    fs::path wal_, shm_;
    bool had_wal_, had_shm_;
};

// Moves a file or folder into `dest_dir` under its own name (rename, or copy
// and remove across file systems). A missing source is not an error. A
// failure names the folder written (Storage for a disk fault, else Io).
Status move_into_folder(const fs::path& source, const fs::path& dest_dir);
Status copy_dir_recursive(const fs::path& source, const fs::path& target);

// The company name stored in the database, when it has a non-blank one.
// Opens read-only: never creates or changes the file.
std::optional<std::string> read_company_name(const fs::path& db_path);

// True when the database is marked as an accountant's copy. Read-only.
bool is_accountant_copy(const fs::path& db_path);

// What a list of companies shows of one company file, read through one
// read-only connection (opening one reads the whole schema): its name as
// read_company_name gives it and whether it is an accountant's copy. A
// missing or unreadable file gives no name and false.
struct CompanyFileFacts {
    std::optional<std::string> name;
    bool accountant_copy = false;
};
CompanyFileFacts read_company_facts(const fs::path& db_path);

// Keeps ASCII letters and digits, letters upper-cased: " ab-12 cd " -> "AB12CD".
std::string normalize_pairing_code(std::string_view text);

// Text of a path as it is stored in file_path columns.
std::string path_text(const fs::path& p);

}  // namespace qv::db
