/*
 * Reads the header line, counts and samples the lines after it, then guesses a mapping from the
 * headers alone. Templates are tried first, and the synonyms only when no template fits, so a
 * preview never mixes the two. Both work on a normalised copy of the headers that keeps the same
 * positions, so an index found there also picks the original spelling.
 */
#include "services/import/import_preview.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "services/import/csv_text.hpp"
#include "services/import/import_catalog.hpp"
#include "util/text.hpp"
#include "util/unicode_lower.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

namespace {

// The position of the first header equal to `wanted`; none else.
std::optional<std::size_t> preview_header_position(const std::vector<std::string>& normalised,
                                                   std::string_view wanted) {
    // With repeated headers the leftmost column wins.
    const auto it = std::find(normalised.begin(), normalised.end(), wanted);
    if (it == normalised.end()) return std::nullopt;
    return static_cast<std::size_t>(it - normalised.begin());
}

// Fills the suggestion from the best template; false when none names two headers.
bool suggest_from_template(models::ImportPreview& p, const std::vector<std::string>& normalised) {
    // Must stay alive to the end of the function, as best points into it.
    const auto templates = import_templates();
    const models::ImportTemplate* best = nullptr;
    std::size_t best_count = 0;
    for (const auto& t : templates) {
        std::size_t count = 0;
        for (const auto& m : t.header_mappings) {
            if (preview_header_position(normalised, util::ascii_lower(m.source_header))) ++count;
        }
        if (count > best_count) {
            best = &t;
            best_count = count;
        }
    }
    if (!best || best_count < 2) return false;
    p.suggested_source = best->vendor_name;
    p.suggested_entity = best->entity_type;
    for (const auto& m : best->header_mappings) {
        const auto at = preview_header_position(normalised, util::ascii_lower(m.source_header));
        if (at) p.suggested_mappings.push_back({*at, p.headers[*at], m.target_field});
    }
    return true;
}

void suggest_from_synonyms(models::ImportPreview& p, const std::vector<std::string>& normalised) {
    std::set<std::string_view, std::less<>> taken;
    for (std::size_t i = 0; i < normalised.size(); ++i) {
        for (const auto& entry : header_synonyms()) {
            // Moves on to the next row instead of giving up the column, so a header listed under
            // two targets can still get the second.
            if (taken.contains(entry.target)) continue;
            if (std::find(entry.headers.begin(), entry.headers.end(), normalised[i]) == entry.headers.end()) continue;
            taken.insert(entry.target);
            p.suggested_mappings.push_back({i, p.headers[i], std::string(entry.target)});
            break;
        }
    }
    const auto has = [&](std::string_view t) { return taken.contains(t); };
    // The order of the tests matters: a file with both company_name and sku is suggested as
    // customers, not products.
    if (has("company_name") || has("first_name")) {
        p.suggested_entity = has("account_number") || has("contact_name") ? "vendors" : "customers";
    } else if (has("sku") || has("unit_price") || has("cost_price")) {
        p.suggested_entity = "products";
    } else if (has("account_type")) {
        p.suggested_entity = "chart_of_accounts";
    }
}

}  // namespace

Result<models::ImportPreview> preview_import_text(std::string_view content) {
    if (content.size() > kMaxImportTextBytes) return fail(AppError::validation("The file is larger than 50 MB"));
    // The mark has to go before the split, or it would stick to the first header and keep it from
    // matching.
    TextLines lines = split_text_lines(strip_byte_order_mark(content));
    const auto header_line = lines.next();
    if (!header_line) return fail(AppError::validation("File is empty"));

    models::ImportPreview p;
    p.headers = split_csv_line(*header_line);
    // Counts on a copy, so lines still stands just after the header for the preview. With 250
    // lines there, the count is 250 while the preview looks at 100.
    TextLines counting = lines;
    while (counting.next()) ++p.total_rows;
    DataRows preview = read_preview_rows(lines, p.headers, kImportPreviewLines);
    while (auto row = preview.next()) p.rows.push_back(std::move(row->fields));

    std::vector<std::string> normalised;
    // The view points into a temporary string, but emplace_back copies the text before that string
    // is gone.
    for (const auto& h : p.headers) normalised.emplace_back(util::trim_unicode_space(util::unicode_lower(h)));
    if (!suggest_from_template(p, normalised)) suggest_from_synonyms(p, normalised);
    return p;
}

}  // namespace qv::imports
