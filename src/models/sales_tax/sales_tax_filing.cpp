#include "models/sales_tax/sales_tax_filing.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_ENUM(SalesTaxFilingStatus, {Self::Draft, "draft"}, {Self::Filed, "filed"}, {Self::Paid, "paid"});

QV_JSON_RECORD(SalesTaxCollected,
               field("id", &Self::id),
               field("invoice_id", &Self::invoice_id),
               field("jurisdiction_id", &Self::jurisdiction_id),
               field("taxable_amount", &Self::taxable_amount),
               field("tax_amount", &Self::tax_amount),
               field("invoice_date", &Self::invoice_date),
               field("collected_at", &Self::collected_at),
               field("jurisdiction_name", &Self::jurisdiction_name),
               field("invoice_number", &Self::invoice_number));

QV_JSON_RECORD(SalesTaxFiling,
               field("id", &Self::id),
               field("jurisdiction_id", &Self::jurisdiction_id),
               field("period_start", &Self::period_start),
               field("period_end", &Self::period_end),
               field("gross_sales", &Self::gross_sales),
               field("taxable_sales", &Self::taxable_sales),
               field("exempt_sales", &Self::exempt_sales),
               field("tax_collected", &Self::tax_collected),
               field("tax_due", &Self::tax_due),
               field("adjustments", &Self::adjustments),
               field("status", &Self::status),
               field("filed_at", &Self::filed_at),
               field("paid_at", &Self::paid_at),
               field("confirmation_number", &Self::confirmation_number),
               field("notes", &Self::notes),
               field("created_at", &Self::created_at),
               field("jurisdiction_name", &Self::jurisdiction_name));

}  // namespace qv::models
