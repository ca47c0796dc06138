/*
 * Reads the hires with their due dates and flags the late ones on each call, and sets or clears
 * the date a hire was reported.
 */
#include "services/payroll/new_hire_reports.hpp"

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/payroll/employment_rows.hpp"
#include "util/field_checks.hpp"

namespace qv::payroll {

Result<std::vector<models::NewHireReportRow>> get_new_hire_report(db::Database& db, std::string_view start_date,
                                                                  std::string_view end_date, std::string_view today) {
    auto rows = repo::query_new_hire_report(db, start_date, end_date);
    if (!rows) return rows;
    // Text order matches date order for zero-padded dates: due "2024-05-21" is not overdue on that
    // day but is on "2024-05-22". An empty due date would sort before any day, so it is ruled out
    // first.
    for (auto& row : *rows)
        row.overdue = !row.reported_on && !row.due_date.empty() && std::string_view(row.due_date) < today;
    return rows;
}

Status mark_new_hire_reported(db::Database& db, std::int64_t employee_id,
                              const std::optional<std::string>& reported_on) {
    // Clearing has no date to check, so it returns before the validation and the transaction.
    if (!reported_on) return repo::delete_new_hire_mark(db, employee_id);
    // Stored and compared as text: "2024-5-1" or "2024-02-30" would sort wrongly.
    if (auto d = parse_calendar_date_field(*reported_on, "Reported on"); !d) return d;
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        if (auto r = db::require_row(c, "employees", employee_id, "Employee"); !r) return r;
        return repo::upsert_new_hire_mark(db, employee_id, *reported_on);
    });
}

}  // namespace qv::payroll
