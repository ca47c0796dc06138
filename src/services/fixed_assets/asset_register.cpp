/*
 * Keeps the fixed-asset register: reads assets, checks and saves them, and deletes them. A save
 * runs in one transaction that first validates the input, then compares an existing asset with its
 * stored row, and only then writes. Posted depreciation and a disposal both lock an asset: the
 * first freezes the terms behind its schedule, the second the whole row, and either one blocks
 * deletion. Undoing the postings is what opens the row again.
 */
#include "services/fixed_assets/asset_register.hpp"

#include <cmath>
#include <string>
#include <string_view>

#include "db/connection.hpp"
#include "util/amount_limit.hpp"
#include "models/fixed_assets/fixed_asset.hpp"
#include "repositories/ledger/account_rows.hpp"
#include "repositories/fixed_assets/fixed_asset_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "services/fixed_assets/refusals.hpp"
#include "services/fixed_assets/schedule.hpp"
#include "util/money.hpp"

namespace qv::fixed_assets {

using detail::refuse;

namespace {

constexpr std::string_view kInsertSql =
    "INSERT INTO fixed_assets (name, description, asset_account_id, accumulated_account_id, expense_account_id, "
    "acquired_date, in_service_date, cost, salvage_value, useful_life_months, method, prior_depreciation, "
    "depreciation_start, notes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)";

// Status and the disposal fields are not in the SET list, so an update leaves them as stored.
// Placeholders 1 to 14 match the insert's; the id comes last as 15.
constexpr std::string_view kUpdateSql =
    "UPDATE fixed_assets SET name = ?1, description = ?2, asset_account_id = ?3, accumulated_account_id = ?4, "
    "expense_account_id = ?5, acquired_date = ?6, in_service_date = ?7, cost = ?8, salvage_value = ?9, "
    "useful_life_months = ?10, method = ?11, prior_depreciation = ?12, depreciation_start = ?13, notes = ?14, "
    "updated_at = datetime('now') WHERE id = ?15";

std::string_view trimmed(std::string_view s) {
    constexpr std::string_view kBlank = " \t\n\r\f\v";
    const auto b = s.find_first_not_of(kBlank);
    // An all-blank text ends here, before the length below is worked out from a position that does
    // not exist.
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(kBlank) - b + 1);
}

// Absent and empty both mean "from the in-service month".
std::optional<std::string> start_or_none(const std::optional<std::string>& s) {
    if (!s || s->empty()) return std::nullopt;
    return s;
}

bool differs(double a, double b) { return std::fabs(a - b) > 0.005; }

// True when a save would change what drives an asset's posted schedule.
bool changes_terms(const models::FixedAsset& in, const models::FixedAsset& stored) {
    // Name, description, notes, acquired date and asset account are left out, so they stay
    // editable after months are posted. A new field that feeds the schedule has to be added here,
    // or it could change under booked months.
    return differs(in.cost, stored.cost) || differs(in.salvage_value, stored.salvage_value) ||
           in.useful_life_months != stored.useful_life_months || in.method != stored.method ||
           in.in_service_date != stored.in_service_date ||
           differs(in.prior_depreciation, stored.prior_depreciation) ||
           start_or_none(in.depreciation_start) != start_or_none(stored.depreciation_start) ||
           in.accumulated_account_id != stored.accumulated_account_id ||
           in.expense_account_id != stored.expense_account_id;
}

// Does no checking of its own; store_fixed_asset has to validate and compare first. The two
// argument lists follow the SQL placeholders by position and must change together with them.
Result<std::int64_t> write_asset(db::Connection& c, const models::FixedAsset& a) {
    const std::string name(trimmed(a.name));
    const auto start = start_or_none(a.depreciation_start);
    DbResult<std::int64_t> r =
        a.id ? c.execute(kUpdateSql, name, a.description, a.asset_account_id, a.accumulated_account_id,
                         a.expense_account_id, a.acquired_date, a.in_service_date, round_cents(a.cost),
                         round_cents(a.salvage_value), a.useful_life_months, a.method,
                         round_cents(a.prior_depreciation), start, a.notes, *a.id)
             : c.execute(kInsertSql, name, a.description, a.asset_account_id, a.accumulated_account_id,
                         a.expense_account_id, a.acquired_date, a.in_service_date, round_cents(a.cost),
                         round_cents(a.salvage_value), a.useful_life_months, a.method,
                         round_cents(a.prior_depreciation), start, a.notes);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    // The new id is read straight after the insert, before another insert on this connection can
    // replace it.
    return a.id ? *a.id : c.last_insert_rowid();
}

}  // namespace

Result<models::FixedAsset> load_fixed_asset(db::Database& db, std::int64_t id) {
    auto guard = db::lock_connection(db);
    return repo::load_fixed_asset(guard.conn(), id);
}

Result<std::vector<models::FixedAsset>> fetch_fixed_assets(db::Database& db) {
    auto guard = db::lock_connection(db);
    return repo::list_fixed_assets(guard.conn());
}

// Checks that need only the input come before the lock is taken; the account lookups follow. It
// takes the lock itself, also when store_fixed_asset calls it with a transaction open.
Status validate_fixed_asset(db::Database& db, const models::FixedAsset& a) {
    if (trimmed(a.name).empty()) return refuse("Give the asset a name");
    if (auto d = parse_iso_date(a.acquired_date); !d) return fail(d.error());
    auto in_service = parse_iso_date(a.in_service_date);
    if (!in_service) return fail(in_service.error());
    if (auto start = start_or_none(a.depreciation_start)) {
        auto s = parse_iso_date(*start);
        if (!s) return fail(s.error());
        // Parsed dates are compared, not their texts. The same day is accepted.
        if (*s < *in_service) return refuse("Depreciation can't start before the asset was in service");
    }
    if (auto r = check_amount_limit(a.cost, "Cost"); !r) return r;
    if (auto r = check_amount_limit(a.salvage_value, "Salvage value"); !r) return r;
    if (auto r = check_amount_limit(a.prior_depreciation, "Depreciation already taken"); !r) return r;
    // The negated test also refuses NaN, which `cost <= 0` would let through.
    if (!(a.cost > 0)) return refuse("Enter what the asset cost");
    if (a.salvage_value < 0 || a.salvage_value >= a.cost) return refuse("Salvage value must be less than the cost");
    // The check above has made the depreciable base positive. The half cent absorbs floating-point
    // noise: with cost 1000 and salvage 100, 900.00 passes and 900.01 is refused.
    if (a.prior_depreciation < 0 || a.prior_depreciation > a.cost - a.salvage_value + 0.005)
        return refuse("Depreciation already taken can't be more than the cost less salvage value");
    if (a.method == "straight_line" || a.method == "declining_balance") {
        // Only the two depreciating methods need a life, so "none" is accepted with 0 months.
        if (a.useful_life_months < 1) return refuse("Enter the useful life (in years or months)");
    } else if (a.method != "none") {
        return refuse("Method must be straight line, declining balance or none");
    }

    auto guard = db::lock_connection(db);
    const std::pair<std::int64_t, std::string_view> accounts[] = {
        {a.asset_account_id, "the asset account"},
        {a.accumulated_account_id, "the accumulated depreciation account"},
        {a.expense_account_id, "the depreciation expense account"},
    };
    // All three accounts must load, even for the method "none", which posts no depreciation.
    for (const auto& [id, label] : accounts) {
        if (!repo::load_account(guard.conn(), id)) return refuse("Choose " + std::string(label));
    }
    // With one account on both sides, the month entry would debit and credit it by the same amount
    // and cancel itself out.
    if (a.method != "none" && a.accumulated_account_id == a.expense_account_id)
        return refuse("Depreciation expense and accumulated depreciation are different accounts");
    return {};
}

Result<std::int64_t> store_fixed_asset(db::Database& db, const models::FixedAsset& asset) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        // Runs inside the transaction, so the accounts it finds and the row it guards belong to
        // the same state of the books as the write.
        if (auto v = validate_fixed_asset(db, asset); !v) return fail(v.error());
        if (asset.id) {
            auto stored = repo::load_fixed_asset(c, *asset.id);
            if (!stored) return fail(stored.error());
            // Checked before the terms, so a disposed asset refuses even a change of name or
            // notes.
            if (stored->status == "disposed")
                return fail(AppError::validation(stored->name + " was disposed of; undo that to change it."));
            // A set depreciated_through means that at least one month is booked. Changed terms
            // would give a schedule that no longer fits those months.
            if (stored->depreciated_through && changes_terms(asset, *stored))
                return fail(AppError::validation("Depreciation has been posted for " + stored->name + " through " +
                                                 *stored->depreciated_through +
                                                 ". Undo those months first to change its cost, life, method or "
                                                 "accounts."));
        }
        return write_asset(c, asset);
    });
}

Status remove_fixed_asset(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Loading first makes an unknown id an error; the DELETE alone would succeed without
        // touching a row.
        auto stored = repo::load_fixed_asset(c, id);
        if (!stored) return fail(stored.error());
        // An asset disposed of before its first month was booked has no depreciated_through, so
        // the status is tested as well.
        if (stored->depreciated_through || stored->status == "disposed")
            return refuse(stored->name + " has depreciation or a disposal posted; it stays on record. Undo those first.");
        if (auto r = c.execute("DELETE FROM fixed_assets WHERE id = ?1", id); !r)
            return fail(AppError::from_sqlite(r.error()));
        return {};
    });
}

}  // namespace qv::fixed_assets
