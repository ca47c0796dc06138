/*
 * Stores the lines of a recurring bill as JSON text and rebuilds the bill from its row. The list
 * and the single read share one SELECT and one row function, which decodes the template and works
 * out the total from it. A template that cannot be decoded is carried in the bill as an error
 * text, so one bad row does not block the list.
 */
#include "repositories/purchases/recurring_bill_rows.hpp"

#include <utility>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/recurrence.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/money.hpp"

namespace qv::repo {

namespace {

// read_recurring_bill_row reads by position, from r.id at 0 to r.row_version at 17, so a new
// column belongs at the end.
constexpr std::string_view kRecurringBillSelectSql =
    "SELECT r.id, r.name, r.vendor_id, v.company_name, r.frequency, r.interval_count, "
    "r.next_run_date, r.end_date, r.last_run_date, r.due_days, r.reference_number, r.notes, "
    "r.tax_amount, r.template_data, r.is_active, r.created_at, r.updated_at, r.row_version "
    "FROM recurring_bills r JOIN vendors v ON v.id = r.vendor_id";

}  // namespace

std::string recurring_bill_template_text(const std::vector<models::BillLineItem>& lines) {
    models::RecurringBillTemplate t;
    t.lines = lines;
    return json::write(t);
}

// Tries the template record first and the bare array second. When both fail, the message returned
// is that of the first attempt.
std::expected<std::vector<models::BillLineItem>, std::string> decode_recurring_bill_template(std::string_view text) {
    auto t = json::read_text_unique_keys<models::RecurringBillTemplate>(text);
    if (t) return std::move(t->lines);
    if (auto bare = json::read_text_unique_keys<std::vector<models::BillLineItem>>(text)) return std::move(*bare);
    return std::unexpected(t.error().message());
}

DbResult<models::RecurringBill> read_recurring_bill_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::RecurringBill b;
    const std::string template_text = r.text(13);
    b.tax_amount = r.real(12);
    // The total is derived here and not read from a column. Lines of 40.00 and 59.50 with 8.25 tax
    // give 107.75; with an unreadable template the sum stays 0 and the total is the tax alone,
    // 8.25.
    if (!r.failed()) {
        auto lines = decode_recurring_bill_template(template_text);
        if (lines) b.lines = std::move(*lines);
        else b.template_error = std::move(lines.error());
        double sum = 0.0;
        for (const auto& l : b.lines) sum += l.line_total;
        b.total = round_cents(sum + b.tax_amount);
    }
    b.id = r.opt_integer(0);
    b.name = r.text(1);
    b.vendor_id = r.integer(2);
    b.vendor_name = r.opt_text(3);
    b.frequency = rows::parse_recurrence_frequency(r.text(4));
    b.interval_count = r.int32(5);
    b.next_run_date = r.text(6);
    b.end_date = r.opt_text(7);
    b.last_run_date = r.opt_text(8);
    b.due_days = r.opt_int32(9);
    b.reference_number = r.opt_text(10);
    b.notes = r.opt_text(11);
    b.is_active = r.nonzero_flag(14);
    b.created_at = r.opt_text(15);
    b.updated_at = r.opt_text(16);
    b.row_version = r.integer(17);
    return r.finish(std::move(b));
}

Result<std::vector<models::RecurringBill>> list_recurring_bill_rows(db::Connection& conn) {
    // Descending order on the flag puts 1 before 0, hence active templates first.
    return rows::mapped(conn.query_all(std::string(kRecurringBillSelectSql) +
                                           " ORDER BY r.is_active DESC, r.next_run_date, r.name",
                                       read_recurring_bill_row));
}

Result<models::RecurringBill> load_recurring_bill_row(db::Connection& conn, std::int64_t id) {
    return rows::found_or(
        conn.query_optional(std::string(kRecurringBillSelectSql) + " WHERE r.id = ?1", read_recurring_bill_row, id),
        "Recurring bill " + std::to_string(id) + " not found");
}

}  // namespace qv::repo
