#include "services/import/mapped_import.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "db/connection.hpp"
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

Status mapped_import_records(db::Database& db, MappedRecordKind kind, TextLines after_header, std::size_t width,
                             const std::vector<models::ColumnMapping>& mappings, models::ImportResult& result) {
    MappedRecordKeys keys;
    if (auto r = load_mapped_record_keys(db, kind, keys); !r) return r;

    // Every line split once, then the passes over what it kept.
    const MappedRecordLines lines(after_header, width, mappings);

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
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ++result.total_rows;
        if (lines.blank(i)) {
            ++result.skipped;
            continue;
        }
        auto verdict = check_mapped_record(kind, lines.values(i), marks, keys);
        if (!verdict) return fail(mapped_import_refusal(lines.line_number(i), verdict.error()));
        if (*verdict) {
            ++result.skipped;
            result.errors.push_back({lines.line_number(i), format_app_error(AppError::validation(**verdict))});
            continue;
        }
        create[i] = true;
        ++result.imported;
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
        // The save path's repeated reads (products, settings, default accounts), once per run.
        const db::RunLookups lookups(db);
        const db::RunPageCache cache(db, db::kBulkRunCacheKib);
        // Each record the run makes or changes, logged before the commit.
        ledger::BatchAudit audit(db, ledger::kSourceCsvImport, ledger::kImportedRecordTables);
        if (!audit.ok()) return fail(audit.ok().error());
        const auto* documents = std::get_if<MappedDocumentKind>(&*kind);
        // A document run puts the derived sets off until its end, its insert
        // triggers parked (each document's lines go under that document
        // alone); should the sets' pass fail, the run is written once more
        // with nothing parked.
        bool sets_failed = false;
        const auto run = [&](bool park) {
            result = models::ImportResult{};
            result.entity_type = std::string(entity_type);
            sets_failed = false;
            return db::with_transaction(db, [&](db::Connection& c) -> Status {
                return audit.logged(c, [&]() -> Status {
                    if (!documents) return mapped_import_records(db, std::get<MappedRecordKind>(*kind), lines,
                                                                 header.size(), mappings, result);
                    std::vector<MappedRow> rows;
                    MappedRows mapped = read_mapped_rows(lines, header, mappings);
                    while (auto row = mapped.next()) rows.push_back(std::move(*row));
                    db::PausedDerivedSets paused = db::pause_derived_sets(c, park);
                    if (auto r = import_mapped_documents(db, *documents, std::move(rows), result); !r) return r;
                    if (auto r = db::resume_derived_sets(c, paused); !r) {
                        sets_failed = true;
                        return fail(AppError::from_sqlite(r.error()));
                    }
                    return {};
                });
            });
        };
        done = run(documents != nullptr);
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
