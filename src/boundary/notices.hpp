// Publishing change notices and serving `catch_up`: who may see which notice,
// the start-over rule, and the JSON form clients read. The log itself is
// boundary/news_log.hpp (a member of the Database).
#pragma once

#include <cstdint>
#include <vector>

#include "boundary/news_log.hpp"
#include "boundary/session_actor.hpp"
#include "json/value.hpp"

namespace qv::db {
class Database;
}

namespace qv::boundary {

// Gives the notice the next number and appends it to the Database's log.
void push_notice(db::Database& db, Notice n);

// Maintenance notices are seen by everybody; any other by a local actor, and
// by a LAN user as boundary/notice_readers.hpp says of its table (every user
// for a shared table, else the readers of its area). Notices of tables
// listed there nowhere reach no LAN user.
bool notice_visible(const SessionActor& actor, const Notice& n);

// The kept notices after `seen` the actor may see, oldest first.
std::vector<Notice> visible_notices(const SessionActor& actor, const NewsLog& log, std::uint64_t seen);

struct CatchUp {
    std::uint64_t seen = 0;  // the latest number given
    bool start_over = false;
    std::vector<Notice> notices;
    std::string origin = {};  // the caller's own session tag: its notices name it
};

// From one view of the log: start over when `seen` is beyond the latest (the
// host restarted) or notices after it were already dropped; then no notices.
CatchUp catch_up_view(const SessionActor& actor, const NewsLog& log, std::uint64_t seen);

// {"seq", "kind", and the kind's own members}, keys ascending; and "by" (the
// writer's name) and "origin" (its session tag) when the notice names them.
json::Value notice_json(const Notice& n);
// {"notices", "seen", "start_over"}, and "origin" when the caller has a tag.
json::Value catch_up_json(const CatchUp& c);

}  // namespace qv::boundary
