// Contact people of customers, sales tax rates, and the small argument records
// of the LAN host's customer, statement, gift receipt and freight tax handlers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// One row of `customer_contacts` (11 fields). Only `name` is required.
struct CustomerContact {
    std::optional<std::int64_t> id;           // absent for a new contact
    std::optional<std::int64_t> customer_id;
    std::string name;                         // required
    std::optional<std::string> title;
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::optional<std::string> notes;
    bool is_primary = false;                  // defaults to false
    std::optional<std::string> created_at;    // set by the database
    std::optional<std::string> updated_at;    // set by the database
    // The stored edit version, given with a read so that the edit form can
    // send it back as expectedRowVersion; never stored from a record.
    std::optional<std::int64_t> row_version;
};
QV_JSON_RECORD_DECLARE(CustomerContact);

// One row of `tax_rates` (10 fields). `name` and `rate` are required.
struct TaxRate {
    std::optional<std::int64_t> id;               // absent for a new rate
    std::string name;                             // required; lists sort by it
    double rate = 0.0;                            // required; percent (8.25 = 8.25 %)
    std::optional<std::string> description;
    bool is_default = false;                      // defaults to false
    bool is_active = true;                        // defaults to true
    std::optional<std::int64_t> jurisdiction_id;  // defaults to absent
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    // The stored edit version, given with a read so that the edit form can
    // send it back as expectedRowVersion; never stored from a record.
    std::optional<std::int64_t> row_version;
};
QV_JSON_RECORD_DECLARE(TaxRate);

// A tax rate that reports to no jurisdiction, with the sales tax the books
// hold on it (get_unreported_tax_rates; services/sales_tax/tax_rates.hpp).
struct UnreportedTaxRate {
    std::int64_t id = 0;
    std::string name;
    double rate = 0.0;      // percent
    std::optional<std::string> description;
    bool is_default = false;
    bool is_active = true;  // false: a retired rate
    double tax_held = 0.0;  // dollars, cents
};
QV_JSON_RECORD_DECLARE(UnreportedTaxRate);

// Remote create_customer_contact / update_customer_contact.
struct ContactArgs {
    CustomerContact contact;                           // required
    std::optional<std::int64_t> expected_row_version;  // the version the client read; absent: unchecked
};
QV_JSON_RECORD_DECLARE(ContactArgs);

// Remote list_customer_contacts, list_customer_payments,
// get_open_invoices_for_payment.
struct CustomerIdArgs {
    std::int64_t customer_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(CustomerIdArgs);

// Remote merge_customers: the loser is folded into the survivor.
struct MergeArgs {
    std::int64_t survivor_id = 0;  // required
    std::int64_t loser_id = 0;     // required
};
QV_JSON_RECORD_DECLARE(MergeArgs);

// Remote preview_customer_merge.
struct LoserArgs {
    std::int64_t loser_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(LoserArgs);

// Remote email_customer_statements / render_customer_statements_pdf: the
// customers in the order given and the statement period ("%Y-%m-%d").
struct StatementsArgs {
    std::vector<std::int64_t> customer_ids;  // required
    std::string start_date;                  // required
    std::string end_date;                    // required
};
QV_JSON_RECORD_DECLARE(StatementsArgs);

// Remote email_gift_receipt / render_gift_receipt_pdf: the record the gift was
// entered as ("sales_receipt" or "payment"; any text reads) and its row id.
struct GiftArgs {
    std::string source_type;     // required
    std::int64_t source_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(GiftArgs);

// Remote freight_tax_rate.
struct FreightTaxArgs {
    std::int64_t customer_id = 0;             // required
    std::optional<std::int64_t> tax_rate_id;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(FreightTaxArgs);

}  // namespace qv::models
