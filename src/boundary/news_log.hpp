// The host's log of change notices: short records of what changed through the
// LAN host, numbered by a rising sequence so clients can ask for everything
// after the last number they saw. Kept in memory only, newest 1000.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::db {
class Database;
}

namespace qv::boundary {

enum class NoticeKind { RowChanged, RecordBusy, RecordFreed, MaintenanceOn, MaintenanceOff };

struct Notice {
    std::uint64_t seq = 0;  // given by the log
    NoticeKind kind = NoticeKind::RowChanged;
    std::string table;                  // row_changed, record_busy, record_freed
    std::int64_t id = 0;                // row_changed, record_busy, record_freed
    std::optional<std::string> holder;  // record_busy, maintenance_on
    // Who wrote the notice and from which session or window: the display
    // name a person reads, and an opaque tag a client compares with its own
    // (boundary/notices.hpp's catch_up answer gives each caller its tag).
    // Set by push from the writer this thread's scope names; none outside one.
    std::optional<std::string> writer = std::nullopt;
    std::optional<std::string> origin = std::nullopt;
};

// Who the notices this thread pushes come from.
struct NoticeWriter {
    std::string name;    // the display name others read
    std::string origin;  // the session's or window's tag; empty: none named
};

// Names the writer of every notice this thread pushes for its lifetime, and
// puts the previous one back afterwards; a writer with no name names none
// (notices nobody wrote, pushed while serving someone's request). Set around each LAN request and each
// desktop command that may change the books while they are hosted.
class NoticeWriterScope {
public:
    explicit NoticeWriterScope(NoticeWriter writer);
    ~NoticeWriterScope();
    NoticeWriterScope(const NoticeWriterScope&) = delete;
    NoticeWriterScope& operator=(const NoticeWriterScope&) = delete;

private:
    std::optional<NoticeWriter> saved_;
};

// The writer this thread's innermost scope names, or none.
const NoticeWriter* current_notice_writer();

// Thread-safe; its mutex is independent of the connection lock.
class NewsLog {
public:
    static constexpr std::size_t kKept = 1000;

    // Gives the notice the next sequence number (1 for the first), names this
    // thread's writer on it unless it names a writer, appends it and drops the
    // oldest beyond 1000. Returns the number given.
    std::uint64_t push(Notice n);

    struct Window {
        std::uint64_t latest = 0;  // the last number given, 0 when none yet
        std::uint64_t oldest = 1;  // the oldest kept number, or the next one when empty
        std::vector<Notice> after;  // kept notices with seq > seen, oldest first
    };
    // One consistent view under the log's lock.
    Window since(std::uint64_t seen) const;

private:
    mutable std::mutex mutex_;
    std::deque<Notice> notices_;
    std::uint64_t next_seq_ = 1;
};

// The open company's notice log (one per Database, made on first use).
NewsLog& news_log(db::Database& db);

// A row_changed notice for (table, id).
void announce_row_change(NewsLog& log, std::string table, std::int64_t id);
// The same on the open company's log, so clients refresh that record. Always
// queued; takes only the log's own lock.
void announce_row_change(db::Database& db, std::string_view table, std::int64_t id);
// One record_freed notice per id, in the given order.
void announce_freed_records(NewsLog& log, const std::string& table, const std::vector<std::int64_t>& ids);

}  // namespace qv::boundary
