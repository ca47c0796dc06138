// How a currency's amounts are written, from the currencies table: the one
// source of the symbol and the decimals for every screen reply, PDF and
// e-mail that prints money.
#pragma once

#include <string_view>

#include "util/money_text.hpp"

namespace qv::db {
class Database;
}

namespace qv::repo {

// The currency's symbol and decimal places by exact code, from its row in the
// currencies table (a blank symbol or decimals outside 0..4 are taken from
// the built-in form); a code without a row, or a table that cannot be read,
// gives util::builtin_currency_form. Takes the connection lock.
util::CurrencyForm currency_form(db::Database& db, std::string_view code);

// The money text of `amount` in the currency `code` (util::format_money with
// currency_form).
std::string money_text(db::Database& db, std::string_view code, double amount);

}  // namespace qv::repo
