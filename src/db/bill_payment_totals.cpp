#include "db/bill_payment_totals.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "db/derived_objects.hpp"

namespace qv::db {

namespace {

// The trigger texts use only plain statements (no UPSERT, no row values, no
// WITH), so any SQLite that reads the file can run them.
constexpr std::string_view kBillPaidDay = "qv_perf_billpaid_day_totals";
constexpr std::string_view kBillPaidMonth = "qv_perf_billpaid_month_totals";
constexpr std::string_view kBillPaidAmounts = "qv_perf_billpaid_amounts";
constexpr std::string_view kBillPaidShares = "qv_perf_billpaid_shares";
constexpr std::string_view kBillPaidScratch = "qv_perf_billpaid_scratch";
constexpr std::string_view kBillPaidStep = "qv_perf_billpaid_step";
constexpr std::string_view kBillPaidHeld = "qv_perf_billpaid_held";
constexpr std::string_view kBillPaidPending = "qv_perf_billpaid_pending";
constexpr std::string_view kBillPaidGlob = "qv_perf_billpaid_*";

struct BillPaidTable {
    std::string_view name;
    std::string_view key;  // the date column
    bool by_month;
};

constexpr BillPaidTable kBillPaidTables[] = {
    {kBillPaidDay, "paid_date", false},
    {kBillPaidMonth, "month", true},
};

std::string bill_paid_key_of(const BillPaidTable& t, std::string_view day) {
    return t.by_month ? fmt::format("substr({}, 1, 7)", day) : std::string(day);
}

std::string bill_paid_table_sql(const BillPaidTable& t) {
    return fmt::format(
        "CREATE TABLE {0} ({1} TEXT NOT NULL, account_id INTEGER NOT NULL, location_key NOT NULL, "
        "amount_cents INTEGER NOT NULL, amount_rest REAL NOT NULL, part_count INTEGER NOT NULL, "
        "PRIMARY KEY ({1}, account_id, location_key)) WITHOUT ROWID",
        t.name, t.key);
}

// A bill's total is over half a cent: its parts count.
constexpr std::string_view kBillPaidTotalCounts = "{0}.total > 0.005";

// The parts of every bill, or (in the step trigger) of the step row's bill
// only, into the amounts table: its payments, its prepayment applications
// and the part of amount_paid beyond its payments' sum (settled 1). `only`
// (SQL on the bill `b`), for every bill: only those it holds for, found
// from the bills first.
std::string bill_paid_amounts_sql(bool one_bill, std::string_view only = {}) {
    const std::string counts = fmt::format(fmt::runtime(kBillPaidTotalCounts), "b");
    // One bill: all its payments when the step names none, else only the one
    // it names (0: none), found by its id.
    const std::string payment_of =
        one_bill ? " AND bp.bill_id = NEW.bill_id AND NEW.payment_id IS NULL AND (NEW.skip_kind IS NOT 1 OR bp.id IS "
                   "NOT NEW.skip_id)"
                 : "";
    const std::string one_payment =
        one_bill ? fmt::format("UNION ALL SELECT bp.bill_id, bp.payment_date, bp.amount, 0, b.total FROM bill_payments "
                               "bp JOIN bills b ON b.id = bp.bill_id WHERE bp.id = NEW.payment_id AND bp.bill_id = "
                               "NEW.bill_id AND {} AND bp.payment_date IS NOT NULL ",
                               counts)
                 : std::string();
    const std::string applied_of = one_bill ? " AND va.bill_id = NEW.bill_id AND NEW.payment_id IS NULL AND "
                                              "(NEW.skip_kind IS NOT 2 OR va.id IS NOT NEW.skip_id) AND "
                                              "(NEW.skip_kind IS NOT 3 OR vc.id IS NOT NEW.skip_id)"
                                            : "";
    const std::string only_of = only.empty() ? std::string() : " AND " + std::string(only);
    const std::string bill_of = one_bill ? std::string(" AND b.id = NEW.bill_id") : only_of;
    const std::string_view join = only.empty() ? "JOIN" : "CROSS JOIN";
    const std::string paid_of = one_bill ? " AND (NEW.skip_kind IS NOT 1 OR pp.id IS NOT NEW.skip_id)" : "";
    return fmt::format(
        "INSERT INTO {0} (bill_id, paid_date, amount, settled, total) "
        "SELECT bp.bill_id, bp.payment_date, bp.amount, 0, b.total FROM bills b {7} bill_payments bp "
        "ON bp.bill_id = b.id WHERE {1}{2}{8} AND bp.payment_date IS NOT NULL {6}"
        "UNION ALL SELECT va.bill_id, va.applied_date, va.amount, 0, b.total FROM bills b {7} "
        "vendor_credit_applications va ON va.bill_id = b.id JOIN vendor_credits vc ON vc.id = va.credit_id AND "
        "COALESCE(vc.is_prepayment, 0) = 1 WHERE {1}{3}{8} AND va.applied_date IS NOT NULL "
        "UNION ALL SELECT id, bill_date, unrecorded, 1, total FROM (SELECT b.id, b.bill_date, "
        "COALESCE(b.amount_paid, 0) - COALESCE((SELECT SUM(pp.amount) FROM bill_payments pp WHERE pp.bill_id = "
        "b.id{5}), 0) AS unrecorded, b.total FROM bills b WHERE {1}{4} AND b.status IN ('paid', 'partial') AND "
        "b.bill_date IS NOT NULL) WHERE unrecorded > 0.005;\n",
        kBillPaidAmounts, counts, payment_of, applied_of, bill_of, paid_of, one_payment, join, only_of);
}

// The shares of every bill in the amounts table: its journal entry's debits
// over 0 per account and location when it names an entry, else its lines'
// totals per account and location.
std::string bill_paid_shares_sql(bool one_bill) {
    const std::string bills = fmt::format("b.id IN (SELECT bill_id FROM {})", kBillPaidAmounts);
    const std::string posted_of = one_bill ? " AND (NEW.skip_kind IS NOT 5 OR l.id IS NOT NEW.skip_id)" : "";
    const std::string line_of = one_bill ? " AND (NEW.skip_kind IS NOT 4 OR li.id IS NOT NEW.skip_id)" : "";
    return fmt::format(
        "INSERT INTO {0} (bill_id, account_id, location_key, amount) "
        "SELECT b.id, l.account_id, IFNULL(l.location_id, -1), SUM(l.debit_amount) FROM bills b CROSS JOIN "
        "journal_entry_lines l ON l.journal_entry_id = b.journal_entry_id WHERE {1} AND l.debit_amount > 0 AND "
        "l.account_id IS NOT NULL{2} GROUP BY b.id, l.account_id, l.location_id "
        "UNION ALL SELECT b.id, li.account_id, IFNULL(li.location_id, -1), SUM(li.line_total) FROM bills b "
        "CROSS JOIN bill_line_items li ON li.bill_id = b.id WHERE {1} AND b.journal_entry_id IS NULL AND "
        "li.account_id IS NOT NULL{3} GROUP BY b.id, li.account_id, li.location_id;\n",
        kBillPaidShares, bills, posted_of, line_of);
}

// The parts of every row of the amounts table over its bill's shares,
// summed per day and key into the scratch table, and one marker (account 0)
// a settlement without payment rows. The work tables have no planner
// statistics, so the join is put in order by hand.
std::string bill_paid_parts_sql() {
    const std::string amount = "x";
    return fmt::format(
        "INSERT INTO {0} (day, account_id, location_key, amount_cents, amount_rest, part_count) "
        "SELECT d, k, l, SUM({3}), TOTAL({4}), COUNT(*) FROM ("
        "SELECT a.paid_date AS d, s.account_id AS k, s.location_key AS l, s.amount * (a.amount / a.total) AS x "
        "FROM {1} a CROSS JOIN {2} s ON s.bill_id = a.bill_id "
        "UNION ALL SELECT paid_date, 0, -1, 0.0 FROM {1} WHERE settled = 1"
        ") GROUP BY 1, 2, 3;\n",
        kBillPaidScratch, kBillPaidAmounts, kBillPaidShares, derived_cents_of(amount), derived_rest_of(amount));
}

std::string bill_paid_clear_work_sql() {
    return fmt::format("DELETE FROM {}; DELETE FROM {}; DELETE FROM {};\n", kBillPaidAmounts, kBillPaidShares,
                       kBillPaidScratch);
}

// Adds the scratch rows to `t`, each times `sign` (SQL: 1 or -1); rows left
// without parts and amount are removed. A row may go below nothing for a
// while (a cascade inside a change takes a bill away again before the
// change adds it back), so a missing row is made for either sign.
std::string bill_paid_scratch_into_sql(const BillPaidTable& t, std::string_view sign) {
    const std::string key = bill_paid_key_of(t, "s.day");
    const auto sum_of = [&](std::string_view column) {
        return fmt::format("(SELECT TOTAL(s.{0}) FROM {1} s WHERE {2} = {3}.{4} AND s.account_id = {3}.account_id "
                           "AND s.location_key = {3}.location_key)",
                           column, kBillPaidScratch, key, t.name, t.key);
    };
    const std::string touched =
        fmt::format("{0} IN (SELECT {1} FROM {2} s) AND account_id IN (SELECT account_id FROM {2}) AND location_key "
                    "IN (SELECT location_key FROM {2})",
                    t.key, key, kBillPaidScratch);
    // TOTAL() is a REAL; the cent sums and counts are whole numbers well inside 2^53.
    // The missing rows are found by hand rather than left to a conflict
    // clause: a statement's conflict clause inside a trigger gives way to
    // that of the statement the trigger runs under (an INSERT OR REPLACE of
    // a payment would make it replace a kept row).
    return fmt::format(
        "INSERT INTO {0} ({1}, account_id, location_key, amount_cents, amount_rest, part_count) "
        "SELECT DISTINCT {2}, s.account_id, s.location_key, 0, 0, 0 FROM {3} s WHERE NOT EXISTS "
        "(SELECT 1 FROM {0} o WHERE o.{1} = {2} AND o.account_id = s.account_id AND o.location_key = "
        "s.location_key);\n"
        "UPDATE {0} SET amount_cents = amount_cents + {4} * CAST({5} AS INTEGER), amount_rest = amount_rest + {4} * "
        "{6}, part_count = part_count + {4} * CAST({7} AS INTEGER) WHERE {8};\n"
        "DELETE FROM {0} WHERE part_count = 0 AND amount_cents = 0 AND ABS(amount_rest) < 1e-9 AND {8};\n",
        t.name, t.key, key, kBillPaidScratch, sign, sum_of("amount_cents"), sum_of("amount_rest"),
        sum_of("part_count"), touched);
}

// The bill `bill` (SQL) may bring something in: its total counts and it has
// a payment, an application or an amount_paid over half a cent. A bill for
// which this fails has no parts, so its triggers pass it by.
//
// While a batch is paused (see pause_bill_paid_totals) a bill above its
// mark is in no row: every step passes it by, whatever touches it, and the
// flush adds it as it then stands.
std::string bill_paid_may_count(std::string_view bill) {
    return fmt::format(
        "NOT {2} AND EXISTS (SELECT 1 FROM bills gb WHERE gb.id = {0} AND {1} AND (COALESCE(gb.amount_paid, 0) > 0.005 OR "
        "EXISTS (SELECT 1 FROM bill_payments gp WHERE gp.bill_id = {0}) OR EXISTS (SELECT 1 FROM "
        "vendor_credit_applications ga WHERE ga.bill_id = {0})))",
        bill, fmt::format(fmt::runtime(kBillPaidTotalCounts), "gb"), derived_pending_above(kBillPaidPending, bill));
}

std::string bill_paid_rebuild_sql() {
    std::string sql = fmt::format("DELETE FROM {}; DELETE FROM {}; DELETE FROM {};\n", kBillPaidDay, kBillPaidMonth,
                                  kBillPaidPending) +
                      bill_paid_clear_work_sql() + bill_paid_amounts_sql(false) + bill_paid_shares_sql(false) +
                      bill_paid_parts_sql();
    sql += fmt::format(
        "INSERT INTO {0} (paid_date, account_id, location_key, amount_cents, amount_rest, part_count) "
        "SELECT day, account_id, location_key, amount_cents, amount_rest, part_count FROM {1};\n"
        "INSERT INTO {2} (month, account_id, location_key, amount_cents, amount_rest, part_count) "
        "SELECT substr(paid_date, 1, 7), account_id, location_key, SUM(amount_cents), TOTAL(amount_rest), "
        "SUM(part_count) FROM {0} GROUP BY 1, 2, 3;\n",
        kBillPaidDay, kBillPaidScratch, kBillPaidMonth);
    return sql + bill_paid_clear_work_sql();
}

// Tables first (the triggers name them), in kBillPaidTotalsObjects order.
std::vector<DerivedObject> bill_paid_objects() {
    std::vector<DerivedObject> out;
    for (const auto& t : kBillPaidTables) out.push_back({std::string(t.name), bill_paid_table_sql(t)});
    out.push_back({std::string(kBillPaidAmounts),
                   fmt::format("CREATE TABLE {} (bill_id INTEGER NOT NULL, paid_date TEXT NOT NULL, amount, "
                               "settled INTEGER NOT NULL, total)",
                               kBillPaidAmounts)});
    out.push_back({std::string(kBillPaidShares),
                   fmt::format("CREATE TABLE {} (bill_id INTEGER NOT NULL, account_id INTEGER NOT NULL, "
                               "location_key NOT NULL, amount)",
                               kBillPaidShares)});
    out.push_back({std::string(kBillPaidScratch),
                   fmt::format("CREATE TABLE {} (day TEXT NOT NULL, account_id INTEGER NOT NULL, location_key NOT "
                               "NULL, amount_cents INTEGER NOT NULL, amount_rest REAL NOT NULL, part_count INTEGER "
                               "NOT NULL, PRIMARY KEY (day, account_id, location_key)) WITHOUT ROWID",
                               kBillPaidScratch)});
    out.push_back({std::string(kBillPaidPending), derived_pending_table_sql(kBillPaidPending)});
    out.push_back({std::string(kBillPaidStep),
                   fmt::format("CREATE TABLE {} (bill_id, sign INTEGER NOT NULL, skip_kind INTEGER, skip_id, payment_id)",
                               kBillPaidStep)});
    out.push_back({std::string(kBillPaidHeld), fmt::format("CREATE TABLE {} (bill_id)", kBillPaidHeld)});
    const auto trigger = [&](std::string_view name, const std::string& head, const std::string& body) {
        out.push_back({fmt::format("qv_perf_billpaid_{}", name),
                       fmt::format("CREATE TRIGGER qv_perf_billpaid_{} {} BEGIN\n{}END", name, head, body)});
    };
    // The one trigger that does the work: a row put into the step table
    // (bill, sign) takes the bill's parts as the tables hold it now away
    // (sign -1) or adds them (sign 1). The triggers on the documents stay
    // small (each firing sets up a frame as large as its program): each only
    // puts the bills it touches through the step table.
    std::string work = bill_paid_amounts_sql(true) + bill_paid_shares_sql(true) + bill_paid_parts_sql();
    for (const auto& t : kBillPaidTables) work += bill_paid_scratch_into_sql(t, "NEW.sign");
    trigger("on_step", fmt::format("AFTER INSERT ON {} FOR EACH ROW", kBillPaidStep),
            work + bill_paid_clear_work_sql());

    // A statement putting through, with `sign`, each bill `bills` selects
    // (SQL: a SELECT of one column named bill_id) that may count; `any` is
    // true when one of them may (the trigger's condition).
    struct Step {
        std::string insert;
        std::string any;
    };
    // `skip` (SQL: kind, id; see the step table) leaves one row out of the
    // bill as the step reads it: the bill as it stood before that row came.
    // `payment` (SQL) scopes the step: NULL, all the bill's parts; else only
    // that payment's (0: none) and the part without payment rows.
    const auto step_one = [](std::string_view bill, int sign, std::string_view also = {},
                             std::string_view skip = "NULL, NULL", std::string_view payment = "NULL") {
        const std::string when =
            (also.empty() ? std::string() : "(" + std::string(also) + ") AND ") + bill_paid_may_count(bill);
        return Step{fmt::format("INSERT INTO {} (bill_id, sign, skip_kind, skip_id, payment_id) SELECT {}, {}, {}, {} "
                                "WHERE {}",
                                kBillPaidStep, bill, sign, skip, payment, when),
                    when};
    };
    // The bills of a set (`from_where`: FROM and WHERE naming x.bill_id), each once.
    const auto step_many = [](std::string_view from_where, int sign, std::string_view skip = "NULL, NULL") {
        const std::string may = bill_paid_may_count("x.bill_id");
        return Step{fmt::format("INSERT INTO {} (bill_id, sign, skip_kind, skip_id) SELECT DISTINCT x.bill_id, {}, {} "
                                "{} AND {}",
                                kBillPaidStep, sign, skip, from_where, may),
                    fmt::format("EXISTS (SELECT 1 {} AND {})", from_where, may)};
    };
    const std::string clear_step = fmt::format("DELETE FROM {};\n", kBillPaidStep);
    // A document trigger runs only when one of its steps would put a bill
    // through: most rows bring nothing, and a trigger whose WHEN fails runs
    // none of its statements.
    const auto document_trigger = [&](std::string_view name, std::string_view at, std::string_view op,
                                      std::string_view table, std::string_view differs,
                                      std::initializer_list<Step> steps) {
        // A condition two steps share is tested once (a new row's two
        // steps ask the same of its bill): every test here runs at each
        // firing of the trigger, for every row written.
        std::string any, body;
        std::vector<std::string_view> tested;
        for (const auto& st : steps) {
            if (std::find(tested.begin(), tested.end(), st.any) == tested.end()) {
                any += (any.empty() ? "(" : " OR (") + st.any + ")";
                tested.push_back(st.any);
            }
            body += st.insert + ";\n";
        }
        const std::string when = differs.empty() ? any : "(" + std::string(differs) + ") AND (" + any + ")";
        trigger(name, fmt::format("{} {} ON {} FOR EACH ROW WHEN {}", at, op, table, when), body + clear_step);
    };
    // A row that names its bill by bill_id (payments, applications, lines):
    // the bill taken away before and added after; a row moved to another
    // bill, both.
    // A new row is taken in after it is written, the bill as it stood
    // without it taken away first (a trigger before the write would run
    // for a row a conflict clause then leaves out).
    // A payment (`own_part`) moves only itself and its bill's part without
    // payment rows (which the payment changes), however many payments and
    // applications the bill has; any other row moves its whole bill.
    const auto bill_row_triggers = [&](std::string_view prefix, std::string_view table, std::string_view columns,
                                       std::string_view differs, int kind, bool own_part) {
        const auto named = [&](std::string_view what) { return fmt::format("{}_{}", prefix, what); };
        const std::string skip = fmt::format("{}, NEW.id", kind);
        const std::string_view none = own_part ? "0" : "NULL", old_row = own_part ? "OLD.id" : "NULL",
                               new_row = own_part ? "NEW.id" : "NULL";
        constexpr std::string_view kAll = "NULL, NULL";
        document_trigger(named("added"), "AFTER", "INSERT", table, {},
                         {step_one("NEW.bill_id", -1, {}, skip, none), step_one("NEW.bill_id", 1, {}, kAll, new_row)});
        document_trigger(named("removing"), "BEFORE", "DELETE", table, {},
                         {step_one("OLD.bill_id", -1, {}, kAll, old_row)});
        document_trigger(named("removed"), "AFTER", "DELETE", table, {}, {step_one("OLD.bill_id", 1, {}, kAll, none)});
        const std::string moved = "NEW.bill_id IS NOT OLD.bill_id";
        const std::string update = fmt::format("UPDATE OF {}", columns);
        document_trigger(named("leaving"), "BEFORE", update, table, differs,
                         {step_one("OLD.bill_id", -1, {}, kAll, old_row), step_one("NEW.bill_id", -1, moved, kAll, none)});
        document_trigger(named("arrived"), "AFTER", update, table, differs,
                         {step_one("NEW.bill_id", 1, {}, kAll, new_row), step_one("OLD.bill_id", 1, moved, kAll, none)});
    };
    bill_row_triggers("payment", "bill_payments", "bill_id, payment_date, amount",
                      "OLD.bill_id IS NOT NEW.bill_id OR OLD.payment_date IS NOT NEW.payment_date OR "
                      "OLD.amount IS NOT NEW.amount",
                      1, true);
    bill_row_triggers("applied", "vendor_credit_applications", "bill_id, credit_id, applied_date, amount",
                      "OLD.bill_id IS NOT NEW.bill_id OR OLD.credit_id IS NOT NEW.credit_id OR "
                      "OLD.applied_date IS NOT NEW.applied_date OR OLD.amount IS NOT NEW.amount",
                      2, false);
    bill_row_triggers("line", "bill_line_items", "bill_id, account_id, location_id, line_total",
                      "OLD.bill_id IS NOT NEW.bill_id OR OLD.account_id IS NOT NEW.account_id OR "
                      "OLD.location_id IS NOT NEW.location_id OR OLD.line_total IS NOT NEW.line_total",
                      4, false);
    // A vendor credit: the bills it is applied to (by its old and its new
    // id), when it comes, goes, or becomes or stops being a prepayment. (Its
    // deletion takes its applications with it; those go through their own
    // triggers then, and find the credit gone.)
    const auto credit_bills = [](std::string_view ids) {
        return fmt::format("FROM vendor_credit_applications x WHERE x.credit_id IN ({})", ids);
    };
    const std::string credit_differs =
        "OLD.id IS NOT NEW.id OR (COALESCE(OLD.is_prepayment, 0) = 1) IS NOT (COALESCE(NEW.is_prepayment, 0) = 1)";
    document_trigger("credit_added", "AFTER", "INSERT", "vendor_credits", {},
                     {step_many(credit_bills("NEW.id"), -1, "3, NEW.id"), step_many(credit_bills("NEW.id"), 1)});
    // A deleted credit's applications may be gone (its cascade) before the
    // credit's last trigger runs, so its bills are held from the first.
    {
        const std::string may = bill_paid_may_count("x.bill_id");
        const std::string from = credit_bills("OLD.id");
        trigger("credit_removing",
                fmt::format("BEFORE DELETE ON vendor_credits FOR EACH ROW WHEN EXISTS (SELECT 1 {} AND {})", from,
                            may),
                fmt::format("INSERT INTO {0} (bill_id) SELECT DISTINCT x.bill_id {1} AND {2};\n"
                            "INSERT INTO {3} (bill_id, sign) SELECT bill_id, -1 FROM {0};\n{4}",
                            kBillPaidHeld, from, may, kBillPaidStep, clear_step));
        trigger("credit_removed",
                fmt::format("AFTER DELETE ON vendor_credits FOR EACH ROW WHEN EXISTS (SELECT 1 FROM {})", kBillPaidHeld),
                fmt::format("INSERT INTO {0} (bill_id, sign) SELECT x.bill_id, 1 FROM {1} x WHERE {2};\n"
                            "DELETE FROM {1};\n{3}",
                            kBillPaidStep, kBillPaidHeld, may, clear_step));
    }
    document_trigger("credit_leaving", "BEFORE", "UPDATE OF id, is_prepayment", "vendor_credits", credit_differs,
                     {step_many(credit_bills("OLD.id, NEW.id"), -1)});
    document_trigger("credit_arrived", "AFTER", "UPDATE OF id, is_prepayment", "vendor_credits", credit_differs,
                     {step_many(credit_bills("OLD.id, NEW.id"), 1)});
    // A journal line of an entry a bill names: that bill (or bills).
    const auto entry_bills = [](std::string_view entry) {
        return fmt::format("FROM (SELECT id AS bill_id FROM bills WHERE journal_entry_id = {}) x WHERE 1", entry);
    };
    document_trigger("posted_added", "AFTER", "INSERT", "journal_entry_lines", {},
                     {step_many(entry_bills("NEW.journal_entry_id"), -1, "5, NEW.id"),
                      step_many(entry_bills("NEW.journal_entry_id"), 1)});
    document_trigger("posted_removing", "BEFORE", "DELETE", "journal_entry_lines", {},
                     {step_many(entry_bills("OLD.journal_entry_id"), -1)});
    document_trigger("posted_removed", "AFTER", "DELETE", "journal_entry_lines", {},
                     {step_many(entry_bills("OLD.journal_entry_id"), 1)});
    const std::string posted_columns = "UPDATE OF journal_entry_id, account_id, location_id, debit_amount";
    const std::string posted_differs =
        "OLD.journal_entry_id IS NOT NEW.journal_entry_id OR OLD.account_id IS NOT NEW.account_id OR "
        "OLD.location_id IS NOT NEW.location_id OR OLD.debit_amount IS NOT NEW.debit_amount";
    const std::string posted_both = "FROM (SELECT id AS bill_id FROM bills WHERE journal_entry_id IN "
                                    "(OLD.journal_entry_id, NEW.journal_entry_id)) x WHERE 1";
    document_trigger("posted_leaving", "BEFORE", posted_columns, "journal_entry_lines", posted_differs,
                     {step_many(posted_both, -1)});
    document_trigger("posted_arrived", "AFTER", posted_columns, "journal_entry_lines", posted_differs,
                     {step_many(posted_both, 1)});
    // A bill: a new one (payments, applications or lines may name its id
    // already, with foreign keys off), one deleted (before it goes, while
    // its rows are there), one changed. Only whether its status is paid or
    // partial matters, so the overdue marks move nothing.
    document_trigger("bill_added", "AFTER", "INSERT", "bills", {}, {step_one("NEW.id", 1)});
    document_trigger("bill_removing", "BEFORE", "DELETE", "bills", {}, {step_one("OLD.id", -1)});
    const std::string bill_columns = "UPDATE OF id, bill_date, status, total, amount_paid, journal_entry_id";
    // The date, status and amount_paid matter only to the part without
    // payment rows: a change to them alone moves nothing unless that part is
    // there before or after (a payment recorded with its bill's amount_paid
    // brings none). The bill's payments are the same before and after.
    const auto settles = [](std::string_view b) {
        return fmt::format("({0}.status IN ('paid', 'partial') AND COALESCE({0}.amount_paid, 0) - COALESCE((SELECT "
                           "SUM(sp.amount) FROM bill_payments sp WHERE sp.bill_id = {0}.id), 0) > 0.005)",
                           b);
    };
    // A new entry (or none) with the very shares the bill had moves none of
    // its parts: a voided bill's entry, cleared, leaves the lines that entry
    // was posted from. Neither the bill's lines nor any entry's lines change
    // with the bill, so the test gives the same answer before and after.
    const auto shares_of = [](std::string_view entry, std::string_view bill) {
        return fmt::format(
            "SELECT account_id, location_id, SUM(debit_amount) FROM journal_entry_lines WHERE journal_entry_id = {0} "
            "AND debit_amount > 0 AND account_id IS NOT NULL GROUP BY 1, 2 "
            "UNION ALL SELECT account_id, location_id, SUM(line_total) FROM bill_line_items WHERE {0} IS NULL AND "
            "bill_id = {1} AND account_id IS NOT NULL GROUP BY 1, 2",
            entry, bill);
    };
    const std::string same_shares = fmt::format(
        "(NOT EXISTS (SELECT * FROM ({0}) EXCEPT SELECT * FROM ({1})) AND NOT EXISTS (SELECT * FROM ({1}) EXCEPT "
        "SELECT * FROM ({0})))",
        shares_of("OLD.journal_entry_id", "OLD.id"), shares_of("NEW.journal_entry_id", "NEW.id"));
    const std::string bill_differs = fmt::format(
        "OLD.id IS NOT NEW.id OR OLD.total IS NOT NEW.total OR (OLD.journal_entry_id IS NOT NEW.journal_entry_id AND "
        "NOT {2}) OR ((OLD.bill_date IS NOT NEW.bill_date OR OLD.amount_paid IS NOT NEW.amount_paid OR "
        "(OLD.status IN ('paid', 'partial')) IS NOT (NEW.status IN ('paid', 'partial'))) AND ({0} OR {1}))",
        settles("OLD"), settles("NEW"), same_shares);
    // A new date, status or amount_paid alone (or with an entry of the same
    // shares) moves only that part: the payments and applications stay as
    // they are.
    const std::string bill_scope = fmt::format(
        "CASE WHEN OLD.id IS NEW.id AND OLD.total IS NEW.total AND (OLD.journal_entry_id IS NEW.journal_entry_id OR "
        "{}) THEN 0 END",
        same_shares);
    document_trigger("bill_leaving", "BEFORE", bill_columns, "bills", bill_differs,
                     {step_one("OLD.id", -1, {}, "NULL, NULL", bill_scope)});
    document_trigger("bill_arrived", "AFTER", bill_columns, "bills", bill_differs,
                     {step_one("NEW.id", 1, {}, "NULL, NULL", bill_scope)});
    return out;
}

}  // namespace

bool rebuild_bill_paid_totals(Connection& conn) { return conn.exec_batch(bill_paid_rebuild_sql()).has_value(); }

void create_bill_paid_totals(Connection& conn, bool refill) {
    keep_derived_objects(conn, kBillPaidGlob, bill_paid_objects(), bill_paid_rebuild_sql(), refill,
                         "Cash-basis bill payment totals");
}

bool bill_paid_totals_ready(Connection& conn) { return derived_objects_ready(conn, kBillPaidTotalsObjects); }

bool pause_bill_paid_totals(Connection& conn) {
    static const std::string sql = derived_pause_mark_sql(kBillPaidPending, "after_id", "bills");
    if (conn.autocommit()) return false;
    return conn.execute(sql).has_value();
}

DbResult<void> flush_bill_paid_totals(Connection& conn) {
    const auto mark = derived_pending_mark(conn, kBillPaidPending);
    if (!mark) return {};
    // The bills above the mark, as they now stand, through the same
    // statements as a fill, added to what the tables hold.
    std::string sql = bill_paid_clear_work_sql() + bill_paid_amounts_sql(false, fmt::format("b.id > {}", *mark)) +
                      bill_paid_shares_sql(false) + bill_paid_parts_sql();
    for (const auto& t : kBillPaidTables) sql += bill_paid_scratch_into_sql(t, "1");
    sql += bill_paid_clear_work_sql() + fmt::format("DELETE FROM {};\n", kBillPaidPending);
    return conn.exec_batch(sql);
}

}  // namespace qv::db
