/*
 * Remembers, per sign-in, what became of write requests, so that a repeated id gets the first
 * outcome back. A request passes through recall, which marks a new id as running, then optionally
 * note_saved inside the saving transaction, then remember, which fills in the reply in memory and
 * writes the row. The map, the session counts and the database pointer are shared under mutex_.
 * SQL runs outside that mutex: note_saved takes it while its caller is in a transaction, so
 * waiting for the connection with mutex_ held could deadlock. Entries expire lazily, when recall,
 * session_began or outcomes is called.
 */
#include "net/host/request_memory.hpp"

#include <cstdio>

#include "db/connection.hpp"
#include "db/side_tables.hpp"

namespace qv::net {

namespace {

// Whole seconds, the unit of answered_at. Answers given within the same second therefore tie, and
// the queries break the tie by rowid.
std::int64_t unix_seconds(RequestMemory::WallClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

struct KeptRow {
    std::int64_t device_id = 0;
    std::int64_t user_id = 0;
    // The column is signed while ids are unsigned 64-bit. The casts out and back keep all the
    // bits: an id of 2^64 - 1 is stored as -1 and read back as 2^64 - 1.
    std::int64_t request_id = 0;
    std::string fingerprint;
    std::string reply;
    bool saved = false;
    std::int64_t answered_at = 0;
};

// A kept answer that could not be written or read costs only the memory of
// it after a restart: said on standard error, the request goes on.
void say_not_kept(const DbError& e) {
    std::fprintf(stderr, "An answer to a network request was not kept in the company file: %s\n", e.message.c_str());
}

}  // namespace

void RequestMemory::keep_in(std::shared_ptr<db::Database> db, Clock::time_point now, WallClock::time_point wall_now) {
    if (!db) return;
    const std::int64_t wall = unix_seconds(wall_now);
    // With wall at 10000 the limit is 10000 - 900 = 9100. A sign-in with answers at 8000 and 9500
    // keeps both rows, since its newest is not below 9100; one whose newest is 9000 loses all of
    // its rows.
    const std::int64_t oldest = wall - std::chrono::duration_cast<std::chrono::seconds>(kRememberAfterEnd).count();
    std::vector<KeptRow> rows;
    {
        auto guard = db::lock_connection(*db);
        const std::string table(db::kRequestOutcomes);
        // A sign-in's answers go together: all of them while its last one is recent.
        if (auto d = guard->execute("DELETE FROM " + table + " WHERE (device_id, user_id) IN (SELECT device_id, "
                                    "user_id FROM " + table + " GROUP BY device_id, user_id HAVING MAX(answered_at) < ?1)",
                                    oldest);
            !d) {
            say_not_kept(d.error());
        }
        // Read oldest first, so that pushing to the back of the deque leaves the oldest answer in
        // front, where trimming takes it. A failed read leaves rows empty: the host starts without
        // old answers but still writes new ones.
        auto read = guard->query_all(
            "SELECT device_id, user_id, request_id, fingerprint, reply, saved, answered_at FROM " + table +
                " ORDER BY device_id, user_id, answered_at, rowid",
            [](db::Stmt& st) {
                return KeptRow{st.get_int64(0), st.get_int64(1), st.get_int64(2), st.get_text(3),
                               st.get_text(4),  st.get_int64(5) != 0, st.get_int64(6)};
            });
        if (read) rows = std::move(*read);
        else say_not_kept(read.error());
    }
    // Taken after the guard on the connection has gone out of scope, so the two locks are not held
    // together here.
    std::lock_guard lock(mutex_);
    db_ = std::move(db);
    for (KeptRow& r : rows) {
        Kept& k = kept_[SignIn{r.device_id, r.user_id}];
        // An empty reply is the record its save wrote, the answer never kept.
        const bool unanswered = r.reply.empty();
        k.answers.push_back(Answer{static_cast<std::uint64_t>(r.request_id), std::move(r.fingerprint),
                                   std::move(r.reply), r.saved || unanswered, false, unanswered});
        while (k.answers.size() > kKeptPerSignIn) k.answers.pop_front();
        // The host that stopped ended the session at its last answer.
        const auto ended = now - std::chrono::seconds(wall > r.answered_at ? wall - r.answered_at : 0);
        if (!k.ended_at || ended > *k.ended_at) k.ended_at = ended;
    }
}

// The caller must hold mutex_. The erased keys are returned so that their rows can be deleted once
// the mutex is released.
std::vector<RequestMemory::SignIn> RequestMemory::forget_expired(Clock::time_point now) {
    std::vector<SignIn> gone;
    for (auto it = kept_.begin(); it != kept_.end();) {
        const Kept& k = it->second;
        // Exactly 15 minutes is still kept, as the comparison is strict. An entry that has no
        // ended_at, such as one recall made without a session, does not expire.
        if (k.sessions <= 0 && k.ended_at && now - *k.ended_at > kRememberAfterEnd) {
            gone.push_back(it->first);
            it = kept_.erase(it);
        } else {
            ++it;
        }
    }
    return gone;
}

// Deletes sign-in by sign-in; a failed delete is reported and the loop goes on. Rows left behind
// this way are judged again by age in keep_in at the next start.
void RequestMemory::forget_rows(const std::vector<SignIn>& gone) {
    if (gone.empty() || !db_) return;
    auto guard = db::lock_connection(*db_);
    for (const SignIn& s : gone) {
        if (auto d = guard->execute("DELETE FROM " + std::string(db::kRequestOutcomes) +
                                        " WHERE device_id = ?1 AND user_id = ?2",
                                    s.device_id, s.user_id);
            !d) {
            say_not_kept(d.error());
        }
    }
}

// Lookup and marking happen under one lock, so when two sessions send the same id at once, the
// first gets New and the second Running.
RequestMemory::Recalled RequestMemory::recall(const SignIn& who, std::uint64_t id, const std::string& fingerprint,
                                              Clock::time_point now) {
    Recalled out;
    std::vector<SignIn> gone;
    {
        std::lock_guard lock(mutex_);
        gone = forget_expired(now);
        Kept& k = kept_[who];
        bool found = false;
        for (const Answer& a : k.answers) {
            if (a.id != id) continue;
            found = true;
            // The fingerprint is compared before the state, so a reused id with other content is
            // Different even while the first request is still running.
            if (a.fingerprint != fingerprint) out = {Seen::Different, {}};
            else if (a.running) out = {Seen::Running, {}};
            else if (a.unanswered) out = {Seen::SavedUnanswered, {}};
            else out = {Seen::Same, a.reply_text};
            break;
        }
        // out still holds its default, New. The running mark stays until remember replaces it, and
        // a caller that is told New is expected to get there.
        if (!found) k.answers.push_back(Answer{id, fingerprint, {}, false, true});
    }
    forget_rows(gone);
    return out;
}

void RequestMemory::remember(const SignIn& who, std::uint64_t id, std::string fingerprint, std::string reply_text,
                             bool saved, WallClock::time_point wall_now) {
    std::shared_ptr<db::Database> db;
    {
        std::lock_guard lock(mutex_);
        Kept& k = kept_[who];
        Answer* kept = nullptr;
        for (Answer& a : k.answers) {
            // Just a running entry is filled in; an answer already completed under this id is not
            // overwritten in memory.
            if (a.id == id && a.running) kept = &a;
        }
        // The mark can be gone by now, for example when the session ended and the entry expired
        // while the request was being carried out. The answer is then added as a new entry.
        if (kept == nullptr) {
            k.answers.push_back(Answer{id, {}, {}, false, false});
            kept = &k.answers.back();
        }
        // Copied rather than moved, because the insert further down still needs both strings after
        // the lock is released.
        kept->fingerprint = fingerprint;
        kept->reply_text = reply_text;
        kept->saved = saved;
        kept->running = false;
        kept->unanswered = false;
        while (k.answers.size() > kKeptPerSignIn) k.answers.pop_front();
        // The shared pointer is copied under the lock, which keeps the database alive for the
        // transaction that follows without it.
        db = db_;
    }
    if (!db) return;
    const std::string table(db::kRequestOutcomes);
    // Insert and trim share one transaction. With 256 rows already there, a new id makes 257 and
    // the trim deletes the oldest. Memory was updated first, so if this fails the running host can
    // still repeat the answer.
    auto kept = db::with_transaction(*db, [&](db::Connection& c) -> Status {
        auto put = c.execute("INSERT OR REPLACE INTO " + table +
                                 " (device_id, user_id, request_id, fingerprint, reply, saved, answered_at) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                             who.device_id, who.user_id, static_cast<std::int64_t>(id), fingerprint, reply_text,
                             std::int64_t{saved ? 1 : 0}, unix_seconds(wall_now));
        if (!put) return fail(AppError::from_sqlite(put.error()));
        auto trim = c.execute("DELETE FROM " + table + " WHERE device_id = ?1 AND user_id = ?2 AND rowid NOT IN "
                              "(SELECT rowid FROM " + table + " WHERE device_id = ?1 AND user_id = ?2 ORDER BY "
                              "answered_at DESC, rowid DESC LIMIT ?3)",
                              who.device_id, who.user_id, static_cast<std::int64_t>(kKeptPerSignIn));
        if (!trim) return fail(AppError::from_sqlite(trim.error()));
        return {};
    });
    if (!kept) std::fprintf(stderr, "An answer to a network request was not kept in the company file: %s\n",
                            format_app_error(kept.error()).c_str());
}

// Uses the caller's connection, so the record commits or rolls back together with the save itself.
// The empty reply is what keep_in later reads as unanswered. Memory is left alone: until remember
// runs, the request still counts as running.
DbResult<void> RequestMemory::note_saved(db::Connection& c, const SignIn& who, std::uint64_t id,
                                         const std::string& fingerprint, WallClock::time_point wall_now) {
    {
        std::lock_guard lock(mutex_);
        // The mutex covers just this look at db_ and is released before the statement runs.
        if (!db_) return {};
    }
    auto put = c.execute("INSERT OR REPLACE INTO " + std::string(db::kRequestOutcomes) +
                             " (device_id, user_id, request_id, fingerprint, reply, saved, answered_at) "
                             "VALUES (?1, ?2, ?3, ?4, '', 1, ?5)",
                         who.device_id, who.user_id, static_cast<std::int64_t>(id), fingerprint,
                         unix_seconds(wall_now));
    // Handed to the caller instead of printed, since the caller owns the transaction and decides
    // what becomes of it.
    if (!put) return std::unexpected(put.error());
    return {};
}

void RequestMemory::session_began(const SignIn& who, Clock::time_point now) {
    std::vector<SignIn> gone;
    {
        std::lock_guard lock(mutex_);
        // Must come before ended_at is cleared. A sign-in that returns after 20 minutes would
        // otherwise have its expired answers revived by the reset below.
        gone = forget_expired(now);
        Kept& k = kept_[who];
        ++k.sessions;
        k.ended_at.reset();
    }
    forget_rows(gone);
}

void RequestMemory::session_ended(const SignIn& who, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    Kept& k = kept_[who];
    // Sessions of one sign-in may overlap: with two open, the first end leaves 1 and starts no
    // expiry. The count does not go below zero.
    if (k.sessions > 0) --k.sessions;
    if (k.sessions == 0) k.ended_at = now;
}

std::vector<std::pair<std::uint64_t, std::string>> RequestMemory::outcomes(const SignIn& who,
                                                                           const std::vector<std::uint64_t>& ids,
                                                                           Clock::time_point now) {
    std::vector<std::pair<std::uint64_t, std::string>> out;
    std::vector<SignIn> gone;
    {
        std::lock_guard lock(mutex_);
        gone = forget_expired(now);
        // find rather than [], so that asking about an unknown sign-in does not create an entry
        // for it.
        const auto it = kept_.find(who);
        for (const std::uint64_t id : ids) {
            std::string outcome = "unknown";
            if (it != kept_.end()) {
                for (const Answer& a : it->second.answers) {
                    // running is tested first, because a request in progress has saved still false
                    // and would otherwise be reported as refused.
                    if (a.id == id) outcome = a.running ? "running" : a.saved ? "saved" : "refused";
                }
            }
            // One result per id asked for, in the order given, with repeated ids repeated.
            out.emplace_back(id, std::move(outcome));
        }
    }
    forget_rows(gone);
    return out;
}

}  // namespace qv::net
