#include "services/import/iif_import.hpp"

#include <chrono>
#include <optional>

#include "db/connection.hpp"
#include "db/checkpoint_spacing.hpp"
#include "db/held_indexes.hpp"
#include "db/held_new_rows.hpp"
#include "db/page_cache.hpp"
#include "db/planner_statistics.hpp"
#include "db/run_lookups.hpp"
#include "db/run_sync.hpp"
#include "db/write_batch.hpp"
#include "services/audit/batch_audit.hpp"
#include "services/audit/bulk_audit.hpp"
#include "services/import/iif_known_keys.hpp"
#include "services/import/iif_left_out.hpp"
#include "services/import/iif_lists.hpp"
#include "services/import/iif_parse_memo.hpp"
#include "services/import/iif_transactions.hpp"
#include "util/background_release.hpp"

namespace qv::imports {

namespace {

Result<IifRead> iif_import_read(std::string_view content) {
    IifRead read = parse_iif_file(content);
    if (read.refusal) return fail(AppError::validation(*read.refusal));
    return read;
}

models::IifNamesPreview iif_import_names(const std::set<std::string>& existing, const std::set<std::string>& fresh) {
    return {existing.size(), std::vector<std::string>(fresh.begin(), fresh.end())};
}

// The error's display text without a leading "Validation error: ", so a
// block's problem reads as its own sentence and other kinds keep theirs.
std::string iif_import_message(const AppError& e) {
    constexpr std::string_view prefix = "Validation error: ";
    std::string text = format_app_error(e);
    if (std::string_view(text).starts_with(prefix)) text.erase(0, prefix.size());
    return text;
}

// A run's blocks are written in batches of about this long (see db::WriteBatch).
// Each commit writes every page its batch changed to the log, and the blocks
// land all over the date, customer and number indexes, so a batch changes
// nearly every leaf of those whatever its length; each batch also parks and
// puts back the derived sets' triggers and runs the totals' and the audit's
// passes once. At 500 ms a large run takes about a fourteenth less time
// than at 300 ms, and no more than at 1 s. Another user of the connection
// waits for up to one batch.
constexpr std::chrono::milliseconds kIifBatchBudget{500};

// What a block reads, inside its batch, of the tables the batch writes. Each
// read sees the rows the batch's earlier blocks wrote, so a writer that kept
// a batch's rows in memory until its end would have to answer every one of
// them from those rows as well:
// - every kind: its import key (`external_ref` of its document table, the
//   seven of iif_kind_table, journal_entries among them), before the block,
//   answered by the run's IifKnownKeys (read once, added to as blocks go in);
// - every kind: each line's class by name (classes), when a line names one;
// - every entry posted (journal entries, and those of invoices and bills):
//   the closed-period setting for its date; its lines' accounts, classes and
//   locations by id; its drawn "JE-" number, answered by the unique index on
//   journal_entries.entry_number (a clash draws again); the kept-totals pause
//   mark (a batch pauses them, so the accounts' running balances and the
//   kept sets are moved at its end by flushes that read the lines and entries
//   written since the pause);
// - invoices: the number (invoices.invoice_number) twice, by the import and by
//   the save; the customer, its terms and currency; the products, services and
//   tax rates its lines name; the next id (sqlite_sequence of invoices);
// - bills: the next "BILL-" number (the bills' series, read again over the
//   rows the run added since, db::RunLookups); the vendor and its terms; the
//   lines' accounts; bills.bill_number unused; the next id (sqlite_sequence);
//   the stock of the products its lines name;
// - customer and vendor credits: a drawn credit number unused
//   (credit_number); purchase orders: DOCNUM unused (po_number), else the
//   series' next number; sales orders: DOCNUM, else the series' next number,
//   as their save checks it;
// - names the lists section did not create (customers, vendors, items,
//   accounts): looked up by name, and created inside the block.
// Customers, vendors, items and accounts are kept by name in the context
// (IifImportContext) after their first read. The entries of a batch's
// journal-entry blocks are not held that way on their own: each invoice's
// and bill's entry, posted by its service between them, takes the next id of
// journal_entries, which a held row would already have (rows held with ids
// given ahead allow no other writer of the table until written). Holding pays
// only when every entry of the batch, the services' too, goes through one
// holder that answers the reads above.

// The tables of a run's documents whose list indexes it may hold back.
constexpr std::string_view kIifWrittenTables[] = {"invoices", "bills", "journal_entries"};

struct IifRun {
    IifImportContext& ctx;
    db::WriteBatch& batch;
    const IifFile& file;
    const std::vector<std::string>& keys;
    const std::vector<IifClassified>& kinds;
    const std::vector<bool>& ready;  // by a preview of the same text (empty: none)
    models::IifImportResult& out;
    const models::IifImportOptions& options;
    // A preview's context over the same file (made at the first problem):
    // from the first block that was a problem on, each block is first looked
    // at the way a preview does, writing nothing, and one that is a problem
    // there is reported without a unit of its own (after a preview of this
    // very text, the blocks it did not find ready are looked at from the
    // start, and those it found ready never). A block that
    // imports does not end the looking: a file whose refused blocks stand
    // between importable ones is then reads and writes, not a write, a
    // rollback and a reset of the context per refused block.
    std::optional<IifImportContext> looks;
    bool look_first;
    // The import keys already in the books and those the run wrote; a lost
    // batch written again block by block asks the books instead (replaying).
    IifKnownKeys& known;
    bool replaying = false;
};

// The block's problem as a preview finds it, when it has one; none when it
// looks importable or the look failed (the unit then decides).
std::optional<std::string> iif_run_looked_problem(IifRun& run, std::size_t i) {
    // After a preview of this very text its answer stands: a block it found
    // ready goes to its unit, one it found a problem is looked at, before
    // any block has failed too (a failed unit in an open batch costs the
    // batch, written again block by block).
    const bool previewed = i < run.ready.size();
    if (previewed ? run.ready[i] : !run.look_first) return std::nullopt;
    if (!run.looks) {
        auto made = new_iif_import_context(*run.ctx.db, run.options, run.file, true);
        if (!made) return std::nullopt;
        run.looks.emplace(std::move(*made));
    }
    auto looked = import_iif_transaction(*run.looks, run.file.transactions[i], run.kinds[i].kind, run.keys[i]);
    if (!looked || looked->is != IifBlockOutcome::Is::Problem) return std::nullopt;
    return looked->problem;
}

// Where the result and the context stood before the blocks of an open batch.
struct IifRunMark {
    std::uint64_t imported = 0, already_imported = 0, skipped = 0;
    std::size_t errors = 0, created = 0, warnings = 0;
    IifCreatedCounts counts;
    std::size_t keys = 0;
};

IifRunMark iif_run_mark(const IifRun& run) {
    return {run.out.imported,       run.out.already_imported, run.out.skipped,  run.out.errors.size(),
            run.out.created.size(), run.ctx.warnings.size(),  run.ctx.created, run.known.mark()};
}

void iif_run_take_back(IifRun& run, const IifRunMark& m) {
    run.out.imported = m.imported;
    run.out.already_imported = m.already_imported;
    run.out.skipped = m.skipped;
    run.out.errors.resize(m.errors);
    run.out.created.resize(m.created);
    run.ctx.warnings.resize(m.warnings);
    run.ctx.created = m.counts;
    run.known.take_back(m.keys);
}

std::string iif_run_label(const IifRun& run, std::size_t i) {
    const IifTransactionBlock& block = run.file.transactions[i];
    const models::IifTransactionPreview row =
        build_iif_preview_row(block, i + 1, run.kinds[i].kind);
    return iif_block_label(row) + " (line " + std::to_string(block.trns.line) + "): ";
}

// One block: skipped, already imported, or imported as one unit of the
// batch; a failed block's counts are taken back and the context reset. Fails
// only when the duplicate check or the reset fails (the run stops).
Status iif_run_block(IifRun& run, std::size_t i) {
    IifImportContext& ctx = run.ctx;
    const IifTransactionBlock& block = run.file.transactions[i];
    const IifClassified kind = run.kinds[i];
    if (kind.kind == IifTransactionKind::Skip) {
        ++run.out.skipped;
        return {};
    }
    auto seen = run.replaying ? find_iif_import_key(*ctx.db, kind.kind, run.keys[i])
                              : run.known.has(*ctx.db, kind.kind, run.keys[i]);
    if (!seen) return fail(seen.error());
    if (*seen) {
        ++run.out.already_imported;
        return {};
    }
    if (auto problem = iif_run_looked_problem(run, i)) {
        run.out.errors.push_back(iif_run_label(run, i) + *problem);
        return {};
    }
    const IifCreatedCounts noted = ctx.created;
    Result<IifBlockOutcome> done = run.batch.unit([&]() -> Result<IifBlockOutcome> {
        const bool read_well = i < run.ready.size() && run.ready[i];
        auto outcome = import_iif_transaction(ctx, block, kind.kind, run.keys[i], read_well);
        if (outcome && outcome->is == IifBlockOutcome::Is::Problem) return fail(AppError::validation(outcome->problem));
        return outcome;
    });
    // A block that was a problem makes every later one looked at first.
    if (!done && done.error().kind() == AppError::Kind::Validation) run.look_first = true;
    if (done && done->is == IifBlockOutcome::Is::Created) {
        run.known.add(kind.kind, run.keys[i]);
        ++run.out.imported;
        run.out.created.push_back(std::move(done->created));
    } else if (done) {
        run.out.errors.push_back(iif_run_label(run, i) + "nothing was written");
    } else {
        run.out.errors.push_back(iif_run_label(run, i) + iif_import_message(done.error()));
        ctx.created = noted;
        return reset_iif_import_context(ctx);
    }
    return {};
}

// A lost batch (its COMMIT failed, or a block's error ended the whole
// transaction): its blocks [first, end) are taken back from the result and
// run again, each committed on its own; a block whose own commit fails is
// reported with that error.
Status iif_run_replay(IifRun& run, const IifRunMark& mark, std::size_t first, std::size_t end) {
    iif_run_take_back(run, mark);
    if (auto r = reset_iif_import_context(run.ctx); !r) return r;
    run.batch.commit_each(true);
    run.replaying = true;
    for (std::size_t j = first; j < end; ++j) {
        const IifRunMark before = iif_run_mark(run);
        if (auto step = iif_run_block(run, j); !step) return step;
        if (auto c = run.batch.commit(); !c) {
            iif_run_take_back(run, before);
            run.out.errors.push_back(iif_run_label(run, j) + iif_import_message(c.error()));
            if (auto r = reset_iif_import_context(run.ctx); !r) return r;
        }
    }
    run.batch.commit_each(false);
    run.replaying = false;
    return {};
}

// A batch lost by its last block, one that ran without a savepoint and
// failed (the blocks before it all went in): its blocks [first, end) are
// taken back and run again in one new batch, each under its savepoint now,
// so that the failed block alone is refused. A replay block by block, each
// committed on its own, is only for a batch whose COMMIT failed (which
// block broke it is not known): for a failure at the end of a long batch it
// would cost a commit per block. A block that loses the new batch too (one
// that ends the whole transaction, which no savepoint holds) has the blocks
// replayed one by one after all.
Status iif_run_redo(IifRun& run, const IifRunMark& mark, std::size_t first, std::size_t end) {
    iif_run_take_back(run, mark);
    if (auto r = reset_iif_import_context(run.ctx); !r) return r;
    for (std::size_t j = first; j < end; ++j) {
        if (auto step = iif_run_block(run, j); !step) return step;
        if (run.batch.lost()) return iif_run_replay(run, mark, first, end);
    }
    return {};
}

}  // namespace

Result<models::IifImportPreview> preview_iif_text(db::Database& db, std::string_view content,
                                                  const models::IifImportOptions& options) {
    auto read = iif_import_read(content);
    if (!read) return fail(read.error());
    const IifFile& file = read->file;
    auto ctx = new_iif_import_context(db, options, file, true);
    if (!ctx) return fail(ctx.error());
    std::vector<std::string> keys = iif_import_keys(file.transactions);
    std::vector<IifClassified> kinds;
    kinds.reserve(file.transactions.size());
    std::vector<bool> ready(file.transactions.size(), false);
    models::IifImportPreview out;
    out.warnings = file.warnings;
    out.transaction_header = file.transaction_header;
    out.left_out = iif_left_out(file);
    if (auto lists = import_iif_lists(*ctx, file); !lists) return fail(lists.error());
    for (std::size_t i = 0; i < file.transactions.size(); ++i) {
        const IifTransactionBlock& block = file.transactions[i];
        const IifClassified kind = kinds.emplace_back(classify_iif_transaction(block));
        models::IifTransactionPreview row = build_iif_preview_row(block, i + 1, kind.kind);
        if (kind.kind == IifTransactionKind::Skip) {
            row.status = "skipped";
            row.message = std::string(kind.reason);
        } else {
            auto seen = find_iif_import_key(db, kind.kind, keys[i]);
            if (!seen) return fail(seen.error());
            if (*seen) {
                row.status = "already_imported";
            } else {
                auto outcome = import_iif_transaction(*ctx, block, kind.kind, keys[i]);
                if (!outcome) return fail(outcome.error());
                if (outcome->is == IifBlockOutcome::Is::Problem) {
                    row.status = "problem";
                    row.message = outcome->problem;
                } else {
                    row.status = "ready";
                    ready[i] = true;
                }
            }
        }
        out.transactions.push_back(std::move(row));
    }
    for (auto& [key, use] : ctx->account_uses) out.accounts.push_back(use);
    out.customers = iif_import_names(ctx->existing_customers, ctx->new_customers);
    out.vendors = iif_import_names(ctx->existing_vendors, ctx->new_vendors);
    out.items = iif_import_names(ctx->existing_items, ctx->new_items);
    out.warnings.insert(out.warnings.end(), ctx->warnings.begin(), ctx->warnings.end());
    // Kept for the run of this very file that usually follows.
    db.shared_state<IifParseMemo>().keep(content,
                                         {std::move(*read), std::move(keys), std::move(kinds), std::move(ready)});
    return out;
}

namespace {

// The run of a file's reading, its blocks' import keys and kinds worked out.
Result<models::IifImportResult> iif_import_run(db::Database& db, const models::IifImportOptions& options,
                                               const IifReading& reading) {
    const IifFile& file = reading.read.file;
    auto made = new_iif_import_context(db, options, file, false);
    if (!made) return fail(made.error());
    IifImportContext& ctx = *made;
    models::IifImportResult out;
    out.warnings = file.warnings;
    out.left_out = iif_left_out(file);

    // The save path's repeated reads (products, settings, default accounts,
    // the number series), once per run: the lists' and the blocks'.
    const db::RunLookups lookups(db);
    // Each record the run makes or changes, logged before each commit.
    ledger::BatchAudit audit(db, ledger::kSourceIifImport, ledger::kImportedRecordTables);
    if (!audit.ok()) return fail(audit.ok().error());
    IifCreatedCounts noted = ctx.created;
    std::uint64_t failed_line = 0;
    Status lists = db::with_transaction(db, [&](db::Connection& c) -> Status {
        return audit.logged(c, [&] { return import_iif_lists(ctx, file, &failed_line); });
    });
    if (!lists) {
        out.errors.push_back((failed_line ? "Lists (line " + std::to_string(failed_line) + "): " : std::string("Lists: ")) +
                             format_app_error(lists.error()));
        ctx.created = noted;
        if (auto r = reset_iif_import_context(ctx); !r) return fail(r.error());
    }

    // The blocks in short batches, each block under its own savepoint. The
    // batches' commits wait for the disk once, when the run ends (the sync is
    // destroyed after the last batch commits and before the held indexes'
    // build); a save made between two batches commits at the connection's
    // own level.
    const db::StatisticsAfterRun statistics(db);
    const db::RunPageCache cache(db, db::kBulkRunCacheKib);
    const db::RunCheckpointSpacing spacing(db, db::kBulkRunCheckpointPages);
    db::RunHeldIndexes held(db);
    held.build_on_own_connection();
    db::RunDeferredSync sync(db);
    // The new journal lines (of every entry the blocks post: their own, the
    // invoices', bills' and credits') and invoice lines wait for their
    // batch's end, written many to a statement (db/held_new_rows.hpp); the
    // batch takes them only in units without a savepoint. Made before the
    // batch, so its last commit flushes them.
    db::HeldNewRows held_rows;
    const db::HeldNewRowsScope held_scope(db, held_rows);
    db::WriteBatch batch(db, kIifBatchBudget, false);
    batch.set_step(&audit);
    batch.defer_sync(&sync);
    // A block inserts its lines only under the documents it inserts.
    batch.park_triggers(true);
    // Most blocks go in: until one fails they run without a savepoint each.
    batch.bare_units(true);
    // The blocks' import keys are answered from one read of those already in
    // the books, the keys the run writes added as it goes.
    IifKnownKeys known;
    if (auto k = known.read(db, reading.kinds); !k) return fail(k.error());
    IifRun run{ctx,     batch, file,         reading.keys, reading.kinds, reading.ready,
               out,     options, std::nullopt, false,        known};
    IifRunMark mark = iif_run_mark(run);
    std::size_t first = 0;
    for (std::size_t i = 0; i < file.transactions.size(); ++i) {
        if (auto step = iif_run_block(run, i); !step) return fail(step.error());
        // After the first block that wrote something, its batch commits at
        // once and the rest of the run may go without the list indexes.
        const bool decide = held.time_to_decide(out.imported > 0);
        if (batch.lost()) {
            if (auto r = iif_run_redo(run, mark, first, i + 1); !r) return fail(r.error());
        } else if ((batch.due() || decide) && !batch.commit()) {
            if (auto r = iif_run_replay(run, mark, first, i + 1); !r) return fail(r.error());
        }
        if (!batch.is_open()) {
            mark = iif_run_mark(run);
            first = i + 1;
            if (decide)
                held.hold(kIifWrittenTables, file.transactions.size() - first, db::HeldIndexes::WithEntryLists);
        }
    }
    if (!batch.commit())
        if (auto r = iif_run_replay(run, mark, first, file.transactions.size()); !r) return fail(r.error());
    out.warnings.insert(out.warnings.end(), ctx.warnings.begin(), ctx.warnings.end());
    out.customers_created = ctx.created.customers;
    out.vendors_created = ctx.created.vendors;
    out.items_created = ctx.created.items;
    out.accounts_created = ctx.created.accounts;
    return out;
}

}  // namespace

Result<models::IifImportResult> import_iif_text(db::Database& db, std::string_view content,
                                                const models::IifImportOptions& options) {
    // The preview just before has read this very file: its reading, keys
    // and kinds are used.
    auto reading = [&]() -> Result<IifReading> {
        if (auto kept = db.shared_state<IifParseMemo>().take(content)) return std::move(*kept);
        auto read = iif_import_read(content);
        if (!read) return fail(read.error());
        return IifReading{std::move(*read), {}, {}, {}};
    }();
    if (!reading) return fail(reading.error());
    const std::vector<IifTransactionBlock>& blocks = reading->read.file.transactions;
    if (reading->keys.size() != blocks.size()) reading->keys = iif_import_keys(blocks);
    if (reading->kinds.size() != blocks.size()) {
        reading->kinds.clear();
        reading->kinds.reserve(blocks.size());
        for (const IifTransactionBlock& block : blocks) reading->kinds.push_back(classify_iif_transaction(block));
    }
    auto out = iif_import_run(db, options, *reading);
    // The run is over (its indexes built again): the reading owns all it
    // holds, so it is freed off this thread and the answer does not wait
    // for it.
    util::release_in_background(std::move(*reading));
    return out;
}

}  // namespace qv::imports
