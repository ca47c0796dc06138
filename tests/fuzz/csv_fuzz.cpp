// libFuzzer target for the CSV text reader and the grouped import's reading
// of an order file, with one fixed spec that maps every field:
//  - no crash, hang or out-of-bounds read (sanitizers; CTest gives each input
//    of up to 1 MB two seconds);
//  - the reader gives rows as wide as the header, numbered after it;
//  - the grouping either refuses the file with a message, or gives documents
//    whose totals are finite and whose dates, when the document has no
//    problem, are empty or real "YYYY-MM-DD" days.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/import/csv_text.hpp"
#include "services/import/grouped_rows.hpp"
#include "util/dates.hpp"

namespace {

void csv_fuzz_require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "csv_fuzz: %s\n", what);
        std::abort();
    }
}

qv::models::FieldMapping csv_fuzz_map(const char* field, std::vector<std::string> columns, bool attributes = false) {
    return qv::models::FieldMapping{field, std::move(columns), ", ", attributes};
}

const qv::models::GroupedImportSpec& csv_fuzz_spec() {
    static const qv::models::GroupedImportSpec spec = [] {
        qv::models::GroupedImportSpec s;
        s.group_by = "Order";
        s.kind_column = "Type";
        s.kind_values = {"a", "b"};
        for (const char* f : {"document_number", "document_date", "due_date", "expected_date", "customer_name",
                              "party_number", "payment_terms", "tax_exempt", "tax_rate", "shipping_city"})
            s.header_fields.push_back(csv_fuzz_map(f, {f, "Order"}));
        for (const char* f : {"description", "quantity", "unit_price", "discount_percent", "product_sku"})
            s.line_fields.push_back(csv_fuzz_map(f, {f}));
        s.line_fields.push_back(csv_fuzz_map("attributes", {"Color", "Size"}, true));
        return s;
    }();
    return spec;
}

void csv_fuzz_check_date(const std::optional<std::string>& date) {
    if (!date || date->empty()) return;
    csv_fuzz_require(qv::dates::parse_civil_date(*date).has_value(), "a ready document's date is no real day");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    qv::imports::TextLines lines = qv::imports::split_text_lines(qv::imports::strip_byte_order_mark(text));
    if (const auto first = lines.next()) {
        const auto header = qv::imports::split_csv_line(*first);
        csv_fuzz_require(!header.empty(), "a header without fields");
        auto rows = qv::imports::read_data_rows(lines, header);
        std::size_t last = 1;
        while (auto row = rows.next()) {
            csv_fuzz_require(row->fields.size() == header.size(), "a row not as wide as the header");
            csv_fuzz_require(row->line > last, "row numbers not increasing");
            last = row->line;
        }
    }
    (void)qv::imports::non_blank_lines(text);

    const auto read = qv::imports::read_grouped_file(text, csv_fuzz_spec());
    if (read.refusal) {
        csv_fuzz_require(!read.refusal->empty() && read.parse.documents.empty(), "a refusal without its message");
        return 0;
    }
    for (const auto& doc : read.parse.documents) {
        csv_fuzz_require(std::isfinite(doc.total), "a total that is not finite");
        for (const auto& line : doc.lines) csv_fuzz_require(std::isfinite(line.line_total), "a line total not finite");
        if (!doc.problems.empty()) continue;
        csv_fuzz_require(!doc.document_date.empty(), "a ready document without a date");
        csv_fuzz_check_date(doc.document_date);
        csv_fuzz_check_date(doc.due_date);
        csv_fuzz_check_date(doc.expected_date);
    }
    return 0;
}
