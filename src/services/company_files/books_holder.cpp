#include "services/company_files/books_holder.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <thread>
#include <utility>

#include "db/connection.hpp"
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

}  // namespace

std::string holder_words(const BooksHolderFacts& who) {
    std::string out = "Quorvane";
    if (!who.machine.empty()) out += " on " + who.machine;
    if (!who.user.empty()) out += ", signed in as " + who.user;
    if (who.process > 0) out += " (process " + std::to_string(who.process) + ")";
    if (!who.since.empty()) out += ", since " + who.since;
    return out;
}

fs::path holder_file(const fs::path& db_path) { return sibling_path(db_path, "holder"); }

BooksHold::~BooksHold() { release(); }

BooksHold::BooksHold(BooksHold&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), made_(std::exchange(other.made_, {})) {}

BooksHold& BooksHold::operator=(BooksHold&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        made_ = std::exchange(other.made_, {});
    }
    return *this;
}

void BooksHold::withdraw() {
    if (fd_ >= 0 && !made_.empty()) ::unlink(made_.c_str());  // while still locked: no one else holds it
    release();
}

void BooksHold::release() {
    if (fd_ < 0) return;
    // Cleared before the lock drops: an empty file with a free lock is a
    // hold ended in order, not one to take over.
    (void)::ftruncate(fd_, 0);
    ::close(fd_);  // drops the lock
    fd_ = -1;
    made_.clear();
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
    const auto give_up = std::chrono::steady_clock::now() + patience;
    int locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EWOULDBLOCK && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds{50});
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    }
    if (locked != 0) {
        const int e = errno;
        if (e == EWOULDBLOCK) out.other = read_description(fd).value_or(BooksHolderFacts{});
        ::close(fd);
        return out;
    }
    out.taken_over = read_description(fd);
    BooksHolderFacts me{this_machine(), this_user(), static_cast<std::int64_t>(::getpid()),
                        dates::local_time_rfc3339(dates::now_instant())};
    const std::string text = describe(me);
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
        // The lock stands even when its description could not be written.
    }
    out.hold = BooksHold(fd, existed ? fs::path() : file);
    return out;
}

std::optional<BooksHolderFacts> books_held_elsewhere(const fs::path& db_path) {
    const int fd = open_lock_file(holder_file(db_path), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<BooksHolderFacts> out;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) out = read_description(fd).value_or(BooksHolderFacts{});
    }
    ::close(fd);  // drops a lock taken only to look
    return out;
}

void BooksHolder::keep(BooksHold hold) {
    std::lock_guard lock(mutex_);
    hold_ = std::move(hold);
}

bool BooksHolder::holds() const {
    std::lock_guard lock(mutex_);
    return hold_.held();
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
