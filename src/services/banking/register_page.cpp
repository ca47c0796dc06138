// The register's pages: the account's lines in register order (entry date,
// then entry id, then line id) read from the page's first day to its last,
// with the running balance at the page's start taken from the ledger's
// per-account totals and that day's earlier lines. When the totals can't
// answer, every line of the account is read and the page cut from them; both
// ways give the same lines and balances. A searched, filtered or reordered
// page comes from a light pass over the account's lines, then a full read of
// the page's own lines.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/banking/bank_register.hpp"
#include "models/banking/register_description.hpp"
#include "repositories/banking/register_window.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/banking/register_query.hpp"
#include "services/banking/register_view.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::banking {

namespace {

// One row of the register query, before finishing.
struct RegisterRow {
    models::BankRegisterLine line;
    std::optional<std::string> line_description;
    std::optional<std::string> details_type;
    std::optional<std::int64_t> details_bank_account;
    std::optional<std::string> check_number;
    std::optional<std::string> bill_payment_reference;
    std::optional<std::int64_t> bill_id;
    std::optional<std::string> payment_reference;
    std::optional<std::int64_t> invoice_id;
    std::optional<std::string> vendor_payment_check;
    std::int64_t lines_on_bank = 0;   // the entry's lines on the bank's ledger account
    std::int64_t other_lines = 0;     // its lines on other accounts
    std::optional<std::string> other_account;  // the account of the largest of those
};

std::optional<std::string> customer_display_name(const std::optional<std::string>& company,
                                                 const std::optional<std::string>& first,
                                                 const std::optional<std::string>& last) {
    if (company) {
        const auto t = util::trim_blanks(*company);
        if (!t.empty()) return std::string(t);
    }
    const std::string full = first.value_or("") + " " + last.value_or("");
    const auto t = util::trim_blanks(full);
    if (!t.empty()) return std::string(t);
    return std::nullopt;
}

bool blank_text(const std::optional<std::string>& s) { return !s || util::trim_blanks(*s).empty(); }

bool contains_paycheck_ascii_nocase(std::string_view s) {
    constexpr std::string_view kNeedle = "paycheck #";
    return util::ascii_lower(s).find(kNeedle) != std::string::npos;
}

bool payroll_source(const std::optional<std::string>& t) {
    return t && (*t == "payroll" || *t == "paycheck_void" || *t == "payroll_void");
}

// "Paycheck #1001 — Ann Lee": the reference (leading letters and digits) and,
// when the line has no payee, the text after " — " within that paycheck's part.
void apply_paycheck_reference(models::BankRegisterLine& l) {
    constexpr std::string_view kMark = "Paycheck #";
    const std::string_view d = l.description;
    const auto at = d.find(kMark);
    if (at == std::string_view::npos) return;
    std::string_view part = d.substr(at + kMark.size());
    if (const auto next = part.find(kMark); next != std::string_view::npos) part = part.substr(0, next);
    std::size_t n = 0;
    while (n < part.size() && ((part[n] >= '0' && part[n] <= '9') || (part[n] >= 'a' && part[n] <= 'z') ||
                               (part[n] >= 'A' && part[n] <= 'Z')))
        ++n;
    if (n > 0) l.reference = std::string(part.substr(0, n));
    if (!l.payee) {
        constexpr std::string_view kDash = " \xE2\x80\x94 ";
        if (const auto dash = part.find(kDash); dash != std::string_view::npos)
            l.payee = std::string(util::trim_blanks(part.substr(dash + kDash.size())));
    }
}

void set_document(models::BankRegisterLine& l, const RegisterRow& row) {
    const std::string t = l.source_type.value_or("");
    std::optional<std::int64_t> id;
    std::string_view kind;
    if (t == "bank_register") kind = "register", id = l.journal_entry_id;
    else if (t == "payment") kind = "invoice", id = row.invoice_id;
    else if (t == "payroll") kind = "pay_run", id = l.source_id;
    else if (t == "bill_payment") kind = "bill", id = row.bill_id;
    else if (t == "vendor_payment") kind = "vendor", id = l.vendor_id;
    else if (t == "received_payment") kind = "customer", id = l.customer_id;
    if (kind.empty() || !id) {
        l.document_kind = "journal_entry";
        l.document_id = l.journal_entry_id;
        return;
    }
    l.document_kind = std::string(kind);
    l.document_id = *id;
}


// Which of a register row's costlier columns a read fills; a column left
// out reads as a constant (false, none, no lines), so the row keeps its
// layout.
struct RegisterColumnChoice {
    bool voided = true;   // whether another entry reverses it
    bool cleared = true;  // whether a finalized reconciliation holds the line
    bool sides = true;    // the entry's lines on the bank and on others, the largest other one's account
};

// The columns of a register row; what an entry needs beyond its own row
// (reversed, cleared, the other side, a vendor payment's check number) is a
// per-row probe of an index, so a page reads only its own entries.
std::string register_columns_sql(RegisterColumnChoice choice = {}) {
    std::string sql =
        "SELECT je.id, je.entry_number, je.entry_date, je.description, je.source_type, jel.debit_amount, "
        "jel.credit_amount, je.vendor_id, v.company_name, je.customer_id, c.company_name, c.first_name, c.last_name, "
        "je.source_id, ";
    sql += choice.voided ? "EXISTS (SELECT 1 FROM journal_entries rv WHERE rv.reverses_entry_id = je.id), " : "0, ";
    sql += "d.entry_type, d.payee, d.memo, COALESCE(d.to_print, 0), d.bank_account_id, d.check_number, "
           "bp.reference_number, bp.bill_id, p.reference_number, p.invoice_id, ";
    sql += choice.cleared ? "EXISTS (SELECT 1 FROM bank_reconciliation_items i JOIN bank_reconciliations r ON r.id = "
                            "i.reconciliation_id WHERE i.journal_entry_line_id = jel.id AND r.status = 'finalized'), "
                          : "0, ";
    sql += "jel.description, ";
    sql += choice.sides
               ? "(SELECT COUNT(*) FROM journal_entry_lines b WHERE b.journal_entry_id = je.id AND b.account_id = ?1), "
                 "(SELECT COUNT(*) FROM journal_entry_lines o WHERE o.journal_entry_id = je.id AND o.account_id <> ?1), "
                 "(SELECT a.name FROM journal_entry_lines o LEFT JOIN accounts a ON a.id = o.account_id WHERE "
                 "o.journal_entry_id = je.id AND o.account_id <> ?1 AND COALESCE(o.debit_amount + o.credit_amount, 0) "
                 "> -1 ORDER BY COALESCE(o.debit_amount + o.credit_amount, 0) DESC, o.id LIMIT 1), "
               : "0, 0, NULL, ";
    sql += "CASE WHEN je.source_type = 'vendor_payment' THEN (SELECT vp.check_number FROM vendor_payments vp WHERE "
           "vp.journal_entry_id = je.id ORDER BY vp.rowid LIMIT 1) END, jel.id ";
    return sql;
}

constexpr std::string_view kRegisterJoinsSql =
    "LEFT JOIN vendors v ON v.id = je.vendor_id LEFT JOIN customers c ON c.id = je.customer_id "
    "LEFT JOIN bank_register_details d ON je.source_type = 'bank_register' AND d.journal_entry_id = je.id "
    "LEFT JOIN bill_payments bp ON je.source_type = 'bill_payment' AND bp.id = je.source_id "
    "LEFT JOIN payments p ON je.source_type = 'payment' AND p.id = je.source_id ";

constexpr std::string_view kRegisterOrderSql = "ORDER BY je.entry_date, je.id, jel.id";

// The outer loops of a read of days ?2 through ?3 of account ?1. By days:
// the entries of those days in date order (the entry date index), so the
// cost follows the days. By the account: its lines (the account index), then
// one sort; otherwise the planner may walk every entry of the company by
// date to skip the sort. The account's way is the cheaper one for an account
// with few lines among many other entries.
constexpr std::string_view kRegisterByDaysSql =
    "FROM journal_entries je CROSS JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id ";
constexpr std::string_view kRegisterByAccountSql =
    "FROM journal_entry_lines jel CROSS JOIN journal_entries je ON je.id = jel.journal_entry_id ";
constexpr std::string_view kRegisterDatedSql = "AND je.entry_date >= ?2 AND je.entry_date <= ?3 ";

// The lines of days ?2 through ?3, entry by entry through those days.
std::string register_days_sql(RegisterColumnChoice choice = {}) {
    return register_columns_sql(choice) + std::string(kRegisterByDaysSql) + std::string(kRegisterJoinsSql) +
           "WHERE jel.account_id = ?1 " + std::string(kRegisterDatedSql) + std::string(kRegisterOrderSql);
}

// Every line of the account through its own lines; with `dated`, only days
// ?2 through ?3.
std::string register_all_sql(bool dated = false, RegisterColumnChoice choice = {}) {
    return register_columns_sql(choice) + std::string(kRegisterByAccountSql) + std::string(kRegisterJoinsSql) +
           "WHERE jel.account_id = ?1 " + (dated ? std::string(kRegisterDatedSql) : std::string()) +
           std::string(kRegisterOrderSql);
}

// Where a register row carries its journal line's id.
constexpr int kRegisterLineIdColumn = 31;

// The signed amount of the current row (debit minus credit), without reading
// the rest of it.
double register_row_amount(db::Stmt& st) { return st.get_double(5) - st.get_double(6); }

RegisterRow read_register_row(db::Stmt& st) {
    RegisterRow row;
    auto& l = row.line;
    l.journal_entry_id = st.get_int64(0);
    l.entry_number = st.get_text(1);
    l.date = st.get_text(2);
    l.description = st.get_optional_text(3).value_or("");
    l.source_type = st.get_optional_text(4);
    l.deposit = st.get_double(5);
    l.payment = st.get_double(6);
    l.vendor_id = st.get_optional_int64(7);
    l.vendor_name = st.get_optional_text(8);
    l.customer_id = st.get_optional_int64(9);
    l.customer_name = customer_display_name(st.get_optional_text(10), st.get_optional_text(11), st.get_optional_text(12));
    l.source_id = st.get_optional_int64(13);
    l.voided = st.get_int64(14) != 0;
    row.details_type = st.get_optional_text(15);
    l.payee = st.get_optional_text(16);
    l.memo = st.get_optional_text(17);
    l.to_print = st.get_int64(18) != 0;
    row.details_bank_account = st.get_optional_int64(19);
    row.check_number = st.get_optional_text(20);
    row.bill_payment_reference = st.get_optional_text(21);
    row.bill_id = st.get_optional_int64(22);
    row.payment_reference = st.get_optional_text(23);
    row.invoice_id = st.get_optional_int64(24);
    l.cleared = st.get_int64(25) != 0;
    row.line_description = st.get_optional_text(26);
    row.lines_on_bank = st.get_int64(27);
    row.other_lines = st.get_int64(28);
    row.other_account = st.get_optional_text(29);
    row.vendor_payment_check = st.get_optional_text(30);
    return row;
}

// Applies the finishing rules to one row whose running balance after this
// line, rounded to cents, is `balance`.
models::BankRegisterLine finish_register_row(RegisterRow& row, std::int64_t bank_account_id, double balance) {
    auto& l = row.line;
    l.balance = balance;
    const std::string type = l.source_type.value_or("");
    if ((payroll_source(l.source_type) && row.line_description && contains_paycheck_ascii_nocase(*row.line_description)) ||
        row.lines_on_bank > 1) {
        if (row.line_description && !row.line_description->empty()) l.description = *row.line_description;
    }
    if (row.other_lines > 0) {
        if ((type == "bank_register" || type == "bank_transaction") && row.other_lines > 1)
            l.category = "Split (" + std::to_string(row.other_lines) + " accounts)";
        else l.category = row.other_account.value_or("");
    }

    if (type == "bank_register") l.reference = row.check_number;
    else if (type == "bill_payment") l.reference = row.bill_payment_reference;
    else if (type == "payment") l.reference = row.payment_reference;
    else if (type == "vendor_payment") l.reference = row.vendor_payment_check;
    if (blank_text(l.reference)) l.reference.reset();

    l.entry_type = row.details_type;
    if (type == "bank_register" && !row.details_type) {
        auto parsed = parse_register_description(l.description);
        l.entry_type = std::move(parsed.entry_type);
        l.payee = std::move(parsed.payee);
        l.memo = std::move(parsed.memo);
        l.reference = std::move(parsed.check_number);
    }
    if (!l.reference) apply_paycheck_reference(l);
    if (!l.payee) {
        if (l.vendor_name) l.payee = l.vendor_name;
        else if (l.customer_name) l.payee = l.customer_name;
    }
    if (type == "bank_register" && row.details_bank_account && *row.details_bank_account != bank_account_id &&
        l.entry_type) {
        if (*l.entry_type == "transfer") l.entry_type = "transfer_in";
        else if (*l.entry_type == "transfer_in") l.entry_type = "transfer";
    }
    set_document(l, row);
    return std::move(l);
}

// The running balance, carried as whole cents plus what the amounts have
// beyond them (as the ledger's day totals keep it), so that a balance started
// from the totals and one summed line by line over the whole history are the
// same number, and a running sum that lands on half a cent rounds the same
// way however long the history.
struct RegisterRunning {
    std::int64_t cents = 0;
    double rest = 0.0;

    void add(double amount) {
        const std::int64_t c = to_cents(amount);
        cents += c;
        rest += amount - from_cents(c);
    }
    double rounded() const { return round_cents(from_cents(cents) + rest); }
};

// Steps through `st` in register order: the first `skip` rows only move the
// running balance, the next `take` (all when negative) are finished into
// `out`, oldest first. Returns the rows seen.
DbResult<std::int64_t> walk_register_rows(db::Stmt& st, std::int64_t bank_account_id, RegisterRunning running,
                                          std::int64_t skip, std::int64_t take,
                                          std::vector<models::BankRegisterLine>& out) {
    std::int64_t seen = 0;
    for (;;) {
        if (take >= 0 && seen >= skip + take) break;
        auto has = st.step();
        if (!has) return std::unexpected(has.error());
        if (!*has) break;
        running.add(register_row_amount(st));
        if (seen++ < skip) continue;
        auto row = read_register_row(st);
        out.push_back(finish_register_row(row, bank_account_id, running.rounded()));
    }
    return seen;
}

// The page through the day totals: none when they can't answer (or disagree
// with the lines they stand for), and the caller reads every line instead.
Result<std::optional<std::vector<models::BankRegisterLine>>> register_page_by_days(db::Connection& conn,
                                                                                    std::int64_t bank_account_id,
                                                                                    std::int64_t ledger,
                                                                                    std::int64_t limit,
                                                                                    std::int64_t offset) {
    using Page = std::optional<std::vector<models::BankRegisterLine>>;
    auto window = repo::locate_register_window(conn, ledger, limit, offset);
    if (!window) return fail(AppError::from_sqlite(window.error()));
    if (!*window) return Page{};
    const auto& w = **window;
    std::vector<models::BankRegisterLine> out;
    if (w.take == 0) return Page(std::move(out));
    // Entry by entry through the page's days, unless the company has more
    // lines in those months than the account has in all.
    auto st = conn.prepare(w.company_lines_in_span > w.line_count ? register_all_sql(true) : register_days_sql());
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = st->bind_all(ledger, w.first_day, w.last_day); !b) return fail(AppError::from_sqlite(b.error()));
    out.reserve(static_cast<std::size_t>(w.take));
    auto seen = walk_register_rows(*st, bank_account_id, RegisterRunning{w.opening_cents, w.opening_rest}, w.skip,
                                   w.take, out);
    if (!seen) return fail(AppError::from_sqlite(seen.error()));
    if (*seen != w.skip + w.take) return Page{};
    return Page(std::move(out));
}

// The page cut from every line of the account, read in register order.
Result<std::vector<models::BankRegisterLine>> register_page_from_lines(db::Connection& conn,
                                                                      std::int64_t bank_account_id,
                                                                      std::int64_t ledger, std::int64_t limit,
                                                                      std::int64_t offset) {
    auto count = conn.query_row("SELECT COUNT(*) FROM journal_entry_lines jel CROSS JOIN journal_entries je ON "
                                "je.id = jel.journal_entry_id WHERE jel.account_id = ?1",
                                [](db::Stmt& s) { return s.get_int64(0); }, ledger);
    if (!count) return fail(AppError::from_sqlite(count.error()));
    const std::int64_t end = *count - std::max<std::int64_t>(offset, 0);
    std::vector<models::BankRegisterLine> out;
    if (end <= 0) return out;
    const std::int64_t start = limit > 0 ? std::max<std::int64_t>(0, end - limit) : 0;
    auto st = conn.prepare(register_all_sql());
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = st->bind_all(ledger); !b) return fail(AppError::from_sqlite(b.error()));
    out.reserve(static_cast<std::size_t>(end - start));
    auto seen = walk_register_rows(*st, bank_account_id, RegisterRunning{}, start, end - start, out);
    if (!seen) return fail(AppError::from_sqlite(seen.error()));
    return out;
}

}  // namespace

Result<std::vector<models::BankRegisterLine>> list_bank_register(db::Database& db, std::int64_t bank_account_id,
                                                                 std::int64_t limit, std::int64_t offset) {
    auto ledger = bank_ledger_account_id(db, bank_account_id);
    if (!ledger) return fail(ledger.error());
    auto g = db::lock_connection(db);
    // A page through the day totals where they can answer; else (and for the
    // whole register) cut from every line.
    std::optional<std::vector<models::BankRegisterLine>> page;
    if (limit > 0) {
        auto by_days = register_page_by_days(g.conn(), bank_account_id, *ledger, limit, offset);
        if (!by_days) return fail(by_days.error());
        page = std::move(*by_days);
    }
    if (!page) {
        auto lines = register_page_from_lines(g.conn(), bank_account_id, *ledger, limit, offset);
        if (!lines) return fail(lines.error());
        page = std::move(*lines);
    }
    std::reverse(page->begin(), page->end());
    return std::move(*page);
}

namespace {

// The running balance before day `from` ("" for none): from the ledger's
// day totals, or, when they can't answer, from the earlier lines read two
// columns at a time.
Result<RegisterRunning> register_opening_for(db::Connection& conn, std::int64_t ledger, const std::string& from) {
    RegisterRunning opening;
    if (from.empty()) return opening;
    auto totals = repo::register_opening_before(conn, ledger, from);
    if (!totals) return fail(AppError::from_sqlite(totals.error()));
    if (*totals) return RegisterRunning{(*totals)->cents, (*totals)->rest};
    auto before = conn.prepare(
        "SELECT jel.debit_amount, jel.credit_amount FROM journal_entry_lines jel CROSS JOIN journal_entries je ON "
        "je.id = jel.journal_entry_id WHERE jel.account_id = ?1 AND je.entry_date < ?2 " +
        std::string(kRegisterOrderSql));
    if (!before) return fail(AppError::from_sqlite(before.error()));
    if (auto b = before->bind_all(ledger, from); !b) return fail(AppError::from_sqlite(b.error()));
    for (;;) {
        auto has = before->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        opening.add(before->get_double(0) - before->get_double(1));
    }
    return opening;
}

// What a register row says of its entry's other lines, for the entries of
// the account's lines on days ?2 through ?3, read in one pass over their
// lines instead of three probes per row.
struct RegisterEntrySides {
    std::int64_t lines_on_bank = 0;
    std::int64_t other_lines = 0;
    std::optional<std::int64_t> largest_account;  // of the largest other line not below -1, the first of equals
    double largest = 0.0;
};
using RegisterSidesMap = std::unordered_map<std::int64_t, RegisterEntrySides>;

Result<RegisterSidesMap> read_register_entry_sides(db::Connection& conn, std::int64_t ledger,
                                                   const std::string& from, const std::string& to) {
    auto st = conn.prepare(
        "SELECT o.journal_entry_id, o.account_id, COALESCE(o.debit_amount + o.credit_amount, 0) FROM "
        "journal_entry_lines o WHERE o.journal_entry_id IN (SELECT jel.journal_entry_id " +
        std::string(kRegisterByAccountSql) + "WHERE jel.account_id = ?1 " + std::string(kRegisterDatedSql) +
        ") ORDER BY o.journal_entry_id, o.id");
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = st->bind_all(ledger, from, to); !b) return fail(AppError::from_sqlite(b.error()));
    RegisterSidesMap sides;
    for (;;) {
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        auto& e = sides[st->get_int64(0)];
        const auto account = st->get_optional_int64(1);
        if (!account) continue;  // neither on the bank nor on another account
        if (*account == ledger) {
            ++e.lines_on_bank;
            continue;
        }
        ++e.other_lines;
        const double size = st->get_double(2);
        if (size > -1 && (!e.largest_account || size > e.largest)) {
            e.largest = size;
            e.largest_account = account;
        }
    }
    return sides;
}

// Every account's name by id (the chart is small).
using RegisterAccountNames = std::unordered_map<std::int64_t, std::optional<std::string>>;
Result<RegisterAccountNames> read_register_account_names(db::Connection& conn) {
    auto rows = conn.query_all("SELECT id, name FROM accounts",
                               [](db::Stmt& s) { return std::pair{s.get_int64(0), s.get_optional_text(1)}; });
    if (!rows) return fail(AppError::from_sqlite(rows.error()));
    return RegisterAccountNames(rows->begin(), rows->end());
}

// The lines of the query's days that its filter shows, newest first: each
// one's journal line id, running balance over the whole history and value in
// the query's order. Each line is read as far as the filter and order need. A query that reads no text reads five columns of
// each line; one that does reads every column but those it never looks at
// (the reversal mark, and the cleared mark unless asked), its entries'
// other lines in one pass beside.
struct RegisterScan {
    std::vector<std::int64_t> line_ids;
    std::vector<double> balances;
    std::vector<RegisterSortKey> keys;  // each line's value in the query's order

    void keep(const models::BankRegisterLine& line, std::int64_t line_id, const models::RegisterQuery& q) {
        line_ids.push_back(line_id);
        balances.push_back(line.balance);
        keys.push_back(register_sort_key(line, q));
    }
};

std::string register_scan_sql(const models::RegisterQuery& q) {
    // A range from a day on walks the entries of its days (the date index);
    // else the account's own lines.
    const bool by_days = !q.from.empty();
    const RegisterColumnChoice choice{false, q.show == "uncleared", false};
    if (register_query_reads_texts(q)) return by_days ? register_days_sql(choice) : register_all_sql(true, choice);
    std::string sql = "SELECT jel.id, jel.debit_amount, jel.credit_amount, je.entry_date, ";
    sql += choice.cleared ? "EXISTS (SELECT 1 FROM bank_reconciliation_items i JOIN bank_reconciliations r ON r.id = "
                            "i.reconciliation_id WHERE i.journal_entry_line_id = jel.id AND r.status = 'finalized'), "
                          : "0, ";
    sql += q.show == "to_print" ? "COALESCE((SELECT d.to_print FROM bank_register_details d WHERE je.source_type = "
                                  "'bank_register' AND d.journal_entry_id = je.id), 0) "
                                : "0 ";
    return sql + std::string(by_days ? kRegisterByDaysSql : kRegisterByAccountSql) + "WHERE jel.account_id = ?1 " +
           std::string(kRegisterDatedSql) + std::string(kRegisterOrderSql);
}

// Gives the row what the one pass over its entry's lines found.
void apply_register_sides(RegisterRow& row, const RegisterSidesMap& sides, const RegisterAccountNames& names) {
    const auto e = sides.find(row.line.journal_entry_id);
    if (e == sides.end()) return;
    row.lines_on_bank = e->second.lines_on_bank;
    row.other_lines = e->second.other_lines;
    if (!e->second.largest_account) return;
    if (const auto n = names.find(*e->second.largest_account); n != names.end()) row.other_account = n->second;
}

Result<RegisterScan> scan_register_lines(db::Connection& conn, std::int64_t bank_account_id, std::int64_t ledger,
                                         const models::RegisterQuery& q) {
    auto running = register_opening_for(conn, ledger, q.from);
    if (!running) return fail(running.error());
    // Dates are "YYYY-MM-DD", so these bounds hold every day.
    const std::string from = q.from.empty() ? std::string("0000-00-00") : q.from;
    const std::string to = q.to.empty() ? std::string("9999-99-99") : q.to;
    const bool texts = register_query_reads_texts(q);
    RegisterSidesMap sides;
    RegisterAccountNames names;
    if (texts) {
        auto s = read_register_entry_sides(conn, ledger, from, to);
        if (!s) return fail(s.error());
        sides = std::move(*s);
        auto n = read_register_account_names(conn);
        if (!n) return fail(n.error());
        names = std::move(*n);
    }
    auto st = conn.prepare(register_scan_sql(q));
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = st->bind_all(ledger, from, to); !b) return fail(AppError::from_sqlite(b.error()));
    RegisterScan scan;
    models::BankRegisterLine l;  // a line that reads no text: its date, amounts and marks, row by row
    for (;;) {
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        if (texts) {
            running->add(register_row_amount(*st));
            auto row = read_register_row(*st);
            apply_register_sides(row, sides, names);
            const auto line = finish_register_row(row, bank_account_id, running->rounded());
            if (register_line_shown(line, q)) scan.keep(line, st->get_int64(kRegisterLineIdColumn), q);
            continue;
        }
        running->add(st->get_double(1) - st->get_double(2));
        l.deposit = st->get_double(1);
        l.payment = st->get_double(2);
        l.date = st->get_text(3);
        l.cleared = st->get_int64(4) != 0;
        l.to_print = st->get_int64(5) != 0;
        l.balance = running->rounded();
        if (register_line_shown(l, q)) scan.keep(l, st->get_int64(0), q);
    }
    // Newest first, as the register shows its lines.
    std::reverse(scan.line_ids.begin(), scan.line_ids.end());
    std::reverse(scan.balances.begin(), scan.balances.end());
    std::reverse(scan.keys.begin(), scan.keys.end());
    return scan;
}

// Reads each chosen line in full and finishes it with the running balance
// the scan found for it.
Result<std::vector<models::BankRegisterLine>> finish_chosen_lines(db::Connection& conn, std::int64_t bank_account_id,
                                                                  std::int64_t ledger, const RegisterScan& scan,
                                                                  const std::vector<std::size_t>& chosen) {
    std::vector<models::BankRegisterLine> out;
    if (chosen.empty()) return out;
    auto st = conn.prepare(register_columns_sql() + std::string(kRegisterByAccountSql) +
                           std::string(kRegisterJoinsSql) + "WHERE jel.id = ?2 AND jel.account_id = ?1");
    if (!st) return fail(AppError::from_sqlite(st.error()));
    out.reserve(chosen.size());
    for (const auto i : chosen) {
        st->reset();
        if (auto b = st->bind_all(ledger, scan.line_ids[i]); !b) return fail(AppError::from_sqlite(b.error()));
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) return fail(AppError::database("register line " + std::to_string(scan.line_ids[i]) + " vanished"));
        auto row = read_register_row(*st);
        out.push_back(finish_register_row(row, bank_account_id, scan.balances[i]));
    }
    return out;
}

}  // namespace

Result<std::vector<models::BankRegisterLine>> list_bank_register_matching(db::Database& db,
                                                                          std::int64_t bank_account_id,
                                                                          const models::RegisterQuery& query,
                                                                          std::int64_t limit, std::int64_t offset) {
    if (auto ok = check_register_query(query); !ok) return fail(ok.error());
    if (register_query_is_plain(query)) return list_bank_register(db, bank_account_id, limit, offset);
    auto ledger = bank_ledger_account_id(db, bank_account_id);
    if (!ledger) return fail(ledger.error());
    auto g = db::lock_connection(db);
    // One light pass over the query's days, then the page's lines in full.
    auto scan = scan_register_lines(g.conn(), bank_account_id, *ledger, query);
    if (!scan) return fail(scan.error());
    const auto order = register_key_order(scan->keys, query);
    const auto skip = static_cast<std::size_t>(std::clamp<std::int64_t>(offset, 0, static_cast<std::int64_t>(order.size())));
    const auto take = limit > 0 ? std::min(static_cast<std::size_t>(limit), order.size() - skip) : order.size() - skip;
    const std::vector<std::size_t> chosen(order.begin() + static_cast<std::ptrdiff_t>(skip),
                                          order.begin() + static_cast<std::ptrdiff_t>(skip + take));
    return finish_chosen_lines(g.conn(), bank_account_id, *ledger, *scan, chosen);
}

Result<std::string> bank_register_json(db::Database& db, std::int64_t bank_account_id) {
    auto ledger = bank_ledger_account_id(db, bank_account_id);
    if (!ledger) return fail(ledger.error());
    auto g = db::lock_connection(db);
    auto st = g.conn().prepare(register_all_sql());
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = st->bind_all(*ledger); !b) return fail(AppError::from_sqlite(b.error()));
    // The lines come oldest first (the running balance needs them so) and
    // are written one by one as the oldest line, then each newer one
    // followed by a comma. Turning the whole text round and then each line's
    // text back gives the newest line first and the commas between lines,
    // without a second copy of the reply.
    std::string out = "[";
    std::vector<std::size_t> starts;  // where each line's text starts, oldest first
    RegisterRunning running;
    for (;;) {
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        running.add(register_row_amount(*st));
        auto row = read_register_row(*st);
        const auto line = finish_register_row(row, bank_account_id, running.rounded());
        starts.push_back(out.size());
        out += json::write(line);
        if (starts.size() > 1) out += ',';
    }
    const std::size_t end = out.size();
    std::reverse(out.begin() + 1, out.end());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t piece_end = i + 1 < starts.size() ? starts[i + 1] : end;
        // The piece [starts[i], piece_end) now lies mirrored at the other end.
        const std::size_t from = 1 + (end - piece_end), to = 1 + (end - starts[i]);
        std::reverse(out.begin() + static_cast<std::ptrdiff_t>(from), out.begin() + static_cast<std::ptrdiff_t>(to));
    }
    out += ']';
    return out;
}

}  // namespace qv::banking
