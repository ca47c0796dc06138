/*
 * Keeps open timers as rows and works out their elapsed time from stored UTC texts and a clock
 * reading passed in. Starting stores the start time, pausing stores when the pause began, and
 * resuming folds that pause into a running total and clears it. A pause still open is therefore
 * not in the total, and the elapsed-time rule depends on that. For a stop there are a plain load,
 * a lookup of customer and rate, and a delete that reports whether it really removed the row.
 */
#include "repositories/projects/timer_rows.hpp"

#include <chrono>
#include <utility>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/column.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// The ten stored columns come first and the two joined names last. read_timer_columns takes the
// first ten for both readers; only the list goes on to the names, which the plain SELECT * of
// load_active_timer does not have.
constexpr std::string_view kActiveTimerRowNames[] = {
    "status",      "started_at",  "paused_at",  "total_paused_seconds", "id",           "project_id",
    "employee_id", "description", "is_billable", "created_at",          "project_name", "employee_name",
};

constexpr std::string_view kTimerNotFound = "Timer not found";

// The timer columns of the stored row, shared by the list and the stop.
models::ActiveTimer read_timer_columns(rows::RowReader& r, rows::ColumnLookup& cols, std::size_t& i) {
    // The position i belongs to the caller and stands at 10 on return, where read_active_timer_row
    // continues with the names.
    models::ActiveTimer t;
    t.status = r.text(cols[i++]) == "paused" ? models::TimerStatus::Paused : models::TimerStatus::Running;
    t.started_at = r.text(cols[i++]);
    t.paused_at = r.opt_text(cols[i++]);
    t.total_paused_seconds = r.integer(cols[i++]);
    t.id = r.integer(cols[i++]);
    t.project_id = r.opt_integer(cols[i++]);
    t.employee_id = r.opt_integer(cols[i++]);
    t.description = r.opt_text(cols[i++]);
    t.is_billable = r.int32_is_one(cols[i++]);
    t.created_at = r.opt_text(cols[i++]);
    return t;
}

DbResult<models::ActiveTimer> read_stored_timer_row(const db::Stmt& st, rows::ColumnLookup& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    std::size_t i = 0;
    return r.finish(read_timer_columns(r, cols, i));
}

}  // namespace

// "2024-03-05 14:30:00" becomes "2024-03-05T14:30:00Z" and is read as UTC. "2024-03-05
// 14:30:00+02:00" is longer than 19 characters, so it takes the second path and keeps its offset,
// giving 12:30 UTC.
std::optional<dates::Instant> parse_stored_timer_time(std::string_view text) {
    // The stored form: exactly 19 characters with a blank at 10, read as UTC.
    if (text.size() == 19 && text[10] == ' ') {
        std::string rfc(text);
        rfc[10] = 'T';
        rfc += 'Z';
        if (auto t = dates::parse_rfc3339(rfc)) return t->instant;
    }
    std::string rfc(text);
    if (rfc.size() > 10 && rfc[10] == ' ') rfc[10] = 'T';
    if (auto t = dates::parse_rfc3339(rfc)) return t->instant;
    return std::nullopt;
}

// With an unreadable text the span measured from it to `now` is zero, rather than an error.
dates::Instant parse_timer_time(std::string_view text, dates::Instant now) {
    return parse_stored_timer_time(text).value_or(now);
}

// The result has the 19 characters that the first form of parse_stored_timer_time expects. Its
// fixed width also makes text order equal time order, which the list's ORDER BY started_at relies
// on.
std::string timer_time_text(dates::Instant t) {
    // "YYYY-MM-DDTHH:MM:SS[.f]+00:00" -> "YYYY-MM-DD HH:MM:SS"
    const std::string rfc = dates::rfc3339_at_offset(std::chrono::floor<std::chrono::seconds>(t), 0);
    return rfc.substr(0, 10) + " " + rfc.substr(11, 8);
}

// Started 10:00:00, paused 10:30:00, 300 seconds of earlier pauses, now 11:00:00: a paused timer
// shows 1800 - 300 = 1500 and stays there, a running one 3600 - 300 = 3300.
std::int64_t timer_elapsed_seconds(std::string_view started_at, const std::optional<std::string>& paused_at,
                                   std::int64_t total_paused_seconds, bool paused, dates::Instant now) {
    const dates::Instant start = parse_timer_time(started_at, now);
    const dates::Instant end = paused && paused_at ? parse_timer_time(*paused_at, now) : now;
    const std::int64_t span = std::chrono::duration_cast<std::chrono::seconds>(end - start).count();
    const std::int64_t elapsed = span - total_paused_seconds;
    // A start later than `now`, or pauses longer than the span, would otherwise give a negative
    // time.
    return elapsed > 0 ? elapsed : 0;
}

DbResult<models::ActiveTimer> read_active_timer_row(const db::Stmt& st, rows::ColumnLookup& cols, dates::Instant now) {
    cols.resolve(st);
    rows::RowReader r(st);
    std::size_t i = 0;
    models::ActiveTimer t = read_timer_columns(r, cols, i);
    t.project_name = r.opt_text(cols[i++]);
    t.employee_name = r.opt_text(cols[i++]);
    // After a failed column the time texts cannot be relied on, so nothing is computed and finish
    // reports the failure.
    if (!r.failed())
        t.elapsed_seconds = timer_elapsed_seconds(t.started_at, t.paused_at, t.total_paused_seconds,
                                                  t.status == models::TimerStatus::Paused, now);
    return r.finish(std::move(t));
}

Result<std::vector<models::ActiveTimer>> list_active_timers(db::Connection& conn,
                                                            std::optional<std::int64_t> employee_id,
                                                            dates::Instant now) {
    std::string sql =
        "SELECT t.*, p.name as project_name, e.first_name || ' ' || e.last_name as employee_name "
        "FROM active_timers t LEFT JOIN projects p ON p.id = t.project_id "
        "LEFT JOIN employees e ON e.id = t.employee_id WHERE 1=1";
    if (employee_id) sql += " AND t.employee_id = ?1";
    sql += " ORDER BY t.started_at DESC";
    rows::ColumnLookup cols(kActiveTimerRowNames);
    auto read = [&](db::Stmt& st) { return read_active_timer_row(st, cols, now); };
    // The value is bound only when the SQL contains ?1, so this test must match the one that added
    // the condition.
    if (employee_id) return rows::mapped(conn.query_all(sql, read, *employee_id));
    return rows::mapped(conn.query_all(sql, read));
}

// paused_at and total_paused_seconds are left to the table's defaults. The reader fails on a NULL
// total, so that default has to be a number.
Result<std::int64_t> insert_active_timer(db::Connection& conn, const models::ActiveTimer& t, dates::Instant now) {
    auto r = conn.execute(
        "INSERT INTO active_timers (project_id, employee_id, description, status, started_at, is_billable) "
        "VALUES (?1, ?2, ?3, 'running', ?4, ?5)",
        t.project_id, t.employee_id, t.description, timer_time_text(now), t.is_billable ? 1 : 0);
    if (!r) return fail(db::write_refusal(r.error()));
    return conn.last_insert_rowid();
}

Status pause_active_timer(db::Connection& conn, std::int64_t id, dates::Instant now) {
    // The status condition protects the first pause: pausing at 10:30 and again at 10:40 would
    // otherwise move paused_at forward and count ten paused minutes as work.
    return rows::written(conn.execute(
        "UPDATE active_timers SET status = 'paused', paused_at = ?1 WHERE id = ?2 AND status = 'running'",
        timer_time_text(now), id));
}

// Reads the pause and then writes the new total in a second statement; the lock held by the caller
// keeps other users of this connection from coming between the two.
Status resume_active_timer(db::Connection& conn, std::int64_t id, dates::Instant now) {
    struct PauseState {
        std::optional<std::string> paused_at;
        std::int64_t total = 0;
    };
    auto state = conn.query_optional(
        "SELECT paused_at, total_paused_seconds FROM active_timers WHERE id = ?1",
        [](const db::Stmt& st) -> DbResult<PauseState> {
            rows::RowReader r(st);
            PauseState s;
            s.paused_at = r.opt_text(0);
            s.total = r.integer(1);
            return r.finish(std::move(s));
        },
        id);
    if (!state || !*state) return fail(AppError::not_found(std::string(kTimerNotFound)));
    const PauseState& s = **state;
    // Without an open pause the total stays as it is, so resuming twice does not add the same
    // pause twice.
    if (!s.paused_at)
        return rows::written(
            conn.execute("UPDATE active_timers SET status = 'running', paused_at = NULL WHERE id = ?1", id));
    // Paused at 10:30:00 and resumed at 10:45:00 gives 900; with 300 already counted the stored
    // total becomes 1200. An unreadable paused_at is taken as `now` and adds 0.
    const std::int64_t pause =
        std::chrono::duration_cast<std::chrono::seconds>(now - parse_timer_time(*s.paused_at, now)).count();
    return rows::written(conn.execute(
        "UPDATE active_timers SET status = 'running', paused_at = NULL, total_paused_seconds = ?1 WHERE id = ?2",
        s.total + pause, id));
}

// Employee, status and the time columns are not written, so an edit cannot disturb the elapsed
// time of a running or paused timer.
Status update_active_timer_row(db::Connection& conn, const models::ActiveTimer& t) {
    if (!t.id) return fail(AppError::validation("Timer ID required"));
    auto r = conn.execute("UPDATE active_timers SET project_id = ?1, description = ?2, is_billable = ?3 WHERE id = ?4",
                          t.project_id, t.description, t.is_billable ? 1 : 0, *t.id);
    if (!r) return fail(db::write_refusal(r.error()));
    return {};
}

Status delete_active_timer_row(db::Connection& conn, std::int64_t id) {
    return rows::written(conn.execute("DELETE FROM active_timers WHERE id = ?1", id));
}

Result<models::ActiveTimer> load_active_timer(db::Connection& conn, std::int64_t id) {
    rows::ColumnLookup cols(kActiveTimerRowNames);
    auto row = conn.query_optional("SELECT * FROM active_timers WHERE id = ?1",
                                   [&](db::Stmt& st) { return read_stored_timer_row(st, cols); }, id);
    if (!row || !*row) return fail(AppError::not_found(std::string(kTimerNotFound)));
    return std::move(**row);
}

// The count of deleted rows decides who owns the stop: when two stops have loaded the same timer,
// only one delete reports 1. A database error is reported as itself here, not as NotFound.
Status take_active_timer(db::Connection& conn, std::int64_t id) {
    auto removed = conn.execute("DELETE FROM active_timers WHERE id = ?1", id);
    if (!removed) return fail(AppError::from_sqlite(removed.error()));
    if (*removed != 1) return fail(AppError::not_found(std::string(kTimerNotFound)));
    return {};
}

// The employee is matched in the join condition, not in WHERE, so the project row remains when
// there is no assignment. With 80 on the assignment and 100 on the project the rate is 80; without
// an assignment or an employee it is 100.
TimerBilling timer_billing(db::Connection& conn, std::optional<std::int64_t> project_id,
                           std::optional<std::int64_t> employee_id) {
    if (!project_id) return {};
    auto row = conn.query_optional(
        "SELECT p.customer_id, COALESCE(pe.hourly_rate, p.hourly_rate) FROM projects p "
        "LEFT JOIN project_employees pe ON pe.project_id = p.id AND pe.employee_id = ?2 WHERE p.id = ?1",
        [](const db::Stmt& st) -> DbResult<TimerBilling> {
            rows::RowReader r(st);
            TimerBilling b;
            b.customer_id = r.opt_integer(0);
            b.hourly_rate = r.opt_real(1);
            return r.finish(b);
        },
        *project_id, employee_id);
    if (!row || !*row) return {};
    return **row;
}

}  // namespace qv::repo
