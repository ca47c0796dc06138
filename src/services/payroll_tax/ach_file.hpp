// The one writer of ACH (NACHA) files: 94-character records, one PPD batch,
// filler lines of "9" to a multiple of ten lines, "\n" after every line. The
// caller begins a file from complete direct-deposit settings, appends its
// entries (amounts in cents) and asks for the text; the writer itself knows
// nothing of pay runs, prenotes or balancing.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/deposit_account_type.hpp"
#include "models/payroll/direct_deposit_settings.hpp"
#include "util/dates.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll_tax {

// One entry detail record. Transaction codes: 22/32 checking/savings credit,
// 23/33 their prenotes (amount 0), 27/37 checking/savings debit (the offset
// of a balanced file). Only 27 and 37 count as debits.
struct AchEntry {
    std::string routing_number;  // nine digits that pass the routing check
    std::string account_number;  // digits
    std::string receiver_identification;
    std::string receiver_name;
    std::int64_t amount = 0;  // cents
    std::uint8_t transaction_code = 22;
};

// The credit (22, 32 for savings) and the prenote (23, 33) code of an
// employee's account.
constexpr std::uint8_t ach_credit_code(models::DepositAccountKind kind) {
    return kind == models::DepositAccountKind::Savings ? 32 : 22;
}
constexpr std::uint8_t ach_prenote_code(models::DepositAccountKind kind) {
    return kind == models::DepositAccountKind::Savings ? 33 : 23;
}

struct AchFile {
    std::string destination_routing;
    std::string destination_name;
    std::string origin;
    std::string origin_name;
    std::string company_name;
    std::string company_identification;
    std::string entry_description;
    std::string descriptive_date;  // six characters are used
    std::string odfi_identification;  // first 8 digits of the destination routing
    std::vector<AchEntry> entries;
    char file_id_modifier = 'A';
    std::chrono::sys_seconds created{};  // UTC
    dates::CivilDate effective_date;
};

// The 36 modifiers in the order files of one UTC day take them.
inline constexpr std::string_view kAchModifiers = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// `value` (a negative one as 0) in decimal, zero-filled to `width`; a longer
// form keeps its last `width` digits.
std::string ach_number(std::int64_t value, std::size_t width);

// `text` folded to the ACH character set (digits and " -.,&/'" kept, letters
// folded by util::fold_latin_letter: "Łukasz Weiß" is "LUKASZ WEISS",
// anything else a space), cut to `width` characters and filled with spaces
// on the right.
std::string ach_text(std::string_view text, std::size_t width);

// The ODFI identification and the entry's number n (from 1) in 7 digits.
std::string ach_trace_number(const AchFile& file, std::int64_t n);

// The effective entry date: "YYYY-MM-DD" and not a Saturday or Sunday.
Result<dates::CivilDate> check_effective_date(std::string_view text);

// The UTC day ("YYYY-MM-DD") of an instant.
std::string ach_utc_day(std::chrono::sys_seconds t);

// The modifier of the next file made on the UTC day of `created`: the day's
// count of direct_deposit_files rows, modulo 36.
Result<char> ach_file_id_modifier(db::Database& db, std::chrono::sys_seconds created);

// An empty file stamped now (UTC) with the day's next modifier. Incomplete
// settings: "Direct deposit isn't set up yet: " and every problem, joined by
// one space (nothing is read then).
Result<AchFile> begin_ach_file(db::Database& db, const models::DirectDepositSettings& settings,
                               const dates::CivilDate& effective_date, std::string descriptive_date);

// The whole file as text. Pure.
std::string ach_file_text(const AchFile& file);

}  // namespace qv::payroll_tax
