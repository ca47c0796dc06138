// Money and days as people read them, the one form of the screens, the PDFs
// and the e-mails: "$1,234,567.89", "-$5.00", "¥150,000", "CHF 999.50" and
// "Dec 22, 2026". Pure functions.
#pragma once

#include <string>
#include <string_view>

namespace qv::util {

// How a currency's amounts are written: the symbol before the amount and the
// number of decimal places (0 to 4), as the currencies table holds them.
struct CurrencyForm {
    std::string symbol = "$";
    int decimals = 2;
};

// The form of a currency the books start with (the codes seeded into the
// currencies table, with the same symbols and decimals: "USD" "$" 2, "JPY"
// "¥" 0, "CHF" "CHF" 2, ...), by exact code. Any other code is written with
// the code itself as its symbol and two decimals; an empty code as "$".
// Readers that have the company's table use its row instead
// (repositories/ledger/currency_forms.hpp).
CurrencyForm builtin_currency_form(std::string_view code);

// The amount rounded to the form's decimals (halves away from zero, as
// round_cents rounds), its whole part grouped by thousands with ",", the
// symbol in front and "-" before the symbol when the rounded amount is below
// zero; a symbol ending in a letter ("CHF") is followed by one space:
// 1234567.891 -> "$1,234,567.89", -5 -> "-$5.00", 150000 in yen ->
// "¥150,000", 999.5 in francs -> "CHF 999.50", -0.001 -> "$0.00". A NaN or
// infinite amount prints as 0.
std::string format_money(const CurrencyForm& form, double amount);

// A "YYYY-MM-DD" day (the first ten characters of `text`, so a stored time
// after the day is dropped) as "Dec 22, 2026"; any other text unchanged.
std::string format_display_date(std::string_view text);

}  // namespace qv::util
