// The debit/credit column of a CSV statement, found by what its cells say
// rather than by its header. No std::expected: compiled by the fuzz build.
#include <algorithm>
#include <string>

#include "services/banking/statement_files.hpp"
#include "util/text.hpp"
#include "util/unicode_space.hpp"

namespace qv::banking {

namespace {

// What a cell says of its amount's direction: words, single-letter marks,
// or neither (blank cells are not counted at all).
enum class CsvDebitCreditWord { None, DebitWord, CreditWord, DebitMark, CreditMark };

CsvDebitCreditWord debit_credit_word(std::string_view cell) {
    const std::string w = util::ascii_lower(util::trim_unicode_space(cell));
    // "DR" and "CR" say only that, unlike a lone letter: they count as words.
    if (w == "debit" || w == "dr") return CsvDebitCreditWord::DebitWord;
    if (w == "credit" || w == "cr") return CsvDebitCreditWord::CreditWord;
    if (w == "d") return CsvDebitCreditWord::DebitMark;
    if (w == "c") return CsvDebitCreditWord::CreditMark;
    return CsvDebitCreditWord::None;
}

bool csv_column_has_role(const CsvStatementColumns& m, std::size_t column) {
    for (const auto& role : {m.date, m.posted_date, m.amount, m.withdrawal, m.deposit})
        if (role == column) return true;
    return false;
}

}  // namespace

std::optional<std::size_t> find_debit_credit_column(const std::vector<const std::vector<std::string>*>& rows,
                                                    const CsvStatementColumns& map) {
    std::size_t widest = 0;
    for (const auto* cells : rows) widest = std::max(widest, cells->size());
    for (std::size_t column = 0; column < widest; ++column) {
        if (csv_column_has_role(map, column)) continue;
        std::size_t words = 0, debits = 0, credits = 0, neither = 0;
        for (const auto* cells : rows) {
            if (column >= cells->size() || util::trim_unicode_space((*cells)[column]).empty()) continue;
            switch (debit_credit_word((*cells)[column])) {
            case CsvDebitCreditWord::None: ++neither; break;
            case CsvDebitCreditWord::DebitWord: ++words; [[fallthrough]];
            case CsvDebitCreditWord::DebitMark: ++debits; break;
            case CsvDebitCreditWord::CreditWord: ++words; [[fallthrough]];
            case CsvDebitCreditWord::CreditMark: ++credits; break;
            }
        }
        // A single letter alone says little (a "c" may mark a cleared line):
        // short marks count when both directions appear.
        if (debits + credits > neither && (words > 0 || (debits > 0 && credits > 0))) return column;
    }
    return std::nullopt;
}

}  // namespace qv::banking
