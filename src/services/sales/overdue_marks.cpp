#include "services/sales/overdue_marks.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "db/background_steps.hpp"
#include "db/checkpoint_spacing.hpp"
#include "db/connection.hpp"
#include "db/due_day_indexes.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "util/dates.hpp"

namespace qv::sales {

namespace {

// A mark costs a row's rewrite and the schema's status index, by status then
// id (repositories/sales/overdue_refresh.cpp), and at its write's commit
// the pages it changed written to the log: the marks go in id order, so a
// page holds many of them and goes to the log once. A batch is one set of
// marks, sized from the
// pace of the marks so far to end where its write should: a write's first
// at least the first bound below, its later ones at least the third or
// none, each at most the second.
constexpr std::int64_t kFewestMarksPerBatch = 50;
constexpr std::int64_t kMostMarksPerBatch = 4000;
constexpr std::int64_t kFewestMarksAfter = 20;
// With no command waiting, a write holds batches for this long at most
// (its commit after): a command asked meanwhile waits for the batch under
// way and that commit.
constexpr std::chrono::milliseconds kLongestWrite{20};
// With a command waiting, the step lets go of the lock this long after its
// share of the lock has run out (BackgroundSteps::Turn), and no later at
// the pace of the last batch and the slowest of the last commits: its marks
// go in one write, ended early enough for that write's close and commit (a
// page several marks change goes to the log once, where three writes of a
// step each wrote it). Behind list calls back to back a step so holds the
// lock about 80 ms (the share is 60 ms) and the call waits that long, a
// little less than when a step ran on into its last batch and its commit.
constexpr std::chrono::milliseconds kLetGoAfterShare{20};
// That holds for a step whose share is at least this long (it waited that
// long for its turn: commands follow one another). A step with a shorter
// share came after a rest: a command asked meanwhile waits for the batch
// under way once the share is over, and its write's commit (a batch then
// lasts kLongestQuietBatch at most).
constexpr std::chrono::milliseconds kShareBehindCommands{40};
constexpr std::chrono::milliseconds kLongestQuietBatch{5};
// The commit's time per mark of its write (with the write's close) before
// any was timed.
constexpr std::chrono::microseconds kFirstCommitPerMark{40};
// A step writes until a command waits for the lock (as above) or this long
// has passed, then lets go of the lock.
constexpr std::chrono::milliseconds kLongestStep{200};
// A step starts once the connection has rested this long, so that the
// calls of one screen (a page and its count, the bell's) follow one another
// without a step between them.
constexpr std::chrono::milliseconds kPauseBetweenSteps{10};
// Page cache (KiB) while marks are left to write: the rows and the status
// indexes the marks change stay in memory from one batch to the next (with
// the company's 32 MiB each batch read most of its pages from the file
// again). Set back when the marks run out.
constexpr std::int64_t kMarkingCacheKib = 131072;
// Log pages left before a batch's commit checkpoints while the marks run
// (8 MiB): the batches change mostly the same index pages, which a
// checkpoint after every 1,000 pages copied again and again.
constexpr std::int64_t kMarkingCheckpointPages = 2048;

// The steps' lasting settings: raised at the first step and put back when
// the marks run out (left raised only while a company that still has marks
// to write closes, with its connection).
class MarkSteps {
public:
    bool operator()(db::Connection& conn, const db::BackgroundSteps::Turn& turn) {
        using clock = std::chrono::steady_clock;
        const auto start = clock::now();
        // A new day: the invoice list's indexes of one due day are made
        // again for it, one a step (each a read of every invoice, before
        // any mark), the steps going on until all are.
        const auto indexes_left = db::refresh_next_due_day_index(conn, dates::local_today());
        if (!raised_) raise(conn);
        const std::optional<std::int64_t> level = lower_sync(conn);
        bool more = true;
        bool stop = false;
        while (more && !stop) {
            // A failed batch takes back the whole write's marks and ends
            // the marks. The dashboard's open-document rows of the write's
            // marks are made again once, at its end.
            const auto write_start = clock::now();
            auto marks_end = write_start;
            std::int64_t in_write = 0;
            auto written = db::with_transaction(conn, [&]() -> Result<bool> {
                repo::OverdueMarksWrite write(conn, sweep_);
                // The write's close is timed with its commit: both grow
                // with the write's marks.
                const auto ended = [&](bool any_left) -> Result<bool> {
                    marks_end = clock::now();
                    if (auto c = write.close(); !c) return fail(c.error());
                    return any_left;
                };
                for (;;) {
                    const auto now = clock::now();
                    if (now - start >= kLongestStep || turn.waited()) {
                        stop = true;
                        return ended(true);
                    }
                    // Behind commands (a share that long) the write is
                    // planned to its end; else each batch makes its
                    // open-document rows again at once, so that a command
                    // asked meanwhile waits for no more than the batch and
                    // the commit.
                    const bool planned = turn.asked() && turn.share_ends - start >= kShareBehindCommands;
                    const std::int64_t most = batch_size(planned, turn, write_start, now, in_write);
                    if (most == 0) {
                        // Too little time left for a batch: with a command
                        // waiting, for this step too.
                        stop = turn.asked();
                        return ended(true);
                    }
                    auto marked = write.step(dates::local_today(), most);
                    if (!marked) return fail(marked.error());
                    in_write += *marked;
                    if (write.done()) return ended(false);
                    if (!planned)
                        if (auto c = write.close(); !c) return fail(c.error());
                    per_mark_ = (clock::now() - now) / most;
                }
            });
            more = written && *written;
            // A write taken back: its looks with it (the next step starts over).
            if (!written) sweep_ = {};
            // The commit's pace, from writes large enough to tell it.
            if (written && in_write >= 4 * kFewestMarksPerBatch) {
                commits_per_mark_[last_commit_] = (clock::now() - marks_end) / in_write;
                last_commit_ = (last_commit_ + 1) % commits_per_mark_.size();
            }
        }
        if (level) (void)conn.exec_batch("PRAGMA synchronous = " + std::to_string(*level));
        if (!more) restore(conn);
        return more || (indexes_left && *indexes_left > 0);
    }

private:
    // The marks the next batch of a write makes (0: the write ends), from
    // those that fit, with the write's close and commit, before the step
    // lets go when `planned` (kLetGoAfterShare), else before the write's
    // bound and in kLongestQuietBatch, at the pace of the last full batch
    // and the last commits (the fewest per batch before any was timed, and
    // for a write's first batch).
    std::int64_t batch_size(bool planned, const db::BackgroundSteps::Turn& turn,
                            std::chrono::steady_clock::time_point write_start, std::chrono::steady_clock::time_point now,
                            std::int64_t in_write) const {
        using duration = std::chrono::steady_clock::duration;
        if (per_mark_.count() <= 0) return kFewestMarksPerBatch;
        // The slowest of the last commits: a commit's pace varies by a
        // quarter from one write to the next (the log's checkpoints).
        duration commit = *std::max_element(commits_per_mark_.begin(), commits_per_mark_.end());
        if (commit.count() <= 0) commit = kFirstCommitPerMark;
        const duration left = planned ? turn.share_ends + kLetGoAfterShare - now - commit * in_write
                                      : write_start + kLongestWrite - now;
        std::int64_t fit = left.count() > 0 ? left / (planned ? per_mark_ + commit : per_mark_) : 0;
        // Three quarters of them, the rest left to smaller batches after:
        // a batch slower than the last one then still ends in time.
        fit = fit * 3 / 4;
        if (!planned) fit = std::min<std::int64_t>(fit, kLongestQuietBatch / per_mark_);
        if (in_write == 0) return std::clamp(fit, kFewestMarksPerBatch, kMostMarksPerBatch);
        if (fit < kFewestMarksAfter) return 0;
        return std::min(fit, kMostMarksPerBatch);
    }

    // The batches' commits wait for no sync of the log (in log mode, out of
    // any transaction): a mark is the stored form of what the lists already
    // show as of today, and one lost at a power cut is written again by the
    // next wake; the next command's synced commit takes them to the disk
    // too. The level to put back once the step ends, before the lock goes.
    static std::optional<std::int64_t> lower_sync(db::Connection& conn) {
        constexpr std::int64_t kNormal = 1;  // PRAGMA synchronous: NORMAL
        if (!conn.autocommit()) return std::nullopt;
        auto mode = conn.query_row("PRAGMA journal_mode", [](db::Stmt& s) { return s.get_text(0); });
        if (!mode || *mode != "wal") return std::nullopt;
        auto level = conn.query_row("PRAGMA synchronous", [](db::Stmt& s) { return s.get_int64(0); });
        if (!level || *level <= kNormal) return std::nullopt;
        if (!conn.exec_batch("PRAGMA synchronous = " + std::to_string(kNormal))) return std::nullopt;
        return *level;
    }

    void raise(db::Connection& conn) {
        raised_ = true;
        auto size = conn.query_row("PRAGMA cache_size", [](db::Stmt& st) { return st.get_int64(0); });
        // cache_size counts KiB when negative; only a smaller one is raised.
        if (size && *size < 0 && -*size < kMarkingCacheKib &&
            conn.exec_batch("PRAGMA cache_size = -" + std::to_string(kMarkingCacheKib)))
            cache_was_ = *size;
        spacing_was_ = db::raise_checkpoint_spacing(conn, kMarkingCheckpointPages);
    }
    void restore(db::Connection& conn) {
        if (!raised_) return;
        raised_ = false;
        if (cache_was_) (void)conn.exec_batch("PRAGMA cache_size = " + std::to_string(*cache_was_));
        if (spacing_was_) db::restore_checkpoint_spacing(conn, *spacing_was_, kMarkingCheckpointPages);
        cache_was_.reset();
        spacing_was_.reset();
    }

    repo::OverdueSweep sweep_;                               // where this process's refresh stands
    std::chrono::steady_clock::duration per_mark_{0};         // the last full batch's time per mark
    // The last timed closes and commits, per mark of their writes (0: none
    // timed), and where the next one goes.
    std::array<std::chrono::steady_clock::duration, 4> commits_per_mark_{};
    std::size_t last_commit_ = 0;
    bool raised_ = false;
    std::optional<std::int64_t> cache_was_;    // the cache size to put back
    std::optional<std::int64_t> spacing_was_;  // the checkpoint threshold to put back
};

struct OverdueMarks : db::BackgroundSteps {
    OverdueMarks() : db::BackgroundSteps(MarkSteps{}, kPauseBetweenSteps, Start::AfterRest) {}
};

}  // namespace

void mark_overdue_in_background(db::Database& db) { db.shared_state<OverdueMarks>().wake(db); }

}  // namespace qv::sales
