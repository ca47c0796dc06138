/*
 * Turns stored recurring entries into models and their lines to and from JSON template text. Both
 * queries select the same thirteen columns, so one row reader serves the list and the single load.
 * That reader decodes the template on the way and derives the entry's total from the decoded
 * lines.
 */
#include "repositories/ledger/recurring_journal_rows.hpp"

#include "db/connection.hpp"
#include "json/json.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/recurrence.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/money.hpp"

namespace qv::repo {

namespace {

// The reader takes columns by position, so a change to this list must be made in the load query
// and the reader too.
constexpr std::string_view kListRecurringSql =
    "SELECT id, name, frequency, interval_count, next_run_date, end_date, last_run_date, memo, is_adjusting, "
    "template_data, is_active, created_at, updated_at FROM recurring_journal_entries "
    "ORDER BY is_active DESC, next_run_date, name";
constexpr std::string_view kLoadRecurringSql =
    "SELECT id, name, frequency, interval_count, next_run_date, end_date, last_run_date, memo, is_adjusting, "
    "template_data, is_active, created_at, updated_at FROM recurring_journal_entries WHERE id = ?1";

// Rounds once, after adding, so binary residue goes: 0.1 + 0.2 sums to 0.30000000000000004 and
// comes back as 0.3. Credits are not looked at.
double debit_total(const std::vector<models::JournalEntryLine>& lines) {
    double sum = 0.0;
    for (const auto& l : lines) sum += l.debit_amount;
    return round_cents(sum);
}

}  // namespace

std::string journal_template_text(const std::vector<models::JournalEntryLine>& lines) {
    models::JournalTemplate t;
    t.lines = lines;
    return json::write(t);
}

// The object form is tried first and the bare array only when that fails, so text in the usual
// shape is parsed once.
std::expected<std::vector<models::JournalEntryLine>, std::string> decode_journal_template(std::string_view text) {
    auto t = json::read_text<models::JournalTemplate>(text);
    if (t) return std::move(t->lines);
    // A bare array of lines is read as well, so a template stored in that
    // shape keeps reading back.
    if (auto bare = json::read_text<std::vector<models::JournalEntryLine>>(text)) return std::move(*bare);
    // When both attempts fail, the message is the one from the object form.
    return std::unexpected(t.error().message());
}

DbResult<models::RecurringJournalEntry> read_recurring_journal_entry_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::RecurringJournalEntry e;
    // Being read before the other columns, a failure seen just below can only concern the template
    // column itself; then decoding is skipped and finish reports the failed read.
    const std::string template_text = r.text(9);
    if (!r.failed()) {
        auto lines = decode_journal_template(template_text);
        if (lines) e.lines = std::move(*lines);
        else e.template_error = std::move(lines.error());
        e.total = debit_total(e.lines);
    }
    e.id = r.opt_integer(0);
    e.name = r.text(1);
    e.frequency = rows::parse_recurrence_frequency(r.text(2));
    e.interval_count = r.int32(3);
    e.next_run_date = r.text(4);
    e.end_date = r.opt_text(5);
    e.last_run_date = r.opt_text(6);
    e.memo = r.opt_text(7);
    e.is_adjusting = r.nonzero_flag(8);
    e.is_active = r.nonzero_flag(10);
    e.created_at = r.opt_text(11);
    e.updated_at = r.opt_text(12);
    return r.finish(std::move(e));
}

Result<std::vector<models::RecurringJournalEntry>> list_recurring_journal_entries(db::Connection& conn) {
    return rows::mapped(conn.query_all(kListRecurringSql, read_recurring_journal_entry_row));
}

Result<models::RecurringJournalEntry> load_recurring_journal_entry(db::Connection& conn, std::int64_t id) {
    return rows::found_or(conn.query_optional(kLoadRecurringSql, read_recurring_journal_entry_row, id),
                          "Recurring entry " + std::to_string(id) + " not found");
}

}  // namespace qv::repo
