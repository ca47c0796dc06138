/*
 * Splits bill payments over the expense accounts and locations of the bills paid. A bill's shares
 * come from the debits of its journal entry when it is linked to one, otherwise from its own
 * lines. Shares can be read for one bill during the split, or for many bills at once and then
 * split in memory; both ways add to the caller's totals, which build up over calls and are not
 * cleared here.
 */
#include "services/purchases/bill_payment_expenses.hpp"

#include <utility>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/id_list.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::purchases {

namespace {

using ApportionRow = BillExpenseShare;

// Debits only, so the credit side of the entry is left out. An account used at two locations gives
// two rows, and lines without a location form a group of their own. The column order is what
// read_apportion_row expects.
constexpr std::string_view kEntrySharesSql =
    "SELECT a.account_number, a.name, t.category, l.location_id, SUM(l.debit_amount) "
    "FROM journal_entry_lines l JOIN accounts a ON a.id = l.account_id "
    "JOIN account_types t ON t.id = a.account_type_id "
    "WHERE l.journal_entry_id = ?1 AND l.debit_amount > 0 GROUP BY l.account_id, l.location_id";
constexpr std::string_view kLineSharesSql =
    "SELECT a.account_number, a.name, t.category, li.location_id, SUM(li.line_total) "
    "FROM bill_line_items li JOIN accounts a ON a.id = li.account_id "
    "JOIN account_types t ON t.id = a.account_type_id "
    "WHERE li.bill_id = ?1 GROUP BY li.account_id, li.location_id";

// The same groups for many bills (ids as a JSON array of integers), the
// bill's id after the five columns; per bill in the one-bill order.
constexpr std::string_view kBillEntriesSql =
    "SELECT b.id, b.journal_entry_id FROM bills b WHERE b.id IN (SELECT value FROM json_each(?1))";
// The sixth column here is the journal entry's id, not a bill's; read_bill_expense_shares maps it
// back to the bills linked to that entry.
constexpr std::string_view kManyEntrySharesSql =
    "SELECT a.account_number, a.name, t.category, l.location_id, SUM(l.debit_amount), l.journal_entry_id "
    "FROM journal_entry_lines l JOIN accounts a ON a.id = l.account_id "
    "JOIN account_types t ON t.id = a.account_type_id "
    "WHERE l.journal_entry_id IN (SELECT value FROM json_each(?1)) AND l.debit_amount > 0 "
    "GROUP BY l.journal_entry_id, l.account_id, l.location_id";
constexpr std::string_view kManyLineSharesSql =
    "SELECT a.account_number, a.name, t.category, li.location_id, SUM(li.line_total), li.bill_id "
    "FROM bill_line_items li JOIN accounts a ON a.id = li.account_id "
    "JOIN account_types t ON t.id = a.account_type_id "
    "WHERE li.bill_id IN (SELECT value FROM json_each(?1)) GROUP BY li.bill_id, li.account_id, li.location_id";

// Serves all four share queries, since it reads just the first five columns. A NULL category
// becomes "", which is not "expense", so the split leaves that row out.
DbResult<ApportionRow> read_apportion_row(const db::Stmt& st) {
    rows::RowReader r(st);
    ApportionRow row;
    row.account_number = r.opt_text(0).value_or("");
    row.name = r.text(1);
    row.category = r.opt_text(2).value_or("");
    row.location_id = r.opt_integer(3);
    row.amount = r.real(4);
    return r.finish(std::move(row));
}

}  // namespace

void add_to_account_location_totals(AccountLocationTotals& totals, const std::string& account_number,
                                    const std::string& account_name, std::optional<std::int64_t> location_id,
                                    double amount) {
    // try_emplace leaves an existing group alone, so the first name seen for it is kept and only
    // the amount changes: 30 then 20 gives 50.
    auto [it, added] = totals.try_emplace(AccountLocationKey{account_number, location_id},
                                          AccountLocationAmount{account_name, 0.0});
    it->second.amount += amount;
}

Status apportion_bill_payment_expenses(db::Connection& conn, std::int64_t bill_id, double amount, double bill_total,
                                       AccountLocationTotals& totals) {
    if (bill_total <= 0.005) return {};
    std::optional<std::int64_t> entry;
    // No such bill, or a NULL link, leaves `entry` empty, and the bill's own lines are used.
    auto linked = conn.query_optional("SELECT journal_entry_id FROM bills WHERE id = ?1",
                                      [](const db::Stmt& st) { return rows::read_opt_integer(st, 0); }, bill_id);
    if (linked && *linked) entry = **linked;
    auto lines = entry ? rows::mapped(conn.query_all(kEntrySharesSql, read_apportion_row, *entry))
                       : rows::mapped(conn.query_all(kLineSharesSql, read_apportion_row, bill_id));
    if (!lines) return fail(lines.error());
    apportion_bill_payment_expenses(*lines, amount, bill_total, totals);
    return {};
}

void apportion_bill_payment_expenses(const std::vector<BillExpenseShare>& shares, double amount, double bill_total,
                                     AccountLocationTotals& totals) {
    if (bill_total <= 0.005) return;
    // Paying 50 of a 200 bill gives 0.25, so an expense row of 120 adds 30. A row of another
    // category, say 80, is skipped and its 20 is not spread over the others. Nothing is rounded
    // here.
    const double ratio = amount / bill_total;
    for (const auto& row : shares)
        if (row.category == "expense")
            add_to_account_location_totals(totals, row.account_number, row.name, row.location_id, row.amount * ratio);
}

Result<BillExpenseShares> read_bill_expense_shares(db::Connection& conn, const std::vector<std::int64_t>& bill_ids) {
    BillExpenseShares out;
    if (bill_ids.empty()) return out;
    auto linked = rows::mapped(conn.query_all(
        kBillEntriesSql,
        [](const db::Stmt& st) -> DbResult<std::pair<std::int64_t, std::optional<std::int64_t>>> {
            rows::RowReader r(st);
            std::pair<std::int64_t, std::optional<std::int64_t>> p{r.integer(0), r.opt_integer(1)};
            return r.finish(std::move(p));
        },
        rows::id_list(bill_ids)));
    if (!linked) return fail(linked.error());
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> bills_of_entry;
    std::unordered_map<std::int64_t, bool> posted;
    std::vector<std::int64_t> entries;
    for (const auto& [bill, entry] : *linked) {
        posted[bill] = entry.has_value();
        if (!entry) continue;
        auto& of = bills_of_entry[*entry];
        // True only at the first bill of an entry, so each entry is listed once even when several
        // bills share it.
        if (of.empty()) entries.push_back(*entry);
        of.push_back(bill);
    }
    // Repeated ids in the input give no repeated rows, since the list only feeds an SQL IN test.
    std::vector<std::int64_t> unposted;
    for (const auto bill : bill_ids)
        if (!posted[bill]) unposted.push_back(bill);  // a missing bill reads its (absent) lines
    // The fold's own value, an int, is not used; rows go straight into `out`. With by_entry the
    // sixth column is an entry id, otherwise a bill id.
    const auto read_many = [&](std::string_view sql, const std::vector<std::int64_t>& ids, bool by_entry) -> Status {
        if (ids.empty()) return {};
        auto read = rows::mapped(rows::query_fold(
            conn, sql, 0,
            [&](int&, const db::Stmt& st) -> DbResult<void> {
                auto row = read_apportion_row(st);
                if (!row) return std::unexpected(row.error());
                auto key = rows::read_integer(st, 5);
                if (!key) return std::unexpected(key.error());
                if (!by_entry) {
                    out[*key].push_back(std::move(*row));
                    return {};
                }
                // Copied, not moved, because the same row may go to more than one bill.
                for (const auto bill : bills_of_entry[*key]) out[bill].push_back(*row);
                return {};
            },
            rows::id_list(ids)));
        if (!read) return fail(read.error());
        return {};
    };
    // A bill is read through only one of the two lists, so its rows are not taken twice. A bill
    // without rows gets no key in `out`.
    if (auto s = read_many(kManyEntrySharesSql, entries, true); !s) return fail(s.error());
    if (auto s = read_many(kManyLineSharesSql, unposted, false); !s) return fail(s.error());
    return out;
}

}  // namespace qv::purchases
