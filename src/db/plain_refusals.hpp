// Database failures a user can cause, answered in plain words instead of the
// database's own ("FOREIGN KEY constraint failed", "UNIQUE constraint
// failed: journal_entries.entry_number", "Query returned no rows"). One
// mapping for every area:
//
//   // inside the write's transaction, before the insert:
//   if (auto r = db::require_row(c, "accounts", line.account_id, "Account"); !r) return r;
//   if (auto r = db::require_unused(c, "journal_entries", "entry_number", number, "Journal entry number"); !r) return r;
//   // reading one record by the id the user gave:
//   if (!row) return fail(db::not_found_or_error(row.error(), "Journal entry", id));
//   // deleting one record by the id the user gave:
//   if (auto r = db::delete_row(c, "vehicles", id, "Vehicle"); !r) return r;
//   // a write that failed anyway (a race, or a check not made):
//   if (!r) return fail(db::write_refusal(r.error(), kUniqueLabels));
//
// Table and column names are the caller's literals, never user input; a name
// that is not a plain identifier is refused as a Database error and not run.
// "Database error: ..." stays for real faults of the file.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app_error.hpp"
#include "db/db_error.hpp"

namespace qv::db {

class Connection;

// NotFound "{label} {id} not found" when `table` has no row with that id.
Status require_row(Connection& c, std::string_view table, std::int64_t id, std::string_view label);
// Absent passes; a present id must pass require_row.
Status require_row(Connection& c, std::string_view table, const std::optional<std::int64_t>& id,
                   std::string_view label);

// An id a record refers to, where it must be found and how the user calls it
// ({"accounts", line.account_id, "Account"}); an absent id is not checked.
struct RowRef {
    std::string_view table;
    std::optional<std::int64_t> id;
    std::string_view label;
};
// require_row for each present id in order; the first one missing answers.
Status require_rows(Connection& c, std::initializer_list<RowRef> refs);

// Deletes the row of `table` with that id; NotFound "{label} {id} not found"
// (and nothing deleted) when there is none, so a delete never answers done
// for a record that was not there. A row other records still refer to is
// refused naming their kinds (db/row_holders.hpp), nothing deleted. A failure
// of the DELETE itself as delete_refusal. Join the caller's transaction when
// the delete has checks of its own.
Status delete_row(Connection& c, std::string_view table, std::int64_t id, std::string_view label);

// The failure of a DELETE of row `id` of `table`: a FOREIGN KEY failure means
// the row is in use (held_row_refusal with the kinds that hold it, "other
// records" when none is found), never that something it refers to is
// missing; anything else as write_refusal. Run in the DELETE's transaction.
AppError delete_refusal(Connection& c, const DbError& e, std::string_view table, std::int64_t id,
                        std::string_view label);

// Validation "{label} {value} is already used" when some row of `table`
// other than `except_id` holds `value` in `column`.
Status require_unused(Connection& c, std::string_view table, std::string_view column, std::string_view value,
                      std::string_view label, std::optional<std::int64_t> except_id = std::nullopt);

// The "no rows" failure of a read by id as NotFound "{label} {id} not found";
// any other failure as the service error of the database (AppError::from_sqlite).
AppError not_found_or_error(const DbError& e, std::string_view label, std::int64_t id);

// A unique column and how the user calls its value ("journal_entries.entry_number",
// "Journal entry number").
struct UniqueLabel {
    std::string_view constraint;  // "{table}.{column}" as SQLite names it
    std::string_view label;
};

// True when `e` is SQLite refusing a write because another row already holds
// the value of `constraint` ("{table}.{column}").
bool unique_refusal_of(const DbError& e, std::string_view constraint);

// The failure of a write: a UNIQUE failure on a listed column as Validation
// "{label} is already used"; a FOREIGN KEY failure as Validation "Something
// this record refers to no longer exists. Reload, choose it again and save."
// Everything else as AppError::from_sqlite.
AppError write_refusal(const DbError& e, std::span<const UniqueLabel> uniques = {});

// The text of a refusal as a person reads it, whatever path made it: the
// dispatch runs every refusal through it, so a text of the database, the
// system, the mail library or the desktop that a service passed on, or a
// kind said twice, still reaches the person in the program's words, once.
//   SQLite's damage ("database disk image is malformed", "file is not a
//   database")                      -> kDamagedFileText alone;
//   "FOREIGN KEY constraint failed" -> "Validation error: " kMissingReferenceText;
//   "UNIQUE constraint failed: t.c" -> "Validation error: Another record already
//                                      has this {c in words}. Change it and save.";
//   "NOT NULL constraint failed: t.c" -> "Validation error: {C in words} is
//                                      missing. Fill it in and save.";
//   any other "Database error: ..." or SQLite engine text ("SQL logic error",
//   "no such table", "CHECK constraint failed", "Query returned no rows")
//                                   -> kBooksFaultText (the text goes to
//                                      standard error);
//   "IO error: {system text}"       -> what the system's words mean and what
//                                      to do ("No such file or directory":
//                                      the file is not there, choose it again);
//   GLib's "Failed to execute child process "x" (...)" -> the helper program
//                                      x is not installed;
//   a kind prefix inside the text ("Failed to send email: Validation error:
//   ...") is dropped, and a lead "Failed to ...: " right after another
//   "Failed to ...: " is dropped, so each is said once.
// Any other text is answered unchanged.
std::string plain_reply_text(std::string text);

// What a fault met inside the program while reading or writing the books is
// told with: nothing was done, and what the person can do.
extern const char* const kBooksFaultText;

}  // namespace qv::db
