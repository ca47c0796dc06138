// The register's pages: the account's lines in register order (entry date,
// then entry id, then line id) read from the page's first day to its last,
// with the running balance at the page's start taken from the ledger's
// per-account totals and that day's earlier lines. When the totals can't
// answer, every line of the account is read and the page cut from them; both
// ways give the same lines and balances.
#include <algorithm>
#include <string>
#include <string_view>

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


// The columns of a register row; what an entry needs beyond its own row
// (reversed, cleared, the other side, a vendor payment's check number) is a
// per-row probe of an index, so a page reads only its own entries.
constexpr std::string_view kRegisterColumnsSql =
    "SELECT je.id, je.entry_number, je.entry_date, je.description, je.source_type, jel.debit_amount, "
    "jel.credit_amount, je.vendor_id, v.company_name, je.customer_id, c.company_name, c.first_name, c.last_name, "
    "je.source_id, EXISTS (SELECT 1 FROM journal_entries rv WHERE rv.reverses_entry_id = je.id), "
    "d.entry_type, d.payee, d.memo, COALESCE(d.to_print, 0), d.bank_account_id, d.check_number, "
    "bp.reference_number, bp.bill_id, p.reference_number, p.invoice_id, "
    "EXISTS (SELECT 1 FROM bank_reconciliation_items i JOIN bank_reconciliations r ON r.id = i.reconciliation_id "
    "WHERE i.journal_entry_line_id = jel.id AND r.status = 'finalized'), jel.description, "
    "(SELECT COUNT(*) FROM journal_entry_lines b WHERE b.journal_entry_id = je.id AND b.account_id = ?1), "
    "(SELECT COUNT(*) FROM journal_entry_lines o WHERE o.journal_entry_id = je.id AND o.account_id <> ?1), "
    "(SELECT a.name FROM journal_entry_lines o LEFT JOIN accounts a ON a.id = o.account_id WHERE "
    "o.journal_entry_id = je.id AND o.account_id <> ?1 AND COALESCE(o.debit_amount + o.credit_amount, 0) > -1 "
    "ORDER BY COALESCE(o.debit_amount + o.credit_amount, 0) DESC, o.id LIMIT 1), "
    "CASE WHEN je.source_type = 'vendor_payment' THEN (SELECT vp.check_number FROM vendor_payments vp WHERE "
    "vp.journal_entry_id = je.id ORDER BY vp.rowid LIMIT 1) END ";

constexpr std::string_view kRegisterJoinsSql =
    "LEFT JOIN vendors v ON v.id = je.vendor_id LEFT JOIN customers c ON c.id = je.customer_id "
    "LEFT JOIN bank_register_details d ON je.source_type = 'bank_register' AND d.journal_entry_id = je.id "
    "LEFT JOIN bill_payments bp ON je.source_type = 'bill_payment' AND bp.id = je.source_id "
    "LEFT JOIN payments p ON je.source_type = 'payment' AND p.id = je.source_id ";

constexpr std::string_view kRegisterOrderSql = "ORDER BY je.entry_date, je.id, jel.id";

// The lines of days ?2 through ?3: the entries of those days in date order
// (the entry date index) are the outer loop, so the cost follows the page.
std::string register_days_sql() {
    return std::string(kRegisterColumnsSql) +
           "FROM journal_entries je CROSS JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id " +
           std::string(kRegisterJoinsSql) + "WHERE je.entry_date >= ?2 AND je.entry_date <= ?3 AND jel.account_id = ?1 " +
           std::string(kRegisterOrderSql);
}

// Every line of the account: its lines (the account index) are the outer
// loop, then one sort; otherwise the planner may walk every entry of the
// company by date to skip the sort. With `dated`, only days ?2 through ?3:
// the cheaper way for an account with few lines among many other entries.
std::string register_all_sql(bool dated = false) {
    return std::string(kRegisterColumnsSql) +
           "FROM journal_entry_lines jel CROSS JOIN journal_entries je ON je.id = jel.journal_entry_id " +
           std::string(kRegisterJoinsSql) + "WHERE jel.account_id = ?1 " +
           (dated ? "AND je.entry_date >= ?2 AND je.entry_date <= ?3 " : "") + std::string(kRegisterOrderSql);
}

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

// The lines of days `from` through `to` ("" for no bound), oldest first,
// each with its running balance over the whole history: the balance before
// `from` comes from the ledger's day totals, or, when they can't answer,
// from the earlier lines read two columns at a time.
Result<std::vector<models::BankRegisterLine>> register_lines_between(db::Connection& conn, std::int64_t bank_account_id,
                                                                    std::int64_t ledger, const std::string& from,
                                                                    const std::string& to) {
    RegisterRunning opening;
    std::optional<repo::RegisterOpening> totals;
    if (!from.empty()) {
        auto t = repo::register_opening_before(conn, ledger, from);
        if (!t) return fail(AppError::from_sqlite(t.error()));
        totals = *t;
    }
    if (totals) {
        opening = RegisterRunning{totals->cents, totals->rest};
    } else if (!from.empty()) {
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
    }
    // A range from a day on walks the entries of its days (the date index);
    // else the account's own lines.
    auto st = conn.prepare(from.empty() ? register_all_sql(true) : register_days_sql());
    if (!st) return fail(AppError::from_sqlite(st.error()));
    // Dates are "YYYY-MM-DD", so these bounds hold every day.
    if (auto b = st->bind_all(ledger, from.empty() ? std::string("0000-00-00") : from,
                              to.empty() ? std::string("9999-99-99") : to);
        !b)
        return fail(AppError::from_sqlite(b.error()));
    std::vector<models::BankRegisterLine> out;
    auto seen = walk_register_rows(*st, bank_account_id, opening, 0, -1, out);
    if (!seen) return fail(AppError::from_sqlite(seen.error()));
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
    std::vector<models::BankRegisterLine> lines;
    {
        auto g = db::lock_connection(db);
        auto read = register_lines_between(g.conn(), bank_account_id, *ledger, query.from, query.to);
        if (!read) return fail(read.error());
        lines = std::move(*read);
    }
    std::vector<models::BankRegisterLine> shown;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (register_line_shown(*it, query)) shown.push_back(std::move(*it));
    sort_register_lines(shown, query);
    const auto skip = static_cast<std::size_t>(std::clamp<std::int64_t>(offset, 0, static_cast<std::int64_t>(shown.size())));
    auto first = shown.begin() + static_cast<std::ptrdiff_t>(skip);
    auto last = limit > 0 && static_cast<std::size_t>(limit) < shown.size() - skip
                    ? first + static_cast<std::ptrdiff_t>(limit)
                    : shown.end();
    return std::vector<models::BankRegisterLine>(std::make_move_iterator(first), std::make_move_iterator(last));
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
