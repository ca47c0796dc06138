/*
 * Books monthly depreciation as journal entries and takes it back one month at a time. A run
 * builds the schedule of each asset, gathers the unposted rows due by a date into groups by month
 * end, and books each group as one entry plus one fixed_asset_depreciation row per asset. Undo
 * starts from those rows: they give the latest month and the entries to delete. Both run in a
 * transaction under a bulk audit that is opened before it, while the period functions below open
 * no transaction and rely on their caller's.
 */
#include "services/fixed_assets/depreciation_posting.hpp"
#include "services/audit/bulk_audit.hpp"

#include "db/connection.hpp"
#include "models/fixed_assets/fixed_asset.hpp"
#include "models/ledger/journal_entry.hpp"
#include "services/fixed_assets/asset_register.hpp"
#include "services/fixed_assets/refusals.hpp"
#include "services/fixed_assets/schedule.hpp"
#include "services/ledger/posting.hpp"
#include "util/money.hpp"

namespace qv::fixed_assets {

using detail::db_error;

namespace {

// What a run or its undo writes: the month entries, the asset's booked shares
// and the assets themselves.
constexpr std::string_view kDepreciationTables[] = {"journal_entries", "fixed_asset_depreciation", "fixed_assets"};

models::JournalEntryLine line(std::int64_t account, double debit, double credit, const std::string& text,
                              std::int32_t order) {
    models::JournalEntryLine l;
    l.account_id = account;
    l.debit_amount = debit;
    l.credit_amount = credit;
    l.description = text;
    l.line_order = order;
    return l;
}

// The entry of one month end; `total` receives the sum of its shares.
models::JournalEntry month_entry(const std::string& period_end, const std::vector<AssetShare>& shares,
                                 double& total) {
    models::JournalEntry e;
    e.entry_date = period_end;
    e.description = "Depreciation for the month ending " + period_end;
    e.source_type = "depreciation";
    e.is_posted = true;
    e.is_adjusting = true;
    double sum = 0.0;
    std::int32_t order = 0;
    for (const auto& s : shares) {
        // Rounding each share before it is used keeps its debit and credit equal and the total
        // true to the lines: three shares of 10.004 give three lines of 10.00 and a total of
        // 30.00, not 30.01.
        const double amount = round_cents(s.amount);
        const std::string text = "Depreciation \u2014 " + s.name;
        // Lines are numbered from 1 in debit and credit pairs, so the second asset gets 3 and 4.
        e.lines.push_back(line(s.expense_account_id, amount, 0.0, text, ++order));
        e.lines.push_back(line(s.accumulated_account_id, 0.0, amount, text, ++order));
        sum += amount;
    }
    // The shares are whole cents already; this removes the floating-point residue of adding them.
    total = round_cents(sum);
    return e;
}

}  // namespace

// Copies the name and both accounts along with the amount, so a month can be booked from its
// shares without loading the assets again.
AssetShare share_of(const models::FixedAsset& asset, double amount) {
    return AssetShare{asset.id.value_or(0), asset.name, asset.expense_account_id, asset.accumulated_account_id,
                      amount};
}

// The entry becomes its own source, which is how remove_depreciation_period can later delete it by
// source type and entry id. It needs a second statement because the id exists only after the entry
// is posted.
Status set_entry_source_to_self(db::Connection& conn, std::int64_t entry_id) {
    if (auto r = conn.execute("UPDATE journal_entries SET source_id = ?1 WHERE id = ?1", entry_id); !r)
        return fail(db_error(r.error()));
    return {};
}

Result<std::vector<models::DepreciationPosting>> post_depreciation_periods(db::Database& db,
                                                                           const MonthGroups& groups) {
    // A failure part way returns at once and leaves earlier months written, so the caller must
    // hold a transaction that rolls them back.
    std::vector<models::DepreciationPosting> postings;
    auto guard = db::lock_connection(db);
    for (const auto& [period_end, shares] : groups) {
        // A month without shares would make an entry with no lines.
        if (shares.empty()) continue;
        double total = 0.0;
        const models::JournalEntry entry = month_entry(period_end, shares, total);
        auto id = ledger::post_new_journal_entry(db, entry, ledger::PostOptions{.generated_number_prefix = "DEP-"});
        if (!id) return fail(id.error());
        if (auto s = set_entry_source_to_self(guard.conn(), *id); !s) return fail(s.error());
        for (const auto& s : shares) {
            // The amount is rounded as in month_entry, so the rows of one entry add up to its
            // total.
            auto r = guard->execute(
                "INSERT INTO fixed_asset_depreciation (asset_id, period_end, amount, journal_entry_id) "
                "VALUES (?1, ?2, ?3, ?4)",
                s.asset_id, period_end, round_cents(s.amount), *id);
            if (!r) return fail(db_error(r.error()));
        }
        postings.push_back({period_end, *id, total, shares.size()});
    }
    return postings;
}

Result<models::DepreciationRun> post_depreciation_through(db::Database& db, std::string_view through_date) {
    auto through = parse_iso_date(through_date);
    if (!through) return fail(through.error());
    // Formatted back from the parsed date so that it compares as text with the schedule's month
    // ends.
    const std::string last = dates::format_civil_date(*through);
    // Declared outside the transaction so that it outlives it. If it could not start, nothing is
    // booked.
    const ledger::BulkAudit audit(db, ledger::kSourceDepreciationRun, kDepreciationTables);
    if (!audit.ok()) return fail(audit.ok().error());

    // The schedules are read inside the transaction that books them, so a
    // concurrent run cannot book the same months in between.
    return db::with_transaction(db, [&]() -> Result<models::DepreciationRun> {
        auto assets = fetch_fixed_assets(db);
        if (!assets) return fail(assets.error());
        MonthGroups groups;
        for (const auto& asset : *assets) {
            auto schedule = build_depreciation_schedule(db, asset);
            if (!schedule) return fail(schedule.error());
            for (const auto& row : *schedule) {
                // Skipping posted rows makes a repeated run for the same date book nothing twice.
                // ISO dates sort as text: through 2024-03-15, the month ending 2024-02-29 is
                // booked and 2024-03-31 waits.
                if (row.posted || row.period_end > last) continue;
                // Assets due in the same month share one entry: two assets three months behind
                // give three entries of four lines each.
                groups[row.period_end].push_back(share_of(asset, row.amount));
            }
        }
        auto postings = post_depreciation_periods(db, groups);
        if (!postings) return fail(postings.error());
        // When nothing is due, the run succeeds with no entries and a total of 0.
        models::DepreciationRun run;
        double sum = 0.0;
        for (const auto& p : *postings) sum += p.amount;
        run.total = round_cents(sum);
        run.entries = std::move(*postings);
        return run;
    });
}

// The entry ids must be collected before this call, because the rows that hold them are deleted
// first. That order leaves no row naming a deleted entry. The inner block releases the guard
// before the ledger deletes the entries.
Status remove_depreciation_period(db::Database& db, std::string_view month_end,
                                  const std::vector<std::int64_t>& entry_ids) {
    {
        auto guard = db::lock_connection(db);
        if (auto r = guard->execute("DELETE FROM fixed_asset_depreciation WHERE period_end = ?1", month_end); !r)
            return fail(db_error(r.error()));
    }
    for (const std::int64_t id : entry_ids) {
        if (auto s = ledger::delete_source_entries(db, "depreciation", id); !s) return s;
    }
    return {};
}

Result<std::optional<std::string>> undo_depreciation_period(db::Database& db) {
    const ledger::BulkAudit audit(db, ledger::kSourceDepreciationRun, kDepreciationTables);
    if (!audit.ok()) return fail(audit.ok().error());
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::optional<std::string>> {
        // The latest month over all assets, not of one asset; repeated calls walk back month by
        // month.
        auto latest = c.query_optional(
            "SELECT period_end FROM fixed_asset_depreciation ORDER BY period_end DESC, id DESC LIMIT 1",
            [](db::Stmt& st) { return st.get_text(0); });
        if (!latest) return fail(db_error(latest.error()));
        // The outer level tells a failed query, the inner one a missing row. With no month booked,
        // undo succeeds and returns none.
        if (!*latest) return std::optional<std::string>{};
        const std::string month_end = std::move(**latest);

        // The month is removed for all its assets together, so a single disposed asset with a
        // share in it stops the whole undo.
        auto disposed = c.query_optional(
            "SELECT a.name FROM fixed_assets a JOIN fixed_asset_depreciation d ON d.asset_id = a.id "
            "WHERE d.period_end = ?1 AND a.status = 'disposed' LIMIT 1",
            [](db::Stmt& st) { return st.get_text(0); }, month_end);
        if (!disposed) return fail(db_error(disposed.error()));
        if (*disposed)
            return fail(AppError::validation(**disposed + " was disposed of after that month; undo the disposal first."));

        // Assets booked together share an entry, so three rows can give one id. There can also be
        // several ids, when an asset added later had the same month booked by another run; undo
        // removes them all.
        auto ids = c.query_all("SELECT DISTINCT journal_entry_id FROM fixed_asset_depreciation WHERE period_end = ?1",
                               [](db::Stmt& st) { return st.get_int64(0); }, month_end);
        if (!ids) return fail(db_error(ids.error()));
        if (auto s = remove_depreciation_period(db, month_end, *ids); !s) return fail(s.error());
        return std::optional<std::string>(month_end);
    });
}

}  // namespace qv::fixed_assets
