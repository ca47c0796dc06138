#include "db/receipt_totals.hpp"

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
constexpr std::string_view kReceiptDay = "qv_perf_receipt_day_totals";
constexpr std::string_view kReceiptMonth = "qv_perf_receipt_month_totals";
constexpr std::string_view kReceiptAmounts = "qv_perf_receipt_amounts";
constexpr std::string_view kReceiptShares = "qv_perf_receipt_shares";
constexpr std::string_view kReceiptScratch = "qv_perf_receipt_scratch";
constexpr std::string_view kReceiptStep = "qv_perf_receipt_step";
constexpr std::string_view kReceiptPending = "qv_perf_receipt_pending";
constexpr std::string_view kReceiptGlob = "qv_perf_receipt_*";

struct ReceiptTable {
    std::string_view name;
    std::string_view key;  // the date column
    std::string (*key_of)(std::string_view day);
};

std::string receipt_same_day(std::string_view day) { return std::string(day); }
std::string receipt_month_of_day(std::string_view day) { return fmt::format("substr({}, 1, 7)", day); }

constexpr ReceiptTable kReceiptTables[] = {
    {kReceiptDay, "receipt_date", &receipt_same_day},
    {kReceiptMonth, "month", &receipt_month_of_day},
};

std::string receipt_table_sql(const ReceiptTable& t) {
    return fmt::format(
        "CREATE TABLE {0} ({1} TEXT NOT NULL, income_kind INTEGER NOT NULL, income_ref NOT NULL, "
        "location_key NOT NULL, amount_cents INTEGER NOT NULL, amount_rest REAL NOT NULL, part_count INTEGER NOT NULL, "
        "PRIMARY KEY ({1}, income_kind, income_ref, location_key)) WITHOUT ROWID",
        t.name, t.key);
}

// The work tables: the receipts of the invoices being worked (settled 1 for
// the part of amount_paid without payment rows), their line groups' weights,
// and the parts summed per day and key.
std::string receipt_amounts_table_sql() {
    return fmt::format("CREATE TABLE {} (invoice_id INTEGER NOT NULL, receipt_date TEXT NOT NULL, amount, "
                       "settled INTEGER NOT NULL, goods, freight, late_fee, total)",
                       kReceiptAmounts);
}
std::string receipt_shares_table_sql() {
    return fmt::format("CREATE TABLE {} (invoice_id INTEGER NOT NULL, income_kind INTEGER NOT NULL, income_ref NOT "
                       "NULL, location_key NOT NULL, weight REAL NOT NULL)",
                       kReceiptShares);
}
std::string receipt_scratch_table_sql() {
    return fmt::format("CREATE TABLE {} (day TEXT NOT NULL, income_kind INTEGER NOT NULL, income_ref NOT NULL, "
                       "location_key NOT NULL, amount_cents INTEGER NOT NULL, amount_rest REAL NOT NULL, "
                       "part_count INTEGER NOT NULL, PRIMARY KEY (day, income_kind, income_ref, location_key)) "
                       "WITHOUT ROWID",
                       kReceiptScratch);
}

// A step row's skip_kind: the row skip_id names is read as not there (the
// invoice as it stood before that row was written).
constexpr int kReceiptSkipPayment = 1;
constexpr int kReceiptSkipLine = 2;

// An invoice's total (NULL as 0) is over half a cent: its receipts count.
constexpr std::string_view kReceiptTotalCounts = "COALESCE({0}.total, 0) > 0.005";

// The receipts into the amounts table, each with its invoice's goods
// (max(subtotal − discount_amount, 0)), freight, late fee and total: each
// payment, and the part of amount_paid beyond the sum of all the invoice's
// payments when the invoice is neither void nor draft and that part is over
// half a cent. Of every invoice, or (in the step trigger) of the step row's
// invoice only: all its payments when the row names no payment, else only
// the payment it names (0: none), and always the part without payment rows
// (its sum leaving out a payment the row skips).
// A payment written or removed so moves only itself and that part, however
// many payments the invoice has. `only` (SQL on the invoice `i`), for every
// invoice: only those it holds for, found from the invoices first.
std::string receipt_amounts_sql(bool one_invoice, std::string_view only = {}) {
    const std::string counts = fmt::format(fmt::runtime(kReceiptTotalCounts), "i");
    constexpr std::string_view invoice_values =
        "MAX(COALESCE(i.subtotal, 0) - COALESCE(i.discount_amount, 0), 0.0), COALESCE(i.freight_amount, 0), "
        "COALESCE(i.late_fee_amount, 0), i.total";
    const std::string payments =
        one_invoice
            ? fmt::format("SELECT p.invoice_id, p.payment_date, p.amount, 0, {1} FROM payments p JOIN invoices i ON "
                          "i.id = p.invoice_id WHERE NEW.payment_id IS NULL AND p.invoice_id = NEW.invoice_id AND {0} "
                          "AND p.payment_date IS NOT NULL "
                          "UNION ALL SELECT p.invoice_id, p.payment_date, p.amount, 0, {1} FROM payments p JOIN "
                          "invoices i ON i.id = p.invoice_id WHERE p.id = NEW.payment_id AND p.invoice_id = "
                          "NEW.invoice_id AND {0} AND p.payment_date IS NOT NULL",
                          counts, invoice_values)
            : only.empty()
            ? fmt::format("SELECT p.invoice_id, p.payment_date, p.amount, 0, {1} FROM payments p JOIN invoices i ON "
                          "i.id = p.invoice_id WHERE {0} AND p.payment_date IS NOT NULL",
                          counts, invoice_values)
            : fmt::format("SELECT p.invoice_id, p.payment_date, p.amount, 0, {1} FROM invoices i CROSS JOIN payments p "
                          "ON p.invoice_id = i.id WHERE {2} AND {0} AND p.payment_date IS NOT NULL",
                          counts, invoice_values, only);
    return fmt::format(
        "INSERT INTO {0} (invoice_id, receipt_date, amount, settled, goods, freight, late_fee, total) {1} "
        "UNION ALL SELECT id, invoice_date, unrecorded, 1, goods, freight, late_fee, total FROM (SELECT i.id, "
        "i.invoice_date, i.amount_paid - COALESCE((SELECT SUM(pp.amount) FROM payments pp WHERE pp.invoice_id = "
        "i.id{5}), 0) AS unrecorded, {4} FROM invoices i WHERE {2} AND i.status NOT IN ('void', 'draft') AND "
        "i.invoice_date IS NOT NULL{3}) WHERE unrecorded > 0.005;\n",
        kReceiptAmounts, payments, counts,
        one_invoice ? std::string(" AND i.id = NEW.invoice_id") : only.empty() ? std::string() : " AND " + std::string(only),
        "MAX(COALESCE(i.subtotal, 0) - COALESCE(i.discount_amount, 0), 0.0) AS goods, COALESCE(i.freight_amount, 0) "
        "AS freight, COALESCE(i.late_fee_amount, 0) AS late_fee, i.total AS total",
        one_invoice ? fmt::format(" AND (NEW.skip_kind IS NOT {} OR pp.id IS NOT NEW.skip_id)", kReceiptSkipPayment)
                    : std::string());
}

// What names a line's income: its service, else its product, else nothing
// (sales revenue); and its line amount.
const std::string kReceiptLineKind =
    fmt::format("CASE WHEN service_id IS NOT NULL THEN {} WHEN product_id IS NOT NULL THEN {} ELSE {} END",
                static_cast<int>(kReceiptService), static_cast<int>(kReceiptProduct), static_cast<int>(kReceiptSales));
constexpr std::string_view kReceiptLineRef = "COALESCE(service_id, product_id, 0)";
constexpr std::string_view kReceiptLineAmount = "COALESCE(line_total, 0) - COALESCE(tax_amount, 0)";

// The line groups' weights of every invoice in the amounts table: each
// group's sum over the sum of all the invoice's lines, or one weight of 1 to
// sales revenue when that sum is within half a cent of 0 (no lines too). In
// the step trigger (`one_invoice`), a line the step row skips is left out.
std::string receipt_shares_sql(bool one_invoice) {
    const std::string skip =
        one_invoice ? fmt::format(" AND (NEW.skip_kind IS NOT {} OR id IS NOT NEW.skip_id)", kReceiptSkipLine)
                    : std::string();
    const std::string invoices = fmt::format("invoice_id IN (SELECT invoice_id FROM {}){}", kReceiptAmounts, skip);
    return fmt::format(
        "INSERT INTO {0} (invoice_id, income_kind, income_ref, location_key, weight) "
        "SELECT g.invoice_id, g.kind, g.ref, g.location_key, g.amount / t.amount FROM "
        "(SELECT invoice_id, {2} AS kind, {3} AS ref, IFNULL(location_id, -1) AS location_key, TOTAL({4}) AS amount "
        "FROM invoice_line_items WHERE {1} GROUP BY 1, 2, 3, 4) g JOIN "
        "(SELECT invoice_id, TOTAL({4}) AS amount FROM invoice_line_items WHERE {1} GROUP BY 1) t "
        "ON t.invoice_id = g.invoice_id WHERE ABS(t.amount) > 0.005 "
        "UNION ALL SELECT a.invoice_id, {6}, 0, -1, 1.0 FROM (SELECT DISTINCT invoice_id FROM {5}) a "
        "WHERE ABS((SELECT TOTAL({4}) FROM invoice_line_items l WHERE l.invoice_id = a.invoice_id{7})) <= 0.005;\n",
        kReceiptShares, invoices, kReceiptLineKind, kReceiptLineRef, kReceiptLineAmount, kReceiptAmounts,
        static_cast<int>(kReceiptSales), skip);
}

// The parts of every receipt in the amounts table, summed per day and key
// into the scratch table: the goods share over the line groups, freight,
// the late fee, and one marker a settlement without payment rows. The work
// tables have no planner statistics, so the join is put in order by hand:
// the receipts first, each invoice's shares found by a passing index.
std::string receipt_parts_sql() {
    const std::string amount = "x";
    return fmt::format(
        "INSERT INTO {0} (day, income_kind, income_ref, location_key, amount_cents, amount_rest, part_count) "
        "SELECT d, k, r, l, SUM({3}), TOTAL({4}), COUNT(*) FROM ("
        "SELECT a.receipt_date AS d, s.income_kind AS k, s.income_ref AS r, s.location_key AS l, "
        "s.weight * (a.goods * a.amount / a.total) AS x FROM {1} a CROSS JOIN {2} s ON s.invoice_id = a.invoice_id "
        "UNION ALL SELECT receipt_date, {5}, 0, -1, freight * amount / total FROM {1} WHERE ABS(freight) > 0.005 "
        "UNION ALL SELECT receipt_date, {6}, 0, -1, amount * late_fee / total FROM {1} WHERE ABS(late_fee) > 0.005 "
        "UNION ALL SELECT receipt_date, {7}, 0, -1, 0.0 FROM {1} WHERE settled = 1"
        ") GROUP BY 1, 2, 3, 4;\n",
        kReceiptScratch, kReceiptAmounts, kReceiptShares, derived_cents_of(amount), derived_rest_of(amount),
        static_cast<int>(kReceiptFreight), static_cast<int>(kReceiptLateFee), static_cast<int>(kReceiptSettlement));
}

std::string receipt_clear_work_sql() {
    return fmt::format("DELETE FROM {}; DELETE FROM {}; DELETE FROM {};\n", kReceiptAmounts, kReceiptShares,
                       kReceiptScratch);
}

// Adds the scratch rows to `t`, each times `sign` (SQL: 1 or -1); rows left
// without parts are removed.
std::string receipt_scratch_into_sql(const ReceiptTable& t, std::string_view sign) {
    const std::string key = t.key_of("s.day");
    const auto sum_of = [&](std::string_view column) {
        return fmt::format("(SELECT TOTAL(s.{0}) FROM {1} s WHERE {2} = {3}.{4} AND s.income_kind = {3}.income_kind "
                           "AND s.income_ref = {3}.income_ref AND s.location_key = {3}.location_key)",
                           column, kReceiptScratch, key, t.name, t.key);
    };
    const std::string touched = fmt::format(
        "{0} IN (SELECT {1} FROM {2} s) AND income_kind IN (SELECT income_kind FROM {2}) AND income_ref IN "
        "(SELECT income_ref FROM {2}) AND location_key IN (SELECT location_key FROM {2})",
        t.key, key, kReceiptScratch);
    // TOTAL() is a REAL; the cent sums and counts are whole numbers well inside 2^53.
    return fmt::format(
        "INSERT OR IGNORE INTO {0} ({1}, income_kind, income_ref, location_key, amount_cents, amount_rest, "
        "part_count) SELECT {2}, income_kind, income_ref, location_key, 0, 0, 0 FROM {3} s WHERE {4} > 0;\n"
        "UPDATE {0} SET amount_cents = amount_cents + {4} * CAST({5} AS INTEGER), amount_rest = amount_rest + {4} * "
        "{6}, part_count = part_count + {4} * CAST({7} AS INTEGER) WHERE {8};\n"
        "DELETE FROM {0} WHERE part_count = 0 AND {8};\n",
        t.name, t.key, key, kReceiptScratch, sign, sum_of("amount_cents"), sum_of("amount_rest"),
        sum_of("part_count"), touched);
}

// The invoice `invoice` (SQL) may bring something in: its total counts and
// it has a payment or an amount_paid over half a cent. An invoice for which
// this fails has no parts, so its triggers pass it by.
//
// While a batch is paused (see pause_receipt_totals) an invoice above its
// mark is in no row: every step passes it by, whatever touches it, and the
// flush adds it as it then stands.
std::string receipt_invoice_may_count(std::string_view invoice) {
    return fmt::format(
        "NOT {2} AND EXISTS (SELECT 1 FROM invoices gi WHERE gi.id = {0} AND {1} AND (gi.amount_paid > 0.005 OR EXISTS "
        "(SELECT 1 FROM payments gp WHERE gp.invoice_id = {0})))",
        invoice, fmt::format(fmt::runtime(kReceiptTotalCounts), "gi"), derived_pending_above(kReceiptPending, invoice));
}

std::string receipt_rebuild_sql() {
    std::string sql = fmt::format("DELETE FROM {}; DELETE FROM {}; DELETE FROM {};\n", kReceiptDay, kReceiptMonth,
                                  kReceiptPending) +
                      receipt_clear_work_sql() + receipt_amounts_sql(false) + receipt_shares_sql(false) +
                      receipt_parts_sql();
    sql += fmt::format(
        "INSERT INTO {0} (receipt_date, income_kind, income_ref, location_key, amount_cents, amount_rest, part_count) "
        "SELECT day, income_kind, income_ref, location_key, amount_cents, amount_rest, part_count FROM {1};\n"
        "INSERT INTO {2} (month, income_kind, income_ref, location_key, amount_cents, amount_rest, part_count) "
        "SELECT substr(receipt_date, 1, 7), income_kind, income_ref, location_key, SUM(amount_cents), "
        "TOTAL(amount_rest), SUM(part_count) FROM {0} GROUP BY 1, 2, 3, 4;\n",
        kReceiptDay, kReceiptScratch, kReceiptMonth);
    return sql + receipt_clear_work_sql();
}

// Tables first (the triggers name them), in kReceiptTotalsObjects order.
std::vector<DerivedObject> receipt_objects() {
    std::vector<DerivedObject> out;
    for (const auto& t : kReceiptTables) out.push_back({std::string(t.name), receipt_table_sql(t)});
    out.push_back({std::string(kReceiptAmounts), receipt_amounts_table_sql()});
    out.push_back({std::string(kReceiptShares), receipt_shares_table_sql()});
    out.push_back({std::string(kReceiptScratch), receipt_scratch_table_sql()});
    out.push_back({std::string(kReceiptPending), derived_pending_table_sql(kReceiptPending)});
    out.push_back({std::string(kReceiptStep),
                   fmt::format("CREATE TABLE {} (invoice_id, sign INTEGER NOT NULL, payment_id, skip_kind INTEGER, skip_id)",
                               kReceiptStep)});
    const auto trigger = [&](std::string_view name, const std::string& head, const std::string& body) {
        out.push_back({fmt::format("qv_perf_receipt_{}", name),
                       fmt::format("CREATE TRIGGER qv_perf_receipt_{} {} BEGIN\n{}END", name, head, body)});
    };
    // The one trigger that does the work: a row put into the step table
    // (invoice, sign, payment) takes the invoice's parts as the tables hold
    // it now away (sign -1) or adds them (sign 1): all of them, or those of
    // one payment and of the part without payment rows (see
    // receipt_amounts_sql). Every firing of a trigger sets up a frame as
    // large as its program, so the triggers on the documents stay small:
    // each only puts the invoices it touches through the step table.
    std::string work = receipt_amounts_sql(true) + receipt_shares_sql(true) + receipt_parts_sql();
    for (const auto& t : kReceiptTables) work += receipt_scratch_into_sql(t, "NEW.sign");
    trigger("on_step", fmt::format("AFTER INSERT ON {} FOR EACH ROW", kReceiptStep), work + receipt_clear_work_sql());

    // Puts `invoice` through with `sign` and `payment` (SQL; NULL: all its
    // receipts) when it may count (as the tables hold it when the statement
    // runs) and `also` holds. `skip` (SQL: kind, id) leaves the row just
    // written out of the invoice as the step reads it.
    struct Step {
        std::string insert;  // the statement, without its condition
        std::string when;    // its condition
    };
    const auto step = [](std::string_view invoice, int sign, std::string_view payment = "NULL",
                         std::string_view also = {}, std::string_view skip = "NULL, NULL") {
        return Step{fmt::format("INSERT INTO {} (invoice_id, sign, payment_id, skip_kind, skip_id) SELECT {}, {}, {}, {}",
                                kReceiptStep, invoice, sign, payment, skip),
                    (also.empty() ? std::string() : "(" + std::string(also) + ") AND ") +
                        receipt_invoice_may_count(invoice)};
    };
    const std::string clear_step = fmt::format("DELETE FROM {};\n", kReceiptStep);
    // A document trigger runs only when one of its steps would put an
    // invoice through: most rows (an unpaid invoice's lines, say) bring
    // nothing, and a trigger whose WHEN fails runs none of its statements.
    // Each step of a trigger of two still tests its own condition, so it
    // puts through exactly the invoices it did without the WHEN; a trigger
    // of one step does not test it again (the WHEN was that test, at the
    // same moment), which keeps its frame, set up at every firing, small.
    const auto document_trigger = [&](std::string_view name, std::string_view at, std::string_view op,
                                      std::string_view table, std::string_view differs,
                                      std::initializer_list<Step> steps) {
        // A condition two steps share is tested once in the WHEN (a new
        // row's two steps ask the same of its invoice): every test there
        // runs at each firing, for every row written.
        std::string any, body;
        std::vector<std::string_view> tested;
        for (const auto& st : steps) {
            if (std::find(tested.begin(), tested.end(), st.when) == tested.end()) {
                any += (any.empty() ? "(" : " OR (") + st.when + ")";
                tested.push_back(st.when);
            }
            body += st.insert + (steps.size() == 1 ? std::string() : " WHERE " + st.when) + ";\n";
        }
        const std::string when = differs.empty() ? any : "(" + std::string(differs) + ") AND (" + any + ")";
        trigger(name, fmt::format("{} {} ON {} FOR EACH ROW WHEN {}", at, op, table, when), body + clear_step);
    };
    // A payment: itself and its invoice's part without payment rows (which
    // the payment changes), that part taken away before and added after. A
    // payment moved to another invoice changes that invoice's part too.
    // A new row (payment or line) is taken in after it is written, the
    // invoice as it stood without it taken away first: a trigger before the
    // write would also run for a row a conflict clause then leaves out.
    const std::string new_payment = fmt::format("{}, NEW.id", kReceiptSkipPayment);
    const std::string new_line = fmt::format("{}, NEW.id", kReceiptSkipLine);
    document_trigger("payment_added", "AFTER", "INSERT", "payments", {},
                     {step("NEW.invoice_id", -1, "0", {}, new_payment), step("NEW.invoice_id", 1, "NEW.id")});
    document_trigger("payment_removing", "BEFORE", "DELETE", "payments", {}, {step("OLD.invoice_id", -1, "OLD.id")});
    document_trigger("payment_removed", "AFTER", "DELETE", "payments", {}, {step("OLD.invoice_id", 1, "0")});
    const std::string payment_moved = "NEW.invoice_id IS NOT OLD.invoice_id";
    const std::string payment_differs =
        "OLD.invoice_id IS NOT NEW.invoice_id OR OLD.payment_date IS NOT NEW.payment_date OR "
        "OLD.amount IS NOT NEW.amount";
    const std::string payment_columns = "UPDATE OF invoice_id, payment_date, amount";
    document_trigger("payment_leaving", "BEFORE", payment_columns, "payments", payment_differs,
                     {step("OLD.invoice_id", -1, "OLD.id"), step("NEW.invoice_id", -1, "0", payment_moved)});
    document_trigger("payment_arrived", "AFTER", payment_columns, "payments", payment_differs,
                     {step("NEW.invoice_id", 1, "NEW.id"), step("OLD.invoice_id", 1, "0", payment_moved)});
    // A line: its invoice (before and after), all of it; a line moved to
    // another invoice, both.
    document_trigger("line_added", "AFTER", "INSERT", "invoice_line_items", {},
                     {step("NEW.invoice_id", -1, "NULL", {}, new_line), step("NEW.invoice_id", 1)});
    document_trigger("line_removing", "BEFORE", "DELETE", "invoice_line_items", {}, {step("OLD.invoice_id", -1)});
    document_trigger("line_removed", "AFTER", "DELETE", "invoice_line_items", {}, {step("OLD.invoice_id", 1)});
    const std::string line_moved = "NEW.invoice_id IS NOT OLD.invoice_id";
    const std::string line_differs =
        "OLD.invoice_id IS NOT NEW.invoice_id OR OLD.service_id IS NOT NEW.service_id OR "
        "OLD.product_id IS NOT NEW.product_id OR OLD.location_id IS NOT NEW.location_id OR "
        "OLD.line_total IS NOT NEW.line_total OR OLD.tax_amount IS NOT NEW.tax_amount";
    const std::string line_columns =
        "UPDATE OF invoice_id, service_id, product_id, location_id, line_total, tax_amount";
    for (int sign : {-1, 1})
        document_trigger(sign < 0 ? "line_leaving" : "line_arrived", sign < 0 ? "BEFORE" : "AFTER", line_columns,
                         "invoice_line_items", line_differs,
                         {step("OLD.invoice_id", sign), step("NEW.invoice_id", sign, "NULL", line_moved)});
    // An invoice: a new one (lines or payments may name its id already,
    // with foreign keys off), one deleted (before it goes, while its lines
    // and payments are there; the cascade that then deletes its lines finds
    // no invoice), one changed (a new id leaves its old lines and payments
    // under an id without an invoice, which brings nothing). Only whether a
    // status is void or draft matters, so the overdue marks move nothing.
    document_trigger("invoice_added", "AFTER", "INSERT", "invoices", {}, {step("NEW.id", 1)});
    document_trigger("invoice_removing", "BEFORE", "DELETE", "invoices", {}, {step("OLD.id", -1)});
    const std::string invoice_columns =
        "UPDATE OF id, invoice_date, status, subtotal, discount_amount, freight_amount, late_fee_amount, total, "
        "amount_paid";
    const std::string invoice_differs =
        "OLD.id IS NOT NEW.id OR OLD.invoice_date IS NOT NEW.invoice_date OR OLD.subtotal IS NOT NEW.subtotal OR "
        "OLD.discount_amount IS NOT NEW.discount_amount OR OLD.freight_amount IS NOT NEW.freight_amount OR "
        "OLD.late_fee_amount IS NOT NEW.late_fee_amount OR OLD.total IS NOT NEW.total OR "
        "OLD.amount_paid IS NOT NEW.amount_paid OR "
        "(OLD.status IN ('void', 'draft')) IS NOT (NEW.status IN ('void', 'draft'))";
    // A new date, status or amount_paid changes only the part without
    // payment rows: the payments' parts stay as they are.
    const std::string invoice_scope =
        "CASE WHEN OLD.id IS NEW.id AND OLD.subtotal IS NEW.subtotal AND OLD.discount_amount IS NEW.discount_amount "
        "AND OLD.freight_amount IS NEW.freight_amount AND OLD.late_fee_amount IS NEW.late_fee_amount AND "
        "OLD.total IS NEW.total THEN 0 END";
    document_trigger("invoice_leaving", "BEFORE", invoice_columns, "invoices", invoice_differs,
                     {step("OLD.id", -1, invoice_scope)});
    document_trigger("invoice_arrived", "AFTER", invoice_columns, "invoices", invoice_differs,
                     {step("NEW.id", 1, invoice_scope)});
    return out;
}

}  // namespace

bool rebuild_receipt_totals(Connection& conn) { return conn.exec_batch(receipt_rebuild_sql()).has_value(); }

void create_receipt_totals(Connection& conn, bool refill) {
    keep_derived_objects(conn, kReceiptGlob, receipt_objects(), receipt_rebuild_sql(), refill, "Cash-basis receipt totals");
}

bool receipt_totals_ready(Connection& conn) { return derived_objects_ready(conn, kReceiptTotalsObjects); }

bool pause_receipt_totals(Connection& conn) {
    static const std::string sql = derived_pause_mark_sql(kReceiptPending, "after_id", "invoices");
    if (conn.autocommit()) return false;
    return conn.execute(sql).has_value();
}

DbResult<void> flush_receipt_totals(Connection& conn) {
    const auto mark = derived_pending_mark(conn, kReceiptPending);
    if (!mark) return {};
    // The invoices above the mark, as they now stand, through the same
    // statements as a fill, added to what the tables hold.
    std::string sql = receipt_clear_work_sql() + receipt_amounts_sql(false, fmt::format("i.id > {}", *mark)) +
                      receipt_shares_sql(false) + receipt_parts_sql();
    for (const auto& t : kReceiptTables) sql += receipt_scratch_into_sql(t, "1");
    sql += receipt_clear_work_sql() + fmt::format("DELETE FROM {};\n", kReceiptPending);
    return conn.exec_batch(sql);
}

}  // namespace qv::db
