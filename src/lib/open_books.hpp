// Opening the active company's books at start, decided once before anything
// is written: a missing file becomes a new company; our books open (read-only
// when this process may not write the file or its folder); anything else (an
// empty file, another program's file, a damaged file, books of a newer
// version) is refused in words and left byte for byte, and the user is offered
// what exists: the newest backup, or another company.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::db {
class Database;
}

namespace qv::lib {

// Something the user can do instead, from the window that says why the books
// were not opened.
struct StartOffer {
    // OpenReadOnly: the books another copy holds, opened here only to look.
    enum class Kind { RestoreBackup, OpenCompany, OpenReadOnly } kind = Kind::RestoreBackup;
    std::string label;                   // the button's words
    std::filesystem::path backup;        // RestoreBackup: the file to restore
    std::string company_id;              // OpenCompany: the registry id
};

// Why start-up stopped, for a window the user sees (and standard error).
struct StartRefusal {
    std::string title;  // one line: what is wrong
    std::string text;   // which file, what is wrong, where the backups are, how to restore
    std::vector<StartOffer> offers;
};

struct OpenedBooks {
    std::shared_ptr<db::Database> database;
    bool writable = true;
    std::string read_only_text;  // when not writable: why, and what to do
};

// How the start opens the books: to change them (the one holder), or only to
// look while another copy holds them.
enum class BooksAccess { Change, LookOnly };

// Examines company_dir/"accounting.db" and opens it, or refuses it.
// `data_dir` holds the registry (for the other companies on offer). LookOnly
// opens our books read-only as they are, seeing what the holder commits.
std::expected<OpenedBooks, StartRefusal> open_books(const std::filesystem::path& company_dir,
                                                    const std::filesystem::path& data_dir,
                                                    BooksAccess access = BooksAccess::Change);

// Carries out an offer: a backup is checked as the restore command checks it
// and staged beside the books (applied at the next start, which keeps the file
// now in place beside it, unchanged); another company becomes the registry's
// active one. The caller then starts the program again. The error is a
// sentence for the user.
std::expected<void, std::string> take_start_offer(const StartOffer& offer, const std::filesystem::path& company_dir,
                                                  const std::filesystem::path& data_dir);

}  // namespace qv::lib
