/*
 * Finds a company's folder, by id or through the registry, and opens its database for a
 * command-line run. An unknown id, an unreadable registry, a waiting restore and a hold by another
 * program are refused before the books are opened. The hold taken on the way is handed to the
 * opened database at the end. quoted_text makes ids and names readable in the messages.
 */
#include "cli/cli_company.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "db/company_files.hpp"
#include "db/company_registry.hpp"
#include "db/connection.hpp"
#include "lib/open_books.hpp"
#include "services/company_files/books_holder.hpp"
#include "services/company_files/company_list.hpp"
#include "services/company_files/staged_restore.hpp"

namespace qv::cli {

namespace fs = std::filesystem;

std::string quoted_text(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[12];
                    std::snprintf(buf, sizeof buf, "\\u{%x}", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

std::expected<std::shared_ptr<db::Database>, std::string> open_cli_company_database(
    const std::optional<std::string>& company_id) {
    const fs::path data_dir = db::resolve_data_dir();
    fs::path folder;
    std::string id;
    if (company_id) {
        id = *company_id;
        folder = db::company_dir(data_dir, id);
        std::error_code ec;
        // The id is tested first, so the disk is not looked at for a path built from an id that
        // fails. With the error_code form, a filesystem error counts as "no such file" instead of
        // throwing.
        if (!company_files::is_plain_company_id(id) || !fs::is_regular_file(folder / "accounting.db", ec))
            return std::unexpected("no company " + quoted_text(id) + " at " + folder.string() +
                                   ". Run `quorvane-cli companies` to list them.");
    } else {
        // A registry that is there but unreadable would be replaced by a new
        // first company: refuse instead and keep the file.
        const fs::path registry = data_dir / db::kRegistryFileName;
        std::error_code ec;
        // A missing registry passes this test and goes on to open_active_company_dir; one that
        // exists but does not load is refused.
        if (fs::exists(registry, ec) && !db::load_company_registry(data_dir))
            return std::unexpected("could not resolve the active company: the company list " + registry.string() +
                                   " cannot be read");
        auto active = db::open_active_company_dir(data_dir);
        if (!active) return std::unexpected("could not resolve the active company: " + active.error().message());
        folder = *active;
        id = folder.filename().string();
    }
    const fs::path db_path = folder / "accounting.db";
    std::error_code ec;
    if (fs::exists(company_files::sibling_path(db_path, "restore-staged"), ec))
        return std::unexpected("a restore is waiting for company " + id +
                               "; open Quorvane to finish it, then import again.");
    // One copy changes the books at a time: an import waits for none.
    auto hold = company_files::take_books_hold(db_path);
    if (hold.other) {
        return std::unexpected("company " + id + " is open in " + company_files::holder_words(*hold.other) +
                               "; close it there, then import again.");
    }
    // The start's one decision: a file that is not a company's books is
    // refused and left as it is; books that may not be written open read-only.
    auto opened = lib::open_books(folder, data_dir);
    // Only writable books keep the hold. Withdrawing comes before the error return, so a failed
    // open and a read-only one both give it up.
    if (!opened || !opened->writable) hold.hold.withdraw();
    if (!opened) return std::unexpected(opened.error().title + ". " + opened.error().text);
    if (opened->writable && !hold.hold.bind_books(db_path)) {
        return std::unexpected("company " + id + " is open in another copy of Quorvane; close it there, then import again.");
    }
    // Read-only books are no refusal: the notice goes to stderr, apart from the report, and the
    // database is still returned.
    if (!opened->writable) std::fprintf(stderr, "%s\n", opened->read_only_text.c_str());
    // The hold must be moved out before the return; left in the local variable, it would be
    // destroyed when this function ends.
    opened->database->shared_state<company_files::BooksHolder>().keep(std::move(hold.hold));
    return std::move(opened->database);
}

}  // namespace qv::cli
