#include "db/open_check.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "app_error.hpp"
#include "db/busy_timeout.hpp"
#include "db/company_files.hpp"
#include "db/connection.hpp"
#include "db/migrations.hpp"
#include "db/speed_indexes.hpp"

namespace qv::db {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kHeaderBytes = 100;
constexpr char kMagic[] = "SQLite format 3";  // and its NUL: 16 bytes

std::string open_check_os_text(int errno_value) { return AppError::from_io(errno_value).message(); }

std::uint32_t header_be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Length of a regular file at `p`; none when there is none.
std::optional<std::uint64_t> regular_file_size(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool log_has_content(const fs::path& db_path) {
    const auto size = regular_file_size(fs::path(db_path.native() + "-wal"));
    return size && *size > 0;
}

// "file:" URI for `p` with `query`; '%', '?' and '#' are escaped so the
// path stays a path.
std::string file_uri(const fs::path& p, const char* query) {
    std::string out = "file:";
    const std::string path = fs::absolute(p).native();
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += '%';
            out += kHex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            out += kHex[static_cast<unsigned char>(c) & 0xf];
        } else {
            out += c;
        }
    }
    out += query;
    return out;
}

WriteAccess write_access(const fs::path& db_path) {
    if (::access(db_path.c_str(), W_OK) != 0) return WriteAccess::FileReadOnly;
    const fs::path folder = db_path.has_parent_path() ? db_path.parent_path() : fs::path(".");
    if (::access(folder.c_str(), W_OK) != 0) return WriteAccess::FolderReadOnly;
    return WriteAccess::Writable;
}

// A read-only connection that writes nothing: without a log the file is read
// as it stands; with one, SQLite needs the shared-memory index, and the side
// files it makes are removed again by `tidy` after the connection closes.
DbResult<std::unique_ptr<Connection>> open_for_looking(const fs::path& db_path) {
    if (!log_has_content(db_path)) {
        return Connection::open(file_uri(db_path, "?immutable=1"), Connection::read_only_flags());
    }
    return Connection::open(file_uri(db_path, ""), Connection::read_only_flags());
}

CompanyFileVerdict verdict(CompanyFileState state, std::string detail = {}) {
    CompanyFileVerdict v;
    v.state = state;
    v.detail = std::move(detail);
    return v;
}

CompanyFileVerdict from_schema_failure(const DbError& e) {
    switch (e.code & 0xff) {
        case SQLITE_NOTADB: return verdict(CompanyFileState::NotADatabase, e.message);
        case SQLITE_CORRUPT: return verdict(CompanyFileState::Damaged, "parts of it do not read as they were written");
        default: return verdict(CompanyFileState::Unopenable, e.message);
    }
}

}  // namespace

CompanyFileVerdict examine_company_file(const fs::path& db_path) {
    struct stat st {};
    if (::stat(db_path.c_str(), &st) != 0) {
        if (errno == ENOENT) return verdict(CompanyFileState::Missing);
        return verdict(CompanyFileState::Unopenable, open_check_os_text(errno));
    }
    if (!S_ISREG(st.st_mode)) return verdict(CompanyFileState::Unopenable, "it is not a file");
    const bool logged = log_has_content(db_path);
    if (st.st_size == 0 && !logged) return verdict(CompanyFileState::Empty);

    if (st.st_size > 0) {
        const int fd = ::open(db_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return verdict(CompanyFileState::Unopenable, open_check_os_text(errno));
        std::array<unsigned char, kHeaderBytes> h{};
        const ssize_t got = ::pread(fd, h.data(), h.size(), 0);
        const int read_errno = errno;
        ::close(fd);
        if (got < 0) return verdict(CompanyFileState::Unopenable, open_check_os_text(read_errno));
        if (static_cast<std::size_t>(got) < sizeof kMagic || std::memcmp(h.data(), kMagic, sizeof kMagic) != 0) {
            return verdict(CompanyFileState::NotADatabase);
        }
        if (static_cast<std::size_t>(got) < h.size()) {
            return verdict(CompanyFileState::Damaged, "the file ends inside its own header");
        }
        // The page count in the header is valid when the change counter
        // (offset 24) equals the "version valid for" number (offset 92).
        const std::uint32_t raw_page = (std::uint32_t{h[16]} << 8) | h[17];
        const std::uint64_t page_size = raw_page == 1 ? 65536u : raw_page;
        const std::uint32_t pages = header_be32(&h[28]);
        if (!logged && pages > 0 && header_be32(&h[24]) == header_be32(&h[92]) &&
            static_cast<std::uint64_t>(st.st_size) < page_size * pages) {
            return verdict(CompanyFileState::Damaged, "the file is shorter than its header says (" +
                                                          std::to_string(st.st_size) + " of " +
                                                          std::to_string(page_size * pages) + " bytes)");
        }
    }

    CompanyFileVerdict out;
    {
        const SideFileTidy tidy(db_path);  // destroyed after the connection
        auto conn = open_for_looking(db_path);
        if (!conn) return from_schema_failure(conn.error());
        auto tables = (*conn)->query_row(
            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'company_settings'",
            [](Stmt& s) { return s.get_int64(0); });
        if (!tables) return from_schema_failure(tables.error());
        auto version = (*conn)->query_row("PRAGMA user_version", [](Stmt& s) { return s.get_int64(0); });
        if (!version) return from_schema_failure(version.error());
        if (*tables == 0 || *version < 1) return verdict(st.st_size == 0 ? CompanyFileState::Empty : CompanyFileState::Foreign);
        out.version = *version;
        out.state = *version > known_step_count() ? CompanyFileState::Newer : CompanyFileState::Ours;
    }
    out.access = write_access(db_path);
    return out;
}

DbResult<std::shared_ptr<Database>> open_read_only_company_database(const fs::path& db_path, WriteAccess access) {
    // Without a log to replay the file is read as it stands, which makes no
    // side file; a log with content needs SQLite's shared-memory index. A
    // file another program may be writing (Writable) is never read as one
    // that cannot change.
    const bool as_it_stands = access != WriteAccess::Writable && !log_has_content(db_path);
    auto c = Connection::open(file_uri(db_path, as_it_stands ? "?immutable=1" : ""), Connection::read_only_flags());
    if (!c) return std::unexpected(c.error());
    Connection& conn = **c;
    sqlite3_busy_timeout(conn.raw(), kOpenBusyTimeoutMs);
    for (const char* pragma : {"PRAGMA foreign_keys = ON;", "PRAGMA temp_store = MEMORY;"}) {
        if (auto r = conn.exec_batch(pragma); !r) return std::unexpected(r.error());
    }
    create_speed_indexes(conn);
    return std::make_shared<Database>(std::move(*c));
}

}  // namespace qv::db
