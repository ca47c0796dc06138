// A customer's account statement for a period and the row of the statement
// run's customer list (written only; keys in declaration order). Money in
// dollars, rounded to cents where the builder says so.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/sales/sales_notices.hpp"

namespace qv::models {

// Open invoice balances by days past due as of the statement's end date.
struct StatementAging {
    double current = 0;
    double days_1_30 = 0;
    double days_31_60 = 0;
    double days_61_90 = 0;
    double over_90 = 0;
};
QV_JSON_RECORD_DECLARE(StatementAging);

struct CustomerStatement {
    std::int64_t customer_id = 0;
    std::string customer_name;
    std::optional<std::string> email;  // none when blank
    std::vector<std::string> address_lines;
    std::string start_date;
    std::string end_date;
    double opening_balance = 0;
    std::vector<StatementLine> lines;
    double closing_balance = 0;
    StatementAging aging;
    double unapplied_credits = 0;
    // The currency every figure above is in: the customer's own when all its
    // documents through the end date are in one currency other than home
    // (their own amounts), else the home currency (as posted, the figures the
    // reports and agings use).
    std::string currency_code;
    // Said on the statement when its documents are in more than one
    // currency; none otherwise.
    std::optional<std::string> currency_note;
};
QV_JSON_RECORD_DECLARE(CustomerStatement);

// One customer who should get a statement for the period.
struct StatementCustomerRow {
    std::int64_t customer_id = 0;
    std::string customer_name;
    std::optional<std::string> email;  // none when blank
    double opening_balance = 0;
    double closing_balance = 0;
    std::uint64_t activity = 0;  // number of statement lines
    double past_due_30 = 0;      // aging 31-60 + 61-90 + over 90, rounded to cents
    std::string currency_code;   // the statement's, which the figures are in
};
QV_JSON_RECORD_DECLARE(StatementCustomerRow);

}  // namespace qv::models
