/*
 * Lays out account statements and the rows of the statement run's list as JSON. A statement nests
 * its lines and its aging, which are written by their own records. Totals are written as the
 * builder left them, not checked against the lines.
 */
#include "models/sales/customer_statement.hpp"

#include "json/record.hpp"

namespace qv::models {

// The ranges do not overlap: an invoice 45 days past due counts in days_31_60 alone, and one 91
// days past due in over_90.
QV_JSON_RECORD(StatementAging, field("current", &Self::current, money), field("days_1_30", &Self::days_1_30, money),
               field("days_31_60", &Self::days_31_60, money), field("days_61_90", &Self::days_61_90, money),
               field("over_90", &Self::over_90, money));

QV_JSON_RECORD(CustomerStatement, field("customer_id", &Self::customer_id),
               field("customer_name", &Self::customer_name), field("email", &Self::email),
               field("address_lines", &Self::address_lines), field("start_date", &Self::start_date),
               field("end_date", &Self::end_date), field("opening_balance", &Self::opening_balance, money),
               field("lines", &Self::lines), field("closing_balance", &Self::closing_balance, money),
               field("aging", &Self::aging), field("unapplied_credits", &Self::unapplied_credits, money),
               field("currency_code", &Self::currency_code), field("currency_note", &Self::currency_note));

// With 40 in 31-60, 25 in 61-90 and 10 over 90, past_due_30 is 75.
QV_JSON_RECORD(StatementCustomerRow, field("customer_id", &Self::customer_id),
               field("customer_name", &Self::customer_name), field("email", &Self::email),
               field("opening_balance", &Self::opening_balance, money),
               field("closing_balance", &Self::closing_balance, money),
               field("activity", &Self::activity, count), field("past_due_30", &Self::past_due_30, money),
               field("currency_code", &Self::currency_code));

}  // namespace qv::models
