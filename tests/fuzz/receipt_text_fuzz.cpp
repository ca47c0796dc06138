// libFuzzer target for the receipt text parsers. For any bytes:
//  - no crash, hang or out-of-bounds read (sanitizers);
//  - a date is "YYYY-MM-DD" with the year 2000..2099, month 1..12, day 1..31;
//  - an amount (of the text or of its first line) is finite, not zero and
//    below 1,000,000 in size;
//  - a vendor name is longer than 2 bytes and holds no "|" or "\".
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/receipts/receipt_text.hpp"

namespace {

void receipt_require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "receipt_text_fuzz: %s\n", what);
        std::abort();
    }
}

int receipt_number(const std::string& s, std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        receipt_require(s[i] >= '0' && s[i] <= '9', "a date digit");
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

void check_amount(const std::optional<double>& a) {
    if (!a) return;
    receipt_require(std::isfinite(*a) && *a != 0.0 && std::fabs(*a) < 1000000.0, "an amount in range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto d = qv::receipts::parse_receipt_date(text)) {
        receipt_require(d->size() == 10 && (*d)[4] == '-' && (*d)[7] == '-', "a YYYY-MM-DD date");
        const int y = receipt_number(*d, 0, 4), m = receipt_number(*d, 5, 2), day = receipt_number(*d, 8, 2);
        receipt_require(y >= 2000 && y <= 2099 && m >= 1 && m <= 12 && day >= 1 && day <= 31, "a date in range");
    }
    check_amount(qv::receipts::parse_receipt_amount(text));
    check_amount(qv::receipts::amount_in_line(text.substr(0, text.find('\n'))));
    if (auto v = qv::receipts::parse_receipt_vendor(text)) {
        receipt_require(v->size() > 2, "a vendor longer than 2 bytes");
        receipt_require(v->find('|') == std::string::npos && v->find('\\') == std::string::npos, "no bars");
    }
    return 0;
}
