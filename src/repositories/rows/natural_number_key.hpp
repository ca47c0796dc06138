// A document number's place in the NATURALSORT order (db/natural_sort.cpp)
// as plain SQL, for numbers whose only digits are one run at their end
// ("INV-1042", "1001", "Deposit"): an index on the key is read by any SQLite
// connection (an index in the collation itself is not: without the
// collation a plain connection can neither count the table nor check or
// copy the file). Numbers of another shape ("2024-0007", "A1B2") are not
// keyed: a list in number order reads them apart and merges them in
// (number_order_merge.hpp).
//
// For a number N = P || D (P holds no digit, D the digit run, maybe empty)
// the key is lower(P) (ASCII folded, as the collation folds), then for a
// non-empty D the digit '0' (any digit compares with any non-digit as '0'
// does: no other character lies between '0' and '9'), D's length without its
// leading zeros and those digits (its value), and D's whole length (7 < 07).
// Two keyed numbers compare as their keys do, byte by byte (UTF-8 keeps code
// point order), and are equal exactly when the collation says so; the list's
// ties then go by id, as the general read's. The lengths are one character
// each (char(48 + n)), in code point order for any length.
#pragma once

#include <string>
#include <string_view>

namespace qv::repo {

// The key of column `col` (an SQL column reference such as
// "invoice_number" or "i.invoice_number"); the same text must be written in
// a query as in the index for the index to give its order.
inline std::string natural_number_key_sql(std::string_view col) {
    const std::string c(col);
    const std::string p = "rtrim(" + c + ", '0123456789')";
    const std::string d = "substr(" + c + ", length(" + p + ") + 1)";
    const std::string s = "ltrim(" + d + ", '0')";
    return "(lower(" + p + ") || CASE WHEN " + d + " = '' THEN '' ELSE '0' || char(48 + length(" + s + ")) || " + s +
           " || char(48 + length(" + d + ")) END)";
}

// Whether column `col` is keyed (its digits, if any, one run at its end).
inline std::string natural_number_keyed_sql(std::string_view col) {
    return "(rtrim(" + std::string(col) + ", '0123456789') NOT GLOB '*[0-9]*')";
}

}  // namespace qv::repo
