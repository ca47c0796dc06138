/*
 * Takes a fixed asset off the books and reverses that, keeping the asset's row and the ledger in
 * step. dispose_asset checks the request and finds the last month end the asset may still
 * depreciate through; post_asset_disposal then books the owed months, reloads the asset so its
 * totals include them, and links one balanced entry from the row. undo_disposal confirms that link
 * before reopen_disposed_asset drops it and deletes the entry. Both writing functions rely on the
 * caller's transaction to roll back earlier writes when they return an error.
 */
#include "services/fixed_assets/disposal.hpp"

#include <algorithm>
#include <vector>

#include "db/connection.hpp"
#include "util/amount_limit.hpp"
#include "models/fixed_assets/fixed_asset.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/fixed_assets/fixed_asset_rows.hpp"
#include "services/fixed_assets/depreciation_posting.hpp"
#include "services/fixed_assets/refusals.hpp"
#include "services/fixed_assets/schedule.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/ledger/posting.hpp"
#include "util/money.hpp"

namespace qv::fixed_assets {

using detail::db_error;
using detail::refuse;

namespace {

void add_line(models::JournalEntry& e, std::int64_t account, double debit, double credit, std::string text) {
    models::JournalEntryLine l;
    l.account_id = account;
    l.debit_amount = debit;
    l.credit_amount = credit;
    l.description = std::move(text);
    l.line_order = static_cast<std::int32_t>(e.lines.size()) + 1;
    e.lines.push_back(std::move(l));
}

// The disposal entry of `asset` as reloaded after the catch-up. Every amount
// is in cents, so accumulated + proceeds = cost + gain holds to the cent.
models::JournalEntry disposal_entry(const models::FixedAsset& asset, const models::DisposeAsset& request,
                                    double proceeds, std::optional<std::int64_t> proceeds_account,
                                    std::int64_t gain_loss_account) {
    // With cost 1000, accumulated 600 and proceeds 450, the book value is 400 and the gain 50:
    // debits 600 + 450 equal credits 1000 + 50. With proceeds 300 the gain is -100, booked as a
    // debit: 600 + 300 + 100 = 1000.
    const std::string memo = "Disposal of " + asset.name;
    const double accumulated = round_cents(asset.accumulated);
    const double cost = round_cents(asset.cost);
    const double book_value = round_cents(cost - accumulated);
    const double gain = round_cents(proceeds - book_value);

    models::JournalEntry e;
    e.entry_date = request.date;
    e.description = memo;
    // reopen_disposed_asset has the ledger delete by this source type and id, so the pair must
    // match in both places.
    e.source_type = "asset_disposal";
    e.source_id = request.asset_id;
    e.is_posted = true;
    // Amounts are rounded to cents, so half a cent tells nothing from one cent without comparing
    // doubles exactly.
    if (accumulated > 0.005) add_line(e, asset.accumulated_account_id, accumulated, 0.0, memo);
    if (proceeds_account) add_line(e, *proceeds_account, proceeds, 0.0, memo);
    add_line(e, asset.asset_account_id, 0.0, cost, memo);
    if (gain > 0.005) add_line(e, gain_loss_account, 0.0, gain, "Gain on " + memo);
    else if (gain < -0.005) add_line(e, gain_loss_account, -gain, 0.0, "Loss on " + memo);
    return e;
}

}  // namespace

Result<std::int64_t> dispose_asset(db::Database& db, const models::DisposeAsset& request) {
    auto date = parse_iso_date(request.date);
    if (!date) return fail(date.error());
    if (auto r = check_amount_limit(request.proceeds, "Sale proceeds"); !r) return fail(r.error());
    // Checks and writes in one transaction: nobody can post a month or
    // dispose of the asset between the checks and the booking.
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        auto asset = repo::load_fixed_asset(c, request.asset_id);
        if (!asset) return fail(asset.error());
        if (asset->status == "disposed") return fail(AppError::validation(asset->name + " was already disposed of."));
        auto acquired = parse_iso_date(asset->acquired_date);
        if (!acquired) return fail(acquired.error());
        if (*date < *acquired) return fail(AppError::validation("It can't be disposed of before it was acquired."));

        const double proceeds = round_cents(std::max(request.proceeds, 0.0));
        std::optional<std::int64_t> proceeds_account;
        if (proceeds > 0.005) {
            if (!request.proceeds_account_id)
                return fail(AppError::validation("Choose the account the money from the sale went into."));
            proceeds_account = request.proceeds_account_id;
        }

        // A disposal in January of year 0 has no month before it: nothing is
        // owed, and any posted month is after the disposal.
        const auto before = dates::month_end_after(*date, -1);
        // For a disposal on 2024-03-15 this is 2024-02-29: depreciation posted through February
        // passes, through March is refused. Text comparison works because YYYY-MM-DD sorts in date
        // order.
        const std::string last_month_end = before ? dates::format_civil_date(*before) : std::string();
        if (asset->depreciated_through && *asset->depreciated_through > last_month_end)
            return fail(AppError::validation("Depreciation is posted for " + asset->name + " through " +
                                             *asset->depreciated_through +
                                             ", after it was disposed of. Undo those months first."));

        // Covers the disposal date only; the catch-up months meet the ledger's own closed-period
        // guard when they are booked.
        if (auto open = ledger::ensure_open_period(c, request.date, "disposing of an asset"); !open)
            return fail(open.error());
        auto gain_loss = ledger::account_id_for_default_number(db, "4950");
        if (!gain_loss) return fail(gain_loss.error());
        return post_asset_disposal(db, *asset, request, proceeds, proceeds_account, *gain_loss, last_month_end);
    });
}

Result<std::int64_t> post_asset_disposal(db::Database& db, const models::FixedAsset& asset,
                                         const models::DisposeAsset& request, double proceeds,
                                         std::optional<std::int64_t> proceeds_account, std::int64_t gain_loss_account,
                                         const std::string& last_month_end) {
    // Catch-up: each month owed is its own entry, apart from other assets.
    auto schedule = build_depreciation_schedule(db, asset);
    if (!schedule) return fail(schedule.error());
    // The cutoff is applied here because the schedule stops by itself only for an asset with a
    // disposed date, which is written after this loop. For a disposal in March 2024 with December
    // 2023 posted last, January and February are booked. Booking a posted row again would fail the
    // whole disposal.
    for (const auto& row : *schedule) {
        if (row.posted || row.period_end > last_month_end) continue;
        MonthGroups one;
        one[row.period_end].push_back(share_of(asset, row.amount));
        if (auto p = post_depreciation_periods(db, one); !p) return fail(p.error());
    }

    auto guard = db::lock_connection(db);
    // `asset` still holds the total from before the catch-up. With cost 1000, accumulated 600, two
    // months of 100 just booked and proceeds 150, the reloaded 800 gives a loss of 50; the old 600
    // would give 250 and leave 200 of accumulated depreciation behind.
    auto reloaded = repo::load_fixed_asset(guard.conn(), request.asset_id);
    if (!reloaded) return fail(reloaded.error());
    const models::JournalEntry entry =
        disposal_entry(*reloaded, request, proceeds, proceeds_account, gain_loss_account);
    auto id = ledger::post_new_journal_entry(db, entry, ledger::PostOptions{.generated_number_prefix = "FA-"});
    if (!id) return fail(id.error());

    // Follows the posting because it stores the new entry's id, which undo_disposal later
    // requires. A disposal without proceeds stores 0, not NULL.
    auto r = guard->execute(
        "UPDATE fixed_assets SET status = 'disposed', disposed_date = ?1, disposal_proceeds = ?2, "
        "disposal_journal_entry_id = ?3, updated_at = datetime('now') WHERE id = ?4",
        request.date, proceeds, *id, request.asset_id);
    if (!r) return fail(db_error(r.error()));
    return *id;
}

Status reopen_disposed_asset(db::Database& db, std::int64_t asset_id) {
    {
        // The inner block releases the guard before the ledger call. The row already reads active
        // when the deletion runs, so a refusal there has to reach undo_disposal's transaction to
        // be undone.
        auto guard = db::lock_connection(db);
        auto r = guard->execute(
            "UPDATE fixed_assets SET status = 'active', disposed_date = NULL, disposal_proceeds = NULL, "
            "disposal_journal_entry_id = NULL, updated_at = datetime('now') WHERE id = ?1",
            asset_id);
        if (!r) return fail(db_error(r.error()));
    }
    return ledger::delete_source_entries(db, "asset_disposal", asset_id);
}

Status undo_disposal(db::Database& db, std::int64_t asset_id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto entry = c.query_optional(
            "SELECT disposal_journal_entry_id FROM fixed_assets WHERE id = ?1 AND status = 'disposed'",
            [](db::Stmt& st) { return st.get_optional_int64(0); }, asset_id);
        if (!entry) return fail(db_error(entry.error()));
        // An unknown id or active asset gives no row, so the outer optional is empty; a disposed
        // asset with a NULL entry id empties the inner one.
        if (!*entry || !**entry) return refuse("That asset hasn't been disposed of.");
        return reopen_disposed_asset(db, asset_id);
    });
}

}  // namespace qv::fixed_assets
