#include "services/import/iif_import.hpp"

#include "db/connection.hpp"
#include "services/import/iif_lists.hpp"
#include "services/import/iif_transactions.hpp"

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

}  // namespace

Result<models::IifImportPreview> preview_iif_text(db::Database& db, std::string_view content,
                                                  const models::IifImportOptions& options) {
    auto read = iif_import_read(content);
    if (!read) return fail(read.error());
    const IifFile& file = read->file;
    auto ctx = new_iif_import_context(db, options, file, true);
    if (!ctx) return fail(ctx.error());
    const std::vector<std::string> keys = iif_import_keys(file.transactions);
    models::IifImportPreview out;
    out.warnings = file.warnings;
    if (auto lists = import_iif_lists(*ctx, file); !lists) return fail(lists.error());
    for (std::size_t i = 0; i < file.transactions.size(); ++i) {
        const IifTransactionBlock& block = file.transactions[i];
        const IifClassified kind = classify_iif_transaction(block);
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
    return out;
}

Result<models::IifImportResult> import_iif_text(db::Database& db, std::string_view content,
                                                const models::IifImportOptions& options) {
    auto read = iif_import_read(content);
    if (!read) return fail(read.error());
    const IifFile& file = read->file;
    auto made = new_iif_import_context(db, options, file, false);
    if (!made) return fail(made.error());
    IifImportContext& ctx = *made;
    const std::vector<std::string> keys = iif_import_keys(file.transactions);
    models::IifImportResult out;
    out.warnings = file.warnings;

    IifCreatedCounts noted = ctx.created;
    std::uint64_t failed_line = 0;
    Status lists = db::with_transaction(db, [&]() -> Status { return import_iif_lists(ctx, file, &failed_line); });
    if (!lists) {
        out.errors.push_back((failed_line ? "Lists (line " + std::to_string(failed_line) + "): " : std::string("Lists: ")) +
                             format_app_error(lists.error()));
        ctx.created = noted;
        if (auto r = reset_iif_import_context(ctx); !r) return fail(r.error());
    }

    for (std::size_t i = 0; i < file.transactions.size(); ++i) {
        const IifTransactionBlock& block = file.transactions[i];
        const IifClassified kind = classify_iif_transaction(block);
        const models::IifTransactionPreview row = build_iif_preview_row(block, i + 1, kind.kind);
        const std::string label = iif_block_label(row) + " (line " + std::to_string(block.trns.line) + "): ";
        if (kind.kind == IifTransactionKind::Skip) {
            ++out.skipped;
            continue;
        }
        auto seen = find_iif_import_key(db, kind.kind, keys[i]);
        if (!seen) return fail(seen.error());
        if (*seen) {
            ++out.already_imported;
            continue;
        }
        noted = ctx.created;
        Result<IifBlockOutcome> done = db::with_transaction(db, [&]() -> Result<IifBlockOutcome> {
            auto outcome = import_iif_transaction(ctx, block, kind.kind, keys[i]);
            if (outcome && outcome->is == IifBlockOutcome::Is::Problem)
                return fail(AppError::validation(outcome->problem));
            return outcome;
        });
        if (done && done->is == IifBlockOutcome::Is::Created) {
            ++out.imported;
            out.created.push_back(std::move(done->created));
        } else if (done) {
            out.errors.push_back(label + "nothing was written");
        } else {
            out.errors.push_back(label + iif_import_message(done.error()));
            ctx.created = noted;
            if (auto r = reset_iif_import_context(ctx); !r) return fail(r.error());
        }
    }
    out.warnings.insert(out.warnings.end(), ctx.warnings.begin(), ctx.warnings.end());
    out.customers_created = ctx.created.customers;
    out.vendors_created = ctx.created.vendors;
    out.items_created = ctx.created.items;
    out.accounts_created = ctx.created.accounts;
    return out;
}

}  // namespace qv::imports
