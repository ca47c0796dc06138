/*
 * Lists, creates, switches, renames and deletes companies, each an entry in a registry beside a
 * folder holding that company's accounting.db. The functions that change something take the
 * registry lock, load the registry, alter that copy in memory and save it; listing reads without
 * the lock. Create builds the books before registering them, and delete unregisters a company
 * before removing its folder, so a stop halfway leaves an unlisted folder rather than an entry
 * without books. Rename writes the registry first, then the name inside the books. Failures come
 * back as text to show the person.
 */
#include "services/company_files/company_list.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <system_error>

#include "app_error.hpp"
#include "db/company_files.hpp"
#include "db/plain_refusals.hpp"
#include "db/storage_faults.hpp"
#include "db/company_registry.hpp"
#include "db/connection.hpp"
#include "services/company_files/books_holder.hpp"
#include "services/company_files/default_data.hpp"
#include "models/company_files/company_summary.hpp"
#include "util/dates.hpp"
#include "util/field_checks.hpp"
#include "util/text.hpp"
#include "util/uuid.hpp"

namespace qv::company_files {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNoRegistry = "Company registry not found.";
constexpr const char* kNameRequired = "Company name is required.";
constexpr const char* kUnknown = "Unknown company.";
// The name is bound as ?1, so quotes in it need no escaping. An UPDATE that matches no row still
// succeeds in SQLite, so the row with id 1 must exist beforehand; a create therefore seeds first.
constexpr const char* kStoreName = "UPDATE company_settings SET company_name = ?1 WHERE id = 1";

// The result converts to std::expected with whatever value type the caller returns, so one helper
// serves them all.
std::unexpected<std::string> refuse(std::string text) { return std::unexpected(std::move(text)); }

fs::path database_of(const fs::path& data_dir, std::string_view id) {
    return db::company_dir(data_dir, id) / "accounting.db";
}

bool has_entry(const db::CompanyRegistry& reg, std::string_view id) {
    return std::any_of(reg.companies.begin(), reg.companies.end(),
                       [id](const db::CompanyEntry& e) { return e.id == id; });
}

// A new company's database that could not be made: a full, read-only or
// failing disk in words naming the folder of the companies (the new one's own
// is removed again), else the database's text.
std::string creation_failure(const DbError& e, const fs::path& db_path) {
    if (auto fault = db::storage_fault(e)) {
        // Two steps up from the file: "X/ID/accounting.db" gives "X/ID", then "X", a folder that
        // still exists after the undo.
        return db::storage_fault_words(*fault, db::StorageWork::Folders, db_path.parent_path().parent_path());
    }
    return e.message;
}

// Steps 5-8 of a create: the database made, seeded and named, then closed.
std::expected<void, std::string> build_company_database(const fs::path& db_path, const std::string& name) {
    auto opened = db::open_company_database(db_path.string());
    if (!opened) return refuse(creation_failure(opened.error(), db_path));
    std::shared_ptr<db::Database> company = std::move(*opened);
    if (auto seeded = company_files::seed_default_data(*company); !seeded) return refuse(format_app_error(seeded.error()));
    auto guard = db::lock_connection(*company);
    if (auto stored = guard->execute(kStoreName, name); !stored) return refuse(creation_failure(stored.error(), db_path));
    return {};  // the guard, then the database, close here
}

// Best effort: errors are swallowed. The id is checked first because it becomes part of a path
// given to remove_all, and ".." would name a folder above the company's own.
void remove_company_folder(const fs::path& data_dir, std::string_view id) {
    if (!is_plain_company_id(id)) return;
    const fs::path folder = db::company_dir(data_dir, id);
    std::error_code ec;
    // Looks at the entry itself, not at what a link points to. A link to a directory thus takes
    // the plain remove below, which deletes the link and leaves its target; a dangling link still
    // counts as existing.
    const auto st = fs::symlink_status(folder, ec);
    if (ec || !fs::exists(st)) return;
    if (fs::is_directory(st)) fs::remove_all(folder, ec);  // links inside are removed, not followed
    else fs::remove(folder, ec);                           // a link (or file) in the folder's place
}

}  // namespace

// True when the id can stand as a single folder name: "a/b" and "../x" fail, "..x" passes. An
// empty id would add no folder of its own to the path, and a NUL would cut the path short once it
// is handed to the system as a C string.
bool is_plain_company_id(std::string_view id) {
    if (id.empty() || id == "." || id == "..") return false;
    return id.find('/') == std::string_view::npos && id.find('\0') == std::string_view::npos;
}

std::expected<std::vector<models::CompanySummary>, std::string> list_companies(const fs::path& data_dir) {
    auto reg = db::load_company_registry(data_dir);
    if (!reg) return refuse(kNoRegistry);
    std::vector<models::CompanySummary> out;
    out.reserve(reg->companies.size());
    for (const auto& e : reg->companies) {
        models::CompanySummary s;
        s.id = e.id;
        s.created_at = e.created_at;
        s.is_active = e.id == reg->active_id;
        // An entry with any other id is still listed, under its registry name, but no path is
        // built from it.
        if (is_plain_company_id(e.id)) {
            const fs::path db_path = database_of(data_dir, e.id);
            db::CompanyFileFacts facts = db::read_company_facts(db_path);
            // The name in the books wins; the registry's stands in when the file yields none, so
            // one unreadable company does not fail the whole list.
            s.name = std::move(facts.name).value_or(e.name);
            s.is_accountant_copy = facts.accountant_copy;
        } else {
            s.name = e.name;
        }
        out.push_back(std::move(s));
    }
    return out;
}

// Registers the new company but leaves active_id alone; entering it takes a separate
// switch_company call.
std::expected<models::CompanySummary, std::string> create_company(const fs::path& data_dir, std::string_view name) {
    const std::string trimmed(util::trim_blanks(name));
    if (trimmed.empty()) return refuse(kNameRequired);
    if (auto plain = require_plain_text(trimmed, kNameMaxChars, "Company name"); !plain)
        return refuse(format_app_error(plain.error()));
    // Kept until return, so no other holder of this lock can save the registry between the load
    // and the save here.
    auto registry_lock = db::lock_company_registry();
    auto reg = db::load_company_registry(data_dir);
    if (!reg) return refuse(kNoRegistry);

    const std::string id = new_uuid_v4();
    const fs::path folder = db::company_dir(data_dir, id);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return refuse(db::io_failure(ec, db::StorageWork::Folders, folder.parent_path()).message());
    // From here a failure removes the folder this call made: no unregistered
    // company is left behind.
    auto undo = [&folder] {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    };
    // The database is closed again by the time this returns, on failure too, so undo does not
    // delete a file still in use here.
    if (auto built = build_company_database(folder / "accounting.db", trimmed); !built) {
        undo();
        return refuse(built.error());
    }
    reg->companies.push_back(db::CompanyEntry{id, trimmed, dates::local_timestamp_now()});
    if (auto saved = db::save_company_registry(data_dir, *reg); !saved) {
        undo();
        return refuse(saved.error().message());
    }
    models::CompanySummary s;
    s.id = id;
    s.name = trimmed;
    s.created_at = dates::local_timestamp_now();
    return s;
}

// True when the active company changed, false when `id` was active already and nothing was
// written. Both are successes. It changes the registry alone and opens no books.
std::expected<bool, std::string> switch_company(const fs::path& data_dir, std::string_view id) {
    auto registry_lock = db::lock_company_registry();
    auto reg = db::load_company_registry(data_dir);
    if (!reg) return refuse(kNoRegistry);
    if (!has_entry(*reg, id)) return refuse(kUnknown);
    if (reg->active_id == id) return false;
    reg->active_id = std::string(id);
    if (auto saved = db::save_company_registry(data_dir, *reg); !saved) return refuse(saved.error().message());
    return true;
}

// `open_db` must be the active company's database: it receives the name when `id` is the active
// one, and that match is not checked here.
std::expected<void, std::string> rename_company(const fs::path& data_dir, db::Database& open_db, std::string_view id,
                                                std::string_view name) {
    const std::string trimmed(util::trim_blanks(name));
    if (trimmed.empty()) return refuse(kNameRequired);
    if (auto plain = require_plain_text(trimmed, kNameMaxChars, "Company name"); !plain)
        return refuse(format_app_error(plain.error()));
    auto registry_lock = db::lock_company_registry();
    auto reg = db::load_company_registry(data_dir);
    if (!reg) return refuse(kNoRegistry);
    auto entry = std::find_if(reg->companies.begin(), reg->companies.end(),
                              [id](const db::CompanyEntry& e) { return e.id == id; });
    if (entry == reg->companies.end()) return refuse(kUnknown);
    entry->name = trimmed;
    if (auto saved = db::save_company_registry(data_dir, *reg); !saved) return refuse(saved.error().message());

    // The active company's books are already open, so the name goes through that connection, under
    // its lock, instead of a second one.
    if (reg->active_id == id) {
        auto guard = db::lock_connection(open_db);
        if (auto stored = guard->execute(kStoreName, trimmed); !stored) return refuse(db::books_failure_text(stored.error()));
        return {};
    }
    if (!is_plain_company_id(id)) return {};
    // A plain connection to the existing file: no schema steps, nothing created.
    // The list keeps the new name; the person is told the file's own copy
    // of it could not be written, and why, in words.
    auto not_stored = [&](const DbError& e) {
        // SQLite keeps the primary code in the low byte of an extended one: SQLITE_CORRUPT_VTAB is
        // 267, and 267 & 0xff is 11, SQLITE_CORRUPT. The number is read this way only if SQLite
        // reported the error.
        const int primary = e.code & 0xff;
        const bool damaged = e.reported_by_sqlite && (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB);
        return refuse("The company list now calls it " + trimmed + ", but the company's own file could not be written: " +
                      (damaged ? std::string("the file is damaged or is not a company file. Open the company and run "
                                             "the database health check under Settings \xE2\x86\x92 Export & Backup.")
                               : db::plain_reply_text(db::books_failure_text(e))));
    };
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database. NOMUTEX
    // suits a connection that stays within this call.
    auto conn = db::Connection::open(database_of(data_dir, id).string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (!conn) return not_stored(conn.error());
    // Waits up to 5 seconds for another connection's lock before the write fails as busy.
    sqlite3_busy_timeout((*conn)->raw(), 5000);
    if (auto stored = (*conn)->execute(kStoreName, trimmed); !stored) return not_stored(stored.error());
    return {};
}

std::expected<void, std::string> delete_company(const fs::path& data_dir, std::string_view id) {
    auto registry_lock = db::lock_company_registry();
    auto reg = db::load_company_registry(data_dir);
    if (!reg) return refuse(kNoRegistry);
    // Tested before the count, so a sole company that is also active gets this message.
    if (reg->active_id == id) return refuse("You can't delete the company you're currently in. Switch to another first.");
    if (reg->companies.size() < 2) return refuse("You can't delete your only company.");
    if (!has_entry(*reg, id)) return refuse(kUnknown);
    // A hold elsewhere blocks the delete for a plain id only; with any other id no folder is
    // removed below, just the entry.
    if (auto alone = refuse_while_held_elsewhere(database_of(data_dir, id), "delete that company");
        !alone && is_plain_company_id(id)) {
        return refuse(alone.error());
    }
    // Drops duplicates of the id too.
    std::erase_if(reg->companies, [id](const db::CompanyEntry& e) { return e.id == id; });
    // Saved before the folder goes: if this fails, the books are still in place.
    if (auto saved = db::save_company_registry(data_dir, *reg); !saved) return refuse(saved.error().message());
    remove_company_folder(data_dir, id);  // a folder that cannot be removed is no failure
    return {};
}

}  // namespace qv::company_files
