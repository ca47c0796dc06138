// The accountant's copy and the accountant's changes: ten commands, each one
// service call. Opening a copy asks for the restart only once the registry
// names the new company.
#include <cstdint>
#include <string>
#include <vector>

#include "lib/command_binding.hpp"
#include "lib/restart.hpp"
#include "models/accountant/accountant_files.hpp"
#include "services/accountant/changes_check.hpp"
#include "services/accountant/copy_files.hpp"
#include "services/accountant/sent_entries.hpp"

namespace qv::commands {

namespace {

namespace acc = accountant;

Result<std::string> suggest_accountant_passphrase() { return acc::suggest_accountant_passphrase(); }

// Each lib::Arg carries its argument's name in its type, here "path" and "passphrase", so renaming
// the C++ parameter leaves that name as it is. The service gets the active company's folder as
// well as its database; the export of changes below takes the database alone.
Result<models::Manifest> export_accountant_copy(db::Database& db, const lib::ActiveCompanyDir& dir,
                                                lib::Arg<"path", std::string> path,
                                                lib::Arg<"passphrase", std::string> passphrase) {
    return acc::export_accountant_copy(db, dir.path, *path, *passphrase);
}

// Takes neither a passphrase nor a database, so the manifest is read from the path alone.
Result<models::Manifest> peek_accountant_copy(lib::Arg<"path", std::string> path) {
    return acc::peek_accountant_copy(*path);
}

// Works on the data root rather than on the open company's database, since the copy becomes a
// company of its own.
Status open_accountant_copy(const lib::DataRoot& root, lib::Arg<"path", std::string> path,
                            lib::Arg<"passphrase", std::string> passphrase) {
    auto opened = acc::open_accountant_copy(root.path, *path, *passphrase);
    // Returning here keeps a failed open from asking for a restart, so the program goes on with
    // the company it has.
    if (!opened) return fail(std::move(opened.error()));
    lib::request_restart();
    return {};
}

Result<std::vector<models::SentEntry>> get_accountant_entries(db::Database& db) {
    return acc::get_accountant_entries(db);
}

Status remove_accountant_entry(db::Database& db, lib::Arg<"entryId", std::int64_t> entry_id) {
    return acc::remove_accountant_entry(db, *entry_id);
}

Result<models::ChangesManifest> export_accountant_changes(db::Database& db, lib::Arg<"path", std::string> path,
                                                          lib::Arg<"passphrase", std::string> passphrase) {
    return acc::export_accountant_changes(db, *path, *passphrase);
}

Result<models::ChangesManifest> peek_accountant_changes(lib::Arg<"path", std::string> path) {
    return acc::peek_accountant_changes(*path);
}

// Calls the service's check under the command name "preview". It takes the same path and
// passphrase as import_accountant_changes, and nothing is kept here between the two calls: the
// import is given both again.
Result<models::ChangesPreview> preview_accountant_changes(db::Database& db, lib::Arg<"path", std::string> path,
                                                          lib::Arg<"passphrase", std::string> passphrase) {
    return acc::check_accountant_changes(db, *path, *passphrase);
}

Result<std::vector<std::int64_t>> import_accountant_changes(db::Database& db, lib::Arg<"path", std::string> path,
                                                            lib::Arg<"passphrase", std::string> passphrase) {
    return acc::import_accountant_changes(db, *path, *passphrase);
}

}  // namespace

// The handlers sit in an unnamed namespace, so this function is the only way to them from outside:
// a new command needs its line here as well as its function. Each is registered under its own
// function's name, and a changed string changes the name the command is known by.
void register_accountant_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "suggest_accountant_passphrase", &suggest_accountant_passphrase);
    lib::add_command(r, "export_accountant_copy", &export_accountant_copy);
    lib::add_command(r, "peek_accountant_copy", &peek_accountant_copy);
    lib::add_command(r, "open_accountant_copy", &open_accountant_copy);
    lib::add_command(r, "get_accountant_entries", &get_accountant_entries);
    lib::add_command(r, "remove_accountant_entry", &remove_accountant_entry);
    lib::add_command(r, "export_accountant_changes", &export_accountant_changes);
    lib::add_command(r, "peek_accountant_changes", &peek_accountant_changes);
    lib::add_command(r, "preview_accountant_changes", &preview_accountant_changes);
    lib::add_command(r, "import_accountant_changes", &import_accountant_changes);
}

}  // namespace qv::commands
