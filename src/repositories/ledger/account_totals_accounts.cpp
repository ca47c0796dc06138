// The accounts' own columns of the totals rows: read once per call (or once
// for all the columns of a comparative statement) and joined to the summed
// groups.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "repositories/ledger/account_totals_parts.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo::totals_parts {

void read_account_columns(rows::RowReader& r, AccountTotals& t) {
    t.account_id = r.integer(0);
    t.account_number = r.text(1);
    t.account_name = r.text(2);
    t.normal_balance = r.text(3);
}

void read_account_type_columns(rows::RowReader& r, AccountTotals& t, int first) {
    t.account_type_id = r.integer(first);
    t.type_name = r.text(first + 1);
    t.category = r.text(first + 2);
    t.system_role = r.opt_text(first + 3);
}

namespace {

// Every account with its type's columns, in the column order of the totals
// rows without the sums, by number.
constexpr std::string_view kTotalsAccountsSql =
    "SELECT a.id, a.account_number, a.name, at.normal_balance, a.account_type_id, at.name, at.category,"
    " a.system_role FROM accounts a LEFT JOIN account_types at ON at.id = a.account_type_id"
    " ORDER BY a.account_number, a.id";

using AccountGroups = std::vector<const TotalsGroupFigures*>;

// One column's groups by account, then location: each account's groups in
// the order its rows take, found by a binary search per account read.
AccountGroups accounts_groups_by_account(const std::vector<TotalsGroupFigures>& groups) {
    AccountGroups by_account;
    by_account.reserve(groups.size());
    for (const auto& g : groups) by_account.push_back(&g);
    std::sort(by_account.begin(), by_account.end(), [](const TotalsGroupFigures* a, const TotalsGroupFigures* b) {
        return a->account_id != b->account_id ? a->account_id < b->account_id : a->location_id < b->location_id;
    });
    return by_account;
}

// The range of `by_account` of account `id` (empty when it has none).
std::pair<AccountGroups::const_iterator, AccountGroups::const_iterator> accounts_groups_of(
    const AccountGroups& by_account, std::int64_t id) {
    auto first = std::lower_bound(by_account.begin(), by_account.end(), id,
                                  [](const TotalsGroupFigures* g, std::int64_t v) { return g->account_id < v; });
    auto last = first;
    while (last != by_account.end() && (*last)->account_id == id) ++last;
    return {first, last};
}

}  // namespace

Result<std::vector<std::vector<AccountTotals>>> totals_with_accounts_each(
    db::Connection& conn, const std::vector<std::vector<TotalsGroupFigures>>& columns) {
    std::vector<AccountGroups> by_account;
    by_account.reserve(columns.size());
    std::vector<std::vector<AccountTotals>> out(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        by_account.push_back(accounts_groups_by_account(columns[c]));
        out[c].reserve(columns[c].size());
    }
    std::vector<std::pair<AccountGroups::const_iterator, AccountGroups::const_iterator>> found;
    found.reserve(columns.size());
    auto read = rows::query_fold(conn, kTotalsAccountsSql, 0, [&](int&, const db::Stmt& st) -> DbResult<void> {
        const std::int64_t id = st.get_int64(0);
        found.clear();
        bool any = false;
        for (const auto& column : by_account) {
            found.push_back(accounts_groups_of(column, id));
            any = any || found.back().first != found.back().second;
        }
        if (!any) return {};
        rows::RowReader r(st);
        AccountTotals t;
        read_account_columns(r, t);
        read_account_type_columns(r, t, 4);
        if (r.failed()) return std::unexpected(*r.error());
        for (std::size_t c = 0; c < columns.size(); ++c)
            for (auto g = found[c].first; g != found[c].second; ++g) {
                AccountTotals row = t;
                row.location_id = (*g)->location_id;
                row.debit_total = (*g)->debit_total;
                row.credit_total = (*g)->credit_total;
                row.line_count = (*g)->line_count;
                out[c].push_back(std::move(row));
            }
        return {};
    });
    if (!read) return fail(AppError::from_sqlite(read.error()));
    // The accounts come by number already (their BINARY order); sorted here
    // only should the stored numbers not compare in SQL as their bytes do.
    const auto before = [](const AccountTotals& a, const AccountTotals& b) {
        if (a.account_number != b.account_number) return a.account_number < b.account_number;
        if (a.account_id != b.account_id) return a.account_id < b.account_id;
        return a.location_id < b.location_id;
    };
    for (auto& rows : out)
        if (!std::is_sorted(rows.begin(), rows.end(), before)) std::sort(rows.begin(), rows.end(), before);
    return out;
}

Result<std::vector<AccountTotals>> totals_with_accounts(db::Connection& conn,
                                                        const std::vector<TotalsGroupFigures>& groups) {
    auto each = totals_with_accounts_each(conn, std::vector<std::vector<TotalsGroupFigures>>{groups});
    if (!each) return fail(each.error());
    return std::move(each->front());
}

}  // namespace qv::repo::totals_parts
