/*
 * Works out what the tracked stock was worth on a day, compares it with the ledger balance of the
 * inventory account and books the gap. Both public functions check the date and then share
 * value_on, which rolls quantities back in SQL, prices them in add_lines, reads the balance and
 * the last valuation date, and finally asks blocking_reason whether the day may be posted. The
 * posting runs that computation inside its own transaction, so the figures it books are the ones
 * it has just read.
 */
#include "services/items/inventory_valuation.hpp"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "db/posted_lines.hpp"
#include "models/items/inventory_valuation.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/items/item_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/ledger/posting.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace qv::items {

namespace {

constexpr std::string_view kInventoryNumber = "1200";
constexpr std::string_view kCostOfGoodsNumber = "5000";
// Written on the entry by valuation_entry and searched for by value_on. The two must agree, or
// earlier valuations would no longer be found and would stop blocking earlier dates.
constexpr std::string_view kSourceType = "inventory_valuation";
constexpr double kZeroQuantity = 1e-9;
// The difference is already rounded to cents, so it is either about 0 or at least 0.01 in size;
// half a cent separates the two despite binary rounding.
constexpr double kHalfCent = 0.005;

// Quantities now, rolled back by every movement that takes effect after ?1.
// The movements are summed in one grouped pass in table order (each document
// date looked up by its primary key), then joined to the tracked products.
// The first condition only skips work: a movement dated by its time stamp
// whose local day is after ?1 has a UTC time stamp after ?1 00:00 (no zone is
// 24 hours ahead), so the time stamps of older manual movements need no
// conversion. NOT INDEXED: walking the product index would visit the table's rows in
// random order, several times slower on a long history than one straight
// scan with a small grouping tree.
constexpr std::string_view kProductsSql =
    "WITH later AS ("
    "SELECT sa.product_id, SUM(sa.quantity_change) AS moved FROM stock_adjustments sa NOT INDEXED "
    "WHERE (sa.adjustment_type IN ('sale', 'purchase', 'return', 'vendor_return', 'invoice_edit') "
    "OR sa.adjusted_at > ?1) AND COALESCE(CASE WHEN sa.adjustment_type IN ('sale', 'purchase', 'return', 'vendor_return', "
    "'invoice_edit') THEN CASE sa.reference_type "
    "WHEN 'invoice' THEN (SELECT invoice_date FROM invoices WHERE id = sa.reference_id) "
    "WHEN 'sales_receipt' THEN (SELECT receipt_date FROM sales_receipts WHERE id = sa.reference_id) "
    "WHEN 'bill' THEN (SELECT bill_date FROM bills WHERE id = sa.reference_id) "
    "WHEN 'customer_credit' THEN (SELECT credit_date FROM customer_credits WHERE id = sa.reference_id) "
    "WHEN 'vendor_credit' THEN (SELECT credit_date FROM vendor_credits WHERE id = sa.reference_id) "
    "END END, date(sa.adjusted_at, 'localtime')) > ?1 "
    "GROUP BY sa.product_id) "
    "SELECT p.id, p.sku, p.name, COALESCE(p.cost_price, 0), "
    "COALESCE(p.quantity_on_hand, 0) - COALESCE(later.moved, 0) AS qty "
    "FROM products p LEFT JOIN later ON later.product_id = p.id "
    "WHERE p.track_inventory = 1 ORDER BY p.name COLLATE NOCASE, p.id";

AppError valuation_db_error(const DbError& e) { return AppError::from_sqlite(e); }

std::string negative_warning(const std::string& name, double qty) {
    return name + " shows " + fmt::format("{}", qty) +
           " on hand \u2014 more was sold than was recorded coming in. Count it and adjust the stock, then value "
           "again.";
}

std::string no_cost_warning(const std::string& name) {
    return name + " has no cost set, so it's valued at nothing. Set its cost on the product.";
}

// Lines, total and warnings from the tracked products' rows.
void add_lines(models::InventoryValuation& v, const std::vector<repo::ValuationProduct>& products) {
    // Adds the rounded line values, so the total agrees with the lines as shown. Three lines of
    // 0.4 at 1.01 are 0.40 each and give 1.20, where the unrounded products would add up to 1.212
    // and give 1.21.
    double sum = 0.0;
    for (const auto& p : products) {
        // Rolling back fractional movements can leave a residue near 1e-17 instead of 0; without
        // this test it would appear as a line, and a negative one would raise a warning.
        if (std::fabs(p.quantity) < kZeroQuantity) continue;
        // A product gets at most one warning: a negative quantity hides a missing cost. The line
        // is added in either case, so -2 on hand at 5.00 lowers the total by 10.00.
        if (p.quantity < 0) v.warnings.push_back(negative_warning(p.name, p.quantity));
        else if (p.unit_cost <= 0) v.warnings.push_back(no_cost_warning(p.name));
        models::InventoryValuationLine line;
        line.product_id = p.id;
        line.sku = p.sku;
        line.name = p.name;
        line.quantity = p.quantity;
        line.unit_cost = p.unit_cost;
        line.value = round_cents(p.unit_cost * p.quantity);
        sum += line.value;
        v.lines.push_back(std::move(line));
    }
    v.total_value = round_cents(sum);
}

std::optional<std::string> blocking_reason(db::Connection& c, const models::InventoryValuation& v) {
    // Dates in the form YYYY-MM-DD sort as text in calendar order. The comparison is strict: after
    // a valuation on 2024-03-31 the same day may be valued again, but 2024-03-30 is blocked. This
    // reason wins when the period is closed as well.
    if (v.last_valued_on && v.as_of_date < *v.last_valued_on)
        return "Inventory was last valued on " + *v.last_valued_on +
               ". Value it on that day or later \u2014 an earlier valuation would change that one's figures.";
    const auto closed = ledger::load_period_closed_through(c);
    if (ledger::date_is_closed(v.as_of_date, closed))
        return "The books are closed through " + *closed + ". Choose a later date, or reopen the period.";
    return std::nullopt;
}

// The valuation on the caller's hold of the connection (the date checked).
Result<models::InventoryValuation> value_on(db::Database& db, std::string_view as_of_date) {
    auto account = ledger::find_default_account_id(db, kInventoryNumber);
    if (!account) return fail(account.error());
    auto g = db::lock_connection(db);
    // The hold must outlive c, which refers to the connection inside it; all reads below run under
    // this one hold.
    db::Connection& c = g.conn();

    models::InventoryValuation v;
    v.as_of_date = std::string(as_of_date);
    auto products = c.query_all(kProductsSql, repo::read_valuation_product_row, as_of_date);
    if (!products) return fail(valuation_db_error(products.error()));
    add_lines(v, *products);

    auto label = c.query_row("SELECT account_number, name FROM accounts WHERE id = ?1",
                             [](db::Stmt& st) { return st.get_text(0) + " " + st.get_text(1); }, *account);
    if (!label) return fail(valuation_db_error(label.error()));
    v.inventory_account = std::move(*label);

    // Debits less credits, so stock carried as an asset is positive. Earlier valuation entries
    // count too, which makes a repeat harmless: with stock worth 1250.00 and a balance of 1200.00
    // the first post debits 50.00, and the next computation finds 1250.00 on both sides.
    auto balance = c.query_row(
        "SELECT COALESCE(SUM(l.debit_amount - l.credit_amount), 0) FROM journal_entry_lines l "
        "JOIN journal_entries je ON je.id = l.journal_entry_id "
        "WHERE l.account_id = ?1 AND " QV_SQL_ENTRY_POSTED(je) " AND je.entry_date <= ?2",
        [](db::Stmt& st) { return st.get_double(0); }, *account, as_of_date);
    if (!balance) return fail(valuation_db_error(balance.error()));
    v.ledger_balance = round_cents(*balance);

    // MAX over no rows still gives one row holding NULL, hence the optional text: no earlier
    // valuation is none, not an error.
    auto last = c.query_row("SELECT MAX(entry_date) FROM journal_entries WHERE source_type = ?1",
                            [](db::Stmt& st) { return st.get_optional_text(0); }, kSourceType);
    if (!last) return fail(valuation_db_error(last.error()));
    v.last_valued_on = std::move(*last);

    // Rounded again because subtracting two cent amounts in binary can leave a tiny remainder.
    v.difference = round_cents(v.total_value - v.ledger_balance);
    // Needs as_of_date and last_valued_on filled in, so it comes last.
    v.blocked = blocking_reason(c, v);
    return v;
}

Status check_date(std::string_view as_of_date) {
    // The queries and blocking_reason compare the date as text, so anything but a real date has to
    // stop here.
    if (!dates::parse_civil_date(as_of_date))
        return fail(AppError::validation("Choose the date to value the inventory on."));
    return {};
}

models::JournalEntryLine entry_line(std::int64_t account, double debit, double credit, const std::string& memo,
                                    std::int32_t order) {
    models::JournalEntryLine l;
    l.account_id = account;
    l.debit_amount = debit;
    l.credit_amount = credit;
    l.description = memo;
    l.line_order = order;
    return l;
}

models::JournalEntry valuation_entry(const models::InventoryValuation& v, std::int64_t inventory,
                                     std::int64_t cost_of_goods) {
    const std::string memo = fmt::format("Inventory valued at {:.2f} on {} (the books carried {:.2f})",
                                         v.total_value, v.as_of_date, v.ledger_balance);
    // The sign picks the sides, and both lines carry the same positive amount, so the entry
    // balances. For 50.00 inventory is debited and cost of goods credited; for -30.00 inventory is
    // credited 30.00 and cost of goods debited 30.00. The caller has already turned away a zero
    // difference.
    const double d = v.difference;
    models::JournalEntry e;
    e.entry_date = v.as_of_date;  // entry_number drawn by the posting ("INV-")
    e.description = memo;
    e.source_type = std::string(kSourceType);
    e.is_posted = true;
    e.is_adjusting = true;
    e.lines.push_back(entry_line(inventory, d > 0 ? d : 0.0, d > 0 ? 0.0 : -d, memo, 0));
    e.lines.push_back(entry_line(cost_of_goods, d > 0 ? 0.0 : -d, d > 0 ? d : 0.0, memo, 1));
    return e;
}

}  // namespace

Result<models::InventoryValuation> compute_inventory_valuation(db::Database& db, std::string_view as_of_date) {
    if (auto s = check_date(as_of_date); !s) return fail(s.error());
    // A blocked day is still a successful result here, with the reason in the blocked field; only
    // the posting turns it into an error.
    return value_on(db, as_of_date);
}

Result<std::optional<std::int64_t>> post_inventory_valuation_entry(db::Database& db, std::string_view as_of_date) {
    if (auto s = check_date(as_of_date); !s) return fail(s.error());
    return db::with_transaction(db, [&]() -> Result<std::optional<std::int64_t>> {
        auto v = value_on(db, as_of_date);
        if (!v) return fail(v.error());
        if (v->blocked) return fail(AppError::business_rule(*v->blocked));
        // An empty optional is success with nothing booked, which callers must tell apart from a
        // failure.
        if (std::fabs(v->difference) < kHalfCent) return std::optional<std::int64_t>{};
        // The accounts to post to are looked up only after the refusals and the zero test, so a
        // day that books nothing never reaches these calls.
        auto inventory = ledger::account_id_for_default_number(db, kInventoryNumber);
        if (!inventory) return fail(inventory.error());
        auto cost_of_goods = ledger::account_id_for_default_number(db, kCostOfGoodsNumber);
        if (!cost_of_goods) return fail(cost_of_goods.error());
        auto id = ledger::post_new_journal_entry(db, valuation_entry(*v, *inventory, *cost_of_goods),
                                                 ledger::PostOptions{.generated_number_prefix = "INV-"});
        if (!id) return fail(id.error());
        return std::optional<std::int64_t>(*id);
    });
}

}  // namespace qv::items
