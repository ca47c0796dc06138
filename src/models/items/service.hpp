// Services: work sold at a default price (labour and other non-stock items
// that invoice, estimate, sales order, sales receipt and credit lines can name
// instead of a product), and the service list filter. The list line is
// ServiceSummary (models/ledger/currency_location_service.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// One service (12 fields). Only `name` is required. A service stored without
// a code, or with the empty text, gets a generated "SVC-" code.
struct Service {
    std::optional<std::int64_t> id;
    std::optional<std::string> code;           // unique among services when present
    std::string name;                          // required
    std::optional<std::string> description;
    double default_price = 0.0;                // defaults to 0
    std::optional<std::int64_t> income_account_id;
    std::optional<std::int64_t> tax_rate_id;
    bool is_taxable = true;                    // defaults to true
    bool is_active = true;                     // defaults to true
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    // The stored edit version, given with a single service read
    // (get_service) so that an edit form can send it back as
    // expected_row_version; never stored from a record. Absent elsewhere.
    std::optional<std::int64_t> row_version;
};
QV_JSON_RECORD_DECLARE(Service);

// Remote create_service / update_service (row version ignored on create).
struct ServiceArgs {
    Service service;                                   // required
    std::optional<std::int64_t> expected_row_version;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(ServiceArgs);

// The service list filter; every field optional. `search` matches name, code
// or description anywhere (LIKE, ASCII case ignored). Paging applies when
// `page` or `per_page` is given.
struct ServiceFilter {
    std::optional<std::string> search;
    std::optional<bool> is_active;
    std::optional<std::int32_t> page;          // from 1
    std::optional<std::int32_t> per_page;
};
QV_JSON_RECORD_DECLARE(ServiceFilter);

// Remote list_services: a missing filter is the empty one; null is refused.
struct ServiceListArgs {
    ServiceFilter filter;                      // defaults to an empty filter
};
QV_JSON_RECORD_DECLARE(ServiceListArgs);

}  // namespace qv::models
