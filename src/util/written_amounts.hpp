// Amounts as banks and other programs write them in text files: a decimal
// point or a decimal comma, thousands marked with the other one or with a
// blank, a no-break space or an apostrophe, a minus in front or behind or
// parentheses around, a currency sign ($, £, €). Pure; no std::expected
// (the fuzz build compiles the readers that use it).
//
// A written amount is read two ways, with each decimal mark, each reading
// keeping to its grouping rule (thousands groups of three digits after a
// first group of one to three not starting with 0; one decimal mark, after
// every thousands mark). When only one reading holds, the text shows its
// mark beyond doubt ("-8,78", "1.234,56", "1 234,56" a comma; "12.50",
// "1,234.56" a point). When both hold and give different amounts ("1,234",
// "1.234") the text alone can't say which it is: the caller decides by its
// column (column_decimal_mark) or refuses it, never guesses.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv::util {

enum class DecimalMark { Point, Comma };

struct WrittenAmount {
    enum class Reading { Number, TwoWays, Unreadable };
    Reading reading = Reading::Unreadable;
    bool blank = false;                // nothing but blanks and currency signs (Number, value 0)
    double value = 0.0;                // Number: the amount
    double with_point = 0.0;           // TwoWays: the amount read with a decimal point ("1,234" 1234)
    double with_comma = 0.0;           // TwoWays: the amount read with a decimal comma ("1,234" 1.234)
    std::optional<DecimalMark> shows;  // Number: the mark the text shows beyond doubt, if any
};

// `text` read as an amount. With `column_mark`, a text that reads two ways
// is read with that mark (a Number that shows nothing). An exponent ("1e5")
// is read only with a decimal point and no thousands marks. Unreadable: any
// other character, a grouping neither reading keeps to, an amount that is
// not finite (the caller bounds its size).
WrittenAmount read_written_amount(std::string_view text, std::optional<DecimalMark> column_mark = std::nullopt);

// The decimal mark of one amount column, decided over every cell of a file
// (every CSV import decides its amount columns so): the mark some cell shows
// when no cell shows the other. Where no cell shows one, nothing is decided
// and a cell that reads two ways is refused (undecided_amount_words). Where
// cells show both, the column contradicts itself: no reading of it can be
// trusted, and the reader refuses the file (mixed_words), never reads its
// cells one by one.
class DecimalMarkVote {
public:
    // `amount` is `text` read without a column mark (read_written_amount),
    // from file line `line` (counted from 1).
    void add(std::string_view text, const WrittenAmount& amount, std::size_t line);
    // None when undecided or mixed.
    std::optional<DecimalMark> mark() const;
    bool mixed() const { return point_ && comma_; }
    // For a mixed column, the column named by `column` and the first cell
    // showing each mark: "the \"Amount\" column writes its amounts with both
    // decimal marks: \"1,200.50\" on line 2 has a decimal point and \"8,78\"
    // on line 3 a decimal comma"; empty for any other column.
    std::string mixed_words(std::string_view column) const;

private:
    struct Shown {
        std::size_t line = 0;
        std::string text;
    };
    std::optional<Shown> point_;
    std::optional<Shown> comma_;
};

// The words for a two-way cell that its column did not decide, to stand in
// a refusal: the two readings (two_readings_words), ", and no other amount in
// its column shows which mark the file uses".
std::string undecided_amount_words(std::string_view text, const WrittenAmount& amount);

// The words for a text that reads two ways, to stand in a refusal:
// "\"1,234\" could be 1234 (a comma between thousands) or 1.234 (a decimal comma)".
std::string two_readings_words(std::string_view text, const WrittenAmount& amount);

}  // namespace qv::util
