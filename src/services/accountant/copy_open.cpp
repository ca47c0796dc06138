// Reading and opening an accountant's copy.
#include <algorithm>
#include <cstdint>
#include <set>
#include <tuple>

#include <fmt/format.h>

#include "db/company_files.hpp"
#include "db/company_registry.hpp"
#include "db/connection.hpp"
#include "db/storage_faults.hpp"
#include "db/bill_payment_totals.hpp"
#include "db/open_credit_totals.hpp"
#include "db/open_due_totals.hpp"
#include "db/order_left_figures.hpp"
#include "db/overdue_pending.hpp"
#include "db/noncash_entries.hpp"
#include "db/cash_totals.hpp"
#include "db/ledger_totals.hpp"
#include "db/receipt_totals.hpp"
#include "db/vendor_balance_totals.hpp"
#include "db/register_keys.hpp"
#include "db/migrations.hpp"
#include "repositories/rows/row_read.hpp"
#include "services/accountant/container.hpp"
#include "services/accountant/copy_files.hpp"
#include "services/accountant/file_io.hpp"
#include "services/company_files/backup_files.hpp"
#include "services/accountant/copy_marker.hpp"
#include "util/dates.hpp"
#include "util/uuid.hpp"

namespace qv::accountant {

namespace {

// The explicit length of 16 keeps the closing NUL in the view: the visible text is 15 characters,
// and a length taken from the literal alone would stop there.
constexpr std::string_view kSqliteFileHeader{"SQLite format 3\0", 16};
constexpr const char* kNotCompanyFileText = "The copy opened, but what is inside is not a company file.";
constexpr const char* kForeignCodeText =
    "The copy opened, but it holds database code that Quorvane doesn't make, so it will not be opened.";

// Triggers, views and virtual tables (a module's code reads and writes
// them) as (type, name, table, SQL text).
using SchemaCode = std::set<std::tuple<std::string, std::string, std::string, std::string>>;

// Gathers the schema's code objects into a set, which leaves them sorted and unique; the
// std::includes call in foreign_code_problem needs both sides in that order. The SQL text is part
// of each tuple, so a trigger with a familiar name and table but a different body counts as a
// different object.
Result<SchemaCode> read_schema_code(db::Connection& c) {
    auto rows = c.query_all(
        "SELECT type, name, tbl_name, COALESCE(sql, '') FROM sqlite_master WHERE type IN ('trigger', 'view') OR "
        "(type = 'table' AND sql LIKE 'CREATE VIRTUAL TABLE%')",
        [](const db::Stmt& st) -> DbResult<std::tuple<std::string, std::string, std::string, std::string>> {
            std::tuple<std::string, std::string, std::string, std::string> t;
            db::RowFields r(st);
            r.get(std::get<0>(t), db::read_text)
                .get(std::get<1>(t), db::read_text)
                .get(std::get<2>(t), db::read_text)
                .get(std::get<3>(t), db::read_text);
            return r.finish(std::move(t));
        });
    if (!rows) return fail(AppError::from_sqlite(rows.error()));
    return SchemaCode(rows->begin(), rows->end());
}

// The copy may run no database code this program would not have made: its
// triggers, views and virtual tables must be among those of a database migrated here to the
// copy's own version, with the derived ledger, cash and receipt totals and
// the register's kept keys every open adds. A version this program cannot build is no company file.
Result<std::optional<std::string>> foreign_code_problem(db::Connection& copy) {
    // There are three outcomes: a failed Result when the comparison itself could not be made, a
    // text when the copy must be refused, and an empty optional when nothing speaks against it.
    auto version = copy.query_row("PRAGMA user_version", [](const db::Stmt& st) { return db::read_int64(st, 0); });
    if (!version) return fail(AppError::from_sqlite(version.error()));
    // A SQLite database whose user_version was never set reports 0 and is refused here. The range
    // check also has to come before the narrowing cast to int and before any migration is asked
    // for by that number.
    if (*version < 1 || *version > db::known_step_count()) return std::optional<std::string>(kNotCompanyFileText);
    // The reference lives in memory and is built afresh on each call, so it leaves nothing on disk
    // and goes away with this function.
    auto reference = db::Connection::open(":memory:", db::Connection::default_flags());
    if (!reference) return fail(AppError::from_sqlite(reference.error()));
    if (auto m = db::apply_migrations_up_to(**reference, static_cast<int>(*version)); !m) {
        return fail(AppError::database("migration failed: " + m.error()));
    }
    // Whatever these calls create becomes part of the allowed set. If opening a company starts to
    // add another trigger, view or virtual table, it must be created here too, or copies carrying
    // it are refused as foreign.
    db::create_ledger_totals(**reference);
    db::create_cash_totals(**reference);
    db::create_receipt_totals(**reference);
    db::create_bill_paid_totals(**reference);
    db::create_open_due_totals(**reference);
    db::create_vendor_balance_totals(**reference);
    db::create_open_credit_totals(**reference);
    db::create_order_left_figures(**reference);
    db::create_overdue_pending(**reference);
    db::create_noncash_entries(**reference);
    db::create_register_keys(**reference);
    auto expected = read_schema_code(**reference);
    if (!expected) return fail(std::move(expected.error()));
    auto found = read_schema_code(copy);
    if (!found) return fail(std::move(found.error()));
    // Fewer is fine (a file not opened since the derived totals came in).
    if (!std::includes(expected->begin(), expected->end(), found->begin(), found->end())) {
        // One object that the reference lacks is enough to get here. With A, B and C expected, a
        // copy holding A and C passes, while one holding A and D is refused.
        return std::optional<std::string>(kForeignCodeText);
    }
    return std::optional<std::string>();
}

// Removes the new company's folder unless released.
class NewFolderGuard {
public:
    // Takes charge of a folder that already exists. Its destructor deletes the folder with
    // everything in it, so each early return in open_accountant_copy cleans up without code of its
    // own.
    explicit NewFolderGuard(fs::path dir) : dir_(std::move(dir)) {}
    ~NewFolderGuard() {
        // An empty path is the mark of a released guard; release() sets it by clearing dir_.
        if (dir_.empty()) return;
        // The error_code overload reports a failed removal instead of throwing, which matters in a
        // destructor that may run while another exception is unwinding. The failure is dropped,
        // and the caller still gets the error that ended the open.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    void release() { dir_.clear(); }
    // Not copyable, because a copy that was never released would delete the folder after the
    // original had let it go.
    NewFolderGuard(const NewFolderGuard&) = delete;
    NewFolderGuard& operator=(const NewFolderGuard&) = delete;

private:
    fs::path dir_;
};

// Steps 4 to 11 of the open: the decrypted, checked and marked database in
// `folder`, or the failure to report.
Result<models::Manifest> write_opened_copy(const fs::path& folder, const fs::path& path,
                                           std::string_view passphrase) {
    auto bytes = read_whole_file(path);
    if (!bytes) return fail(std::move(bytes.error()));
    auto header = copy_file_container(*bytes);
    if (!header) return fail(std::move(header.error()));
    // The version is compared before the passphrase is used, so a copy that is too new gets the
    // advice to update whatever passphrase was typed. An equal or older version goes on.
    const std::int64_t ours = db::latest_schema_version();
    if (header->manifest.schema_version > ours) {
        return fail(AppError::business_rule(
            fmt::format("This copy was made by a newer Quorvane than this one (it is at version {} of the company "
                        "file format; this app reads up to {}). Update Quorvane, then open it again.",
                        header->manifest.schema_version, ours)));
    }
    auto plain = open_container(header->parts, passphrase);
    if (!plain) {
        // The error is itself optional: a text means that opening failed for a reason that can be
        // told, and an empty one is reported as a passphrase that doesn't fit or a damaged file.
        if (plain.error()) return fail(AppError::json(std::move(*plain.error())));
        return fail(AppError::business_rule(
            "That passphrase doesn't open this copy. Check it with the person who sent the file — and that the file "
            "arrived whole."));
    }
    // Checked while the bytes are still only in memory, so content that is no SQLite database
    // never reaches the disk.
    if (!std::string_view(*plain).starts_with(kSqliteFileHeader)) return fail(AppError::json(kNotCompanyFileText));
    const fs::path db_file = folder / "accounting.db";
    // From here the decrypted books are on disk. A later failure only returns, and the caller's
    // NewFolderGuard removes the file along with its folder.
    if (auto w = db::write_file(db_file, *plain); !w) return fail(std::move(w.error()));
    plain->clear();

    auto verdict = company_files::verify_backup_file(db_file);
    // Two levels again: a failed result means the check could not run, while a false value means
    // it ran and the database did not pass.
    if (!verdict) return fail(AppError::json(fmt::format("The copy could not be checked: {}", verdict.error())));
    if (!*verdict) {
        return fail(AppError::json("The copy opened but failed SQLite's integrity check. Ask for it to be exported "
                                   "again."));
    }
    // Opened read-only so that the checks below cannot alter the copy. The connection is local to
    // this function and therefore closes before the caller's guard can delete the folder.
    auto conn = db::Connection::open(db_file.string(), db::Connection::read_only_flags());
    if (!conn) return fail(AppError::from_sqlite(conn.error()));
    // The schema is compared before the marker is read, so tables of the copy are queried only
    // once its views and triggers are known to match the reference.
    auto foreign = foreign_code_problem(**conn);
    if (!foreign) return fail(std::move(foreign.error()));
    if (*foreign) return fail(AppError::json(std::move(**foreign)));
    if (!ledger::read_accountant_copy_marker(**conn)) {
        return fail(AppError::json(
            "The file opened but is not marked as an accountant's copy, so it will not be opened as one."));
    }
    // The manifest is a member of header, not a local variable, so without std::move it would be
    // copied.
    return std::move(header->manifest);
}

}  // namespace

// Needs no passphrase, because the manifest is taken from the container's header and
// open_container is never called. The whole file is still read into memory for it.
Result<models::Manifest> peek_accountant_copy(const fs::path& path) {
    auto bytes = read_whole_file(path);
    if (!bytes) return fail(std::move(bytes.error()));
    auto header = copy_file_container(*bytes);
    if (!header) return fail(std::move(header.error()));
    return std::move(header->manifest);
}

Result<std::string> open_accountant_copy(const fs::path& root, const fs::path& path, std::string_view passphrase) {
    // Held until the function returns, so that loading, extending and saving the registry form one
    // step; otherwise a change saved by another holder of this lock in between would be
    // overwritten. Locals are destroyed in reverse order, so the guard below also removes its
    // folder while the lock is still held.
    auto registry_lock = db::lock_company_registry();
    auto registry = db::load_company_registry(root);
    if (!registry) return fail(AppError::json("Company registry not found."));
    // A new id on each call means that opening the same file twice gives two separate companies,
    // each in its own folder.
    const std::string id = new_uuid_v4();
    const fs::path folder = db::company_dir(root, id);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        const AppError why = db::io_failure(ec, db::StorageWork::Folders, folder.parent_path());
        // Storage failures keep their kind, so callers can tell them from the rest; other failures
        // pass on only their message.
        return fail(why.kind() == AppError::Kind::Storage ? why : AppError::json(why.message()));
    }
    NewFolderGuard cleanup(folder);

    auto manifest = write_opened_copy(folder, path, passphrase);
    if (!manifest) return fail(std::move(manifest.error()));

    // The suffix tells the copy apart from the business's own file: "Birch Farm" is listed as
    // "Birch Farm (accountant's copy)". The entry is added only after every check in
    // write_opened_copy has passed.
    registry->companies.push_back(
        db::CompanyEntry{id, manifest->company_name + " (accountant's copy)", dates::local_timestamp_now()});
    registry->active_id = id;
    // From this point the folder stays on disk, whatever the save below answers.
    cleanup.release();
    if (auto saved = db::save_company_registry(root, *registry); !saved) {
        if (saved.error().kind() == AppError::Kind::Storage) return fail(std::move(saved.error()));
        return fail(AppError::json(saved.error().message()));
    }
    return id;
}

}  // namespace qv::accountant
