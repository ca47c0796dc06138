// A searched, filtered or reordered register page: from the register's kept
// keys when they answer the query (register_key_pages.hpp), the account's
// lines kept first; else (the keys can't be written) one pass
// over the query's days finds the lines the filter shows, each one's running
// balance over the whole history and its value in the query's order; then
// only the page's own lines are read in full.
#include <algorithm>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "db/read_connection.hpp"
#include "models/banking/bank_register.hpp"
#include "repositories/banking/register_window.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/banking/register_key_pages.hpp"
#include "services/banking/register_keys_builder.hpp"
#include "services/banking/register_keys_refresh.hpp"
#include "services/banking/register_pass.hpp"
#include "services/banking/register_query.hpp"
#include "services/banking/register_rows.hpp"
#include "services/banking/register_view.hpp"
#include "util/text.hpp"

namespace qv::banking {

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
// the account's lines on days ?2 through ?3.
struct RegisterEntrySides {
    std::int64_t lines_on_bank = 0;
    std::int64_t other_lines = 0;
    std::optional<std::int64_t> largest_account;  // of the largest other line not below -1, the first of equals
    std::int64_t largest_line = 0;                // that line's id
    double largest = 0.0;
};
using RegisterSidesMap = std::unordered_map<std::int64_t, RegisterEntrySides>;

// The account's lines, each followed by every line of its entry, in one
// join; an entry met again through a second line on the account is counted
// once. With no range the days need no look at the entries.
std::string register_sides_sql(bool dated) {
    std::string sql =
        "SELECT jel.id, o.id, o.journal_entry_id, o.account_id, COALESCE(o.debit_amount + o.credit_amount, 0) "
        "FROM journal_entry_lines jel ";
    if (dated) sql += "CROSS JOIN journal_entries je ON je.id = jel.journal_entry_id ";
    sql += "CROSS JOIN journal_entry_lines o ON o.journal_entry_id = jel.journal_entry_id WHERE jel.account_id = ?1 ";
    if (dated) sql += kRegisterDatedSql;
    return sql;
}

Result<RegisterSidesMap> read_register_entry_sides(db::Connection& conn, std::int64_t ledger, bool dated,
                                                   const std::string& from, const std::string& to,
                                                   std::size_t expected_entries) {
    auto st = conn.prepare(register_sides_sql(dated));
    if (!st) return fail(AppError::from_sqlite(st.error()));
    auto b = dated ? st->bind_all(ledger, from, to) : st->bind_all(ledger);
    if (!b) return fail(AppError::from_sqlite(b.error()));
    RegisterSidesMap sides;
    sides.reserve(expected_entries);
    std::optional<std::int64_t> group_line;  // the account's line whose entry's lines are being read
    RegisterEntrySides* counting = nullptr;  // that entry's sides, unless an earlier line counted them
    for (;;) {
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        if (const auto line = st->get_int64(0); line != group_line) {
            group_line = line;
            auto [at, fresh] = sides.try_emplace(st->get_int64(2));
            counting = fresh ? &at->second : nullptr;
        }
        if (!counting) continue;
        auto& e = *counting;
        const auto account = st->get_optional_int64(3);
        if (!account) continue;  // neither on the bank nor on another account
        if (*account == ledger) {
            ++e.lines_on_bank;
            continue;
        }
        ++e.other_lines;
        const double size = st->get_double(4);
        const std::int64_t id = st->get_int64(1);
        if (size > -1 && (!e.largest_account || size > e.largest || (size == e.largest && id < e.largest_line))) {
            e.largest = size;
            e.largest_line = id;
            e.largest_account = account;
        }
    }
    return sides;
}

// The distinct lowered texts of a text order, each numbered once as met;
// their ranks in text order then stand for them, so that lines sort on
// numbers, and a text is held once however many lines carry it.
class RegisterTextRanks {
public:
    double number_of(std::string_view text) {
        if (const auto at = numbers_.find(text); at != numbers_.end()) return at->second;
        const auto& kept = texts_.emplace_back(text);
        const double n = static_cast<double>(texts_.size() - 1);
        numbers_.emplace(std::string_view(kept), n);
        return n;
    }
    // Each met number's rank among the texts in their order (as std::string
    // compares them).
    std::vector<double> ranks() const {
        std::vector<std::size_t> order(texts_.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) { return texts_[a] < texts_[b]; });
        std::vector<double> rank(texts_.size());
        for (std::size_t r = 0; r < order.size(); ++r) rank[order[r]] = static_cast<double>(r);
        return rank;
    }

private:
    std::deque<std::string> texts_;  // by number; a deque keeps them in place for the map's views
    std::unordered_map<std::string_view, double> numbers_;
};

// The lines of the query's days that its filter shows, newest first: each
// one's journal line id, running balance over the whole history and value in
// the query's order (a number; in a text order, the number of its text in
// `texts` until ranked()).
struct RegisterScan {
    std::vector<std::int64_t> line_ids;
    std::vector<double> balances;
    std::vector<double> keys;
    RegisterTextRanks texts;

    void keep(std::int64_t line_id, double balance, double key) {
        line_ids.push_back(line_id);
        balances.push_back(balance);
        keys.push_back(key);
    }
    // A key of register_sort_key as a number.
    double key_of(const RegisterSortKey& key) {
        if (const auto* s = std::get_if<std::string>(&key)) return texts.number_of(*s);
        return std::get<double>(key);
    }
    // Text numbers turned into ranks: keys then compare as their texts do.
    void ranked(const models::RegisterQuery& q) {
        if (!RegisterLineTest(q).text_order()) return;
        const auto rank = texts.ranks();
        for (auto& k : keys) k = rank[static_cast<std::size_t>(k)];
    }
    // Newest first, as the register shows its lines.
    void turn_round() {
        std::reverse(line_ids.begin(), line_ids.end());
        std::reverse(balances.begin(), balances.end());
        std::reverse(keys.begin(), keys.end());
    }
};

// A query that reads no text reads five columns of each line, in register
// order.
std::string register_light_scan_sql(const models::RegisterQuery& q) {
    // A range from a day on walks the entries of its days (the date index);
    // else the account's own lines.
    const bool by_days = !q.from.empty();
    std::string sql = "SELECT jel.id, jel.debit_amount, jel.credit_amount, je.entry_date, ";
    sql += q.show == "uncleared"
               ? "EXISTS (SELECT 1 FROM bank_reconciliation_items i JOIN bank_reconciliations r ON r.id = "
                 "i.reconciliation_id WHERE i.journal_entry_line_id = jel.id AND r.status = 'finalized'), "
               : "0, ";
    sql += q.show == "to_print" ? "COALESCE((SELECT d.to_print FROM bank_register_details d WHERE je.source_type = "
                                  "'bank_register' AND d.journal_entry_id = je.id), 0) "
                                : "0 ";
    return sql + std::string(by_days ? kRegisterByDaysSql : kRegisterByAccountSql) + "WHERE jel.account_id = ?1 " +
           std::string(kRegisterDatedSql) + std::string(kRegisterOrderSql);
}

// A query that reads texts reads every column but those it never looks at
// (the reversal mark, and the cleared mark unless asked; the entries' other
// lines come from one pass beside), in no order: the lines are put in
// register order afterwards from their date, entry and line ids.
std::string register_text_scan_sql(const models::RegisterQuery& q) {
    const RegisterColumnChoice choice{false, q.show == "uncleared", false};
    return register_columns_sql(choice) + std::string(q.from.empty() ? kRegisterByAccountSql : kRegisterByDaysSql) +
           std::string(kRegisterJoinsSql) + "WHERE jel.account_id = ?1 " + std::string(kRegisterDatedSql);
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

// The light pass: date, amounts and marks, line by line in register order.
Status scan_register_amounts(db::Connection& conn, const models::RegisterQuery& q, std::int64_t ledger,
                             const std::string& from, const std::string& to, RegisterRunning running,
                             RegisterScan& scan) {
    auto st = conn.prepare(register_light_scan_sql(q));
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = st->bind_all(ledger, from, to); !b) return fail(AppError::from_sqlite(b.error()));
    models::BankRegisterLine l;  // a line that reads no text: its date, amounts and marks, row by row
    RegisterLineTest test(q);
    for (;;) {
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        running.add(st->get_double(1) - st->get_double(2));
        l.deposit = st->get_double(1);
        l.payment = st->get_double(2);
        l.date = st->get_text(3);
        l.cleared = st->get_int64(4) != 0;
        l.to_print = st->get_int64(5) != 0;
        l.balance = running.rounded();
        if (test.shown(register_line_fields(l))) scan.keep(st->get_int64(0), l.balance, scan.key_of(register_sort_key(l, q)));
    }
    return {};
}

// One line of the text pass, kept until the lines are in register order:
// its day as the number of that day among the pass's days, its keys in the
// register's order, its amount and, when the filter shows it, where its
// value in the query's order is.
struct RegisterTextLine {
    std::int64_t day = 0;
    std::int64_t entry_id = 0;
    std::int64_t line_id = 0;
    double amount = 0.0;
    std::int64_t key_at = -1;  // none when not shown
};

// The pass's days, each numbered once as met, then renumbered in their
// order, so that lines sort on numbers instead of texts.
class RegisterPassDays {
public:
    std::int64_t number_of(std::string_view day) {
        // Lines come mostly day by day: the last day met answers most.
        if (last_ && day == *last_) return last_number_;
        const auto [at, fresh] = numbers_.try_emplace(std::string(day), static_cast<std::int64_t>(days_.size()));
        if (fresh) days_.push_back(&at->first);
        last_ = &at->first;
        last_number_ = at->second;
        return at->second;
    }
    // Each met number's place among the days in their order.
    std::vector<std::int64_t> ranks() const {
        std::vector<std::size_t> order(days_.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) { return *days_[a] < *days_[b]; });
        std::vector<std::int64_t> rank(days_.size());
        for (std::size_t r = 0; r < order.size(); ++r) rank[order[r]] = static_cast<std::int64_t>(r);
        return rank;
    }

private:
    std::unordered_map<std::string, std::int64_t> numbers_;
    std::vector<const std::string*> days_;  // by number; the map's keys stay put
    const std::string* last_ = nullptr;
    std::int64_t last_number_ = 0;
};

// The lines a pass kept, put in register order (day, entry, line) and
// summed from `running`; the shown ones go to the scan with their balances.
void keep_in_register_order(std::vector<RegisterTextLine>& lines, const RegisterPassDays& days,
                            const std::vector<double>& keys, RegisterRunning running, RegisterScan& scan) {
    const auto rank = days.ranks();
    for (auto& t : lines) t.day = rank[static_cast<std::size_t>(t.day)];
    const auto before = [](const RegisterTextLine& a, const RegisterTextLine& b) {
        return std::tie(a.day, a.entry_id, a.line_id) < std::tie(b.day, b.entry_id, b.line_id);
    };
    // Read in entry order, the lines are most often in date order already.
    if (!std::is_sorted(lines.begin(), lines.end(), before)) std::sort(lines.begin(), lines.end(), before);
    scan.line_ids.reserve(keys.size());
    scan.balances.reserve(keys.size());
    scan.keys.reserve(keys.size());
    for (const auto& t : lines) {
        running.add(t.amount);
        if (t.key_at >= 0) scan.keep(t.line_id, running.rounded(), keys[static_cast<std::size_t>(t.key_at)]);
    }
}

// The text pass: every line finished (the finishing rules take nothing from
// the line's place but its balance), filtered and keyed as read; then put in
// register order for the running balance.
Status scan_register_texts(db::Connection& conn, std::int64_t bank_account_id, const models::RegisterQuery& q,
                           std::int64_t ledger, const std::string& from, const std::string& to,
                           RegisterRunning running, std::size_t expected, RegisterScan& scan) {
    const bool dated = !q.from.empty() || !q.to.empty();
    auto sides = read_register_entry_sides(conn, ledger, dated, from, to, expected);
    if (!sides) return fail(sides.error());
    auto names = read_register_account_names(conn);
    if (!names) return fail(names.error());
    auto st = conn.prepare(register_text_scan_sql(q));
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = st->bind_all(ledger, from, to); !b) return fail(AppError::from_sqlite(b.error()));
    RegisterLineTest test(q);
    std::vector<RegisterTextLine> lines;
    std::vector<double> keys;  // of the shown lines, as read
    lines.reserve(expected);
    keys.reserve(expected);
    RegisterPassDays days;
    for (;;) {
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        auto row = read_register_row(*st);
        apply_register_sides(row, *sides, *names);
        RegisterTextLine t;
        t.line_id = st->get_int64(kRegisterLineIdColumn);
        t.amount = register_row_amount(*st);
        const auto line = finish_register_row(row, bank_account_id, 0.0);
        if (test.shown(register_line_fields(line))) {
            t.key_at = static_cast<std::int64_t>(keys.size());
            keys.push_back(scan.key_of(register_sort_key(line, q)));
        }
        t.entry_id = line.journal_entry_id;
        t.day = days.number_of(line.date);
        lines.push_back(t);
    }
    keep_in_register_order(lines, days, keys, running, scan);
    return {};
}

// The pass over an account's entry range (register_pass.hpp): each line
// filtered and keyed from the views the walk gives, nothing of it copied
// but its ids, amount and key; then put in register order.
Status scan_register_range(db::Connection& conn, std::int64_t bank_account_id, const models::RegisterQuery& q,
                           std::int64_t ledger, const RegisterEntryRange& range, RegisterRunning running,
                           std::size_t expected, RegisterScan& scan) {
    RegisterRangeRead read;
    read.ledger = ledger;
    read.range = range;
    read.texts = register_query_reads_texts(q);
    read.cleared = q.show == "uncleared";
    read.to_print = q.show == "to_print";
    RegisterAccountNames names;
    if (read.texts) {
        auto got = read_register_account_names(conn);
        if (!got) return fail(got.error());
        names = std::move(*got);
    }
    RegisterLineTest test(q);
    RegisterFieldTexts texts;
    std::vector<RegisterTextLine> lines;
    std::vector<double> keys;  // of the shown lines, as read
    lines.reserve(expected);
    keys.reserve(expected);
    RegisterPassDays days;
    auto done = read_register_range(conn, read, names, [&](const RegisterPassRow& row) {
        RegisterLineFields fields;
        if (read.texts) {
            fields = register_pass_fields(row, bank_account_id, texts);
        } else {
            fields.date = row.date;
            fields.deposit = row.debit;
            fields.payment = row.credit;
            fields.cleared = row.cleared;
            fields.to_print = row.to_print;
        }
        RegisterTextLine t;
        t.line_id = row.line_id;
        t.entry_id = row.entry_id;
        t.amount = row.debit - row.credit;
        if (test.shown(fields)) {
            t.key_at = static_cast<std::int64_t>(keys.size());
            keys.push_back(test.text_order() ? scan.texts.number_of(test.text_key(fields)) : test.number_key(fields));
        }
        t.day = days.number_of(row.date);
        lines.push_back(t);
    });
    if (!done) return fail(done.error());
    keep_in_register_order(lines, days, keys, running, scan);
    return {};
}

Result<RegisterScan> scan_register_lines(db::Connection& conn, std::int64_t bank_account_id, std::int64_t ledger,
                                         const models::RegisterQuery& q) {
    auto running = register_opening_for(conn, ledger, q.from);
    if (!running) return fail(running.error());
    // Dates are "YYYY-MM-DD", so these bounds hold every day.
    const std::string from = q.from.empty() ? std::string("0000-00-00") : q.from;
    const std::string to = q.to.empty() ? std::string("9999-99-99") : q.to;
    // The account's line count sizes what the pass keeps and chooses its way.
    auto count = repo::register_line_count(conn, ledger);
    if (!count) return fail(AppError::from_sqlite(count.error()));
    const auto expected = static_cast<std::size_t>(std::max<std::int64_t>(*count, 0));
    RegisterScan scan;
    // Without a first day, every line of the account is read (a last day
    // only drops lines after every shown one): through its entry range when
    // its entries fill it, else through its own lines.
    std::optional<RegisterEntryRange> range;
    if (q.from.empty()) {
        auto dense = register_dense_entry_range(conn, ledger, *count);
        if (!dense) return fail(dense.error());
        range = *dense;
    }
    auto done = range ? scan_register_range(conn, bank_account_id, q, ledger, *range, *running, expected, scan)
                : register_query_reads_texts(q)
                    ? scan_register_texts(conn, bank_account_id, q, ledger, from, to, *running, expected, scan)
                    : scan_register_amounts(conn, q, ledger, from, to, *running, scan);
    if (!done) return fail(done.error());
    scan.ranked(q);
    scan.turn_round();
    return scan;
}

// The positions (in the scan's newest-first order) of the page's lines in
// the query's order: by date kept or reversed; by a column, the key then
// the register's order among equal keys (a stable sort), cut to the page
// before the rest is put in order.
std::vector<std::size_t> register_page_order(const RegisterScan& scan, const models::RegisterQuery& q,
                                             std::int64_t limit, std::int64_t offset) {
    const std::size_t n = scan.keys.size();
    const auto skip = static_cast<std::size_t>(std::clamp<std::int64_t>(offset, 0, static_cast<std::int64_t>(n)));
    const auto take = limit > 0 ? std::min(static_cast<std::size_t>(limit), n - skip) : n - skip;
    std::vector<std::size_t> chosen;
    chosen.reserve(take);
    if (q.sort == "date") {
        const bool asc = q.dir == "asc";
        for (std::size_t i = skip; i < skip + take; ++i) chosen.push_back(asc ? n - 1 - i : i);
        return chosen;
    }
    const bool asc = q.dir == "asc";
    std::vector<std::pair<double, std::uint32_t>> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = {asc ? scan.keys[i] : -scan.keys[i], static_cast<std::uint32_t>(i)};
    const auto end = order.begin() + static_cast<std::ptrdiff_t>(skip + take);
    if (skip + take < n) std::partial_sort(order.begin(), end, order.end());
    else std::sort(order.begin(), order.end());
    for (auto it = order.begin() + static_cast<std::ptrdiff_t>(skip); it != end; ++it) chosen.push_back(it->second);
    return chosen;
}

// Reads each chosen line in full and finishes it with the running balance
// the scan found for it.
Result<std::vector<models::BankRegisterLine>> finish_chosen_lines(db::Connection& conn, std::int64_t bank_account_id,
                                                                  std::int64_t ledger, const RegisterScan& scan,
                                                                  const std::vector<std::size_t>& chosen) {
    std::vector<std::int64_t> ids;
    std::vector<double> balances;
    ids.reserve(chosen.size());
    balances.reserve(chosen.size());
    for (const auto i : chosen) {
        ids.push_back(scan.line_ids[i]);
        balances.push_back(scan.balances[i]);
    }
    return finish_register_lines(conn, bank_account_id, ledger, ids, balances);
}

// The query's page under the caller's lock: from the kept keys when
// `from_keys` and they answer it, else through one pass over its days.
Result<std::vector<models::BankRegisterLine>> register_matching_page(db::Connection& conn,
                                                                    std::int64_t bank_account_id,
                                                                    std::int64_t ledger,
                                                                    const models::RegisterQuery& query,
                                                                    std::int64_t limit, std::int64_t offset,
                                                                    bool from_keys) {
    // The whole register oldest first is the register's own page from the
    // other end, when the totals know how many lines it has.
    if (util::trim_blanks(query.search).empty() && query.from.empty() && query.to.empty() && query.show == "all" &&
        query.sort == "date" && query.dir == "asc") {
        auto window = repo::locate_register_window(conn, ledger, 1, 0);
        if (!window) return fail(AppError::from_sqlite(window.error()));
        if (*window) {
            const std::int64_t n = (*window)->line_count;
            const std::int64_t skip = std::clamp<std::int64_t>(offset, 0, n);
            const std::int64_t take = limit > 0 ? std::min(limit, n - skip) : n - skip;
            if (take <= 0) return std::vector<models::BankRegisterLine>{};
            return register_page_oldest_first(conn, bank_account_id, ledger, take, n - skip - take);
        }
    }
    if (from_keys) {
        auto page = register_page_from_keys(conn, bank_account_id, ledger, query, limit, offset);
        if (!page) return fail(page.error());
        if (*page) return std::move(**page);
    }
    // One light pass over the query's days, then the page's lines in full.
    auto scan = scan_register_lines(conn, bank_account_id, ledger, query);
    if (!scan) return fail(scan.error());
    const auto chosen = register_page_order(*scan, query, limit, offset);
    return finish_chosen_lines(conn, bank_account_id, ledger, *scan, chosen);
}

// A page the kept keys answer, read on the company's reading connection
// (db/read_connection.hpp) while the account is kept whole and its keys
// need no bringing up to date: the account, the keys' state, the kept
// lines and the day totals in one read transaction, so that they agree
// (the books as last committed), and no step of the background holding is
// waited for. `building`: the account read, when some account is being
// held in steps.
// None when the reads would go to the books' connection (or the reading one
// is not open yet), or the keys need bringing up to date (an entry changed
// or posted since they last were, an account asked for the first time or
// still held in steps): the caller asks under the lock.
using PageAsKept = std::optional<std::vector<models::BankRegisterLine>>;
Result<PageAsKept> page_as_kept(db::Database& db, std::int64_t bank_account_id, const models::RegisterQuery& query,
                                std::int64_t limit, std::int64_t offset,
                                std::optional<std::int64_t>& building) {
    // Not opened for a page (its schema's read would be the page's): the
    // background holding opens it.
    if (!db::reading_connection_open(db)) return PageAsKept{};
    auto read = db::lock_for_reading(db);
    if (!read.on_reader()) return PageAsKept{};
    db::Connection& conn = read.conn();
    return db::with_transaction(conn, [&]() -> Result<PageAsKept> {
        auto ledger = bank_ledger_account_id(conn, bank_account_id);
        if (!ledger) return fail(ledger.error());
        const auto through = register_keys_through_as_kept(conn, *ledger);
        if (register_keys_building(conn)) building = *ledger;
        return register_page_from_keys_through(conn, bank_account_id, *ledger, query, limit, offset, through);
    });
}

Result<std::vector<models::BankRegisterLine>> matching_lines(db::Database& db, std::int64_t bank_account_id,
                                                             const models::RegisterQuery& query, std::int64_t limit,
                                                             std::int64_t offset, bool from_keys) {
    if (auto ok = check_register_query(query); !ok) return fail(ok.error());
    if (register_query_is_plain(query)) return list_bank_register(db, bank_account_id, limit, offset);
    const bool keyed = from_keys && register_keys_answer(query);
    if (keyed) {
        std::optional<std::int64_t> building;
        auto page = page_as_kept(db, bank_account_id, query, limit, offset, building);
        if (!page) return fail(page.error());
        if (*page) {
            // As hold_register_keys_for, the reading connection let go first.
            if (building) hold_register_keys_in_background(db, building);
            return std::move(**page);
        }
    }
    auto ledger = bank_ledger_account_id(db, bank_account_id);
    if (!ledger) return fail(ledger.error());
    // The account's lines kept first (the first such page after an open
    // waits for them; saves and date pages go on meanwhile); the long way
    // only when they can't be kept.
    if (keyed) (void)keep_register_lines(db, *ledger);
    auto g = db::lock_connection(db);
    auto page = register_matching_page(g.conn(), bank_account_id, *ledger, query, limit, offset, from_keys);
    // Any other account still held in steps is held on in the background.
    if (from_keys) hold_register_keys_for(db, g.conn(), query, *ledger);
    return page;
}

}  // namespace

Result<std::vector<std::int64_t>> register_matching_line_ids(db::Connection& conn, std::int64_t bank_account_id,
                                                             std::int64_t ledger, const models::RegisterQuery& query) {
    auto scan = scan_register_lines(conn, bank_account_id, ledger, query);
    if (!scan) return fail(scan.error());
    return std::move(scan->line_ids);
}

Result<std::vector<models::BankRegisterLine>> list_bank_register_matching(db::Database& db,
                                                                          std::int64_t bank_account_id,
                                                                          const models::RegisterQuery& query,
                                                                          std::int64_t limit, std::int64_t offset) {
    return matching_lines(db, bank_account_id, query, limit, offset, true);
}

Result<std::vector<models::BankRegisterLine>> list_bank_register_matching_by_pass(db::Database& db,
                                                                                  std::int64_t bank_account_id,
                                                                                  const models::RegisterQuery& query,
                                                                                  std::int64_t limit,
                                                                                  std::int64_t offset) {
    return matching_lines(db, bank_account_id, query, limit, offset, false);
}

}  // namespace qv::banking
