#include "services/sales/overdue_marks.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "db/background_steps.hpp"
#include "db/checkpoint_spacing.hpp"
#include "db/connection.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "util/dates.hpp"

namespace qv::sales {

namespace {

// A mark costs a row's rewrite and every index holding its status, which on
// a large book are pages read from the file. A batch is one set of marks,
// sized from the time the step's marks have taken so far to end near the
// write's bound below: at least this many, and at most the second (a
// command asked while a batch runs waits for that batch at most, and its
// write's commit).
constexpr std::int64_t kFewestMarksPerBatch = 50;
constexpr std::int64_t kMostMarksPerBatch = 2000;
// Batches are written together, one commit for all, for at most this long:
// the commit's log writes grow with the pages the write has changed, and a
// command that waits for the lock waits for the batch under way and that
// commit.
constexpr std::chrono::milliseconds kLongestWrite{20};
// A step writes batch after batch until a command waits for the lock (once
// the step has had its share: BackgroundSteps::Waited) or this long has
// passed, then lets go of the lock. Behind list calls back to back the
// marks so have about half the lock, where one batch a step had a tenth.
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
    bool operator()(db::Connection& conn, const db::BackgroundSteps::Waited& waited) {
        using clock = std::chrono::steady_clock;
        const auto start = clock::now();
        if (!raised_) raise(conn);
        const std::optional<std::int64_t> level = lower_sync(conn);
        bool more = true;
        bool stop = false;
        while (more && !stop) {
            // Batches share one write for up to kLongestWrite: a page their
            // marks change goes to the log once for them all. A failed batch
            // takes back the whole write's marks and ends the marks.
            const auto write_start = clock::now();
            auto written = db::with_transaction(conn, [&]() -> Result<bool> {
                for (;;) {
                    const auto batch_start = clock::now();
                    const std::int64_t most = batch_size(kLongestWrite - (batch_start - write_start));
                    auto marked = repo::mark_overdue_invoices_step(conn, dates::local_today(), most);
                    if (!marked) return fail(marked.error());
                    if (*marked < most) return false;
                    const auto now = clock::now();
                    per_mark_ = (now - batch_start) / most;
                    if (now - start >= kLongestStep || waited()) {
                        stop = true;
                        return true;
                    }
                    if (now - write_start >= kLongestWrite) return true;
                }
            });
            more = written && *written;
        }
        if (level) (void)conn.exec_batch("PRAGMA synchronous = " + std::to_string(*level));
        if (!more) restore(conn);
        return more;
    }

private:
    // The marks that fit in three quarters of `left` at the pace of the last
    // full batch (a slower batch then still ends near the write's bound;
    // kFewestMarksPerBatch before any), within the bounds above.
    std::int64_t batch_size(std::chrono::steady_clock::duration left) const {
        if (per_mark_.count() <= 0) return kFewestMarksPerBatch;
        return std::clamp<std::int64_t>(left * 3 / 4 / per_mark_, kFewestMarksPerBatch, kMostMarksPerBatch);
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

    std::chrono::steady_clock::duration per_mark_{0};  // the last full batch's time per mark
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
