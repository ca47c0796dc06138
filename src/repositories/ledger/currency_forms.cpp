/*
 * Builds a currency's form by starting from the built-in one and replacing the symbol and the
 * decimals, each on its own, when the stored row has a usable value.
 */
#include "repositories/ledger/currency_forms.hpp"

#include <string>

#include "db/connection.hpp"
#include <optional>
#include <cstdint>

namespace qv::repo {

util::CurrencyForm currency_form(db::Database& db, std::string_view code) {
    util::CurrencyForm form = util::builtin_currency_form(code);
    auto g = db::lock_connection(db);
    struct Stored {
        std::optional<std::string> symbol;
        std::optional<std::int64_t> decimals;
    };
    auto row = g->query_optional(
        "SELECT symbol, decimal_places FROM currencies WHERE code = ?1",
        [](const db::Stmt& st) {
            return Stored{st.is_null(0) ? std::nullopt : std::optional<std::string>(st.get_text(0)),
                          st.is_null(1) ? std::nullopt : std::optional<std::int64_t>(st.get_int64(1))};
        },
        std::string(code));
    // The first test is a failed query, the second a code without a row.
    if (!row || !*row) return form;
    const Stored& s = **row;
    // A symbol of only spaces and tabs counts as blank; others are taken untrimmed. A row with a
    // blank symbol and 3 decimals gives the built-in symbol with 3 decimals.
    if (s.symbol && s.symbol->find_first_not_of(" \t") != std::string::npos) form.symbol = *s.symbol;
    if (s.decimals && *s.decimals >= 0 && *s.decimals <= 4) form.decimals = static_cast<int>(*s.decimals);
    return form;
}

std::string money_text(db::Database& db, std::string_view code, double amount) {
    return util::format_money(currency_form(db, code), amount);
}

}  // namespace qv::repo
