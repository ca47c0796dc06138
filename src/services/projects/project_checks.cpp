/*
 * Runs the field checks of projects, time entries, filters and timers, and rounds their money
 * fields. Most checks come from shared helpers that return a Status; project_check_text turns a
 * refusal into display text and a pass into an empty optional. The validators return at the first
 * text they get, so the order of their lines decides which message a user sees.
 */
#include "services/projects/project_checks.hpp"

#include <string_view>

#include "app_error.hpp"
#include "repositories/projects/timer_rows.hpp"
#include "util/amount_limit.hpp"
#include "util/money.hpp"
#include "util/field_checks.hpp"

namespace qv::projects {

namespace {

// The display text of a refused check, none when it passed.
std::optional<std::string> project_check_text(const Status& s) {
    if (s) return std::nullopt;
    return format_app_error(s.error());
}

// Absent, empty and white-space-only texts all count as blank, so optional fields left empty in
// any of these ways skip their format check.
bool project_date_blank(const std::optional<std::string>& text) {
    if (!text) return true;
    return text->find_first_not_of(" \t\r\n") == std::string::npos;
}

// Not below 0 and within the one amount limit.
std::optional<std::string> project_not_negative(const std::optional<double>& v, std::string_view label) {
    // An absent figure passes, and so does 0; only a given value is tested.
    if (!v) return std::nullopt;
    if (*v < 0) return format_app_error(AppError::validation(std::string(label) + " cannot be negative"));
    return project_check_text(check_amount_limit(*v, label));
}

std::optional<std::string> optional_time_of_day(const std::optional<std::string>& text, std::string_view label) {
    if (project_date_blank(text)) return std::nullopt;
    return project_check_text(require_time_of_day(*text, label));
}

std::optional<std::string> optional_project_date(const std::optional<std::string>& text, std::string_view label) {
    if (project_date_blank(text)) return std::nullopt;
    return project_check_text(parse_calendar_date_field(*text, label));
}

}  // namespace

std::optional<std::string> validate_project(const models::Project& p) {
    if (auto m = project_check_text(require_non_empty(p.name, "Project name"))) return m;
    if (auto m = optional_project_date(p.start_date, "Start date")) return m;
    if (auto m = optional_project_date(p.end_date, "End date")) return m;
    // Runs after both dates have passed their own checks, and only when both are filled in: a
    // project with just one date has no order to test.
    if (!project_date_blank(p.start_date) && !project_date_blank(p.end_date))
        if (auto m = project_check_text(require_dates_in_order(*p.start_date, *p.end_date, "The project"))) return m;
    if (auto m = project_not_negative(p.budget_hours, "Budget hours")) return m;
    if (auto m = project_not_negative(p.budget_amount, "Budget amount")) return m;
    return project_not_negative(p.hourly_rate, "Hourly rate");
}

std::optional<std::string> validate_time_entry(const models::TimeEntry& e) {
    // Unlike a project's dates, the entry date is required, so it goes to the parser without a
    // blank test.
    if (auto m = project_check_text(parse_calendar_date_field(e.entry_date, "Entry date"))) return m;
    if (auto m = optional_time_of_day(e.start_time, "Start time")) return m;
    if (auto m = optional_time_of_day(e.end_time, "End time")) return m;
    if (e.duration_minutes < 0) return std::string("Duration minutes must be non-negative");
    // The limit itself is allowed: 1440 minutes pass and 1441 are refused.
    if (e.duration_minutes > kMaxEntryMinutes)
        return format_app_error(AppError::validation("Duration can't be more than 24 hours (1440 minutes)"));
    return project_not_negative(e.hourly_rate, "Hourly rate");
}

// Only an absent date is skipped. A blank one that is present still goes to the parser, unlike the
// optional dates of a project.
Status check_time_entry_filter(const models::TimeEntryFilter& f) {
    if (f.date_from)
        if (auto s = parse_calendar_date_field(*f.date_from, "Date from"); !s) return s;
    if (f.date_to) return parse_calendar_date_field(*f.date_to, "Date to");
    return {};
}

// Absent amounts stay absent and do not become 0. Budget hours are left alone because they are not
// money.
void round_project_money(models::Project& p) {
    if (p.budget_amount) p.budget_amount = round_cents(*p.budget_amount);
    if (p.hourly_rate) p.hourly_rate = round_cents(*p.hourly_rate);
}

void round_time_entry_money(models::TimeEntry& e) {
    if (e.hourly_rate) e.hourly_rate = round_cents(*e.hourly_rate);
}

// Uses the parser of the timer rows themselves, so a start time accepted here can also be read
// back from storage.
Status check_timer_started_at(const models::ActiveTimer& t) {
    if (!repo::parse_stored_timer_time(t.started_at))
        return fail(AppError::validation("Started at must be a real time (YYYY-MM-DD HH:MM:SS)"));
    return {};
}

}  // namespace qv::projects
