/*
 * Maps leave ledger rows, garnishment orders and state certificates to JSON, along with the
 * arguments that ask for or change them. Texts such as leave_type, kind and method pass through as
 * plain strings, so an unknown one is not refused while reading.
 */
#include "models/payroll/payroll_records.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(PtoLedgerEntry, field("id", &Self::id), field("entry_date", &Self::entry_date),
               field("leave_type", &Self::leave_type), field("kind", &Self::kind), field("hours", &Self::hours),
               field("balance_after", &Self::balance_after), field("pay_run_id", &Self::pay_run_id),
               field("note", &Self::note));

QV_JSON_RECORD(AdjustPtoArgs, field("employee_id", &Self::employee_id), field("leave_type", &Self::leave_type),
               field("balance", &Self::balance), field("date", &Self::date),
               field("note", &Self::note, defaulted));

// Only amount is money. The percents are whole percents, so 25 means a quarter of disposable pay,
// unlike the certificate's elected rates, where the same share is 0.25.
QV_JSON_RECORD(Garnishment, field("id", &Self::id), field("employee_id", &Self::employee_id),
               field("garnishment_type", &Self::garnishment_type), field("description", &Self::description),
               field("method", &Self::method), field("amount", &Self::amount, money), field("percent", &Self::percent),
               field("max_percent", &Self::max_percent), field("priority", &Self::priority),
               field("is_active", &Self::is_active), field("created_at", &Self::created_at));

QV_JSON_RECORD(StateCertificateField, field("field", &Self::field), field("label", &Self::label),
               field("help", &Self::help));

QV_JSON_RECORD(StateCertificateOption, field("value", &Self::value), field("label", &Self::label));

// The fields, filing_statuses and rate_tables lists are written through the two small records
// above, so a key changed there changes inside every certificate.
QV_JSON_RECORD(StateCertificate, field("state", &Self::state), field("form", &Self::form),
               field("has_income_tax", &Self::has_income_tax), field("uses_federal_w4", &Self::uses_federal_w4),
               field("fields", &Self::fields), field("elected_rates", &Self::elected_rates),
               field("filing_statuses", &Self::filing_statuses), field("rate_tables", &Self::rate_tables),
               field("notes", &Self::notes));

QV_JSON_RECORD(StateCertificateArgs, field("state", &Self::state), field("tax_year", &Self::tax_year, defaulted));

}  // namespace qv::models
