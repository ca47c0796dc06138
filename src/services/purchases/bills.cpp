/*
 * Creates, updates, deletes and lists bills while keeping a bill's journal entry, stock movements
 * and balance in step with its stored row. The create and update paths first settle currency and
 * rate, then open a transaction in which insert_and_post_bill or apply_bill_update does the work.
 * A new bill is posted before its row is inserted, whereas an update rewrites the row first and
 * then compares the entry it should have with the one posted. Stock is brought to a target by
 * moving only the difference. The reading functions take the connection lock and pass the query on
 * to the repository.
 */
#include "services/purchases/bills.hpp"

#include "db/row_ids.hpp"
#include "repositories/settings/settings_rows.hpp"

#include <cmath>
#include <map>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/ledger/currency_location_service.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/purchases/bill_list_totals.hpp"
#include "util/read_date.hpp"
#include "repositories/purchases/bill_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/items/stock.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/currencies.hpp"
#include "services/ledger/journal_edit.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/purchases/bill_checks.hpp"
#include "services/purchases/bill_posting.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/dates.hpp"
#include "util/text.hpp"

namespace qv::purchases {

namespace {

constexpr std::string_view kBillTable = "bills";
// A total of 0.005 or less in size gets no entry: 0.00 stays unposted, 0.01 is posted.
constexpr double kNoAmount = 0.005;

// Reverses the bill's linked entry ("{verb} Bill {n}") and unlinks it.
Status reverse_and_unlink(db::Database& db, db::Connection& conn, const models::Bill& bill, std::string_view verb) {
    // The check runs before the reversal, so a refused bill keeps both its entry and its link.
    // Callers must pass a bill that has a linked entry.
    if (auto c = ledger::ensure_document_changeable(conn, *bill.journal_entry_id, "bill " + bill.bill_number); !c)
        return c;
    auto rev = ledger::reverse_posted_entry(db, *bill.journal_entry_id, std::string(verb) + " Bill " + bill.bill_number);
    if (!rev) return fail(rev.error());
    return repo::clear_bill_journal_entry(conn, *bill.id);
}

// Posts the bill's entry and links it, only while it has no linked posting.
Status post_and_link(db::Database& db, db::Connection& conn, std::int64_t bill_id) {
    // The bill is read again because a caller may hold a copy from before the unlink, in which the
    // old link would still look current and stop the new posting.
    auto fresh = repo::load_bill(conn, bill_id);
    if (!fresh) return fail(fresh.error());
    if (fresh->journal_entry_id) return {};
    auto entry = post_built_entry(db, *fresh);
    if (!entry) return fail(entry.error());
    return repo::set_bill_journal_entry(conn, bill_id, *entry);
}

// The posting decision of an update, on the stored bill.
Status bring_posting_in_line(db::Database& db, db::Connection& conn, const models::Bill& stored) {
    // The outcome depends on whether an entry is linked and whether the bill should have one.
    // Linked but not wanted leads to a reversal, wanted but not linked to a posting, both to a
    // comparison, and neither changes nothing.
    const bool linked = stored.journal_entry_id.has_value();
    const bool has_amount = std::fabs(stored.total) > kNoAmount;
    if (linked && (stored.status == models::BillStatus::Void || !has_amount)) {
        auto payments = repo::count_bill_payments(conn, *stored.id);
        if (!payments) return fail(payments.error());
        // With payment rows on the bill, the entry stays posted and linked, and the update goes on
        // without an error.
        if (*payments > 0) return {};
        return reverse_and_unlink(db, conn, stored, "Reversal of");
    }
    if (stored.status == models::BillStatus::Void || !has_amount) return {};
    if (!linked) return post_and_link(db, conn, *stored.id);
    // This entry is built only for the comparison and is not saved. A new line description leaves
    // the posted entry alone, while a line moved to another account, or a total raised from 100.00
    // to 120.00, causes a reversal and a new posting.
    auto wanted = build_bill_entry(db, stored);
    if (!wanted) return fail(wanted.error());
    auto posted = ledger::load_journal_entry(db, *stored.journal_entry_id);
    if (!posted) return fail(posted.error());
    if (same_bill_posting(*wanted, *posted)) return {};
    // The unlink has to come first, since post_and_link does nothing while a link is set.
    if (auto r = reverse_and_unlink(db, conn, stored, "Reversal of"); !r) return r;
    return post_and_link(db, conn, *stored.id);
}

std::string bill_number_total_values(const std::string& number, double total) {
    json::Value v = json::Value::object();
    v.set("bill_number", json::Value(number));
    v.set("total", json::Value(total));
    return json::write(v);
}

std::string bill_status_total_values(models::BillStatus status, double total) {
    json::Value v = json::Value::object();
    v.set("status", json::Value(std::string(models::bill_status_word(status))));
    v.set("total", json::Value(total));
    return json::write(v);
}

}  // namespace

// Needs no database and stops at the first failure, so a bill with an empty number and no lines
// reports the number. Zero amounts pass. Of the writing functions here, save_new_bill and
// save_bill_changes call it; create_bill_tx and update_bill_tx do not.
Status validate_bill(const models::Bill& b) {
    if (auto r = require_non_empty(b.bill_number, "Bill number"); !r) return r;
    if (auto r = parse_calendar_date_field(b.bill_date, "Bill date"); !r) return r;
    if (auto r = parse_calendar_date_field(b.due_date, "Due date"); !r) return r;
    const std::pair<double, std::string_view> amounts[] = {{b.subtotal, "Subtotal"},
                                                           {b.tax_amount, "Tax amount"},
                                                           {b.total, "Total"},
                                                           {b.amount_paid, "Amount paid"},
                                                           {b.balance_due, "Balance due"}};
    for (const auto& [value, label] : amounts)
        if (value < 0) return fail(AppError::validation(std::string(label) + " cannot be negative"));
    if (b.line_items.empty()) return fail(AppError::validation("Bill must have at least one line item"));
    return {};
}

// Changes the bill passed in: a blank currency becomes the home currency, and a rate sent by the
// caller is overwritten. It must run before the posting, which converts the lines at this rate.
Status resolve_bill_exchange_rate(db::Database& db, models::Bill& bill) {
    const std::string home = settings::home_currency_code(db);
    if (util::trim_blanks(bill.currency_code).empty()) bill.currency_code = home;
    if (!settings::is_foreign_currency(bill.currency_code, home)) {
        bill.exchange_rate = 1.0;
        return {};
    }
    auto rate = ledger::exchange_rate_for_date(db, bill.currency_code, home, bill.bill_date);
    if (!rate)
        return fail(AppError::validation("No exchange rate on file for " + bill.currency_code + " to " + home + " on " +
                                         bill.bill_date + ". Add one under Settings → Currencies before entering a "
                                         "bill in " + bill.currency_code + "."));
    // The negated comparison also refuses NaN, which a test for rate <= 0.0 would let through.
    if (!(rate->rate > 0.0))
        return fail(AppError::validation("The " + bill.currency_code + " to " + home + " exchange rate on file is " +
                                         fmt::format("{}", rate->rate) + ", which cannot be used."));
    bill.exchange_rate = rate->rate;
    return {};
}

namespace detail {

Result<std::int64_t> insert_and_post_bill(db::Database& db, db::Connection& conn, const models::Bill& given,
                                          std::optional<std::string_view> import_key) {
    // From here on the result of checked_bill is used for the entry, the row and the stock alike,
    // so the three agree.
    auto checked = checked_bill(conn, given);
    if (!checked) return fail(checked.error());
    const models::Bill& bill = *checked;
    // A bill that posts is posted first, under the id its row then takes,
    // and the row goes in linked to its entry.
    repo::BillLink link;
    if (bill.status != models::BillStatus::Void && std::fabs(bill.total) > kNoAmount) {
        // The entry names the bill's id as its source, so the id must be known before the row
        // exists. Nothing may insert into bills between this call and insert_bill, or the entry
        // would point at another bill.
        auto next = db::next_autoincrement_id(conn, "bills");
        if (!next) return fail(AppError::from_sqlite(next.error()));
        models::Bill posted = bill;
        posted.id = *next;
        auto entry = post_built_entry(db, posted);
        if (!entry) return fail(entry.error());
        link = {*next, *entry};
    }
    // For a void bill or one without an amount the link is still empty, and the row goes in
    // unposted.
    auto id = repo::insert_bill(conn, bill, import_key, link);
    if (!id) return id;
    // The bill is stored as given: its stock follows from it without a read back.
    models::Bill stored = bill;
    stored.id = *id;
    // The copy does not carry the entry link, which the stock step does not read; it works from
    // the id, number, status, purchase order and lines.
    if (auto stock = sync_bill_stock(db, stored); !stock) return fail(stock.error());
    return id;
}

Status apply_bill_update(db::Database& db, db::Connection& conn, const models::Bill& given) {
    // The old status must be read before rewrite_bill replaces the row. An update may keep a bill
    // void or keep it ordinary, but may not cross between the two.
    auto before = repo::load_bill(conn, *given.id);
    if (!before) return fail(before.error());
    auto checked = checked_bill(conn, given);
    if (!checked) return fail(checked.error());
    const models::Bill& bill = *checked;
    const bool was_void = before->status == models::BillStatus::Void;
    const bool sent_void = bill.status == models::BillStatus::Void;
    if (was_void && !sent_void)
        return fail(AppError::validation("Bill " + before->bill_number +
                                         " is void and can't be made an ordinary bill again. Enter a new bill instead."));
    if (!was_void && sent_void)
        return fail(AppError::validation("Use Void to void bill " + before->bill_number +
                                         " — that reverses its posting and refunds its payments."));
    if (auto w = repo::rewrite_bill(conn, bill); !w) return w;
    // The posting is judged on the row as stored, with its entry link, rather than on what the
    // caller sent.
    auto stored = repo::load_bill(conn, *bill.id);
    if (!stored) return fail(stored.error());
    if (auto p = bring_posting_in_line(db, conn, *stored); !p) return p;
    if (auto s = sync_bill_stock(db, *bill.id); !s) return s;
    // Comes after the rewrite because a changed total alters what is owed: with 60.00 paid and no
    // credits, raising the total from 60.00 to 100.00 turns a paid bill into a partial one with
    // 40.00 due.
    return refresh_bill_balance(db, *bill.id);
}

}  // namespace detail

namespace {

Result<std::int64_t> create_bill_keyed(db::Database& db, models::Bill bill,
                                       std::optional<std::string_view> import_key) {
    const std::string date = bill.bill_date;
    // The lambda is called on the spot, so closed_period_first receives the date and a finished
    // result; the rate lookup and the transaction have already ended when it runs.
    return ledger::closed_period_first(db, date, "bill", [&]() -> Result<std::int64_t> {
        if (auto r = resolve_bill_exchange_rate(db, bill); !r) return fail(r.error());
        return db::with_transaction(
            db, [&](db::Connection& c) { return detail::insert_and_post_bill(db, c, bill, import_key); });
    }());
}

}  // namespace

// Does without the validate_bill checks and the audit row that save_new_bill adds; a caller that
// needs them must use that function or supply them itself.
Result<std::int64_t> create_bill_tx(db::Database& db, models::Bill bill) {
    return create_bill_keyed(db, std::move(bill), std::nullopt);
}

Result<std::int64_t> create_imported_bill_tx(db::Database& db, models::Bill bill, std::string_view import_key) {
    return create_bill_keyed(db, std::move(bill), import_key);
}

Status update_bill_tx(db::Database& db, models::Bill bill) {
    // Tested here because apply_bill_update dereferences the id straight away.
    if (!bill.id) return fail(AppError::validation("Bill ID required"));
    if (auto r = resolve_bill_exchange_rate(db, bill); !r) return r;
    return db::with_transaction(db, [&](db::Connection& c) { return detail::apply_bill_update(db, c, bill); });
}

namespace {

Status delete_bill_steps(db::Database& db, db::Connection& conn, const models::Bill& bill) {
    // Because a linked entry stops the deletion, the steps below never have to reverse a posting.
    // A bill of 0.00, which gets no entry, can pass.
    if (bill.journal_entry_id)
        return fail(AppError::business_rule("This bill is posted to your books and can't be deleted. Void it instead "
                                            "— that reverses its accounting entries."));
    // Marking the bill void is a step towards deleting it: sync_bill_stock reloads the bill, sees
    // the void status and takes its recorded quantities back to zero. This must happen while the
    // rows still exist for that reload.
    if (auto v = repo::mark_bill_void(conn, *bill.id); !v) return v;
    if (auto s = sync_bill_stock(db, *bill.id); !s) return s;
    return repo::delete_bill_rows(conn, *bill.id);
}

}  // namespace

Status delete_bill_tx(db::Database& db, std::int64_t bill_id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto bill = repo::load_bill(c, bill_id);
        if (!bill) return fail(bill.error());
        return delete_bill_steps(db, c, *bill);
    });
}

Status refresh_bill_balance(db::Database& db, std::int64_t bill_id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto bill = repo::load_bill(c, bill_id);
        if (!bill) return fail(bill.error());
        auto payments = repo::fetch_bill_payments(c, bill_id);
        if (!payments) return fail(payments.error());
        auto credits = repo::applied_credit_total(c, bill_id);
        if (!credits) return fail(credits.error());
        double paid = 0.0;
        for (const auto& p : *payments) paid += p.amount + p.discount_amount;
        const double amount_paid = round_cents(paid);
        const double balance_due = round_cents(bill->total - paid - *credits);
        // The order of the tests matters. Void is kept whatever the balance, and a balance of a
        // cent or less counts as paid before partial is considered, so a bill of 0.00 without
        // payments is paid, and so is an overpaid one.
        models::BillStatus status = models::BillStatus::Unpaid;
        if (bill->status == models::BillStatus::Void) status = models::BillStatus::Void;
        else if (balance_due <= 0.01) status = models::BillStatus::Paid;
        else if (*credits > 0.01 || amount_paid > 0.01) status = models::BillStatus::Partial;
        return repo::store_bill_balance(c, bill_id, amount_paid, balance_due, status);
    });
}

// Works from the stored row, so a change of status or lines must be written before this call. The
// overload below takes the bill as given and saves the read.
Status sync_bill_stock(db::Database& db, std::int64_t bill_id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto bill = repo::load_bill(c, bill_id);
        if (!bill) return fail(bill.error());
        return sync_bill_stock(db, *bill);
    });
}

Status sync_bill_stock(db::Database& db, const models::Bill& bill) {
    if (!bill.id) return fail(AppError::validation("Bill ID required"));
    const std::int64_t bill_id = *bill.id;
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        std::map<std::int64_t, double> target;
        // A void bill, or one tied to a purchase order, should hold no stock of its own. Its
        // products still enter the map with a target of 0, so that movements recorded earlier are
        // taken back.
        const bool keeps_stock = bill.status != models::BillStatus::Void && !bill.purchase_order_id;
        // Lines of the same product add up: quantities 3 and 2 give one target of 5. Lines without
        // a product are left out.
        for (const auto& l : bill.line_items)
            if (l.product_id) target[*l.product_id] += keeps_stock ? l.quantity : 0.0;
        auto recorded = rows::mapped(c.query_all(
            "SELECT product_id, SUM(quantity_change) FROM stock_adjustments WHERE reference_type = 'bill' "
            "AND reference_id = ?1 AND product_id IS NOT NULL GROUP BY product_id",
            [](const db::Stmt& st) -> DbResult<std::pair<std::int64_t, double>> {
                rows::RowReader r(st);
                std::pair<std::int64_t, double> out{r.integer(0), r.real(1)};
                return r.finish(out);
            },
            bill_id));
        if (!recorded) return fail(recorded.error());
        std::map<std::int64_t, double> so_far(recorded->begin(), recorded->end());
        // Adds a target of 0 for products that have movements but no line any more, so a removed
        // line gives its quantity back; targets already set are not touched.
        for (const auto& [product, qty] : so_far) target.try_emplace(product, 0.0);
        const std::string notes = "Bill " + bill.bill_number;
        for (const auto& [product, wanted] : target) {
            // With 5 wanted and 3 recorded, 2 is booked as a purchase; with 0 wanted and 5
            // recorded, -5 is booked as a purchase_reversal.
            const double diff = wanted - (so_far.contains(product) ? so_far[product] : 0.0);
            // Quantities are summed as doubles, so a tiny remainder must not create a movement.
            if (std::fabs(diff) <= 0.00005) continue;
            auto moved = items::adjust_product_stock(db, product, diff > 0 ? "purchase" : "purchase_reversal", diff,
                                                     std::string("bill"), bill_id, notes);
            if (!moved) return fail(moved.error());
        }
        return {};
    });
}

Result<models::Bill> load_bill(db::Database& db, std::int64_t bill_id) {
    // The guard keeps the connection locked until the function returns, and so for the whole
    // query.
    auto g = db::lock_connection(db);
    return repo::load_bill(g.conn(), bill_id);
}

Result<std::string> compute_next_bill_number(db::Database& db) {
    auto g = db::lock_connection(db);
    return repo::compute_next_bill_number(g.conn());
}

namespace {

// The filter's days as the queries compare them: real days "YYYY-MM-DD" or
// none, so that "2026-02-30" is refused in words rather than read as a text
// that matches no bill (and answers $0.00).
Status check_bill_filter_dates(const models::BillFilter& filter) {
    if (auto r = check_optional_read_date(filter.date_from, "From date"); !r) return r;
    return check_optional_read_date(filter.date_to, "To date");
}

}  // namespace

Result<std::vector<models::BillSummary>> list_bill_summaries(db::Database& db, const models::BillFilter& filter) {
    // A bad date is refused before the lock is taken and before a query runs.
    if (auto r = check_bill_filter_dates(filter); !r) return fail(r.error());
    auto g = db::lock_connection(db);
    return repo::list_bill_summaries(g.conn(), filter, dates::local_today());
}

Result<std::int64_t> count_bill_list(db::Database& db, const models::BillFilter& filter) {
    auto g = db::lock_connection(db);
    return repo::count_bills(g.conn(), filter, dates::local_today());
}

Result<models::BillListTotals> bill_list_totals(db::Database& db, const models::BillFilter& filter,
                                                std::string_view today) {
    // Here the caller supplies today's date, whereas the list and the count take it from
    // local_today.
    if (auto r = check_bill_filter_dates(filter); !r) return fail(r.error());
    auto g = db::lock_connection(db);
    return repo::bill_list_totals(g.conn(), filter, today);
}

Result<std::vector<models::BillPayment>> fetch_bill_payments(db::Database& db, std::int64_t bill_id) {
    auto g = db::lock_connection(db);
    return repo::fetch_bill_payments(g.conn(), bill_id);
}

Result<std::optional<std::pair<std::int64_t, std::string>>> bill_payment_vendor_label(db::Database& db,
                                                                                      std::int64_t payment_id) {
    // An empty optional inside a successful result means that no label was found, which is
    // different from a failed query.
    auto g = db::lock_connection(db);
    return repo::bill_payment_vendor_label(g.conn(), payment_id);
}

Result<std::int64_t> import_bill_tx(db::Database& db, std::int64_t vendor_id, const std::string& bill_date,
                                    const std::string& due_date, double amount,
                                    const std::optional<std::string>& reference_number,
                                    const std::optional<std::string>& memo,
                                    const std::vector<models::BillLineItem>& lines,
                                    const std::optional<std::string>& external_id) {
    // The number, the bill and the external reference share one transaction, so a failed reference
    // update also undoes the bill.
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        auto number = repo::compute_next_bill_number(c);
        if (!number) return fail(number.error());
        models::Bill b;
        b.bill_number = *number;
        b.vendor_id = vendor_id;
        // The blank code makes resolve_bill_exchange_rate fill in the home currency at a rate of
        // 1.0, so imported amounts are taken as home currency.
        b.currency_code.clear();
        b.bill_date = bill_date;
        b.due_date = due_date;
        // The amount is not checked against the lines here. The posting puts a gap above 0.005 on
        // its tax/other line: an amount of 110.00 with lines of 100.00 puts 10.00 there.
        b.subtotal = b.total = b.balance_due = amount;
        b.reference_number = reference_number;
        b.notes = memo;
        b.line_items = lines;
        auto id = create_bill_tx(db, std::move(b));
        if (!id) return id;
        if (external_id)
            if (auto w = rows::written(c.execute("UPDATE bills SET external_ref = ?1 WHERE id = ?2", *external_id, *id));
                !w)
                return fail(w.error());
        return id;
    });
}

Result<std::int64_t> save_new_bill(db::Database& db, models::Bill bill) {
    const std::string date = bill.bill_date;
    return ledger::closed_period_first(db, date, "bill", [&]() -> Result<std::int64_t> {
        // Runs before the rate lookup, so a malformed bill date is reported as such and not as a
        // missing rate.
        if (auto r = validate_bill(bill); !r) return fail(r.error());
        if (auto r = resolve_bill_exchange_rate(db, bill); !r) return fail(r.error());
        // The audit row is written in the same transaction as the bill, but its result is
        // discarded, so an error returned by the log does not fail the save.
        return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
            auto id = detail::insert_and_post_bill(db, c, bill);
            if (!id) return id;
            (void)ledger::write_audit_log(db, kBillTable, *id, ledger::kAuditInsert, std::nullopt,
                                          bill_number_total_values(bill.bill_number, bill.total));
            return id;
        });
    }());
}

Status save_bill_changes(db::Database& db, models::Bill bill) {
    const std::string date = bill.bill_date;
    return ledger::closed_period_first(db, date, "bill", [&]() -> Status {
        if (auto r = validate_bill(bill); !r) return r;
        // Must precede the transaction, which dereferences the id to read the old values.
        if (!bill.id) return fail(AppError::validation("Bill ID required"));
        if (auto r = resolve_bill_exchange_rate(db, bill); !r) return r;
        return db::with_transaction(db, [&](db::Connection& c) -> Status {
            // A failed load is not reported at this point: the old values stay empty, and
            // apply_bill_update, which loads the bill again, returns the error.
            auto before = repo::load_bill(c, *bill.id);
            const std::string old_values =
                before ? bill_status_total_values(before->status, before->total) : std::string();
            if (auto u = detail::apply_bill_update(db, c, bill); !u) return u;
            (void)ledger::write_audit_log(db, kBillTable, *bill.id, ledger::kAuditUpdate, old_values,
                                          bill_status_total_values(bill.status, bill.total));
            return {};
        });
    }());
}

Status remove_bill(db::Database& db, std::int64_t bill_id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Loaded before the deletion because the link test needs it and because the audit row
        // names the number and total, which cannot be read once the rows are gone.
        auto bill = repo::load_bill(c, bill_id);
        if (!bill) return fail(bill.error());
        if (auto d = delete_bill_steps(db, c, *bill); !d) return d;
        (void)ledger::write_audit_log(db, kBillTable, bill_id, ledger::kAuditDelete,
                                      bill_number_total_values(bill->bill_number, bill->total), std::nullopt);
        return {};
    });
}

}  // namespace qv::purchases
