// The kept receipt totals against a fresh fill and against a plain reading of
// the invoices, their lines and payments: random books edited row by row in
// plain SQL (as another program could write them), edits that must move
// nothing, rolled-back edits, and the tables remade at open.
#include "db/receipt_totals.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "db/connection.hpp"
#include "support/company_db.hpp"

namespace qv::db {
namespace {

// One row of a totals table (or of a reading shaped like one). The rest is
// compared to 1e-9, plus 1e-15 of the size of its parts where the plain
// reading knows it (another order of the same arithmetic moves an amount of
// millions by a few units in its last place, which its rest then carries);
// everything else exactly.
struct KeptReceiptRow {
    std::string key;  // date or month, kind, ref, location, cents and part count
    double rest = 0;
    double size = 0;  // the sum of its parts' magnitudes (0: not known)
};

std::string receipt_row_key(const std::string& when, std::int64_t kind, std::int64_t ref, std::int64_t location,
                            std::int64_t cents, std::int64_t parts) {
    return fmt::format("{} {} {} {} {} {}", when, kind, ref, location, cents, parts);
}

// Rows of `sql`, which selects date or month, income_kind, income_ref,
// location_key, amount_cents, part_count, amount_rest in key order.
std::vector<KeptReceiptRow> kept_receipt_rows(Connection& c, const std::string& sql) {
    auto rows = c.query_all(sql, [](Stmt& s) {
        KeptReceiptRow r;
        for (int i = 0; i < 6; ++i)
            r.key += (i ? " " : "") + (s.is_null(i) ? std::string("NULL") : i == 0 ? s.get_text(0)
                                                                                    : std::to_string(s.get_int64(i)));
        r.rest = s.get_double(6);
        return r;
    });
    EXPECT_TRUE(rows) << sql << ": " << (rows ? "" : rows.error().message);
    return rows ? *rows : std::vector<KeptReceiptRow>{};
}

std::string kept_receipt_text(const std::vector<KeptReceiptRow>& rows) {
    std::string s;
    for (const auto& r : rows) s += r.key + "\n";
    return s;
}

void expect_same_receipt_rows(const std::vector<KeptReceiptRow>& got, const std::vector<KeptReceiptRow>& want,
                              const std::string& what) {
    ASSERT_EQ(kept_receipt_text(got), kept_receipt_text(want)) << what;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i].rest, want[i].rest, 1e-9 + 1e-15 * std::max(got[i].size, want[i].size))
            << what << ": " << got[i].key;
}

const char* const kReceiptKeptDay =
    "SELECT receipt_date, income_kind, income_ref, location_key, amount_cents, part_count, amount_rest "
    "FROM qv_perf_receipt_day_totals ORDER BY 1, 2, 3, 4";
const char* const kReceiptKeptMonth =
    "SELECT month, income_kind, income_ref, location_key, amount_cents, part_count, amount_rest "
    "FROM qv_perf_receipt_month_totals ORDER BY 1, 2, 3, 4";
const char* const kReceiptDaysByMonth =
    "SELECT substr(receipt_date, 1, 7), income_kind, income_ref, location_key, SUM(amount_cents), "
    "SUM(part_count), TOTAL(amount_rest) FROM qv_perf_receipt_day_totals GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4";

// Both kept tables as they stand.
struct ReceiptSnapshot {
    std::vector<KeptReceiptRow> day, month;
};
ReceiptSnapshot receipt_snapshot(Connection& c) {
    return {kept_receipt_rows(c, kReceiptKeptDay), kept_receipt_rows(c, kReceiptKeptMonth)};
}
void expect_same_receipt_snapshot(const ReceiptSnapshot& got, const ReceiptSnapshot& want, const std::string& what) {
    expect_same_receipt_rows(got.day, want.day, what + ": days");
    expect_same_receipt_rows(got.month, want.month, what + ": months");
}

// An amount in whole cents as SQLite's CAST(ROUND(x * 100) AS INTEGER) gives
// it: halves away from zero.
std::int64_t receipt_cents_of(double x) {
    const double c = x * 100;
    return c >= 0 ? static_cast<std::int64_t>(c + 0.5) : -static_cast<std::int64_t>(-c + 0.5);
}

// What counts as over half a cent.
bool over_half_cent(double x) { return x > 0.005; }

// The receipts read plainly from the invoices, their lines and payments by
// the rule of db/receipt_totals.hpp, grouped by day (`by_month` false) or
// month. Each receipt is spread into parts here, one by one; a part brings
// its amount's whole cents and what it has beyond them, and counts once.
std::vector<KeptReceiptRow> plain_receipt_rows(Connection& c, bool by_month) {
    struct Invoice {
        std::int64_t id = 0;
        std::string date;
        bool settles = false;  // status NOT IN ('void', 'draft'): a NULL status settles nothing
        double subtotal = 0, discount = 0, total = 0, paid = 0, freight = 0, late_fee = 0;
    };
    const auto num = [](Stmt& s, int i) { return s.is_null(i) ? 0.0 : s.get_double(i); };
    auto invoices = c.query_all(
        "SELECT id, invoice_date, status, subtotal, discount_amount, total, amount_paid, freight_amount, "
        "late_fee_amount FROM invoices ORDER BY id",
        [&](Stmt& s) {
            Invoice v;
            v.id = s.get_int64(0);
            v.date = s.get_text(1);
            const auto status = s.get_optional_text(2);
            v.settles = status && *status != "void" && *status != "draft";
            v.subtotal = num(s, 3);
            v.discount = num(s, 4);
            v.total = num(s, 5);
            v.paid = num(s, 6);
            v.freight = num(s, 7);
            v.late_fee = num(s, 8);
            return v;
        });
    EXPECT_TRUE(invoices);

    // Line groups of each invoice: what names their income, and location.
    using Group = std::tuple<std::int64_t, std::int64_t, std::int64_t>;  // kind, ref, location_key
    std::map<std::int64_t, std::map<Group, double>> groups;
    auto lines = c.query_all(
        "SELECT invoice_id, service_id, product_id, location_id, line_total, tax_amount FROM invoice_line_items "
        "ORDER BY id",
        [&](Stmt& s) {
            const std::int64_t kind = !s.is_null(1) ? 1 : !s.is_null(2) ? 2 : 0;
            const std::int64_t ref = kind == 1 ? s.get_int64(1) : kind == 2 ? s.get_int64(2) : 0;
            const std::int64_t location = s.is_null(3) ? -1 : s.get_int64(3);
            groups[s.get_int64(0)][{kind, ref, location}] += num(s, 4) - num(s, 5);
            return 0;
        });
    EXPECT_TRUE(lines);

    struct Payment {
        std::int64_t invoice_id = 0;
        std::string date;
        double amount = 0;
    };
    auto payments = c.query_all("SELECT invoice_id, payment_date, amount FROM payments ORDER BY id", [](Stmt& s) {
        return Payment{s.get_int64(0), s.get_text(1), s.get_double(2)};
    });
    EXPECT_TRUE(payments);
    std::map<std::int64_t, double> paid_by_rows;
    auto sums = c.query_all("SELECT invoice_id, TOTAL(amount) FROM payments GROUP BY invoice_id", [&](Stmt& s) {
        paid_by_rows[s.get_int64(0)] = s.get_double(1);
        return 0;
    });
    EXPECT_TRUE(sums);
    std::map<std::int64_t, std::vector<const Payment*>> payments_of;
    if (payments)
        for (const auto& p : *payments) payments_of[p.invoice_id].push_back(&p);

    struct Sum {
        std::int64_t cents = 0;
        double rest = 0;
        std::int64_t parts = 0;
        double size = 0;
    };
    std::map<std::tuple<std::string, std::int64_t, std::int64_t, std::int64_t>, Sum> out;
    const auto add_part = [&](const std::string& date, std::int64_t kind, std::int64_t ref, std::int64_t location,
                              double amount) {
        auto& sum = out[{by_month ? date.substr(0, 7) : date, kind, ref, location}];
        const std::int64_t cents = receipt_cents_of(amount);
        sum.cents += cents;
        sum.rest += amount - static_cast<double>(cents) / 100.0;
        ++sum.parts;
        sum.size += std::fabs(amount);
    };

    for (const auto& v : invoices ? *invoices : std::vector<Invoice>{}) {
        if (!over_half_cent(v.total)) continue;
        struct Receipt {
            std::string date;
            double amount;
            bool without_rows;
        };
        std::vector<Receipt> receipts;
        for (const Payment* p : payments_of[v.id]) receipts.push_back({p->date, p->amount, false});
        const double unrecorded = v.paid - paid_by_rows[v.id];
        if (v.settles && over_half_cent(unrecorded)) receipts.push_back({v.date, unrecorded, true});

        const auto& gs = groups[v.id];
        double all_groups = 0;
        for (const auto& [g, sum] : gs) all_groups += sum;
        const bool to_sales = gs.empty() || std::fabs(all_groups) <= 0.005;
        for (const auto& r : receipts) {
            const double goods = std::max(v.subtotal - v.discount, 0.0) * r.amount / v.total;
            if (to_sales) {
                add_part(r.date, 0, 0, -1, goods);
            } else {
                for (const auto& [g, sum] : gs)
                    add_part(r.date, std::get<0>(g), std::get<1>(g), std::get<2>(g), sum / all_groups * goods);
            }
            if (std::fabs(v.freight) > 0.005) add_part(r.date, 3, 0, -1, v.freight * r.amount / v.total);
            if (std::fabs(v.late_fee) > 0.005) add_part(r.date, 4, 0, -1, r.amount * v.late_fee / v.total);
            if (r.without_rows) add_part(v.date, 9, 0, -1, 0.0);
        }
    }

    std::vector<KeptReceiptRow> rows;
    for (const auto& [k, sum] : out)
        rows.push_back({receipt_row_key(std::get<0>(k), std::get<1>(k), std::get<2>(k), std::get<3>(k), sum.cents,
                                        sum.parts),
                        sum.rest, sum.size});
    return rows;
}

// Both kept tables must equal what rebuild_receipt_totals makes (run in a
// savepoint that is then undone, so it works inside a transaction too) and
// the plain reading of the invoices; the months must be the days summed; no
// row may hold no part; the scratch and step tables must be empty. The
// number of day rows.
std::size_t expect_receipt_totals_true(Connection& c, const std::string& what) {
    EXPECT_TRUE(receipt_totals_ready(c)) << what;
    const auto kept = receipt_snapshot(c);
    EXPECT_TRUE(c.exec_batch("SAVEPOINT receipt_fill"));
    EXPECT_TRUE(rebuild_receipt_totals(c)) << what;
    const auto fill = receipt_snapshot(c);
    EXPECT_TRUE(c.exec_batch("ROLLBACK TO receipt_fill; RELEASE receipt_fill"));
    expect_same_receipt_snapshot(kept, fill, what + " against a fresh fill");
    expect_same_receipt_rows(kept.day, plain_receipt_rows(c, false), what + ": days against the invoices");
    expect_same_receipt_rows(kept.month, plain_receipt_rows(c, true), what + ": months against the invoices");
    expect_same_receipt_rows(kept.month, kept_receipt_rows(c, kReceiptDaysByMonth), what + ": months against the days");
    auto odd = c.query_row("SELECT (SELECT COUNT(*) FROM qv_perf_receipt_day_totals WHERE part_count <= 0) + "
                           "(SELECT COUNT(*) FROM qv_perf_receipt_month_totals WHERE part_count <= 0)",
                           [](Stmt& s) { return s.get_int64(0); });
    EXPECT_TRUE(odd && *odd == 0) << what << ": rows without parts";
    auto passing = c.query_row("SELECT (SELECT COUNT(*) FROM qv_perf_receipt_scratch) + "
                               "(SELECT COUNT(*) FROM qv_perf_receipt_step)",
                               [](Stmt& s) { return s.get_int64(0); });
    EXPECT_TRUE(passing && *passing == 0) << what << ": rows left in the scratch or step table";
    return kept.day.size();
}

// A random book of invoices in a company, written and edited row by row
// through `c`: three services and three products (with and without an
// income account), three locations, dates over three years with month ends.
class ReceiptBook {
public:
    ReceiptBook(Connection& c, unsigned seed) : c_(c), rng_(seed) {
        for (const char* n : {"4000", "4100", "4200"}) {
            auto id = c_.query_row("SELECT id FROM accounts WHERE account_number = ?1",
                                   [](Stmt& s) { return s.get_int64(0); }, std::string(n));
            EXPECT_TRUE(id) << n;
            accounts_.push_back(id ? *id : 0);
        }
        const std::string a = std::to_string(accounts_[0]), b = std::to_string(accounts_[1]),
                          o = std::to_string(accounts_[2]);
        EXPECT_TRUE(c_.exec_batch(
            "INSERT OR IGNORE INTO locations (id, name) VALUES (1, 'North'), (2, 'South'), (3, 'East');"
            "INSERT OR IGNORE INTO customers (id, customer_number, company_name) VALUES (1, 'K-1', 'Alder'), "
            "(2, 'K-2', 'Birch');"
            "INSERT OR IGNORE INTO services (id, code, name, income_account_id) VALUES (1, 'S-1', 'Design', " + b +
            "), (2, 'S-2', 'Support', " + a + "), (3, 'S-3', 'Setup', NULL);"
            "INSERT OR IGNORE INTO products (id, sku, name, income_account_id) VALUES (1, 'P-1', 'Widget', " + a +
            "), (2, 'P-2', 'Gadget', NULL), (3, 'P-3', 'Gizmo', " + o + ")"));
    }

    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }

    // The id of a random row of `table` matching `where` (0 when none).
    std::int64_t pick_id(const std::string& table, const std::string& where = "1") {
        auto id = c_.query_row("SELECT COALESCE((SELECT id FROM " + table + " WHERE " + where +
                                   " ORDER BY id LIMIT 1 OFFSET ?1 % MAX(1, (SELECT COUNT(*) FROM " + table +
                                   " WHERE " + where + "))), 0)",
                               [](Stmt& s) { return s.get_int64(0); }, static_cast<std::int64_t>(pick(100000)));
        return id ? *id : 0;
    }

    // Whole cents now and then with a part beyond the cent (4 mils, so that
    // no sum lands on a half cent); up to 500.
    double money() { return static_cast<double>(1 + pick(50000)) / 100.0 + (pick(4) == 0 ? 0.004 : 0.0); }
    // Mostly money; at times NULL, 0 or below 0.
    std::optional<double> amount() {
        switch (pick(12)) {
            case 0: return std::nullopt;
            case 1: return 0.0;
            case 2: return -money();
            default: return money();
        }
    }
    // Mostly 0; else an amount.
    std::optional<double> seldom() { return pick(3) ? std::optional<double>(0.0) : amount(); }
    // Over half a cent mostly; at times 0, NULL, just under or over half a
    // cent, or below 0.
    std::optional<double> total() {
        switch (pick(14)) {
            case 0: return 0.0;
            case 1: return std::nullopt;
            case 2: return 0.004;
            case 3: return 0.006;
            case 4: return -money();
            default: return 1.0 + money();
        }
    }
    std::optional<std::string> status() {
        const char* const statuses[] = {"void", "draft", "sent", "sent", "paid", "partial", "overdue", nullptr};
        const char* s = statuses[pick(std::size(statuses))];
        return s ? std::optional<std::string>(s) : std::nullopt;
    }
    std::optional<std::int64_t> location() {
        const auto k = pick(4);
        return k == 0 ? std::nullopt : std::optional<std::int64_t>(k);
    }
    std::optional<std::int64_t> service() {
        return pick(2) ? std::nullopt : std::optional<std::int64_t>(1 + pick(3));
    }
    std::optional<std::int64_t> product() {
        return pick(2) ? std::nullopt : std::optional<std::int64_t>(1 + pick(3));
    }
    // Days of 2023 to 2025: the first, the last of the month, or any.
    std::string date() {
        const int year = 2023 + static_cast<int>(pick(3)), month = 1 + static_cast<int>(pick(12));
        const int days[] = {31, year % 4 == 0 ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const auto k = pick(4);
        const int day = k == 0 ? 1 : k == 1 ? days[month - 1] : 1 + static_cast<int>(pick(28));
        return fmt::format("{:04}-{:02}-{:02}", year, month, day);
    }

    void add_line(std::int64_t invoice) {
        (void)c_.execute("INSERT INTO invoice_line_items (invoice_id, description, service_id, product_id, "
                         "location_id, line_total, tax_amount) VALUES (?1, 'Line', ?2, ?3, ?4, ?5, ?6)",
                         invoice, service(), product(), location(), amount(), seldom());
    }
    void add_payment(std::int64_t invoice) {
        (void)c_.execute("INSERT INTO payments (invoice_id, payment_date, amount) VALUES (?1, ?2, ?3)", invoice,
                         date(), pick(15) ? money() : pick(2) ? 0.0 : -money());
    }

    // An invoice with 0-4 lines and 0-3 payments; amount_paid mostly the
    // payments' sum, at times more (a settlement without payment rows), or
    // anything.
    void add_invoice(std::optional<std::int64_t> id = std::nullopt) {
        auto r = c_.execute("INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, "
                            "subtotal, discount_amount, total, amount_paid, freight_amount, late_fee_amount) "
                            "VALUES (?1, ?2, ?3, ?4, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                            id, "R-" + std::to_string(++number_), static_cast<std::int64_t>(1 + pick(2)), date(),
                            status(), amount(), seldom(), total(), pick(4) ? std::optional<double>(0.0) : amount(),
                            seldom().value_or(0.0), seldom());
        if (!r) return;  // refused while the set is damaged (see the reopen test)
        const std::int64_t invoice = c_.last_insert_rowid();
        for (std::size_t n = pick(5); n > 0; --n) add_line(invoice);
        for (std::size_t n = pick(4); n > 0; --n) add_payment(invoice);
        if (pick(3))
            (void)c_.execute("UPDATE invoices SET amount_paid = (SELECT TOTAL(amount) FROM payments WHERE invoice_id "
                             "= ?1) + ?2 WHERE id = ?1",
                             invoice, pick(3) ? 0.0 : money());
    }

    // Runs `sql` as one unit inside a savepoint; undone when a statement
    // fails. `defer_keys`: the foreign keys are checked at its end, when it
    // is a transaction of its own (else where they are broken it is refused,
    // so that the enclosing transaction can still commit).
    void in_savepoint(const std::string& sql, bool defer_keys = false) {
        const bool own = c_.autocommit();
        (void)c_.exec_batch("SAVEPOINT receipt_edit");
        if (defer_keys && own) (void)c_.exec_batch("PRAGMA defer_foreign_keys = ON");
        if (!c_.exec_batch(sql) || !c_.exec_batch("RELEASE receipt_edit"))  // RELEASE fails on a deferred key
            (void)c_.exec_batch("ROLLBACK TO receipt_edit; RELEASE receipt_edit");
    }
    // Runs `sql` with the foreign keys off (a no-op inside a transaction: the
    // keys then stay on and may refuse it).
    void without_keys(const std::string& sql) {
        (void)c_.exec_batch("PRAGMA foreign_keys = OFF");
        (void)c_.exec_batch(sql);
        (void)c_.exec_batch("PRAGMA foreign_keys = ON");
    }

    // One random edit written directly in SQL. A refused edit changes
    // nothing. True when the edit must leave both tables as they were.
    bool edit() {
        const std::int64_t payment = pick_id("payments"), line = pick_id("invoice_line_items"),
                           invoice = pick_id("invoices"), other = pick_id("invoices");
        const std::string p = std::to_string(payment), l = std::to_string(line), v = std::to_string(invoice);
        switch (pick(35)) {
            case 0:
            case 1: add_payment(invoice); break;
            case 2: (void)c_.execute("DELETE FROM payments WHERE id = ?1", payment); break;
            case 3:
                (void)c_.execute("UPDATE payments SET amount = ?2 WHERE id = ?1", payment, money());
                break;
            case 4:
                (void)c_.execute("UPDATE payments SET payment_date = ?2 WHERE id = ?1", payment, date());
                break;
            case 5:  // onto another invoice, or onto an id with no invoice
                if (pick(3))
                    (void)c_.execute("UPDATE payments SET invoice_id = ?2 WHERE id = ?1", payment, other);
                else
                    without_keys("UPDATE payments SET invoice_id = " + std::to_string(900000 + pick(3)) +
                                 " WHERE id = " + p);
                break;
            case 6:
                (void)c_.execute("UPDATE payments SET invoice_id = ?2, amount = ?3, payment_date = ?4 WHERE id = ?1",
                                 payment, other, money(), date());
                break;
            case 7:
            case 8: add_line(invoice); break;
            case 9: (void)c_.execute("DELETE FROM invoice_line_items WHERE id = ?1", line); break;
            case 10:
                (void)c_.execute("UPDATE invoice_line_items SET line_total = ?2 WHERE id = ?1", line, amount());
                break;
            case 11:
                (void)c_.execute("UPDATE invoice_line_items SET tax_amount = ?2 WHERE id = ?1", line, amount());
                break;
            case 12:  // at times an id with no service
                if (pick(4))
                    (void)c_.execute("UPDATE invoice_line_items SET service_id = ?2 WHERE id = ?1", line, service());
                else
                    without_keys("UPDATE invoice_line_items SET service_id = 77 WHERE id = " + l);
                break;
            case 13:
                (void)c_.execute("UPDATE invoice_line_items SET product_id = ?2 WHERE id = ?1", line, product());
                break;
            case 14:
                (void)c_.execute("UPDATE invoice_line_items SET location_id = ?2 WHERE id = ?1", line, location());
                break;
            case 15:
                (void)c_.execute("UPDATE invoice_line_items SET invoice_id = ?2 WHERE id = ?1", line, other);
                break;
            case 34: {  // the invoice's lines brought to within a few cents of 0 (at or beyond half a cent)
                const double offsets[] = {0.0, 0.004, -0.004, 0.02, -0.03};
                (void)c_.execute("UPDATE invoice_line_items SET line_total = COALESCE(tax_amount, 0) - (SELECT "
                                 "TOTAL(COALESCE(o.line_total, 0) - COALESCE(o.tax_amount, 0)) FROM invoice_line_items "
                                 "o WHERE o.invoice_id = invoice_line_items.invoice_id AND o.id <> invoice_line_items.id) "
                                 "+ ?2 WHERE id = ?1",
                                 line, offsets[pick(std::size(offsets))]);
                break;
            }
            case 16:  // several changes in one statement
                (void)c_.execute("UPDATE invoice_line_items SET line_total = tax_amount, tax_amount = line_total, "
                                 "location_id = NULL, service_id = product_id WHERE invoice_id = ?1",
                                 invoice);
                break;
            case 17:
                (void)c_.execute("UPDATE invoices SET subtotal = ?2, discount_amount = ?3 WHERE id = ?1", invoice,
                                 amount(), pick(3) ? seldom() : money());
                break;
            case 18:
                (void)c_.execute("UPDATE invoices SET freight_amount = ?2 WHERE id = ?1", invoice,
                                 pick(2) ? money() : seldom().value_or(0.0));
                break;
            case 19:
                (void)c_.execute("UPDATE invoices SET late_fee_amount = ?2 WHERE id = ?1", invoice,
                                 pick(2) ? amount() : seldom());
                break;
            case 20:
                (void)c_.execute("UPDATE invoices SET total = ?2 WHERE id = ?1", invoice, total());
                break;
            case 21:
                (void)c_.execute("UPDATE invoices SET status = ?2 WHERE id = ?1", invoice, status());
                break;
            case 22:
                (void)c_.execute("UPDATE invoices SET invoice_date = ?2 WHERE id = ?1", invoice, date());
                break;
            case 23:  // anything, or the payments' sum with or without more
                if (pick(2))
                    (void)c_.execute("UPDATE invoices SET amount_paid = ?2 WHERE id = ?1", invoice, amount());
                else
                    (void)c_.execute("UPDATE invoices SET amount_paid = (SELECT TOTAL(amount) FROM payments WHERE "
                                     "invoice_id = ?1) + ?2 WHERE id = ?1",
                                     invoice, pick(2) ? 0.0 : money());
                break;
            case 24:  // several changes in one statement
                (void)c_.execute("UPDATE invoices SET subtotal = total, total = subtotal, amount_paid = total, "
                                 "invoice_date = ?2, status = ?3 WHERE id = ?1",
                                 invoice, date(), status());
                break;
            case 25: {  // a new id: alone (its lines and payments left behind), or with them following
                const std::string to = std::to_string(700000 + number_++);
                if (pick(2))
                    without_keys("UPDATE invoices SET id = " + to + " WHERE id = " + v);
                else
                    in_savepoint("UPDATE invoices SET id = " + to + " WHERE id = " + v +
                                     "; UPDATE invoice_line_items SET invoice_id = " + to + " WHERE invoice_id = " + v +
                                     "; UPDATE payments SET invoice_id = " + to + " WHERE invoice_id = " + v,
                                 true);
                break;
            }
            case 26:
            case 27: add_invoice(); break;
            case 28: {  // by the cascade (refused under payments), its payments first, or leaving them behind
                const auto k = pick(3);
                if (k == 0) (void)c_.execute("DELETE FROM invoices WHERE id = ?1", invoice);
                else if (k == 1) in_savepoint("DELETE FROM payments WHERE invoice_id = " + v +
                                              "; DELETE FROM invoices WHERE id = " + v);
                else without_keys("DELETE FROM invoices WHERE id = " + v);
                break;
            }
            case 29: {  // an invoice written at last under payments or lines that name its id
                const std::int64_t missing = pick_id(
                    "(SELECT invoice_id AS id FROM payments UNION SELECT invoice_id FROM invoice_line_items)",
                    "id NOT IN (SELECT id FROM invoices)");
                if (missing) add_invoice(missing);
                break;
            }
            case 30:  // many invoices at once, in no column the rule reads
                if (pick(2)) (void)c_.exec_batch("UPDATE invoices SET status = 'overdue' WHERE status = 'sent'");
                else (void)c_.exec_batch("UPDATE invoices SET status = 'sent' WHERE status = 'overdue'");
                return true;
            case 31:  // and a payment and a line under ids taken already, which are left out
                (void)c_.execute("UPDATE invoices SET notes = ?2, due_date = ?3 WHERE id = ?1", invoice,
                                 "n" + std::to_string(number_), date());
                (void)c_.execute("INSERT OR IGNORE INTO payments (id, invoice_id, payment_date, amount) VALUES (?1, "
                                 "?2, '2024-06-30', 25)",
                                 payment, invoice);
                (void)c_.execute("INSERT OR IGNORE INTO invoice_line_items (id, invoice_id, description, line_total) "
                                 "VALUES (?1, ?2, 'Again', 25)",
                                 line, invoice);
                return true;
            case 32: {  // the income account is found when reading
                const auto k = pick(3);
                const auto account = pick(4) ? std::optional<std::int64_t>(accounts_[pick(accounts_.size())])
                                             : std::nullopt;
                if (k == 0)
                    (void)c_.execute("UPDATE services SET income_account_id = ?2 WHERE id = ?1",
                                     static_cast<std::int64_t>(1 + pick(3)), account);
                else if (k == 1)
                    (void)c_.execute("UPDATE products SET income_account_id = ?2 WHERE id = ?1",
                                     static_cast<std::int64_t>(1 + pick(3)), account);
                else
                    (void)c_.execute("UPDATE services SET name = name || '.' WHERE id = ?1",
                                     static_cast<std::int64_t>(1 + pick(3)));
                return true;
            }
            case 33:  // an income account removed under its services and products, rarely
                if (pick(4) == 0 && !accounts_.empty()) {
                    const std::size_t k = pick(accounts_.size());
                    without_keys("DELETE FROM accounts WHERE id = " + std::to_string(accounts_[k]));
                    accounts_.erase(accounts_.begin() + static_cast<std::ptrdiff_t>(k));
                }
                return true;
        }
        return false;
    }

private:
    Connection& c_;
    std::mt19937 rng_;
    std::vector<std::int64_t> accounts_;
    int number_ = 0;
};

class ReceiptTotalsProperty : public ::testing::TestWithParam<unsigned> {};

// Random books under random edits: after every edit both tables equal a
// fresh fill and the plain reading of the invoices, and an edit of nothing
// the rule reads leaves them as they were. Now and then a few edits run in a
// transaction that is rolled back (the tables are as before it), or in one
// that commits.
TEST_P(ReceiptTotalsProperty, KeptTablesEqualAFreshFillAndThePlainReading) {
    test::CompanyDb company;
    auto g = lock_connection(company.db());
    Connection& c = g.conn();
    ASSERT_TRUE(c.exec_batch("PRAGMA synchronous = OFF"));  // not under test; most edits are a commit of their own
    ReceiptBook book(c, GetParam());
    for (int i = 0; i < 30; ++i) book.add_invoice();
    std::size_t rows = expect_receipt_totals_true(c, "after the first invoices");
    ASSERT_GT(rows, 20u);
    int inert = 0;
    for (int step = 0; step < 200; ++step) {
        const std::string what = "seed " + std::to_string(GetParam()) + " step " + std::to_string(step);
        if (step % 25 == 24) {
            const auto before = receipt_snapshot(c);
            ASSERT_TRUE(c.exec_batch("BEGIN"));
            for (int k = 0; k < 4; ++k) book.edit();
            expect_receipt_totals_true(c, what + ", inside a transaction");
            ASSERT_TRUE(c.exec_batch("ROLLBACK"));
            expect_same_receipt_snapshot(receipt_snapshot(c), before, what + " after the rollback");
        } else if (step % 25 == 12) {
            ASSERT_TRUE(c.exec_batch("BEGIN"));
            for (int k = 0; k < 5; ++k) book.edit();
            auto committed = c.exec_batch("COMMIT");
            ASSERT_TRUE(committed) << committed.error().message;
        } else {
            const auto before = receipt_snapshot(c);
            if (book.edit()) {
                ++inert;
                expect_same_receipt_snapshot(receipt_snapshot(c), before, what + ", an edit that moves nothing");
            }
        }
        rows += expect_receipt_totals_true(c, what);
        if (HasFailure()) return;
    }
    EXPECT_GT(rows, 200u * 20u);  // the tables held receipts throughout
    EXPECT_GT(inert, 10);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ReceiptTotalsProperty, ::testing::Values(1u, 2u, 3u, 4u));

// Rows an INSERT's conflict clause leaves out (their id taken, a required
// value missing) move nothing, beside the rows the same statement writes.
// The invoice has a part of amount_paid without payment rows (80 paid, 30
// of it by a payment) and lines, which a new payment or line changes.
TEST(ReceiptTotals, RowsAConflictClauseLeavesOutMoveNothing) {
    test::CompanyDb company;
    auto g = lock_connection(company.db());
    Connection& c = g.conn();
    ASSERT_TRUE(c.exec_batch(
        "INSERT INTO customers (id, customer_number, company_name) VALUES (1, 'K-1', 'Alder');"
        "INSERT INTO locations (id, name) VALUES (1, 'North');"
        "INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, subtotal, total, "
        "amount_paid) VALUES (1, 'R-1', 1, '2024-03-10', '2024-04-10', 'partial', 100, 100, 80);"
        "INSERT INTO invoice_line_items (id, invoice_id, description, line_total, location_id) VALUES "
        "(1, 1, 'Design', 60, 1), (2, 1, 'Setup', 40, NULL);"
        "INSERT INTO payments (id, invoice_id, payment_date, amount) VALUES (1, 1, '2024-03-20', 30)"));
    expect_receipt_totals_true(c, "the first invoice");
    struct Case {
        const char* sql;
        std::int64_t written;
    };
    const Case cases[] = {
        {"INSERT OR IGNORE INTO payments (id, invoice_id, payment_date, amount) VALUES (1, 1, '2024-04-02', 12.5)", 0},
        {"INSERT OR IGNORE INTO payments (invoice_id, payment_date, amount) VALUES (1, NULL, 12.5)", 0},
        {"INSERT OR IGNORE INTO invoice_line_items (id, invoice_id, description, line_total) VALUES (2, 1, 'x', 25)",
         0},
        {"INSERT OR IGNORE INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, subtotal, "
         "total, amount_paid) VALUES (1, 'R-9', 1, '2024-05-01', '2024-05-01', 'paid', 50, 50, 50)",
         0},
        {"INSERT OR IGNORE INTO payments (id, invoice_id, payment_date, amount) VALUES (1, 1, '2024-05-05', 3), "
         "(7, 1, '2024-05-06', 4)",
         1},
        {"INSERT OR IGNORE INTO invoice_line_items (id, invoice_id, description, line_total, location_id) VALUES "
         "(1, 1, 'x', 5, NULL), (8, 1, 'More', 25, 1)",
         1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sql);
        const auto before = receipt_snapshot(c);
        ASSERT_TRUE(c.exec_batch(k.sql));
        EXPECT_EQ(c.changes(), k.written);
        if (k.written == 0) {
            expect_same_receipt_snapshot(receipt_snapshot(c), before, "left out");
        }
        expect_receipt_totals_true(c, k.sql);
    }
}

// Damage to the derived objects: the next open makes them again and fills
// the tables, invoices written meanwhile included.
TEST(ReceiptTotals, DamagedTablesAndTriggersAreRemadeAtOpen) {
    struct Damage {
        const char* sql;
        bool ready;  // what receipt_totals_ready says before the reopen
    };
    std::string drop_all;
    for (auto name : kReceiptTotalsObjects)
        drop_all += "DROP TABLE IF EXISTS " + std::string(name) + "; DROP TRIGGER IF EXISTS " + std::string(name) + ";";
    const Damage damages[] = {
        {drop_all.c_str(), false},
        {"DROP TRIGGER qv_perf_receipt_payment_added", false},
        {"DROP TRIGGER qv_perf_receipt_invoice_arrived", false},
        {"DROP TABLE qv_perf_receipt_month_totals", false},
        {"DROP TABLE qv_perf_receipt_step", false},
        // Same name, other text: present, but not the trigger this program makes.
        {"DROP TRIGGER qv_perf_receipt_line_added; CREATE TRIGGER qv_perf_receipt_line_added AFTER INSERT ON "
         "invoice_line_items BEGIN SELECT 1; END",
         true},
        // An earlier layout: a step table without the row it skips (its
        // trigger goes with the table it was on, and every trigger that names
        // the columns fails), and a trigger of an earlier set that takes each
        // new payment's part without payment rows away before the write.
        {"DROP TABLE qv_perf_receipt_step; CREATE TABLE qv_perf_receipt_step (invoice_id, sign INTEGER NOT NULL, "
         "payment_id)",
         false},
        {"CREATE TRIGGER qv_perf_receipt_payment_adding BEFORE INSERT ON payments FOR EACH ROW BEGIN INSERT INTO "
         "qv_perf_receipt_step (invoice_id, sign, payment_id) VALUES (NEW.invoice_id, -1, 0); DELETE FROM "
         "qv_perf_receipt_step; END",
         true},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.sql);
        test::CompanyDb company;
        {
            auto g = lock_connection(company.db());
            ASSERT_TRUE(g->exec_batch("PRAGMA synchronous = OFF"));
            ReceiptBook book(g.conn(), 7);
            for (int i = 0; i < 15; ++i) book.add_invoice();
            expect_receipt_totals_true(g.conn(), "before the damage");
            ASSERT_TRUE(g->exec_batch(d.sql));
            EXPECT_EQ(receipt_totals_ready(g.conn()), d.ready);
            // Writes while the set is damaged (refused where a trigger misses its table).
            for (int i = 0; i < 5; ++i) book.add_invoice();
            for (int i = 0; i < 10; ++i) book.edit();
        }
        auto again = open_company_database((company.dir() / "accounting.db").string());
        ASSERT_TRUE(again) << again.error().message;
        auto g = lock_connection(**again);
        expect_receipt_totals_true(g.conn(), "after the reopen");
        ReceiptBook more(g.conn(), 8);
        for (int i = 0; i < 10; ++i) more.edit();
        expect_receipt_totals_true(g.conn(), "edited after the reopen");
    }
}

}  // namespace
}  // namespace qv::db
