/*
 * Numbers change notices and keeps the newest ones for clients that poll. A scope object sets a
 * thread-local writer, and push copies it onto notices that name none. The log's mutex guards the
 * numbering and the queue, not the writer, which belongs to one thread.
 */
#include "boundary/news_log.hpp"

#include "db/connection.hpp"

namespace qv::boundary {

namespace {

std::optional<NoticeWriter>& thread_writer() {
    thread_local std::optional<NoticeWriter> writer;
    return writer;
}

}  // namespace

// Scopes must end on the thread that made them, innermost first, or a wrong writer is put back.
NoticeWriterScope::NoticeWriterScope(NoticeWriter writer) : saved_(std::move(thread_writer())) {
    thread_writer() = std::move(writer);
}

NoticeWriterScope::~NoticeWriterScope() { thread_writer() = std::move(saved_); }

const NoticeWriter* current_notice_writer() {
    const auto& w = thread_writer();
    return w ? &*w : nullptr;
}

std::uint64_t NewsLog::push(Notice n) {
    if (!n.writer) {
        if (const NoticeWriter* w = current_notice_writer(); w && !w->name.empty()) {
            n.writer = w->name;
            if (!w->origin.empty()) n.origin = w->origin;
        }
    }
    std::lock_guard lock(mutex_);
    // Numbered and appended under one lock, so queue order is number order.
    n.seq = next_seq_++;
    const std::uint64_t seq = n.seq;
    notices_.push_back(std::move(n));
    while (notices_.size() > kKept) notices_.pop_front();
    return seq;
}

NewsLog::Window NewsLog::since(std::uint64_t seen) const {
    std::lock_guard lock(mutex_);
    Window w;
    // After 1005 pushes latest is 1005 and oldest is 6; a client that saw 3 can tell that 4 and 5
    // are gone.
    w.latest = next_seq_ - 1;
    w.oldest = notices_.empty() ? next_seq_ : notices_.front().seq;
    for (const auto& n : notices_) {
        if (n.seq > seen) w.after.push_back(n);
    }
    return w;
}

void announce_row_change(NewsLog& log, std::string table, std::int64_t id) {
    log.push(Notice{0, NoticeKind::RowChanged, std::move(table), id, std::nullopt});
}

void announce_freed_records(NewsLog& log, const std::string& table, const std::vector<std::int64_t>& ids) {
    for (std::int64_t id : ids) log.push(Notice{0, NoticeKind::RecordFreed, table, id, std::nullopt});
}

NewsLog& news_log(db::Database& db) { return db.shared_state<NewsLog>(); }

void announce_row_change(db::Database& db, std::string_view table, std::int64_t id) {
    announce_row_change(news_log(db), std::string(table), id);
}

}  // namespace qv::boundary
