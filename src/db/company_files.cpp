/*
 * Finds the data directory, prepares the active company's folder in it and offers the file work
 * around that: replacing, flushing, moving and copying files, and reading a few facts out of a
 * company database. open_active_company_dir ties most of it together. With a readable registry it
 * only makes sure the folder exists; otherwise it moves an older layout in, adjusts the stored
 * paths, reads the company's name and saves a new registry as its last step. The facts are read
 * through short-lived read-only connections, and a failure there counts as no name or no mark
 * instead of an error.
 */
#include "db/company_files.hpp"
#include "util/replace_file.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "db/company_registry.hpp"
#include "db/connection.hpp"
#include "db/storage_faults.hpp"
#include "util/dates.hpp"
#include "util/utf8.hpp"
#include "util/uuid.hpp"

namespace qv::db {

namespace {

std::optional<std::string> env_utf8(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    std::string s(v);
    if (util::utf8_error(s)) return std::nullopt;
    return s;
}

// A failed copy or move into `folder`, one of the program's own folders.
Status from_ec(const std::error_code& ec, const fs::path& folder) {
    return fail(io_failure(ec, StorageWork::Folders, folder));
}

// The stored-path rewrite of a moved single-company layout. Best effort: any
// failure leaves the move as it is.
void rewrite_stored_paths(const fs::path& db_path, const fs::path& old_root, const fs::path& new_root) {
    // Without the create flag, a missing file makes the open fail; with it, an empty database
    // would appear in its place.
    auto conn = Connection::open(path_text(db_path), Connection::default_flags() & ~SQLITE_OPEN_CREATE);
    if (!conn) return;
    // The table's name is also its folder's name. With old root /d and new root /d/companies/X,
    // "/d/receipts/a.pdf" becomes "/d/companies/X/receipts/a.pdf". The result no longer contains
    // "/d/receipts", so a second run would leave it alone.
    for (const char* table : {"attachments", "receipts"}) {
        auto exists = (*conn)->query_optional("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1",
                                              [](Stmt&) { return 1; }, std::string_view(table));
        if (!exists || !*exists) continue;
        // `table` comes from the fixed list above, never from outside input.
        const std::string sql = std::string("UPDATE ") + table + " SET file_path = REPLACE(file_path, ?1, ?2)";
        (void)(*conn)->execute(sql, path_text(old_root / table), path_text(new_root / table));
    }
}

}  // namespace

std::string path_text(const fs::path& p) { return p.string(); }

fs::path resolve_data_dir() {
    if (auto x = env_utf8("XDG_DATA_HOME"); x && !x->empty()) return fs::path(*x) / "quorvane";
    if (auto h = env_utf8("HOME")) return fs::path(*h) / ".local/share/quorvane";
    return fs::path("/tmp/quorvane");
}

fs::path company_dir(const fs::path& data_dir, std::string_view id) { return data_dir / "companies" / fs::path(id); }

Status write_file(const fs::path& path, std::span<const char> bytes) {
    util::ReplaceFileOptions options;
    options.mode = 0644;
    auto written = util::replace_file(path, std::string_view(bytes.data(), bytes.size()), options);
    if (!written) {
        // A bare file name has no parent path, so the error names the current folder.
        const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
        return fail(io_failure(std::error_code(written.error(), std::generic_category()), StorageWork::FileOutput, folder));
    }
    return {};
}

namespace {

int fsync_path(const fs::path& p, int flags) {
    const int fd = ::open(p.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return errno;
    // errno is kept before close, which may overwrite it.
    const int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

}  // namespace

std::expected<void, std::error_code> flush_file_and_folder(const fs::path& file) {
    const auto error = [](int e) { return std::unexpected(std::error_code(e, std::generic_category())); };
    if (const int err = fsync_path(file, O_RDONLY); err != 0) return error(err);
    fs::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    // The folder comes second, so its entry is not flushed for a file whose own data failed to
    // reach the disk. O_DIRECTORY makes the open fail if the path is anything but a folder.
    if (const int err = fsync_path(folder, O_RDONLY | O_DIRECTORY); err != 0) return error(err);
    return {};
}

namespace {
// Looks at the entry itself, so a link whose target is gone still counts as existing.
bool exists_no_follow(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}
}  // namespace

// The two flags are initialised from the paths, which works because the header declares the paths
// first; members are initialised in declaration order.
SideFileTidy::SideFileTidy(const fs::path& db_file)
    : wal_(db_file.native() + "-wal"),
      shm_(db_file.native() + "-shm"),
      had_wal_(exists_no_follow(wal_)),
      had_shm_(exists_no_follow(shm_)) {}

SideFileTidy::~SideFileTidy() {
    std::error_code ec;
    // A "-wal" with content may hold commits that are not in the database file yet, so only an
    // empty one goes. Links and folders of that name stay too.
    if (!had_wal_ && fs::is_regular_file(fs::symlink_status(wal_, ec)) && fs::file_size(wal_, ec) == 0 && !ec) {
        fs::remove(wal_, ec);
    }
    // Size does not matter here: the "-shm" is only an index of the log, which SQLite rebuilds
    // when needed.
    if (!had_shm_ && fs::is_regular_file(fs::symlink_status(shm_, ec))) fs::remove(shm_, ec);
}

// Merges into a target that already exists, overwriting files of the same name. The first error
// stops it and leaves what was copied so far.
Status copy_dir_recursive(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec) return from_ec(ec, target);
    fs::directory_iterator it(source, ec);
    if (ec) return from_ec(ec, target);
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return from_ec(ec, target);
        const fs::path dest = target / it->path().filename();
        const bool is_dir = fs::is_directory(it->path(), ec);  // follows links
        if (ec) return from_ec(ec, target);
        if (is_dir) {
            if (auto r = copy_dir_recursive(it->path(), dest); !r) return r;
        } else {
            fs::copy_file(it->path(), dest, fs::copy_options::overwrite_existing, ec);
            if (ec) return from_ec(ec, target);
        }
    }
    // A failed increment turns the iterator into the end iterator, so the loop ends as if the
    // listing were complete. Without this test a partial copy would pass as a whole one, and
    // move_into_folder would then delete the source.
    if (ec) return from_ec(ec, target);
    return {};
}

Status move_into_folder(const fs::path& source, const fs::path& dest_dir) {
    std::error_code ec;
    const auto st = fs::symlink_status(source, ec);
    if (ec || !fs::exists(st)) return {};
    // A path ending in a slash has no file name to keep under dest_dir, so nothing is moved.
    if (!source.has_filename()) return {};
    const fs::path target = dest_dir / source.filename();
    fs::rename(source, target, ec);
    // Any failed rename, not just one across file systems, falls through to copy and remove. The
    // source is removed only after its copy has fully succeeded, so a failed copy leaves it whole.
    if (!ec) return {};
    if (fs::is_directory(source)) {
        if (auto r = copy_dir_recursive(source, target); !r) return r;
        fs::remove_all(source, ec);
        if (ec) return from_ec(ec, dest_dir);
        return {};
    }
    ec.clear();
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) return from_ec(ec, dest_dir);
    fs::remove(source, ec);
    if (ec) return from_ec(ec, dest_dir);
    return {};
}

namespace {

std::optional<std::string> stored_company_name(Connection& conn) {
    auto name = conn.query_optional("SELECT company_name FROM company_settings WHERE id = 1",
                                    [](Stmt& s) { return s.get_optional_text(0); });
    // Three layers are tested in turn: the query failed, there is no row, or the column is NULL.
    if (!name || !*name || !**name) return std::nullopt;
    const std::string& text = ***name;
    // One non-blank character is enough, and the text is then returned untrimmed: " Acme " keeps
    // its spaces, while "   " gives no name. The unsigned type matters because isspace is
    // undefined for negative values.
    for (unsigned char c : text) {
        if (!std::isspace(c)) return text;
    }
    return std::nullopt;
}

bool marked_accountant_copy(Connection& conn) {
    auto row = conn.query_optional("SELECT 1 FROM accountant_copy WHERE id = 1", [](Stmt&) { return 1; });
    // A failed query, as in a database without this table, reads as not marked.
    return row && row->has_value();
}

// The file opened read-only, or nothing when it is missing or cannot be opened.
std::optional<std::unique_ptr<Connection>> open_to_read(const fs::path& db_path) {
    std::error_code ec;
    if (!fs::exists(db_path, ec)) return std::nullopt;
    auto conn = Connection::open(path_text(db_path), Connection::read_only_flags());
    if (!conn) return std::nullopt;
    return std::move(*conn);
}

}  // namespace

std::optional<std::string> read_company_name(const fs::path& db_path) {
    auto conn = open_to_read(db_path);
    return conn ? stored_company_name(**conn) : std::nullopt;
}

bool is_accountant_copy(const fs::path& db_path) {
    auto conn = open_to_read(db_path);
    return conn && marked_accountant_copy(**conn);
}

CompanyFileFacts read_company_facts(const fs::path& db_path) {
    auto conn = open_to_read(db_path);
    if (!conn) return {};
    return {stored_company_name(**conn), marked_accountant_copy(**conn)};
}

std::string normalize_pairing_code(std::string_view text) {
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // The range test comes first so that the locale cannot let other bytes through: both UTF-8
        // bytes of an "é" are dropped.
        if (c < 0x80 && std::isalnum(c)) out.push_back(static_cast<char>(std::toupper(c)));
    }
    return out;
}

Result<fs::path> open_active_company_dir(const fs::path& data_dir) {
    std::error_code ec;
    // A missing registry and an unreadable one both give none here; the steps below tell them
    // apart by whether the file exists.
    if (auto reg = load_company_registry(data_dir)) {
        const fs::path dir = company_dir(data_dir, reg->active_id);
        fs::create_directories(dir, ec);
        if (ec) return fail(io_failure(ec, StorageWork::Folders, data_dir));
        return dir;
    }

    const std::string id = new_uuid_v4();
    const fs::path dir = company_dir(data_dir, id);
    fs::create_directories(dir, ec);
    if (ec) return fail(io_failure(ec, StorageWork::Folders, data_dir));

    std::string name = "My Company";
    const fs::path legacy_db = data_dir / "accounting.db";
    if (fs::exists(legacy_db, ec)) {
        // All items move before the database is opened again below. SQLite looks for the "-wal"
        // under the database's name in the same folder, so opening it earlier would miss commits
        // still in the log. Items that do not exist are passed over by move_into_folder.
        for (const char* item : {"accounting.db", "accounting.db-wal", "accounting.db-shm", "attachments", "receipts",
                                 "backups"}) {
            if (auto r = move_into_folder(data_dir / item, dir); !r) return fail(r.error());
        }
        const fs::path moved = dir / "accounting.db";
        if (fs::exists(moved, ec)) {
            rewrite_stored_paths(moved, data_dir, dir);
            // A database without a usable name leaves the default from above.
            if (auto n = read_company_name(moved)) name = *n;
        }
    }

    // An unreadable registry is kept beside the new one rather than lost.
    const fs::path reg_path = data_dir / kRegistryFileName;
    if (fs::exists(reg_path, ec)) {
        const fs::path aside =
            data_dir / (std::string(kRegistryFileName) + ".unreadable-" + dates::local_now_formatted("%Y%m%d_%H%M%S"));
        // This has to precede the save, which replaces whatever stands at reg_path. If the rename
        // fails, the function returns and the old list stays where it is.
        fs::rename(reg_path, aside, ec);
        if (ec) return fail(io_failure(ec, StorageWork::Folders, data_dir));
        std::cerr << "The company list " << path_text(reg_path) << " could not be read; it was kept as "
                  << path_text(aside) << "\n";
    }

    CompanyRegistry fresh{id, {CompanyEntry{id, name, dates::local_timestamp_now()}}};
    // From here on a start finds this id in the registry and takes the short way at the top. A
    // failure in an earlier step returns before any new registry is written.
    if (auto r = save_company_registry(data_dir, fresh); !r) return fail(r.error());
    return dir;
}

}  // namespace qv::db
