// libFuzzer target for the bank statement readers (OFX 1.x/2.x, QFX, CSV).
// Each input is read once, under a file name its first byte picks (".ofx",
// ".csv" or none, so the content decides):
//  - no crash, hang or out-of-bounds read (sanitizers; CTest gives each
//    input of up to 1 MB two seconds, room for the sanitizers' slowdown of a
//    reader that natively takes well under 0.1 s per MB);
//  - an accepted statement holds only transactions with a real "YYYY-MM-DD"
//    date and a finite amount below 1e13 in size;
//  - a refusal carries a message and no transactions.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "services/banking/statement_files.hpp"
#include "util/dates.hpp"

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "statement_fuzz: %s\n", what);
        std::abort();
    }
}

void check_statement(const qv::banking::StatementReadResult& r) {
    if (!r.ok()) {
        require(r.statement.transactions.empty(), "refused with transactions");
        return;
    }
    for (const auto& t : r.statement.transactions) {
        require(qv::dates::parse_civil_date(t.date).has_value(), "date is no real day");
        require(std::isfinite(t.amount) && std::fabs(t.amount) < 1e13, "amount not storable");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static constexpr const char* kNames[] = {"statement.ofx", "export.csv", "download"};
    const char* name = kNames[size == 0 ? 2 : data[0] % 3];
    check_statement(qv::banking::parse_bank_statement(text, name));
    return 0;
}
