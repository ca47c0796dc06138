#include "services/fixed_assets/schedule.hpp"

#include <algorithm>
#include <optional>

#include "db/connection.hpp"
#include "models/fixed_assets/fixed_asset.hpp"
#include "repositories/fixed_assets/fixed_asset_rows.hpp"
#include "util/money.hpp"

namespace qv::fixed_assets {

Result<dates::CivilDate> parse_iso_date(std::string_view text) {
    if (auto d = dates::parse_civil_date(text)) return *d;
    return fail(AppError::validation(std::string(text) + " is not a date"));
}

Result<std::vector<models::DepreciationRow>> compute_depreciation_schedule(
    const models::FixedAsset& asset, const std::map<std::string, double>& posted) {
    std::vector<models::DepreciationRow> rows;
    if (asset.method == "none") return rows;

    auto in_service = parse_iso_date(asset.in_service_date);
    if (!in_service) return fail(in_service.error());
    dates::CivilDate start = *in_service;
    if (asset.depreciation_start && !asset.depreciation_start->empty()) {
        auto s = parse_iso_date(*asset.depreciation_start);
        if (!s) return fail(s.error());
        start = *s;
    }

    // Whole months past at the start; the day of either date plays no part.
    const std::int64_t elapsed =
        std::max<std::int64_t>(0, 12 * std::int64_t{start.year - in_service->year} + (start.month - in_service->month));
    const std::int64_t remaining = asset.useful_life_months - elapsed;
    const double base = round_cents(asset.cost - asset.salvage_value);
    double accum = round_cents(asset.prior_depreciation);
    if (remaining <= 0) return rows;

    // A disposed asset depreciates through the end of the month before its
    // disposal month. No such month (disposal in January of year 0): nothing.
    std::optional<dates::CivilDate> limit;
    if (asset.disposed_date) {
        auto disposed = parse_iso_date(*asset.disposed_date);
        if (!disposed) return fail(disposed.error());
        limit = dates::month_end_after(*disposed, -1);
        if (!limit) return rows;
    }

    for (std::int64_t i = 0; i < remaining; ++i) {
        const auto end = dates::month_end_after(start, i);
        if (!end || (limit && *end > *limit)) break;
        const double rest = round_cents(base - accum);
        if (rest <= 0.004) break;

        double amount = rest;
        if (i != remaining - 1) {
            const double even = rest / static_cast<double>(remaining - i);
            if (asset.method == "declining_balance") {
                const double doubled = (asset.cost - accum) * 2.0 / static_cast<double>(asset.useful_life_months);
                amount = round_cents(std::min(rest, std::max(even, doubled)));
            } else {
                amount = round_cents(even);
            }
        }

        models::DepreciationRow row;
        row.period_end = dates::format_civil_date(*end);
        if (auto p = posted.find(row.period_end); p != posted.end()) {
            amount = p->second;
            row.posted = true;
        }
        accum = round_cents(accum + amount);
        row.amount = amount;
        row.accumulated = accum;
        row.book_value = round_cents(asset.cost - accum);
        rows.push_back(std::move(row));
    }
    return rows;
}

Result<std::vector<models::DepreciationRow>> build_depreciation_schedule(db::Database& db,
                                                                        const models::FixedAsset& asset) {
    // The save refuses an asset acquired on a day that does not exist; its
    // schedule is not shown as if the asset could be saved. Nor is one for
    // a day given that does not exist, whether or not the method reads it
    // (a blank day is no day and is read as the schedule reads it).
    if (auto d = parse_iso_date(asset.acquired_date); !d) return fail(d.error());
    for (const std::optional<std::string>& day : {std::optional<std::string>(asset.in_service_date),
                                                   asset.depreciation_start, asset.disposed_date}) {
        if (!day || day->empty()) continue;
        if (auto d = parse_iso_date(*day); !d) return fail(d.error());
    }
    std::map<std::string, double> posted;
    if (asset.id) {
        auto guard = db::lock_connection(db);
        auto p = repo::posted_depreciation(guard.conn(), *asset.id);
        if (!p) return fail(p.error());
        posted = std::move(*p);
    }
    return compute_depreciation_schedule(asset, posted);
}

}  // namespace qv::fixed_assets
