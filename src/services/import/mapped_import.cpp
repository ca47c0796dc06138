#include "services/import/mapped_import.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "db/connection.hpp"
#include "db/planner_statistics.hpp"
#include "db/run_lookups.hpp"
#include "services/import/csv_text.hpp"
#include "services/import/mapped_documents.hpp"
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

// One line after the header of a record kind: blank when every field within
// the header's width is empty; otherwise its map (which may be empty).
struct MappedImportLine {
    std::size_t line = 0;
    bool blank = false;
    MappedValues values;
};

class MappedImportLines {
public:
    MappedImportLines(TextLines lines, std::size_t width, const std::vector<models::ColumnMapping>& mappings)
        : lines_(lines), width_(width), mappings_(mappings) {}

    std::optional<MappedImportLine> next() {
        const auto text = lines_.next();
        if (!text) return std::nullopt;
        const CsvRow row = fit_row_to_width(split_csv_line(*text), width_);
        MappedImportLine out;
        out.line = lines_.line_number();
        out.blank = true;
        for (const auto& field : row)
            if (!field.empty()) out.blank = false;
        if (out.blank) return out;
        for (const auto& m : mappings_) {
            if (m.source_index >= width_) continue;
            const std::string& field = row[static_cast<std::size_t>(m.source_index)];
            if (!field.empty()) out.values.insert_or_assign(m.target_field, field);
        }
        return out;
    }

private:
    TextLines lines_;
    std::size_t width_;
    const std::vector<models::ColumnMapping>& mappings_;
};

Status mapped_import_records(db::Database& db, MappedRecordKind kind, TextLines after_header, std::size_t width,
                             const std::vector<models::ColumnMapping>& mappings, models::ImportResult& result) {
    MappedRecordKeys keys;
    if (auto r = load_mapped_record_keys(db, kind, keys); !r) return r;

    // The decimal mark of each money column, decided over every row before
    // any is read (from those columns' cells alone).
    std::vector<models::ColumnMapping> money;
    for (const auto& m : mappings)
        if (std::find(std::begin(kMappedMoneyFields), std::end(kMappedMoneyFields), m.target_field) !=
            std::end(kMappedMoneyFields))
            money.push_back(m);
    MappedColumnMarks marks;
    MappedImportLines mark_lines(after_header, width, money);
    if (!money.empty())
        while (auto line = mark_lines.next()) marks.add(line->values, line->line);

    // First pass: every row checked; which ones to create is remembered.
    std::vector<bool> create;
    MappedImportLines check_lines(after_header, width, mappings);
    while (auto line = check_lines.next()) {
        ++result.total_rows;
        create.push_back(false);
        if (line->blank) {
            ++result.skipped;
            continue;
        }
        auto verdict = check_mapped_record(kind, line->values, marks, keys);
        if (!verdict) return fail(mapped_import_refusal(line->line, verdict.error()));
        if (*verdict) {
            ++result.skipped;
            result.errors.push_back({line->line, format_app_error(AppError::validation(**verdict))});
            continue;
        }
        create.back() = true;
        ++result.imported;
    }

    // Second pass: the kept rows created in file order.
    MappedImportLines create_lines(after_header, width, mappings);
    for (std::size_t i = 0; i < create.size(); ++i) {
        auto line = create_lines.next();
        if (!line) break;
        if (!create[i]) continue;
        if (auto made = create_mapped_record(db, kind, line->values, marks); !made)
            return fail(mapped_import_refusal(line->line, made.error()));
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
        done = db::with_transaction(db, [&]() -> Status {
            if (const auto* record = std::get_if<MappedRecordKind>(&*kind))
                return mapped_import_records(db, *record, lines, header.size(), mappings, result);
            std::vector<MappedRow> rows;
            MappedRows mapped = read_mapped_rows(lines, header, mappings);
            while (auto row = mapped.next()) rows.push_back(std::move(*row));
            return import_mapped_documents(db, std::get<MappedDocumentKind>(*kind), std::move(rows), result);
        });
    }
    if (!done) return fail(done.error());
    db::keep_planner_statistics(db);
    return result;
}

}  // namespace qv::imports
