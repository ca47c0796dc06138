// Field checks of projects, time entries and the time-entry filter. Each
// gives nothing when the record is acceptable, else the ready rejection text
// of the first failing check (shown to the user unchanged).
//
// Dates must be real, zero-padded "YYYY-MM-DD" days from 1900-01-01 to
// 2100-12-31: they are stored and compared as text, so "2026-2-5" would sort
// after "2026-12-31" and "2026-02-30" would fall into no period.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app_error.hpp"
#include "models/projects/active_timer.hpp"
#include "models/projects/project.hpp"
#include "models/projects/project_records.hpp"
#include "models/projects/time_entry.hpp"

namespace qv::projects {

// In order: the trimmed name not empty ("Project name cannot be empty"); a
// start and an end date that are present and not blank must be dates ("Start
// date ..."/"End date must be in YYYY-MM-DD format" when not three parts at
// "-", else "... must be a valid date in YYYY-MM-DD format"); budget hours,
// budget amount and hourly rate not below 0 ("{label} cannot be negative");
// an end date before the start date ("The project ends before it starts");
// the three figures within the amount limit (util/amount_limit.hpp).
// All as validation errors ("Validation error: ...").
std::optional<std::string> validate_project(const models::Project& p);

// In order: the entry date as a date ("Validation error: Entry date ...",
// empty: "... cannot be empty"); a start and an end time that are present
// and not blank as times of day ("Start time must be a real time (HH:MM)");
// minutes below 0 give the bare text "Duration minutes must be
// non-negative", above one day's kMaxEntryMinutes "Validation error:
// Duration can't be more than 24 hours (1440 minutes)"; a rate below 0
// "Validation error: Hourly rate cannot be negative", beyond the amount
// limit its refusal.
std::optional<std::string> validate_time_entry(const models::TimeEntry& e);

// The minutes of one day: the most one entry can record.
inline constexpr std::int32_t kMaxEntryMinutes = 24 * 60;

// The money of a project (budget amount, hourly rate) and of a time entry
// (hourly rate) rounded to cents, as it is stored.
void round_project_money(models::Project& p);
void round_time_entry_money(models::TimeEntry& e);

// A timer's started_at must be a time the timer rows can read (the stored
// "YYYY-MM-DD HH:MM:SS" or an RFC 3339 time stamp), else Validation "Started
// at must be a real time (YYYY-MM-DD HH:MM:SS)".
Status check_timer_started_at(const models::ActiveTimer& t);

// The filter's date_from and date_to, when given, as dates: a validation
// error "Date from ..."/"Date to must be a valid date in YYYY-MM-DD format".
Status check_time_entry_filter(const models::TimeEntryFilter& f);

}  // namespace qv::projects
