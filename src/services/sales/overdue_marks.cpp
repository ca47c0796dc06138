#include "services/sales/overdue_marks.hpp"

#include "db/background_steps.hpp"
#include "db/connection.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "util/dates.hpp"

namespace qv::sales {

namespace {

// A mark costs a row's rewrite and every index holding its status, which on
// a large book are pages read from the file: 50 marks take some 8–15 ms on a
// book of 200,000 invoices (about 275 log pages), the longest a command
// waits for a step; about one step in four also checkpoints the log in its
// commit, some 20–30 ms more (up to a few hundred while the disk is busy).
constexpr std::int64_t kMarksPerStep = 50;
// A step starts once the connection has rested this long, so that the
// calls of one screen (a page and its count, the bell's) follow one another
// without a step between them.
constexpr std::chrono::milliseconds kPauseBetweenSteps{10};

bool mark_step(db::Connection& conn) {
    auto step = repo::mark_overdue_invoices_step(conn, dates::local_today(), kMarksPerStep);
    return step && *step >= kMarksPerStep;
}

struct OverdueMarks : db::BackgroundSteps {
    OverdueMarks() : db::BackgroundSteps(mark_step, kPauseBetweenSteps, Start::AfterRest) {}
};

}  // namespace

void mark_overdue_in_background(db::Database& db) { db.shared_state<OverdueMarks>().wake(db); }

}  // namespace qv::sales
