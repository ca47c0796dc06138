// One copy of the program changes a company's books at a time. The copy that
// opens them for changing holds a lock on "accounting.db.holder" beside them
// and one on the company file itself (flock, exclusive, for as long as it has
// them open; the system drops both when the process ends, however it ends)
// and writes its description in the holder file: the machine, the user, the
// process and since when. Another copy finds either lock taken, reads who
// holds the books and tells its user; with the holder file deleted under the
// holder (a tidy-up, a sync tool) the company file's lock still stands, and
// the holder is named from the system's table of locks. A description found
// with both locks free was left by a copy whose process has gone; the new
// holder takes the books over and says so. A copy that only looks keeps a
// shared lock on one byte of the company file (ReadingHold).
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qv::db {
class Database;
}

namespace qv::company_files {

// Who holds (or last held) a company's books.
struct BooksHolderFacts {
    std::string machine;  // the host name
    std::string user;     // the login name
    std::int64_t process = 0;
    std::string since;    // local RFC 3339 time the hold was taken
};

// This process's login name ("" when the system names none).
std::string this_login_name();

// "Quorvane on {machine}, signed in as {user} (process {n}), since {since}";
// a part that is not known is left out.
std::string holder_words(const BooksHolderFacts& who);

// The lock file beside the books: "{db file name}.holder".
std::filesystem::path holder_file(const std::filesystem::path& db_path);

// A hold on one company's books; released (the description cleared, the
// lock dropped) when destroyed or released.
class BooksHold {
public:
    BooksHold() = default;
    // Owns `locked_fd`, an open lock file this copy has locked, and
    // `books_fd`, the company file with its lock taken (-1 when there was no
    // company file yet); `made` is the lock file's path when this copy
    // created it (else empty).
    BooksHold(int locked_fd, std::filesystem::path made, int books_fd = -1)
        : fd_(locked_fd), books_fd_(books_fd), made_(std::move(made)) {}
    ~BooksHold();
    BooksHold(BooksHold&& other) noexcept;
    BooksHold& operator=(BooksHold&& other) noexcept;
    BooksHold(const BooksHold&) = delete;
    BooksHold& operator=(const BooksHold&) = delete;

    bool held() const { return fd_ >= 0; }
    void release();
    // Puts the company file's lock on the file now at `db_path` (after the
    // books were created, or a restore put another file in their place),
    // letting go of the one on the file that was there. False when another
    // copy holds that file's lock; true when there is no file to lock.
    bool bind_books(const std::filesystem::path& db_path);
    // Gives the hold back for books that are not opened for changing after
    // all (refused, or read-only): released, and a lock file this copy made
    // is removed, so the folder is as it was.
    void withdraw();

private:
    int fd_ = -1;
    int books_fd_ = -1;
    std::filesystem::path made_;
};

// A copy looking at the books while another holds them keeps a shared lock on
// one byte of the company file (far past its pages and SQLite's own locks)
// for as long as it has them open, so that the holder's start does not set
// them aside under it (RestoreGate). The lock is taken before the books are
// opened and is on the file at `db_path` when the hold is made: while a start
// swaps a restored backup into place the looking copy waits (up to
// `patience`), then takes its lock on the books put in place. Not held when
// the file cannot be opened or locked, or the wait ran out.
class ReadingHold {
public:
    explicit ReadingHold(const std::filesystem::path& db_path,
                         std::chrono::milliseconds patience = std::chrono::milliseconds{10'000});
    ~ReadingHold();
    ReadingHold(const ReadingHold&) = delete;
    ReadingHold& operator=(const ReadingHold&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Held by a start while it checks that no copy looks at the books and swaps a
// restored backup into their place: an exclusive lock on the reading byte of
// the company file at `db_path`, so the check and the swap are one step to a
// looking copy. shut(): no copy looks at the books, and none begins to until
// the gate is gone (ReadingHold waits, then locks the file then in place);
// false while a copy looks at them (the restore must wait). A missing file
// or one that cannot be opened is shut: there are no books to look at.
class RestoreGate {
public:
    explicit RestoreGate(const std::filesystem::path& db_path);
    ~RestoreGate();
    RestoreGate(const RestoreGate&) = delete;
    RestoreGate& operator=(const RestoreGate&) = delete;
    bool shut() const { return shut_; }

private:
    int fd_ = -1;
    bool shut_ = true;
};

// The outcome of asking for the books.
struct HoldAttempt {
    BooksHold hold;                               // held when the books are now this copy's
    std::optional<BooksHolderFacts> other;        // another copy holds them (hold not held)
    std::optional<BooksHolderFacts> taken_over;   // the hold of a copy whose process is gone, now taken over
};

// Takes the hold on the books at `db_path`. While another copy holds them,
// asks again every 50 ms for up to `patience` (a copy that is ending, as at a
// restart or a window just closed, lets go within moments), then answers who
// holds them. A lock file that cannot be made or locked (a folder this
// program may not write in, a file system without locks) gives neither a
// hold nor another holder: such books open read-only or are opened by the
// one copy that can write there.
HoldAttempt take_books_hold(const std::filesystem::path& db_path,
                            std::chrono::milliseconds patience = std::chrono::milliseconds{0});

// Another copy holding the books at `db_path` now: none when the lock is free
// or there is no lock file. Looks only; takes nothing.
std::optional<BooksHolderFacts> books_held_elsewhere(const std::filesystem::path& db_path);

// The hold of an open company, kept for the company's life with its other
// shared states (db::Database::shared_state).
class BooksHolder {
public:
    void keep(BooksHold hold);
    bool holds() const;
    // Books opened only to look: their shared lock (taken before they were
    // opened), kept while they are open.
    void keep_reading(std::unique_ptr<ReadingHold> reading);
    // True when these books were opened only to look while another copy held them.
    bool reading() const;

private:
    mutable std::mutex mutex_;
    BooksHold hold_;
    std::unique_ptr<ReadingHold> reading_;
};

// Why a change of books opened only to look (BooksHolder::reading) is
// refused, as it stands now: the copy that holds them (named), or, once that
// copy has closed them, that this copy must be started again to change them.
// None for books not opened that way.
std::optional<std::string> looking_copy_refusal(db::Database& db);

// Refuses `work` ("restore a backup", …) in words while another copy holds
// the books of `db`: a copy that holds them itself is never refused.
std::expected<void, std::string> refuse_while_held_elsewhere(db::Database& db, std::string_view work);

// The same for books that are not open here (another company's folder).
std::expected<void, std::string> refuse_while_held_elsewhere(const std::filesystem::path& db_path,
                                                             std::string_view work);

}  // namespace qv::company_files
