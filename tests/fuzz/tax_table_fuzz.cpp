// libFuzzer target for the state tax-table file readers. For any input:
//  - the CSV reader, the lenient Base64 decoder and the workbook opener never
//    crash, hang or read out of bounds (sanitizers);
//  - a CSV or workbook result always writes as JSON with its lists, and a
//    reader that found nothing readable says so in `errors`;
//  - a failed decode carries the fixed error text and no bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "json/io.hpp"
#include "models/payroll_tax/tax_table_file.hpp"
#include "services/payroll_tax/tax_file_readers.hpp"

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "tax_table_fuzz: %s\n", what);
        std::abort();
    }
}

void check_result(const qv::models::ParsedTaxTableFile& f) {
    std::string text;
    qv::json::detail::write_with(text, qv::json::codec_ops<qv::models::ParsedTaxTableFile>, &f, false);
    require(text.find("\"errors\":[") != std::string::npos, "no errors list");
    require(text.find("\"warnings\":[") != std::string::npos, "no warnings list");
    require(f.tax_type.has_value() || !f.errors.empty(), "no type and no error");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_result(qv::payroll_tax::read_tax_table_csv(text, "tx", 2026));
    const auto decoded = qv::payroll_tax::decode_base64_text(text);
    require(decoded.ok || (decoded.error == "Invalid base64 character" && decoded.bytes.empty()), "decode error text");
    require(!decoded.ok || decoded.bytes.size() <= size, "decode grew");
    check_result(qv::payroll_tax::read_tax_table_workbook(std::span<const std::uint8_t>(data, size), "tx", 2026));
    return 0;
}
