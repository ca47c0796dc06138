#include "services/import/mapped_import.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "db/connection.hpp"
#include "db/held_indexes.hpp"
#include "db/page_cache.hpp"
#include "db/paused_sets.hpp"
#include "db/planner_statistics.hpp"
#include "db/run_lookups.hpp"
#include "services/audit/batch_audit.hpp"
#include "services/audit/bulk_audit.hpp"
#include "services/import/csv_text.hpp"
#include "services/import/mapped_documents.hpp"
#include "services/import/mapped_record_lines.hpp"
#include "services/import/mapped_records.hpp"
#include "util/text.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

namespace {

using MappedImportKind = std::variant<MappedRecordKind, MappedDocumentKind>;

std::optional<MappedImportKind> mapped_import_kind(std::string_view entity_type) {
    struct Entry {
        std::string_view name;
        MappedImportKind kind;
    };
    static const std::array<Entry, 8> kinds{{
        {"customers", MappedRecordKind::Customers},
        {"vendors", MappedRecordKind::Vendors},
        {"products", MappedRecordKind::Products},
        {"services", MappedRecordKind::Services},
        {"chart_of_accounts", MappedRecordKind::Accounts},
        {"invoices", MappedDocumentKind::Invoices},
        {"estimates", MappedDocumentKind::Estimates},
        {"bills", MappedDocumentKind::Bills},
    }};
    for (const auto& e : kinds)
        if (e.name == entity_type) return e.kind;
    return std::nullopt;
}

// The page cache of a document file's run (KiB). The run is one transaction,
// so every page it changes stays changed until its commit: the new rows,
// their live indexes and the audit rows, about 70 MiB at 50,000 invoices of
// four lines. Within the bulk cache those spill to the log mid-run, and a
// page changed again after is written again; this holds four times as much.
// Pages are taken only as the run reads or changes them.
constexpr std::int64_t kMappedDocumentCacheKib = 4 * db::kBulkRunCacheKib;

// The tables whose indexes a run of `kind` may hold back: those of the
// records it creates, whose own checks read none of them (products and
// customers: see db/speed_indexes.cpp).
std::span<const std::string_view> mapped_import_held_tables(MappedRecordKind kind) {
    static constexpr std::string_view products[] = {"products"};
    static constexpr std::string_view customers[] = {"customers"};
    if (kind == MappedRecordKind::Products) return products;
    if (kind == MappedRecordKind::Customers) return customers;
    return {};
}

Status mapped_import_records(db::Database& db, MappedRecordKind kind, TextLines after_header, std::size_t width,
                             const std::vector<models::ColumnMapping>& mappings, models::ImportResult& result,
                             db::RunHeldIndexes& held) {
    MappedRecordKeys keys;
    if (auto r = load_mapped_record_keys(db, kind, keys); !r) return r;

    // Every line split once, then the passes over what it kept.
    const MappedRecordLines lines(after_header, width, mappings);
    // Room for every key the file may add, so the checks never rehash.
    keys.names.reserve(keys.names.size() + lines.size());
    if (kind == MappedRecordKind::Customers || kind == MappedRecordKind::Vendors)
        keys.emails.reserve(keys.emails.size() + lines.size());
    if (kind == MappedRecordKind::Products) keys.skus.reserve(keys.skus.size() + lines.size());

    // The decimal mark of each money column, decided over every row before
    // any is read (from those columns' cells alone).
    MappedColumnMarks marks;
    const bool has_money = std::any_of(mappings.begin(), mappings.end(), [](const models::ColumnMapping& m) {
        return std::find(std::begin(kMappedMoneyFields), std::end(kMappedMoneyFields), m.target_field) !=
               std::end(kMappedMoneyFields);
    });
    if (has_money)
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (!lines.blank(i)) marks.add(lines.values(i, kMappedMoneyFields), lines.line_number(i));

    // First pass: every row checked; which ones to create is remembered.
    std::vector<bool> create(lines.size(), false);
    const auto checked_fields = mapped_record_check_fields(kind);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ++result.total_rows;
        if (lines.blank(i)) {
            ++result.skipped;
            continue;
        }
        auto verdict = check_mapped_record(kind, lines.values(i, checked_fields), marks, keys);
        if (!verdict) return fail(mapped_import_refusal(lines.line_number(i), verdict.error()));
        if (*verdict) {
            ++result.skipped;
            result.errors.push_back({lines.line_number(i), format_app_error(AppError::validation(**verdict))});
            continue;
        }
        create[i] = true;
        ++result.imported;
    }

    // The indexes of the records the second pass creates are held back when
    // it creates at least as many as the table holds rows (db/held_indexes.hpp):
    // dropped in the run's transaction, built again once it has committed.
    if (result.imported > 0) {
        auto g = db::lock_connection(db);
        if (auto h = held.hold_in_open_transaction(g.conn(), mapped_import_held_tables(kind), result.imported,
                                                   db::HeldIndexes::WithRecordLists);
            !h)
            return fail(AppError::from_sqlite(h.error()));
    }

    // Second pass: the kept rows created in file order.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!create[i]) continue;
        if (auto made = create_mapped_record(db, kind, lines.values(i), marks); !made)
            return fail(mapped_import_refusal(lines.line_number(i), made.error()));
    }
    return {};
}

}  // namespace

Result<models::ImportResult> import_mapped_rows(db::Database& db, std::string_view entity_type,
                                                std::string_view content,
                                                const std::vector<models::ColumnMapping>& mappings) {
    const auto kind = mapped_import_kind(entity_type);
    if (!kind) return fail(AppError::validation("Unsupported import type: " + std::string(entity_type)));
    TextLines lines = split_text_lines(strip_byte_order_mark(content));
    // The header: the first line whose fields name every mapped column where
    // the mapping found it, below any lines of account details; else the first.
    const auto header_line = take_header_line(lines, [&](const CsvRow& cells) {
        if (mappings.empty()) return false;
        for (const auto& m : mappings)
            if (m.source_index >= cells.size() ||
                !util::ascii_iequal(cells[static_cast<std::size_t>(m.source_index)],
                                    util::trim_unicode_space(m.source_header)))
                return false;
        return true;
    });
    if (!header_line) return fail(AppError::validation("File is empty"));
    const CsvRow header = split_csv_line(*header_line);

    models::ImportResult result;
    result.entity_type = std::string(entity_type);
    Status done;
    {
        // Indexes a run holds back are built again once it has committed, on
        // a connection of their own (db/held_indexes.hpp); a rolled-back run
        // leaves them as they were.
        db::RunHeldIndexes held(db);
        held.build_on_own_connection();
        // The save path's repeated reads (products, settings, default accounts), once per run.
        const db::RunLookups lookups(db);
        const db::RunPageCache cache(db, std::holds_alternative<MappedDocumentKind>(*kind) ? kMappedDocumentCacheKib
                                                                                      : db::kBulkRunCacheKib);
        // Each record the run makes or changes, logged before the commit.
        ledger::BatchAudit audit(db, ledger::kSourceCsvImport, ledger::kImportedRecordTables);
        if (!audit.ok()) return fail(audit.ok().error());
        const auto* documents = std::get_if<MappedDocumentKind>(&*kind);
        // A document run puts the derived sets off until its end, its insert
        // triggers parked (each document's lines go under that document
        // alone); should the sets' pass fail, the run is written once more
        // with nothing parked.
        bool sets_failed = false;
        // The invoices' new lines are held for one write at the end; should
        // that write fail, the run is written once more line by line, so the
        // refusal names the document as always (import_mapped_documents).
        bool held_lines = true;
        std::optional<MappedRecordLines> document_lines;
        const auto run = [&](bool park) {
            result = models::ImportResult{};
            result.entity_type = std::string(entity_type);
            sets_failed = false;
            Status written = db::with_transaction(db, [&](db::Connection& c) -> Status {
                return audit.logged(c, [&]() -> Status {
                    if (!documents) return mapped_import_records(db, std::get<MappedRecordKind>(*kind), lines,
                                                                 header.size(), mappings, result, held);
                    // Every line split once, for every run of the file.
                    if (!document_lines) {
                        document_lines.emplace(lines, header.size(), mappings);
                    }
                    db::PausedDerivedSets paused = db::pause_derived_sets(c, park);
                    if (auto r = import_mapped_documents(db, *documents, *document_lines, result, held_lines, held);
                        !r)
                        return r;
                    if (auto r = db::resume_derived_sets(c, paused); !r) {
                        sets_failed = true;
                        return fail(AppError::from_sqlite(r.error()));
                    }
                    return {};
                });
            });
            if (!written) held.rolled_back();
            return written;
        };
        done = run(documents != nullptr);
        if (!done && !held_lines) {
            {
                auto g = db::lock_connection(db);
                db::forget_run_lookups(g.conn());
            }
            done = run(documents != nullptr);
        }
        if (!done && sets_failed) {
            // Nothing learned in the rolled-back run may stay.
            {
                auto g = db::lock_connection(db);
                db::forget_run_lookups(g.conn());
            }
            done = run(false);
        }
    }
    if (!done) return fail(done.error());
    db::keep_planner_statistics(db);
    return result;
}

}  // namespace qv::imports
