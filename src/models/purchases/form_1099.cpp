/*
 * Binds the 1099 records to their JSON keys, defining what the header's QV_JSON_RECORD_DECLARE
 * lines announce, and supplies the fallback threshold. Requests come in as Report1099Args,
 * Save1099Args or TaxYearArgs; answers go out as Report1099 or Form1099AccountList with their rows
 * nested inside. The quoted names are what clients see, so a member can be renamed freely but a
 * key cannot.
 */
#include "models/purchases/form_1099.hpp"

#include "json/record.hpp"

namespace qv::models {

// {"counts": "all"} is a complete record and leaves the account list empty; without counts it is
// refused.
QV_JSON_RECORD(Form1099Settings,
               field("counts", &Self::counts),
               field("account_ids", &Self::account_ids, defaulted));

QV_JSON_RECORD(Save1099Args, field("settings", &Self::settings));

// A missing threshold stays an empty optional and does not become 0, so the caller can tell an
// explicit 0 from a request that needs default_1099_threshold.
QV_JSON_RECORD(Report1099Args,
               field("tax_year", &Self::tax_year),
               field("threshold", &Self::threshold, defaulted | money));

QV_JSON_RECORD(TaxYearArgs, field("tax_year", &Self::tax_year));

QV_JSON_RECORD(Form1099AccountRow,
               field("account_id", &Self::account_id),
               field("account_number", &Self::account_number),
               field("account_name", &Self::account_name),
               field("category", &Self::category),
               field("paid", &Self::paid, money),
               field("selected", &Self::selected));

QV_JSON_RECORD(Form1099AccountList,
               field("tax_year", &Self::tax_year),
               field("counts", &Self::counts),
               field("accounts", &Self::accounts));

QV_JSON_RECORD(Report1099Vendor,
               field("vendor_id", &Self::vendor_id),
               field("vendor_number", &Self::vendor_number),
               field("company_name", &Self::company_name),
               field("contact_name", &Self::contact_name),
               field("address_line1", &Self::address_line1),
               field("address_line2", &Self::address_line2),
               field("city", &Self::city),
               field("state", &Self::state),
               field("postal_code", &Self::postal_code),
               field("tax_id", &Self::tax_id),
               field("tax_id_type", &Self::tax_id_type),
               field("total_payments", &Self::total_payments, money),
               field("payment_count", &Self::payment_count),
               field("paid_total", &Self::paid_total, money),
               field("not_counted", &Self::not_counted, money));

QV_JSON_RECORD(Report1099,
               field("tax_year", &Self::tax_year),
               field("threshold", &Self::threshold, money),
               field("total_vendors", &Self::total_vendors),
               field("vendors_above_threshold", &Self::vendors_above_threshold),
               field("total_reportable_payments", &Self::total_reportable_payments, money),
               field("vendors", &Self::vendors),
               field("counts", &Self::counts),
               field("counted_accounts", &Self::counted_accounts));

// The change falls between two years: 2025 gives 600 and 2026 gives 2000. No year is refused, so
// 0, the value of an unset tax_year, gives 600.
double default_1099_threshold(std::int32_t tax_year) { return tax_year < 2026 ? 600.0 : 2000.0; }

}  // namespace qv::models
