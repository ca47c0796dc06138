/*
 * Keeps change notices in the Database's log and works out what a returning client has missed.
 * push_notice appends to the log; catch_up_view takes one window of it, tests whether the client's
 * last number still joins up with that window, and passes what follows through notice_visible.
 * catch_up_json then writes the reply, with notice_json shaping each entry by its kind.
 */
#include "boundary/notices.hpp"

#include "boundary/notice_readers.hpp"
#include "db/connection.hpp"

namespace qv::boundary {

namespace {

const char* notice_kind_name(NoticeKind k) {
    switch (k) {
        case NoticeKind::RowChanged: return "row_changed";
        case NoticeKind::RecordBusy: return "record_busy";
        case NoticeKind::RecordFreed: return "record_freed";
        case NoticeKind::MaintenanceOn: return "maintenance_on";
        case NoticeKind::MaintenanceOff: return "maintenance_off";
    }
    return "row_changed";
}

bool is_maintenance_kind(NoticeKind k) { return k == NoticeKind::MaintenanceOn || k == NoticeKind::MaintenanceOff; }

}  // namespace

void push_notice(db::Database& db, Notice n) { boundary::news_log(db).push(std::move(n)); }

bool notice_visible(const SessionActor& actor, const Notice& n) {
    // Decided before the table lookup, because a maintenance notice needs no table and a local
    // actor is not bound by the readers' list.
    if (is_maintenance_kind(n.kind) || actor.is_local) return true;
    const auto readers = notice_readers(n.table);
    return readers && (readers->everyone || has_area(actor.read_areas, readers->area));
}

std::vector<Notice> visible_notices(const SessionActor& actor, const NewsLog& log, std::uint64_t seen) {
    return catch_up_view(actor, log, seen).notices;
}

CatchUp catch_up_view(const SessionActor& actor, const NewsLog& log, std::uint64_t seen) {
    NewsLog::Window w = log.since(seen);
    CatchUp out;
    out.seen = w.latest;
    out.origin = actor.session_tag;
    // With 11 to 20 kept, seen 10 continues at 11, while seen 9 has lost notice 10 and starts
    // over; so does 21, beyond the latest. The test seen < w.latest also keeps seen + 1 from
    // overflowing.
    out.start_over = seen > w.latest || (seen < w.latest && seen + 1 < w.oldest);
    if (out.start_over) return out;
    out.notices.reserve(4);
    // Hidden notices still count as seen: a caller allowed none of 18 to 20 gets an empty list and
    // seen 20.
    for (auto& n : w.after) {
        if (notice_visible(actor, n)) out.notices.push_back(std::move(n));
    }
    return out;
}

json::Value notice_json(const Notice& n) {
    json::Value o = json::Value::object();
    o.set("seq", json::Value(n.seq));
    o.set("kind", json::Value(notice_kind_name(n.kind)));
    switch (n.kind) {
        case NoticeKind::RowChanged:
        case NoticeKind::RecordFreed:
            o.set("table", json::Value(n.table));
            o.set("id", json::Value(n.id));
            break;
        case NoticeKind::RecordBusy:
            o.set("table", json::Value(n.table));
            o.set("id", json::Value(n.id));
            // A missing holder becomes an empty string, so this member is present for the kind;
            // "by" and "origin" are left out instead.
            o.set("holder", json::Value(n.holder.value_or("")));
            break;
        case NoticeKind::MaintenanceOn: o.set("holder", json::Value(n.holder.value_or(""))); break;
        case NoticeKind::MaintenanceOff: break;
    }
    if (n.writer) o.set("by", json::Value(*n.writer));
    if (n.origin) o.set("origin", json::Value(*n.origin));
    return o;
}

json::Value catch_up_json(const CatchUp& c) {
    json::Value list = json::Value::array();
    for (const auto& n : c.notices) list.push_back(notice_json(n));
    json::Value o = json::Value::object();
    o.set("notices", std::move(list));
    if (!c.origin.empty()) o.set("origin", json::Value(c.origin));
    o.set("seen", json::Value(c.seen));
    o.set("start_over", json::Value(c.start_over));
    return o;
}

}  // namespace qv::boundary
