/*
 * Decides whether a date falls in the closed period and words the refusal when it does. One reader
 * fetches the closed-through date, from a run's memo when there is one, and two wrappers differ in
 * how they treat a failed read. The guards take the date from a wrapper, compare it through one
 * inclusive test and build a message that starts with a shared lead. That lead also serves as a
 * marker: it is how a closed-period refusal is later told from a document's own.
 */
#include "services/ledger/period_guard.hpp"

#include <array>
#include <utility>

#include "db/connection.hpp"
#include "db/run_lookups.hpp"
#include "util/dates.hpp"

namespace qv::ledger {

namespace {

// The lead of every refusal of the closed period.
constexpr std::string_view kClosedLead = "The books are closed through ";

// The size must equal the number of rows. A larger one would leave empty pairs at the end, and an
// empty source type would match them and get empty words. Several types share a phrase on purpose,
// such as "payment" and "received_payment".
constexpr std::array<std::pair<std::string_view, std::string_view>, 33> kActions{{
    {"invoice", "an invoice"},
    {"bill", "a bill"},
    {"payment", "a customer payment"},
    {"received_payment", "a customer payment"},
    {"bill_payment", "a bill payment"},
    {"vendor_payment", "a bill payment"},
    {"customer_credit", "a customer credit"},
    {"customer_credit_refund", "a credit refund"},
    {"vendor_credit", "a vendor credit"},
    {"vendor_credit_refund", "a vendor credit refund"},
    {"vendor_prepayment", "a vendor prepayment"},
    {"refund", "a refund for a voided document"},
    {"payroll", "a pay run"},
    {"payroll_void", "voiding a pay run"},
    {"paycheck_void", "voiding a paycheck"},
    {"paycheck_reissue", "reissuing a paycheck"},
    {"tax_payment", "a payroll tax payment"},
    {"sales_tax_payment", "a sales tax payment"},
    {"deposit", "a deposit"},
    {"sales_receipt", "a sales receipt"},
    {"bank_register", "a register entry"},
    {"bank_transaction", "a categorized bank line"},
    {"returned_check", "a returned check"},
    {"returned_received_payment", "a returned check"},
    {"late_fee", "a late fee"},
    {"write_off", "a bad-debt write-off"},
    {"reversal", "reversing an entry"},
    {"iif_import", "an imported entry"},
    {"opening_balance", "an opening balance"},
    {"opening_balance_close", "an opening balance"},
    {"depreciation", "depreciation"},
    {"asset_disposal", "an asset disposal"},
    {"accountant", "an accountant's change"},
}};

}  // namespace

// The view returned points at string literals, not at the argument, so it stays valid when a
// caller passes a temporary string.
std::string_view closed_period_action(const std::optional<std::string>& source_type) {
    if (source_type) {
        for (const auto& [type, words] : kActions)
            if (type == *source_type) return words;
    }
    return "a journal entry";
}

namespace {

// Only the address is used, as the memo key that sets this lookup apart from others; the value is
// never read.
constexpr char kClosedThrough = 0;

// The column as stored (no row and NULL: none), inside a run read once until
// the settings row changes; a failed read is the database error.
DbResult<std::optional<std::string>> stored_period_closed_through(db::Connection& conn) {
    db::RunLookups* memo = db::run_lookups(conn);
    if (memo)
        if (const auto* known = memo->find(&kClosedThrough, 1)) return known->text;
    auto r = conn.query_optional("SELECT period_closed_through FROM company_settings WHERE id = 1",
                                 [](db::Stmt& st) { return st.get_optional_text(0); });
    if (!r) return std::unexpected(r.error());
    // The outer optional is empty for no row and the inner one for NULL; both become none here.
    std::optional<std::string> value = *r ? std::move(**r) : std::nullopt;
    // None is remembered too, so a run over books never closed does not repeat the query. A failed
    // read returned earlier and is not kept.
    if (memo) memo->remember(&kClosedThrough, 1, {std::nullopt, value}, {{"company_settings", std::nullopt}});
    return value;
}

}  // namespace

std::optional<std::string> load_period_closed_through(db::Connection& conn) {
    auto r = stored_period_closed_through(conn);
    if (!r || !*r || (*r)->empty()) return std::nullopt;
    return std::move(*r);
}

std::optional<std::string> load_period_closed_through(db::Database& db) {
    auto g = db::lock_connection(db);
    return load_period_closed_through(g.conn());
}

Result<std::optional<std::string>> read_period_closed_through(db::Connection& conn) {
    auto r = stored_period_closed_through(conn);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    if (!*r || (*r)->empty()) return std::optional<std::string>{};
    return std::move(*r);
}

// The closed-through day itself is closed: through 2026-03-31, the date 2026-03-31 is closed and
// 2026-04-01 is open. The date's form is not checked, and an empty text sorts before any date and
// so counts as closed.
bool date_is_closed(std::string_view date, const std::optional<std::string>& closed_through) {
    return closed_through && date <= std::string_view(*closed_through);
}

Status ensure_open_period(db::Connection& conn, std::string_view date, std::string_view action) {
    const auto closed = load_period_closed_through(conn);
    // Past this line a closed-through date is known to exist, which makes the dereference below
    // valid.
    if (!date_is_closed(date, closed)) return {};
    return fail(AppError::validation(
        std::string(kClosedLead) + dates::display_date(*closed) + ", so " + std::string(action) + " dated " +
        dates::display_date(date) + " is not allowed. The closed period must keep the figures that were reported and filed. Post a correcting "
        "entry in the current open period instead (or reopen the period first, if that is genuinely what you "
        "intend)."));
}

// The date tested is the one stored on the entry, not a new one the change may bring; a new date
// needs its own check.
Status ensure_document_changeable(db::Connection& conn, std::int64_t entry_id, std::string_view document) {
    auto closed = read_period_closed_through(conn);
    if (!closed) return fail(closed.error());
    // With no period closed, the entry is not looked up at all.
    if (!*closed) return {};
    auto date = conn.query_optional("SELECT entry_date FROM journal_entries WHERE id = ?1",
                                    [](db::Stmt& st) { return st.get_text(0); }, entry_id);
    if (!date) return fail(AppError::from_sqlite(date.error()));
    if (!*date || !date_is_closed(**date, *closed)) return {};
    const std::string through = dates::display_date(**closed);
    return fail(AppError::validation(
        std::string(kClosedLead) + through + ", so changing the amounts, accounts or date of " +
        std::string(document) + ", dated " + dates::display_date(**date) +
        ", is not allowed: the closed period keeps the figures that were reported and filed. Its memo and notes can "
        "still be changed. To correct its figures, void it (the reversal posts in the open period) or post a "
        "correcting entry dated after " + through + "; or reopen the period first."));
}

Status ensure_document_date_open(db::Connection& conn, std::string_view date, std::string_view document) {
    auto closed = read_period_closed_through(conn);
    if (!closed) return fail(closed.error());
    if (!date_is_closed(date, *closed)) return {};
    const std::string through = dates::display_date(**closed);
    return fail(AppError::validation(std::string(kClosedLead) + through + ", so " + std::string(document) +
                                     " can't be dated " + dates::display_date(date) +
                                     ": nothing new is added to the closed period, a draft included. Date it after " +
                                     through + ", or reopen the period first."));
}

// Builds the words only; the caller has to find out that today is closed. If the books are closed
// through Dec 31 and today is Dec 10, reopening through Dec 9 is enough, since the closed-through
// day is included and Dec 10 then becomes open.
AppError correction_in_closed_period(std::string_view closed_through, std::string_view today,
                                     std::string_view entry_date, std::string_view doing) {
    return AppError::validation(
        std::string(kClosedLead) + dates::display_date(closed_through) + ", a day not yet come, so \"" +
        std::string(doing) + "\" can't be done for the entry dated " + dates::display_date(entry_date) +
        ": its reversal would post today (" + dates::display_date(today) +
        "), inside the closed period. Reopen the books through a day before today first.");
}

// The lock is held until the guard has finished reading through the connection.
Status ensure_open_period(db::Database& db, std::string_view date, std::string_view action) {
    auto g = db::lock_connection(db);
    return ensure_open_period(g.conn(), date, action);
}

bool is_document_refusal(const AppError& e) {
    using K = AppError::Kind;
    const bool lacks = e.kind() == K::Validation || e.kind() == K::NotFound || e.kind() == K::BusinessRule;
    // The test is on the message text, so a closed-period refusal must keep the lead as its first
    // words. One worded otherwise would count as a document refusal, and closed_period_first could
    // then replace its specific words with the general ones.
    return lacks && !e.message().starts_with(kClosedLead);
}

Status ensure_date_open_first(db::Database& db, std::string_view date, std::string_view action) {
    // Parsing comes first because the guard compares plain text: an empty date would otherwise be
    // refused as closed instead of reaching the document's own date check.
    if (!dates::parse_civil_date(date)) return {};
    return ensure_open_period(db, date, action);
}

}  // namespace qv::ledger
