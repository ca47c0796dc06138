/*
 * Maps the tax return forms, the account-to-line mappings and the tax summary with its arguments
 * to JSON. json/value.hpp is included because the header only forward-declares json::Value, while
 * the summary records hold vectors of it, which need the complete type once they are built or
 * destroyed.
 */
#include "models/reports/tax_form.hpp"

#include "json/record.hpp"
#include "json/value.hpp"

namespace qv::models {

QV_JSON_ENUM(TaxFormLineKind, {Self::Income, "income"}, {Self::Deduction, "deduction"});

QV_JSON_RECORD(TaxFormLine, field("code", &Self::code), field("label", &Self::label), field("kind", &Self::kind));

// The code member goes out under the key "form", the same key that TaxSummary and TaxSummaryArgs
// use for the return.
QV_JSON_RECORD(TaxForm, field("form", &Self::code), field("name", &Self::name), field("lines", &Self::lines));

QV_JSON_RECORD(TaxLineMapping,
               field("account_id", &Self::account_id),
               field("account_number", &Self::account_number),
               field("account_name", &Self::account_name),
               field("category", &Self::category),
               field("line", &Self::line),
               field("suggested", &Self::suggested));

// The kind member is declared as TaxLineKind here, while TaxFormLine uses the TaxFormLineKind
// whose names are listed above.
QV_JSON_RECORD(TaxSummaryLine,
               field("code", &Self::code),
               field("label", &Self::label),
               field("kind", &Self::kind),
               field("amount", &Self::amount, money),
               field("accounts", &Self::accounts));

QV_JSON_RECORD(TaxSummary,
               field("form", &Self::form),
               field("form_name", &Self::form_name),
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("basis", &Self::basis),
               field("lines", &Self::lines),
               field("total_income", &Self::total_income, money),
               field("total_deductions", &Self::total_deductions, money),
               field("unmapped", &Self::unmapped),
               field("suggested", &Self::suggested));

QV_JSON_RECORD(TaxSummaryArgs,
               field("form", &Self::form),
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("basis", &Self::basis, defaulted));

}  // namespace qv::models
