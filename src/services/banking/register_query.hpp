// The register screen's search, date range, kind of line and column order,
// applied to the register's finished lines on the program's side so that the
// screen never needs the whole register to filter or sort it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app_error.hpp"
#include "models/banking/bank_register.hpp"
#include "models/banking/register_query.hpp"

namespace qv::banking {

// Validation error for a view, order or direction that is not one of the
// query's words, or a bound that is not a calendar date.
Status check_register_query(const models::RegisterQuery& query);

// True when the query asks for nothing beyond the register's own order,
// newest first (the paged path answers it).
bool register_query_is_plain(const models::RegisterQuery& query);

// True when the query's filter or order reads a line's finished texts
// (reference, payee, memo, category, description, party names, entry type or
// the document it opens); false when the line's date, amounts, cleared mark
// and to-print mark are all it reads.
bool register_query_reads_texts(const models::RegisterQuery& query);

// True when the line is within the date range, of the kind asked for, and
// matches the search.
bool register_line_shown(const models::BankRegisterLine& line, const models::RegisterQuery& query);

// A line's value in the query's column order: a number (num, payment,
// deposit) or a lowered text; 0 in the register's own order.
using RegisterSortKey = std::variant<double, std::string>;
RegisterSortKey register_sort_key(const models::BankRegisterLine& line, const models::RegisterQuery& query);

// The positions of lines given newest first, as their keys, in the order the
// query asks. By date: kept, or reversed for ascending. By a column: a
// stable sort on it, so lines with the same value keep the register's order.
std::vector<std::size_t> register_key_order(const std::vector<RegisterSortKey>& keys,
                                            const models::RegisterQuery& query);

// register_key_order of the lines' keys.
std::vector<std::size_t> register_line_order(const std::vector<models::BankRegisterLine>& lines,
                                             const models::RegisterQuery& query);

// Orders lines given newest first as register_line_order says.
void sort_register_lines(std::vector<models::BankRegisterLine>& lines, const models::RegisterQuery& query);

// What the query's filter and order read of a finished line, as views of
// texts held elsewhere: the same fields register_line_shown and
// register_sort_key read of a models::BankRegisterLine.
struct RegisterLineFields {
    std::string_view date;
    double payment = 0.0;
    double deposit = 0.0;
    bool cleared = false;
    bool to_print = false;
    bool register_document = false;  // the line opens a register entry (document kind "register")
    std::optional<std::string_view> source_type;
    std::optional<std::string_view> entry_type;
    std::optional<std::string_view> reference;
    std::optional<std::string_view> payee;
    std::optional<std::string_view> memo;
    std::string_view description;
    std::string_view category;
    std::optional<std::string_view> vendor_name;
    std::optional<std::string_view> customer_name;
};

// The fields of a finished line (views of the line's own texts).
RegisterLineFields register_line_fields(const models::BankRegisterLine& line);

// The Show kinds a line is of besides payments, deposits and uncleared
// (those read its amounts and its reconciliation), as bits: Checks (a
// check, or a payment with a reference), Written (a check or withdrawal
// written in the register) and To print.
inline constexpr std::int64_t kRegisterKindCheck = 1;
inline constexpr std::int64_t kRegisterKindWritten = 2;
inline constexpr std::int64_t kRegisterKindToPrint = 4;
std::int64_t register_line_kinds(const RegisterLineFields& line);

// What the register's kept keys (db/register_keys.hpp) hold of a line: its
// value in each column order (register_sort_key of that order), the
// lowered text a search looks in, and its Show kinds.
struct RegisterLineKeys {
    double num = 0.0;
    std::string payee;
    std::string memo;
    std::string category;
    std::string search;  // the searched texts joined and lowered, as RegisterLineTest matches them
    // `search` in parts, so a keeper need not hold the keys' texts twice:
    // the lowered reference, and the lowered description, vendor's and
    // customer's names joined; `search` is these with payee, memo and
    // category joined as register_search_from_parts joins them, or, when a
    // lowering of the whole differs from its parts' (some letters lower by
    // their neighbours), search_whole is `search` (else empty).
    std::string search_reference;
    std::string search_rest;
    std::string search_whole;
    std::int64_t kinds = 0;  // register_line_kinds
};
RegisterLineKeys register_line_keys(const RegisterLineFields& line);

// The parts (reference, payee, memo, category, rest) joined by single
// spaces, empty ones left out.
std::string register_search_from_parts(std::string_view reference, std::string_view payee, std::string_view memo,
                                       std::string_view category, std::string_view rest);

// The search text trimmed and lowered, as a line's kept search text is
// looked in ("" for no search), and read as an amount (a positive number
// once "$" and "," are taken out) when it is one.
std::string register_search_needle(const models::RegisterQuery& query);
std::optional<double> register_search_amount(std::string_view needle);

// A part of a search every line it finds holds in one of its searched texts,
// for telling lines apart before they are finished: the needle's longest run
// without a space (a space may be where two texts are joined; no run crosses
// one). None when the needle can match otherwise (it reads as an amount) or is
// not all ASCII.
std::optional<std::string> register_search_piece(std::string_view needle);

// False only when no lowering of `text` (that of the text alone, or of it
// joined with others) holds `piece` (register_search_piece's): the text
// lowers as ASCII does (every other byte stays where it is, none of them
// ASCII) and its ASCII lowering does not hold it.
bool register_text_may_hold(std::string_view text, std::string_view piece);

// A query made ready to test many lines: the search lowered and read as an
// amount once, the texts of each line joined and lowered in buffers kept
// from line to line. shown() is register_line_shown of the line the fields
// come from; number_key() and text_key() are its register_sort_key (a number
// for num, payment and deposit; a lowered text for payee, memo and category).
class RegisterLineTest {
public:
    explicit RegisterLineTest(const models::RegisterQuery& query);

    bool shown(const RegisterLineFields& line);
    // True when the query's order is by a text (payee, memo, category).
    bool text_order() const { return text_order_; }
    double number_key(const RegisterLineFields& line) const;
    // Valid until the next call.
    std::string_view text_key(const RegisterLineFields& line);

private:
    bool matches(const RegisterLineFields& line);

    const models::RegisterQuery& query_;
    std::string needle_;              // the search, trimmed and lowered; empty for none
    std::optional<double> amount_;    // the search read as an amount
    bool text_order_ = false;
    std::string joined_;              // the line's searched texts, joined
    std::string lowered_;             // a text lowered
};

}  // namespace qv::banking
