#include "services/company_files/books_holder.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "services/company_files/file_steps.hpp"
#include "services/company_files/staged_restore.hpp"
#include "util/dates.hpp"

namespace qv::company_files {

namespace fs = std::filesystem;

namespace {

// A description is four short lines: anything longer is not ours.
constexpr std::size_t kDescriptionLimit = 4096;

std::string this_machine() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "";
    return name;
}

std::string this_user() {
    if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
    if (const char* user = std::getenv("USER"); user != nullptr) return user;
    return "";
}

// One line of text: a line break or control character would forge a field.
std::string one_line(std::string s) {
    for (char& c : s) {
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    return s;
}

std::string describe(const BooksHolderFacts& f) {
    return "machine=" + one_line(f.machine) + "\nuser=" + one_line(f.user) + "\nprocess=" + std::to_string(f.process) +
           "\nsince=" + one_line(f.since) + "\n";
}

// The description in an open lock file; none when it is empty or not ours.
std::optional<BooksHolderFacts> read_description(int fd) {
    std::string text(kDescriptionLimit, '\0');
    const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
    if (got <= 0) return std::nullopt;
    text.resize(static_cast<std::size_t>(got));
    BooksHolderFacts f;
    bool any = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "machine") f.machine = value;
        else if (key == "user") f.user = value;
        else if (key == "since") f.since = value;
        else if (key == "process") f.process = std::strtoll(value.c_str(), nullptr, 10);
        else continue;
        any = true;
    }
    if (!any) return std::nullopt;
    return f;
}

int open_lock_file(const fs::path& file, int flags) {
    return ::open(file.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
}

// Descriptors of the company file itself are never closed while the process
// runs: closing any descriptor of a file drops every POSIX lock the process
// has on it, and SQLite's connections to the same file keep theirs that way.
// Their own locks are let go explicitly; the descriptors end with the process.
std::mutex g_kept_mutex;
std::vector<int> g_kept_open;
std::map<std::pair<dev_t, ino_t>, int> g_probes;

void keep_open_until_exit(int fd) {
    if (fd < 0) return;
    std::lock_guard lock(g_kept_mutex);
    g_kept_open.push_back(fd);
}

int open_books_file(const fs::path& db_path) {
    return ::open(db_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
}

// One descriptor per company file for looking at its locks (never locked
// for longer than the look); -1 when there is no such regular file.
int probe_fd(const fs::path& db_path) {
    struct stat st {};
    if (::stat(db_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    std::lock_guard lock(g_kept_mutex);
    const auto key = std::make_pair(st.st_dev, st.st_ino);
    if (auto it = g_probes.find(key); it != g_probes.end()) return it->second;
    const int fd = open_books_file(db_path);
    struct stat opened {};
    if (fd < 0) return -1;
    if (::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        g_kept_open.push_back(fd);
        return -1;
    }
    g_probes.emplace(key, fd);
    return fd;
}

// The byte of the company file that a copy looking at the books (read-only,
// while another holds them) keeps a shared lock on. Far past any page and
// past the bytes SQLite locks (around 1 GiB).
constexpr off_t kReaderByte = off_t{1} << 62;

// True when a copy changing the books holds the company file's lock.
bool books_file_locked_elsewhere(const fs::path& db_path) {
    const int fd = probe_fd(db_path);
    if (fd < 0) return false;
    std::lock_guard lock(g_kept_mutex);  // one look at a time on the shared descriptor
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

// One pass over the system's table of locks for the process holding a
// write lock on `dev_ino`. The table is read in large pieces so that a pass
// sees one state of it: read a page at a time, locks taken or let go by
// other processes between two reads shift the lines, and a line can be missed.
std::optional<BooksHolderFacts> holder_in_lock_table(const char* dev_ino) {
    std::FILE* locks = std::fopen("/proc/locks", "re");
    if (locks == nullptr) return std::nullopt;
    std::vector<char> buffer(std::size_t{1} << 20);  // outlives `locks`: closed below
    (void)std::setvbuf(locks, buffer.data(), _IOFBF, buffer.size());
    std::optional<BooksHolderFacts> out;
    char line[512];
    while (!out && std::fgets(line, sizeof line, locks) != nullptr) {
        char kind[32] = {}, mode[32] = {}, access[32] = {}, where[96] = {};
        long long pid = 0;
        if (std::sscanf(line, "%*s %31s %31s %31s %lld %95s", kind, mode, access, &pid, where) != 5) continue;
        if (std::string_view(kind) != "FLOCK" || std::string_view(access) != "WRITE") continue;
        if (std::string_view(where) != dev_ino || pid <= 0) continue;
        BooksHolderFacts f;
        f.machine = this_machine();
        f.process = pid;
        struct stat proc {};
        if (::stat(("/proc/" + std::to_string(pid)).c_str(), &proc) == 0) {
            if (const passwd* pw = ::getpwuid(proc.st_uid); pw != nullptr && pw->pw_name != nullptr) f.user = pw->pw_name;
        }
        out = f;
    }
    std::fclose(locks);
    return out;
}

// The process of this machine holding the company file's lock, from the
// system's table of locks; none when it is not found there (looked for in
// up to three passes, since a busy table can still move under one).
std::optional<BooksHolderFacts> books_file_holder_process(const fs::path& db_path) {
    struct stat st {};
    if (::stat(db_path.c_str(), &st) != 0) return std::nullopt;
    char dev_ino[96];
    std::snprintf(dev_ino, sizeof dev_ino, "%02x:%02x:%llu", ::major(st.st_dev), ::minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    for (int pass = 0; pass < 3; ++pass) {
        if (auto found = holder_in_lock_table(dev_ino)) return found;
    }
    return std::nullopt;
}

// Who holds the books, when the company file's lock is taken: the
// description in the holder file, else the process the system names.
BooksHolderFacts holder_of_locked_books(int holder_fd, const fs::path& db_path) {
    if (holder_fd >= 0) {
        if (auto described = read_description(holder_fd)) return *described;
    }
    return books_file_holder_process(db_path).value_or(BooksHolderFacts{});
}

// When the holder opened the books, as the screens write a moment ("Jan 1, 2027 at 1:16 PM", the holder's
// own wall clock as it wrote it); a text that is not such a moment is kept as it is.
std::string since_words(const std::string& since) {
    if (!dates::parse_rfc3339(since) || since.size() < 16) return since;
    const int hour = std::stoi(since.substr(11, 2));
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return dates::display_date(since.substr(0, 10)) + " at " + std::to_string(twelve) + ":" + since.substr(14, 2) +
           (hour < 12 ? " AM" : " PM");
}

}  // namespace

std::string this_login_name() { return this_user(); }

std::string holder_words(const BooksHolderFacts& who) {
    std::string out = "Quorvane";
    if (!who.machine.empty()) out += " on " + who.machine;
    if (!who.user.empty()) out += ", signed in as " + who.user;
    if (who.process > 0) out += " (process " + std::to_string(who.process) + ")";
    if (!who.since.empty()) out += ", since " + since_words(who.since);
    return out;
}

fs::path holder_file(const fs::path& db_path) { return sibling_path(db_path, "holder"); }

BooksHold::~BooksHold() { release(); }

BooksHold::BooksHold(BooksHold&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      books_fd_(std::exchange(other.books_fd_, -1)),
      made_(std::exchange(other.made_, {})) {}

BooksHold& BooksHold::operator=(BooksHold&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        books_fd_ = std::exchange(other.books_fd_, -1);
        made_ = std::exchange(other.made_, {});
    }
    return *this;
}

void BooksHold::withdraw() {
    if (fd_ >= 0 && !made_.empty()) ::unlink(made_.c_str());  // while still locked: no one else holds it
    release();
}

void BooksHold::release() {
    if (books_fd_ >= 0) {
        ::flock(books_fd_, LOCK_UN);
        keep_open_until_exit(std::exchange(books_fd_, -1));
    }
    if (fd_ < 0) return;
    // Cleared before the lock drops: an empty file with a free lock is a
    // hold ended in order, not one to take over.
    (void)::ftruncate(fd_, 0);
    ::close(fd_);  // drops the lock
    fd_ = -1;
    made_.clear();
}

bool BooksHold::bind_books(const fs::path& db_path) {
    if (fd_ < 0) return false;
    struct stat now {};
    if (::stat(db_path.c_str(), &now) != 0) return true;  // no file yet: nothing to lock
    struct stat held {};
    if (books_fd_ >= 0 && ::fstat(books_fd_, &held) == 0 && held.st_dev == now.st_dev && held.st_ino == now.st_ino) {
        return true;
    }
    const int fd = open_books_file(db_path);
    if (fd < 0) return true;  // a file this program may not open: nothing to lock
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool taken = errno == EWOULDBLOCK;
        keep_open_until_exit(fd);
        return !taken;
    }
    if (books_fd_ >= 0) {
        ::flock(books_fd_, LOCK_UN);
        keep_open_until_exit(books_fd_);
    }
    books_fd_ = fd;
    return true;
}

HoldAttempt take_books_hold(const fs::path& db_path, std::chrono::milliseconds patience) {
    HoldAttempt out;
    const fs::path file = holder_file(db_path);
    struct stat before {};
    const bool existed = ::lstat(file.c_str(), &before) == 0;
    const int fd = open_lock_file(file, O_RDWR | O_CREAT);
    if (fd < 0) return out;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return out;
    }
    // Both locks: the holder file's, and the company file's own (which a
    // tidy-up deleting the holder file cannot take away).
    const int books_fd = open_books_file(db_path);
    const auto give_up = std::chrono::steady_clock::now() + patience;
    bool books_taken = false;
    auto try_both = [&]() -> int {
        books_taken = false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return -1;
        if (books_fd < 0 || ::flock(books_fd, LOCK_EX | LOCK_NB) == 0) return 0;
        const int e = errno;
        ::flock(fd, LOCK_UN);
        books_taken = e == EWOULDBLOCK;
        errno = e;
        return -1;
    };
    int locked = try_both();
    while (locked != 0 && errno == EWOULDBLOCK && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds{50});
        locked = try_both();
    }
    if (locked != 0) {
        const int e = errno;
        if (e == EWOULDBLOCK) {
            out.other = books_taken ? holder_of_locked_books(fd, db_path) : read_description(fd).value_or(BooksHolderFacts{});
        }
        // The holder file of a copy that holds only the company file's lock
        // (its own was deleted) was made here: it goes again.
        if (books_taken && !existed) ::unlink(file.c_str());
        ::close(fd);
        keep_open_until_exit(books_fd);
        return out;
    }
    out.taken_over = read_description(fd);
    BooksHolderFacts me{this_machine(), this_user(), static_cast<std::int64_t>(::getpid()),
                        dates::local_time_rfc3339(dates::now_instant())};
    const std::string text = describe(me);
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
        // The lock stands even when its description could not be written.
    }
    out.hold = BooksHold(fd, existed ? fs::path() : file, books_fd);
    return out;
}

std::optional<BooksHolderFacts> books_held_elsewhere(const fs::path& db_path) {
    const int fd = open_lock_file(holder_file(db_path), O_RDONLY | O_NONBLOCK);
    std::optional<BooksHolderFacts> out;
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) out = read_description(fd).value_or(BooksHolderFacts{});
    }
    if (!out && books_file_locked_elsewhere(db_path)) out = holder_of_locked_books(fd, db_path);
    if (fd >= 0) ::close(fd);  // drops a lock taken only to look
    return out;
}

namespace {

// One lock request on the reading byte of `fd`: F_RDLCK, F_WRLCK or F_UNLCK.
bool lock_reader_byte(int fd, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = kReaderByte;
    range.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &range) == 0;
}

// True when `fd` is the file now at `path`.
bool still_at(int fd, const fs::path& path) {
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

}  // namespace

ReadingHold::ReadingHold(const fs::path& db_path, std::chrono::milliseconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const int fd = open_books_file(db_path);
        if (fd < 0) return;
        if (lock_reader_byte(fd, F_RDLCK)) {
            if (still_at(fd, db_path)) {
                fd_ = fd;
                return;
            }
            // A restore put other books in place while this waited.
            (void)lock_reader_byte(fd, F_UNLCK);
            keep_open_until_exit(fd);
            continue;
        }
        keep_open_until_exit(fd);
        if (errno != EAGAIN && errno != EACCES) return;
        // A start is swapping a restored backup into place.
        if (std::chrono::steady_clock::now() >= until) return;
        reached_file_step("reading.waits");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

ReadingHold::~ReadingHold() {
    if (fd_ < 0) return;
    (void)lock_reader_byte(fd_, F_UNLCK);
    keep_open_until_exit(fd_);
}

RestoreGate::RestoreGate(const fs::path& db_path) {
    // An exclusive lock needs the file open for writing.
    const int fd = ::open(db_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        if (lock_reader_byte(fd, F_WRLCK)) {
            fd_ = fd;
            return;
        }
        shut_ = errno != EAGAIN && errno != EACCES;
        keep_open_until_exit(fd);
        return;
    }
    // Books this copy may not write: it only looks whether a copy reads them
    // (the swap, a rename in the folder, is then not shut off from readers).
    const int probe = probe_fd(db_path);
    if (probe < 0) return;
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = kReaderByte;
    range.l_len = 1;
    if (::fcntl(probe, F_OFD_GETLK, &range) == 0) shut_ = range.l_type == F_UNLCK;
}

RestoreGate::~RestoreGate() {
    if (fd_ < 0) return;
    (void)lock_reader_byte(fd_, F_UNLCK);
    keep_open_until_exit(fd_);
}

void BooksHolder::keep(BooksHold hold) {
    std::lock_guard lock(mutex_);
    hold_ = std::move(hold);
}

bool BooksHolder::holds() const {
    std::lock_guard lock(mutex_);
    return hold_.held();
}

bool BooksHolder::reading() const {
    std::lock_guard lock(mutex_);
    return reading_ != nullptr;
}

std::optional<std::string> looking_copy_refusal(db::Database& db) {
    if (!db.shared_state<BooksHolder>().reading()) return std::nullopt;
    std::optional<std::string> file;
    {
        auto guard = db::lock_connection(db);
        file = guard->filename();
    }
    const auto who = file && !file->empty() ? books_held_elsewhere(fs::path(*file)) : std::nullopt;
    if (who) {
        return "These books are open in another copy of Quorvane (" + holder_words(*who) +
               "), so this copy shows them read-only: nothing can be entered, changed or deleted here. Nothing of "
               "this change was saved. To work in them here, close Quorvane there, then start it here again.";
    }
    return std::string(
        "This copy opened these books read-only because another copy of Quorvane had them open; that copy has "
        "closed them since. Nothing of this change was saved. To work in them here, start Quorvane here again.");
}

void BooksHolder::keep_reading(std::unique_ptr<ReadingHold> reading) {
    std::lock_guard lock(mutex_);
    reading_ = std::move(reading);
}

namespace {

std::string held_words(const BooksHolderFacts& who, std::string_view work) {
    return "These books are open in another copy of Quorvane (" + holder_words(who) + "), so this copy can't " +
           std::string(work) +
           " now: the other copy would go on working in books that are no longer in place. Close Quorvane "
           "there first, then try again. Nothing was changed.";
}

}  // namespace

std::expected<void, std::string> refuse_while_held_elsewhere(db::Database& db, std::string_view work) {
    if (db.shared_state<BooksHolder>().holds()) return {};
    std::optional<std::string> file;
    {
        auto guard = db::lock_connection(db);
        file = guard->filename();
    }
    if (!file || file->empty()) return {};
    return refuse_while_held_elsewhere(fs::path(*file), work);
}

std::expected<void, std::string> refuse_while_held_elsewhere(const fs::path& db_path, std::string_view work) {
    if (auto who = books_held_elsewhere(db_path)) return std::unexpected(held_words(*who, work));
    return {};
}

}  // namespace qv::company_files
