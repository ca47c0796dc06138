#include "repositories/fixed_assets/fixed_asset_rows.hpp"

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/money.hpp"

namespace qv::repo {

namespace {

#define QV_FIXED_ASSET_SELECT                                                                                   \
    "SELECT a.id, a.name, a.description, a.asset_account_id, a.accumulated_account_id, a.expense_account_id, " \
    "a.acquired_date, a.in_service_date, a.cost, a.salvage_value, a.useful_life_months, a.method, "            \
    "a.prior_depreciation, a.depreciation_start, a.status, a.disposed_date, a.disposal_proceeds, a.notes, "    \
    "COALESCE((SELECT SUM(amount) FROM fixed_asset_depreciation d WHERE d.asset_id = a.id), 0), "              \
    "(SELECT MAX(period_end) FROM fixed_asset_depreciation d WHERE d.asset_id = a.id) FROM fixed_assets a"
constexpr std::string_view kListFixedAssetSql = QV_FIXED_ASSET_SELECT " ORDER BY a.status, a.in_service_date, a.name";
constexpr std::string_view kLoadFixedAssetSql = QV_FIXED_ASSET_SELECT " WHERE a.id = ?1";
#undef QV_FIXED_ASSET_SELECT

constexpr std::string_view kDepreciationSql =
    "SELECT period_end, amount FROM fixed_asset_depreciation WHERE asset_id = ?1";

}  // namespace

DbResult<models::FixedAsset> read_fixed_asset_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::FixedAsset a;
    a.cost = r.real(8);
    a.prior_depreciation = r.real(12);
    const double posted = r.real(18);
    a.accumulated = round_cents(posted + a.prior_depreciation);
    a.book_value = round_cents(a.cost - a.accumulated);
    a.id = r.opt_integer(0);
    a.name = r.text(1);
    a.description = r.opt_text(2);
    a.asset_account_id = r.integer(3);
    a.accumulated_account_id = r.integer(4);
    a.expense_account_id = r.integer(5);
    a.acquired_date = r.text(6);
    a.in_service_date = r.text(7);
    a.salvage_value = r.real(9);
    a.useful_life_months = r.integer(10);
    a.method = r.text(11);
    a.depreciation_start = r.opt_text(13);
    a.status = r.text(14);
    a.disposed_date = r.opt_text(15);
    a.disposal_proceeds = r.opt_real(16);
    a.notes = r.opt_text(17);
    a.depreciated_through = r.opt_text(19);
    return r.finish(std::move(a));
}

DbResult<std::pair<std::string, double>> read_depreciation_row(const db::Stmt& st) {
    rows::RowReader r(st);
    std::string period_end = r.text(0);
    const double amount = r.real(1);
    return r.finish(std::pair(std::move(period_end), amount));
}

Result<std::vector<models::FixedAsset>> list_fixed_assets(db::Connection& conn) {
    return rows::mapped(conn.query_all(kListFixedAssetSql, read_fixed_asset_row));
}

Result<models::FixedAsset> load_fixed_asset(db::Connection& conn, std::int64_t id) {
    return rows::found_or(conn.query_optional(kLoadFixedAssetSql, read_fixed_asset_row, id),
                          "Fixed asset " + std::to_string(id) + " not found");
}

Result<std::map<std::string, double>> posted_depreciation(db::Connection& conn, std::int64_t asset_id) {
    return rows::mapped(rows::query_fold(
        conn, kDepreciationSql, std::map<std::string, double>{},
        [](std::map<std::string, double>& acc, db::Stmt& st) -> DbResult<void> {
            auto row = read_depreciation_row(st);
            if (!row) return std::unexpected(std::move(row.error()));
            acc.insert_or_assign(std::move(row->first), row->second);
            return {};
        },
        asset_id));
}

}  // namespace qv::repo
