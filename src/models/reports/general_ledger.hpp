// Records of the general ledger report: its argument record (remote form)
// and the report, account by account with running balances, optionally one
// page of its lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// The general ledger's arguments as an object or an array in this order.
struct GeneralLedgerArgs {
    std::string start_date;                   // required
    std::string end_date;                     // required
    std::optional<std::int64_t> account_id;   // defaults to absent: every account
    std::optional<bool> collapse_reversals;   // defaults to absent: false
};
QV_JSON_RECORD_DECLARE(GeneralLedgerArgs);

// One journal line on the account, in the account's normal-balance sign.
struct GeneralLedgerEntry {
    std::string entry_date;
    std::string entry_number;
    std::string description;  // empty when the entry has none
    double debit = 0.0;
    double credit = 0.0;
    double running_balance = 0.0;  // the account's balance after this line
    std::optional<std::string> source_type;
    std::optional<std::int64_t> source_id;
    std::optional<std::string> class_name;
};
QV_JSON_RECORD_DECLARE(GeneralLedgerEntry);

struct GeneralLedgerAccount {
    std::string account_number;
    std::string account_name;
    double opening_balance = 0.0;  // before the start date (revenue and expense: fiscal year to date)
    std::vector<GeneralLedgerEntry> entries;
    double closing_balance = 0.0;  // after the last line of the range
};
QV_JSON_RECORD_DECLARE(GeneralLedgerAccount);

struct GeneralLedgerReport {
    std::string start_date;
    std::string end_date;
    std::vector<GeneralLedgerAccount> accounts;  // by account number
};
QV_JSON_RECORD_DECLARE(GeneralLedgerReport);

// One page of the report: the account sections the page touches (each with
// its full opening and closing balance and only the page's lines), the number
// of lines of the whole report and the offset of the next page (none on the
// last page).
struct GeneralLedgerPage : GeneralLedgerReport {
    std::int64_t total_lines = 0;
    std::optional<std::int64_t> next_offset;
};
QV_JSON_RECORD_DECLARE(GeneralLedgerPage);

// The compact JSON text of the report or page (json::write's), its room taken
// at once: a month of a large book is megabytes, which grown step by step
// would be copied over and over.
std::string general_ledger_json(const GeneralLedgerReport& report);
std::string general_ledger_json(const GeneralLedgerPage& page);

// The report's text (general_ledger_json's) written section by section, so
// that no more than one section need be held at a time: the dates, then each
// section as it is added, then the end.
class GeneralLedgerJsonText {
public:
    GeneralLedgerJsonText(const std::string& start_date, const std::string& end_date);
    // Room for `sections` sections holding `lines` lines in all, taken at once.
    void reserve(std::size_t sections, std::size_t lines);
    void add(const GeneralLedgerAccount& section);
    std::string finish() &&;

private:
    std::string out_;
    bool first_ = true;
};

}  // namespace qv::models
