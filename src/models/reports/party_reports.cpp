/*
 * Ties the members of the party report records to their JSON keys. Each record lists its fields
 * one by one, so a member added to a struct in the header stays out of the JSON until it is named
 * here too. IncomeByCustomerReport nests the customer rows through its customers list, and every
 * amount carries the money option.
 */
#include "models/reports/party_reports.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(CustomerIncomeSummary,
               field("customer_id", &Self::customer_id),
               field("customer_name", &Self::customer_name),
               field("invoice_count", &Self::invoice_count),
               field("total_invoiced", &Self::total_invoiced, money),
               field("total_paid", &Self::total_paid, money),
               field("outstanding", &Self::outstanding, money),
               field("income", &Self::income, money));

QV_JSON_RECORD(IncomeByCustomerReport,
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("customers", &Self::customers),
               field("total_income", &Self::total_income, money),
               field("basis", &Self::basis),
               field("income_on_no_customer", &Self::income_on_no_customer, money),
               field("profit_loss_income", &Self::profit_loss_income, money));

// A bill of 100.00 with 60.00 paid gives amount 100, paid 60, outstanding 40 and refunded 0, so
// the last three add up to the first.
QV_JSON_RECORD(VendorExpenseTransaction,
               field("date", &Self::date),
               field("kind", &Self::kind),
               field("number", &Self::number),
               field("memo", &Self::memo),
               field("amount", &Self::amount, money),
               field("paid", &Self::paid, money),
               field("outstanding", &Self::outstanding, money),
               field("bill_id", &Self::bill_id),
               field("journal_entry_id", &Self::journal_entry_id),
               field("bank_account_id", &Self::bank_account_id),
               field("register_entry_type", &Self::register_entry_type),
               field("refunded", &Self::refunded, money));

}  // namespace qv::models
