// The closed-period guard. The books are closed through one date
// (company_settings.period_closed_through, row 1); nothing dated on or before
// it may be posted, changed or removed. Dates are "YYYY-MM-DD" texts compared
// byte by byte (a prefix sorts first), which for such texts is calendar order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app_error.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::ledger {

// The phrase naming what an entry of `source_type` posts, for the guard's
// message ("an invoice", "a bill payment" ...); "a journal entry" for none and
// for any type not in the table.
std::string_view closed_period_action(const std::optional<std::string>& source_type);

// The closed-through date. No settings row, NULL, an empty text and any
// database failure all give none (the books count as never closed).
std::optional<std::string> load_period_closed_through(db::Database& db);
std::optional<std::string> load_period_closed_through(db::Connection& conn);

// The same date for checks that must fail closed: a database failure is the
// database error instead of none (no row, NULL and an empty text still give
// none).
Result<std::optional<std::string>> read_period_closed_through(db::Connection& conn);

// True when the books are closed and `date` sorts on or before the date.
bool date_is_closed(std::string_view date, const std::optional<std::string>& closed_through);

// The guard: Validation "The books are closed through {closed}, so {action}
// dated {date} is not allowed. The closed period must keep the figures that
// were reported and filed. Post a correcting entry in the current open period
// instead (or reopen the period first, if that is genuinely what you intend)."
// when `date` lies in the closed period, both dates written as the screens
// write them ("Dec 10, 2026"). Writes nothing.
Status ensure_open_period(db::Database& db, std::string_view date, std::string_view action);
Status ensure_open_period(db::Connection& conn, std::string_view date, std::string_view action);

// The closed-period guard that comes before what a document or entry itself
// lacks (its lines, amounts, party), the same for every kind and through every
// door (window, LAN, import): a date that is a real "YYYY-MM-DD" day and lies
// in the closed period is refused in ensure_open_period's words with `action`,
// so a form wrong in both ways names its date, in the words it gets when it
// lacks nothing. A date that is no real day passes, for the document's own
// date check to name. Writes nothing.
Status ensure_date_open_first(db::Database& db, std::string_view date, std::string_view action);

// True for a refusal of what a document itself lacks or names: Validation,
// NotFound and BusinessRule (a database or disk fault is no such thing), other
// than the closed period's own refusals (every guard of this file words them
// "The books are closed through ...").
bool is_document_refusal(const AppError& e);

// The one order of a document save's refusals, for every kind and every door
// (window, LAN, import): a save refused for what the document lacks or names
// (is_document_refusal: its lines, amounts, party, number) is refused for the
// closed period instead when `guard` refuses its date (a closed-period refusal
// the save gave, naming what the change would do, is kept), the words a document
// that lacks nothing gets, since a person moves the date before mending the
// rest. Anything else passes unchanged. A refused save has already rolled
// back; the guard only reads.
template <class T, class Guard>
Result<T> closed_period_first(Result<T> saved, Guard&& guard) {
    if (saved || !is_document_refusal(saved.error())) return saved;
    if (Status open = guard(); !open) return fail(open.error());
    return saved;
}

// The same with the posting's own guard: ensure_date_open_first with the
// action words of `source_type` (closed_period_action: "a bill").
template <class T>
Result<T> closed_period_first(db::Database& db, std::string_view date, std::string_view source_type,
                              Result<T> saved) {
    return closed_period_first(std::move(saved), [&] {
        return ensure_date_open_first(db, date, closed_period_action(std::string(source_type)));
    });
}

// The guard of a posted document whose figures are about to change: none when
// the journal entry `entry_id` is dated after the closed-through date (or no
// period is closed); else Validation "The books are closed through {closed},
// so changing the amounts, accounts or date of {document}, dated {date}, is
// not allowed. ..." naming the correction to make. `document` names the
// document as a person knows it ("invoice INV-1001"). Dates in the words are
// written as the screens write them ("Dec 10, 2026"). A missing entry counts
// as open; a failed read is the database error. Writes nothing.
Status ensure_document_changeable(db::Connection& conn, std::int64_t entry_id, std::string_view document);

// The guard of a document saved with the date `date`, a draft included:
// none when the date is open; else Validation "The books are closed through
// {closed}, so {document} can't be dated {date}. ..." (`document` with its
// article: "an invoice"). Writes nothing.
Status ensure_document_date_open(db::Connection& conn, std::string_view date, std::string_view document);

// The words of a reversal that would have to post today inside the closed
// period (the books are closed through a day not yet come): Validation naming
// the entry's own date and `doing` ("Void Invoice INV-1001").
AppError correction_in_closed_period(std::string_view closed_through, std::string_view today,
                                     std::string_view entry_date, std::string_view doing);

}  // namespace qv::ledger
