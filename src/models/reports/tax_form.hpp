// The income-tax return mapping: the lines of a return that accounts are
// assigned to, each counting as income or as a deduction (written only).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/reports/financial_statements.hpp"

namespace qv::json {
class Value;
}

namespace qv::models {

// "income", "deduction": an income line adds to the taxable result, a
// deduction line reduces it.
enum class TaxFormLineKind { Income, Deduction };
QV_JSON_ENUM_DECLARE(TaxFormLineKind);

// One line of a return, in the order the return prints them.
struct TaxFormLine {
    std::string code;   // the line's code on the return, e.g. "1a"; "none" keeps accounts off the return
    std::string label;  // the line's caption
    TaxFormLineKind kind = TaxFormLineKind::Income;
};
QV_JSON_RECORD_DECLARE(TaxFormLine);

// One built-in return: its code ("schedule_c", "1120s", "1065", "1120",
// "990"; written under the key "form"), its name and its lines in order,
// the last always "none".
struct TaxForm {
    std::string code;
    std::string name;
    std::vector<TaxFormLine> lines;
};
QV_JSON_RECORD_DECLARE(TaxForm);

// A revenue or expense account with its line on one return (written only).
// `suggested` is set only when `line` is absent and a proposal applies.
struct TaxLineMapping {
    std::int64_t account_id = 0;
    std::string account_number;
    std::string account_name;
    std::string category;  // "revenue" or "expense"
    std::optional<std::string> line;
    std::optional<std::string> suggested;
};
QV_JSON_RECORD_DECLARE(TaxLineMapping);

// One line of a tax summary that received at least one account. Each entry
// of `accounts` is a two-element array [label, amount]: the label
// "{number} {name}", the amount on the line's own side, rounded to cents.
struct TaxSummaryLine {
    std::string code;
    std::string label;
    TaxLineKind kind = TaxLineKind::Income;
    double amount = 0.0;  // the line's total, rounded to cents
    std::vector<std::vector<json::Value>> accounts;
};
QV_JSON_RECORD_DECLARE(TaxSummaryLine);

// A period's activity by the lines of one return. Each entry of `unmapped`
// is a three-element array [account id, label, amount rounded to cents]: an
// account with activity that has no line of this return.
struct TaxSummary {
    std::string form;
    std::string form_name;
    std::string start_date;
    std::string end_date;
    std::string basis;  // as asked for
    std::vector<TaxSummaryLine> lines;  // in the return's line order
    double total_income = 0.0;          // the income lines, rounded to cents
    double total_deductions = 0.0;      // the deduction lines but "none", rounded to cents
    std::vector<std::vector<json::Value>> unmapped;
    // The accounts with no line of their own summed on the line the program
    // proposes for them, until one is stored: [account id, label, line code].
    // Their entries on the lines carry " (suggested)" after the label.
    std::vector<std::vector<json::Value>> suggested;
};
QV_JSON_RECORD_DECLARE(TaxSummary);

// Remote get_tax_summary: the period's account activity summed by the lines
// of one return ("schedule_c", "1120s", "1065", "1120" or "990", the form key
// of the account-to-line mappings). Dates are "%Y-%m-%d" (not checked here);
// an absent basis is taken as "accrual". The array form may leave basis off.
struct TaxSummaryArgs {
    std::string form;                  // required
    std::string start_date;            // required, first day
    std::string end_date;              // required, last day
    std::optional<std::string> basis;  // "accrual" or "cash"
};
QV_JSON_RECORD_DECLARE(TaxSummaryArgs);

}  // namespace qv::models
