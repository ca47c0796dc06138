#include "services/banking/register_keys_builder.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

#include "db/background_steps.hpp"
#include "db/checkpoint_spacing.hpp"
#include "db/connection.hpp"
#include "db/read_connection.hpp"
#include "models/banking/register_query.hpp"
#include "services/banking/register_key_pages.hpp"
#include "services/banking/register_keys_refresh.hpp"

namespace qv::banking {

namespace {

// Between two steps: long enough for a command that takes the connection
// lock more than once (a page's reads) to take it again first, and short
// beside a step. A command already waiting when a step ends goes first in
// any case (the lock is taken in the order it was asked for).
constexpr auto kPauseBetweenSteps = std::chrono::milliseconds(2);

// The longest share of the lock a step takes while commands wait, however
// long it waited for its turn (a step takes RegisterKeysLimits::step_ms
// at most otherwise).
constexpr auto kMostShare = std::chrono::milliseconds(400);

// Log pages (4 KiB each) left before a commit checkpoints while an account
// is held in steps: 8 MiB. Each step changes pages all over the column
// orders' indexes (the amounts' most), mostly the same ones step after
// step; a checkpoint after every 1,000 pages copies them again each time.
// The commands' commits between steps seldom add enough to cross it. A
// checkpoint runs inside a step's commit, so a command asked meanwhile
// waits for it: at 16 MiB the longest such wait was a fifth longer again,
// for no faster keeping.
constexpr std::int64_t kKeepingCheckpointPages = 2048;

// A step, which gives way to a waiting command once it has run as long as
// it waited for its own turn since the last step (the pause aside; up to
// kMostShare): behind commands back to back the builder has about half the
// lock, each command waits about one step (one as long as the command
// before it), and a command asked while the builder runs alone waits
// about yield_ms and a run, as `waited` (the background steps' own test)
// says too. From the first step until the steps run out the connection
// checkpoints less often (kKeepingCheckpointPages), and once at the end.
class ShareOfTheLock {
public:
    // `asked`: the ledger account a page asked for last (0: none), held
    // first while it is held in steps.
    explicit ShareOfTheLock(std::shared_ptr<std::atomic<std::int64_t>> asked) : asked_(std::move(asked)) {}

    bool operator()(db::Connection& conn, const db::BackgroundSteps::Waited& waited) {
        using clock = std::chrono::steady_clock;
        const auto got = clock::now();
        const clock::duration turn =
            last_end_ ? std::clamp<clock::duration>(got - *last_end_ - kPauseBetweenSteps, clock::duration::zero(),
                                                    kMostShare)
                      : clock::duration::zero();
        if (!spaced_) spaced_ = db::raise_checkpoint_spacing(conn, kKeepingCheckpointPages);
        const std::int64_t asked = asked_->load();
        const bool more = step_register_keys(
            conn, [&] { return clock::now() - got >= turn && waited(); },
            std::chrono::duration_cast<std::chrono::milliseconds>(turn),
            asked != 0 ? std::optional(asked) : std::nullopt);
        // Once the steps run out the next one starts afresh (its wait is
        // for a wake, not for the lock).
        last_end_ = more ? std::optional(clock::now()) : std::nullopt;
        if (!more && spaced_) {
            db::restore_checkpoint_spacing(conn, *spaced_, kKeepingCheckpointPages);
            spaced_.reset();
        }
        return more;
    }

private:
    std::shared_ptr<std::atomic<std::int64_t>> asked_;
    std::optional<std::chrono::steady_clock::time_point> last_end_;  // when the last step let go of the lock
    std::optional<std::int64_t> spaced_;  // the checkpoint threshold to put back
};

// One per open company (its shared state): the steps of holding its lines.
struct RegisterKeysBuilder : db::BackgroundSteps {
    explicit RegisterKeysBuilder(std::shared_ptr<std::atomic<std::int64_t>> asked_account =
                                     std::make_shared<std::atomic<std::int64_t>>(0))
        : db::BackgroundSteps(ShareOfTheLock{asked_account}, kPauseBetweenSteps), asked(std::move(asked_account)) {
        // The pages read while an account is held in steps go to the
        // reading connection: opened here, off the first search's way.
        before_steps([](db::Database& db) { db::open_reading_connection_ahead(db); });
    }
    std::shared_ptr<std::atomic<std::int64_t>> asked;
};

}  // namespace

void hold_register_keys_in_background(db::Database& db, std::optional<std::int64_t> asked_ledger) {
    // The reading connection's state made first, so that it outlives the
    // builder's (the company's states end newest first), whose thread opens it.
    (void)db::reading_connection_open(db);
    auto& builder = db.shared_state<RegisterKeysBuilder>();
    if (asked_ledger) builder.asked->store(*asked_ledger);
    builder.wake(db);
}

bool keep_register_lines(db::Database& db, std::int64_t ledger, std::chrono::milliseconds most) {
    const auto until = std::chrono::steady_clock::now() + most;
    // While it takes steps the connection checkpoints less often, as the
    // builder's do (a checkpoint inside a step's commit is waited for by
    // the command asked meanwhile); put back once it is done.
    std::optional<std::int64_t> spaced;
    const auto done = [&](db::Connection& conn, bool kept) {
        if (spaced) db::restore_checkpoint_spacing(conn, *spaced, kKeepingCheckpointPages);
        return kept;
    };
    bool failed_once = false;
    for (;;) {
        {
            auto g = db::lock_connection(db);
            const auto through = refresh_register_keys_through(g.conn(), ledger);
            if (!through) return done(g.conn(), false);
            if (*through == kRegisterKeptWhole) return done(g.conn(), true);
            if (std::chrono::steady_clock::now() >= until) return done(g.conn(), false);
            if (!spaced) spaced = db::raise_checkpoint_spacing(g.conn(), kKeepingCheckpointPages);
            // False also when the step held the account's last lines (no
            // other account is held in steps): the next look tells which.
            const bool more = step_register_keys(
                g.conn(), [&db] { return db.connection_lock().others_waiting(); }, std::chrono::milliseconds(0),
                ledger);
            if (!more && failed_once) return done(g.conn(), false);
            failed_once = !more;
        }
        // As between the builder's steps: a command that takes the lock
        // again (a page's second read) goes first.
        if (!db.connection_lock().held_by_this_thread()) std::this_thread::sleep_for(kPauseBetweenSteps);
    }
}

void hold_register_keys_for(db::Database& db, db::Connection& conn, const models::RegisterQuery& query,
                            std::int64_t ledger) {
    if (register_keys_answer(query) && register_keys_building(conn)) hold_register_keys_in_background(db, ledger);
}

}  // namespace qv::banking
