// libFuzzer target for the IIF reader and the pure block rules:
//  - no crash, hang or out-of-bounds read (sanitizers; CTest gives each input
//    of up to 1 MB two seconds);
//  - a refused file has no rows; a read file has one key per block, every
//    key beginning "iif:";
//  - every date read_iif_date gives is a real "YYYY-MM-DD" day, for the TRNS
//    dates of the file and for the raw input itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "services/import/iif_blocks.hpp"
#include "services/import/iif_reader.hpp"
#include "util/dates.hpp"

namespace {

void iif_fuzz_require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "iif_fuzz: %s\n", what);
        std::abort();
    }
}

void iif_fuzz_date(const std::optional<std::string>& text) {
    const auto d = qv::imports::read_iif_date(text);
    if (d) iif_fuzz_require(qv::dates::parse_civil_date(*d).has_value(), "a date that is no real day");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    iif_fuzz_date(std::string(text.substr(0, 64)));
    const qv::imports::IifRead read = qv::imports::parse_iif_file(text);
    if (read.refusal) {
        iif_fuzz_require(read.file.transactions.empty() && read.file.lists.empty(), "rows from a refused file");
        return 0;
    }
    const auto keys = qv::imports::iif_import_keys(read.file.transactions);
    iif_fuzz_require(keys.size() == read.file.transactions.size(), "one key per block");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        iif_fuzz_require(keys[i].starts_with("iif:"), "a key without its prefix");
        const auto& block = read.file.transactions[i];
        const auto kind = qv::imports::classify_iif_transaction(block);
        iif_fuzz_require((kind.kind == qv::imports::IifTransactionKind::Skip) == !kind.reason.empty(),
                         "a reason exactly for skipped blocks");
        iif_fuzz_date(qv::imports::iif_field(block.trns.row, "DATE"));
        (void)qv::imports::build_iif_preview_row(block, i + 1, kind.kind);
    }
    return 0;
}
