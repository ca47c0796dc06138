// The W-2 wage file for the Social Security Administration in the EFW2
// layout of tax year 2026 (the layout is republished every year; any other
// year is refused). Records of 512 characters, each followed by CR LF: RA
// (submitter), RE (employer), per employee RW and, when due, RO, then RT,
// RU (only after an RO) and RF. Every position a record does not fill is a
// space.
//
// The writer reads only. It refuses, rather than files, what the layout
// cannot carry truthfully: a Social Security number that stays encrypted
// because the password is not held, a negative amount (its field would show
// zeros while the totals count it) and an amount wider than its field (its
// leading digits would be cut). A number that is simply missing or not nine
// digits is filed as zeros with a warning, as the layout allows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app_error.hpp"
#include "models/payroll_tax/efw2.hpp"

namespace qv::db {
class Database;
}
namespace qv::crypto {
class SessionKey;
}

namespace qv::payroll_tax {

inline constexpr std::int32_t kEfw2LayoutYear = 2026;
inline constexpr std::size_t kEfw2RecordLength = 512;

// The file of `tax_year`, checked in this order: the year within the tax
// tables' years ("Year must be from 2000 to 2100, ...", util/field_checks),
// the year the layout is for, the options' texts
// (no control characters, at most kNameMaxChars; a contact e-mail that is
// blank or an address of at most 40 characters), the BSO User ID, the
// employment code, W-2 wage data for the year (not found otherwise), the
// company's 9-digit EIN, the employees' numbers readable, every amount
// non-negative and fitting its field. `key` opens sealed numbers.
Result<models::Efw2Output> write_efw2_file(db::Database& db, std::int32_t tax_year,
                                           const models::Efw2Options& options, const crypto::SessionKey* key);

// Positions are 1-based and inclusive, within 1..512.
// Each character (code point) of `text` that is printable ASCII (33-126)
// stays, any other letter is folded as in the ACH file
// (util::fold_latin_letter: "é" E, "ß" SS, "Ł" L), anything else becomes
// one space; written from `first`, cut at `last`.
void put_efw2_text(std::string& record, std::size_t first, std::size_t last, std::string_view text);
// A whole number right-justified and zero-filled to the field's width; a
// negative number is written as 0 and a wider one keeps its rightmost
// digits (write_efw2_file refuses both before anything is written).
void put_efw2_amount(std::string& record, std::size_t first, std::size_t last, std::int64_t value);
// Appends the record and CR LF to the file text.
void emit_efw2_record(const std::string& record, std::string& file);

}  // namespace qv::payroll_tax
