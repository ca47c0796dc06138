#include "services/purchases/bill_payment_expenses.hpp"

#include <utility>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::purchases {

namespace {

struct ApportionRow {
    std::string account_number;
    std::string name;
    std::string category;
    std::optional<std::int64_t> location_id;
    double amount = 0.0;
};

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
    auto [it, added] = totals.try_emplace(AccountLocationKey{account_number, location_id},
                                          AccountLocationAmount{account_name, 0.0});
    it->second.amount += amount;
}

Status apportion_bill_payment_expenses(db::Connection& conn, std::int64_t bill_id, double amount, double bill_total,
                                       AccountLocationTotals& totals) {
    if (bill_total <= 0.005) return {};
    std::optional<std::int64_t> entry;
    auto linked = conn.query_optional("SELECT journal_entry_id FROM bills WHERE id = ?1",
                                      [](const db::Stmt& st) { return rows::read_opt_integer(st, 0); }, bill_id);
    if (linked && *linked) entry = **linked;
    auto lines =
        entry ? rows::mapped(conn.query_all(
                    "SELECT a.account_number, a.name, t.category, l.location_id, SUM(l.debit_amount) "
                    "FROM journal_entry_lines l JOIN accounts a ON a.id = l.account_id "
                    "JOIN account_types t ON t.id = a.account_type_id "
                    "WHERE l.journal_entry_id = ?1 AND l.debit_amount > 0 GROUP BY l.account_id, l.location_id",
                    [](const db::Stmt& st) { return read_apportion_row(st); }, *entry))
              : rows::mapped(conn.query_all(
                    "SELECT a.account_number, a.name, t.category, li.location_id, SUM(li.line_total) "
                    "FROM bill_line_items li JOIN accounts a ON a.id = li.account_id "
                    "JOIN account_types t ON t.id = a.account_type_id "
                    "WHERE li.bill_id = ?1 GROUP BY li.account_id, li.location_id",
                    [](const db::Stmt& st) { return read_apportion_row(st); }, bill_id));
    if (!lines) return fail(lines.error());
    const double ratio = amount / bill_total;
    for (const auto& row : *lines)
        if (row.category == "expense")
            add_to_account_location_totals(totals, row.account_number, row.name, row.location_id,
                                           row.amount * ratio);
    return {};
}

}  // namespace qv::purchases
