/*
 * Turns amounts and stored days into display text. A currency code is looked up in a fixed table
 * for its symbol and decimal count, and format_money then rounds once to a whole count of the
 * smallest decimal place, so that sign, grouped whole part and fraction all come from the same
 * number. Dates pass through dates::parse_civil_date, and text it rejects comes back as it was.
 */
#include "util/money_text.hpp"

#include <array>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "util/dates.hpp"

namespace qv::util {

namespace {

struct BuiltinCurrency {
    std::string_view code;
    std::string_view symbol;
    int decimals;
};

// The currencies the books are seeded with (schema step 18), as seeded.
constexpr std::array<BuiltinCurrency, 13> kBuiltin = {{
    {"USD", "$", 2},
    {"EUR", "€", 2},
    {"GBP", "£", 2},
    {"CAD", "CA$", 2},
    {"AUD", "A$", 2},
    {"JPY", "¥", 0},
    {"CNY", "¥", 2},
    {"INR", "₹", 2},
    {"MXN", "MX$", 2},
    {"CHF", "CHF", 2},
    {"BRL", "R$", 2},
    {"KRW", "₩", 0},
    {"SGD", "S$", 2},
}};

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string grouped(std::uint64_t whole) {
    std::string digits = fmt::format("{}", whole);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, this one included, are a multiple of
        // three: in 1234567 before the 2 (6 left) and the 5 (3 left). Without i > 0, 123 would
        // become ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

bool ends_in_letter(std::string_view s) {
    if (s.empty()) return false;
    const char c = s.back();
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

CurrencyForm builtin_currency_form(std::string_view code) {
    for (const auto& c : kBuiltin)
        if (c.code == code) return {std::string(c.symbol), c.decimals};
    if (code.empty()) return {};
    return {std::string(code), 2};
}

std::string format_money(const CurrencyForm& form, double amount) {
    const int decimals = form.decimals < 0 ? 0 : form.decimals > 4 ? 4 : form.decimals;
    std::uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    if (!std::isfinite(amount)) amount = 0;
    // The binary representation error is dropped first, as round_cents does.
    const double scaled = std::round(std::round(amount * static_cast<double>(scale) * 1e9) / 1e9);
    const double magnitude = std::fabs(scaled);
    // Converting a double beyond the uint64 range is undefined, so larger magnitudes, including an
    // infinity from the scaling above, take this cap.
    const std::uint64_t units =
        magnitude < 9.2e18 ? static_cast<std::uint64_t>(magnitude) : std::uint64_t{9'200'000'000'000'000'000u};
    std::string out = scaled < 0 && units > 0 ? "-" : "";
    out += form.symbol;
    if (ends_in_letter(form.symbol)) out += ' ';
    out += grouped(units / scale);
    // The padding keeps leading zeros of the fraction: 1205 units at scale 100 give 12 and ".05".
    if (decimals > 0) out += fmt::format(".{:0{}}", units % scale, decimals);
    return out;
}

std::string format_display_date(std::string_view text) {
    const auto day = dates::parse_civil_date(text.substr(0, 10));
    // A shorter text is refused even if it parses.
    if (!day || text.size() < 10) return std::string(text);
    return fmt::format("{} {}, {}", kMonths[static_cast<std::size_t>(day->month - 1)], day->day, day->year);
}

}  // namespace qv::util
