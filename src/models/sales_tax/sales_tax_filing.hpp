// Sales tax records that cross the command boundary: the tax collected on one
// invoice for one jurisdiction, and one sales tax return with its status. No
// field is defaulted: the array forms need every element (null for none).
// Amounts are dollars; reading checks no dates or amounts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// Where a filing stands; stored as "draft", "filed" or "paid" and read by
// exactly those names.
enum class SalesTaxFilingStatus { Draft, Filed, Paid };
QV_JSON_ENUM_DECLARE(SalesTaxFilingStatus);

// record_sales_tax_collected (argument key "collected").
struct SalesTaxCollected {
    std::optional<std::int64_t> id;
    std::int64_t invoice_id = 0;       // required
    std::int64_t jurisdiction_id = 0;  // required
    double taxable_amount = 0.0;       // required
    double tax_amount = 0.0;           // required
    std::string invoice_date;          // required
    std::optional<std::string> collected_at;
    std::optional<std::string> jurisdiction_name;  // filled when read back
    std::optional<std::string> invoice_number;     // filled when read back
};
QV_JSON_RECORD_DECLARE(SalesTaxCollected);

// One return for one jurisdiction and period (argument key "filing"; written
// by get_sales_tax_filing). Every amount and the status are required: the
// stored table's defaults do not apply here.
struct SalesTaxFiling {
    std::optional<std::int64_t> id;
    std::int64_t jurisdiction_id = 0;
    std::string period_start;
    std::string period_end;
    double gross_sales = 0.0;
    double taxable_sales = 0.0;
    double exempt_sales = 0.0;
    double tax_collected = 0.0;
    double tax_due = 0.0;
    double adjustments = 0.0;
    SalesTaxFilingStatus status = SalesTaxFilingStatus::Draft;
    std::optional<std::string> filed_at;
    std::optional<std::string> paid_at;
    std::optional<std::string> confirmation_number;
    std::optional<std::string> notes;
    std::optional<std::string> created_at;
    std::optional<std::string> jurisdiction_name;  // filled when read back
};
QV_JSON_RECORD_DECLARE(SalesTaxFiling);

}  // namespace qv::models
