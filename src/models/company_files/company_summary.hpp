// One company as the company screens show it (the reply of list_companies,
// and of create_company for the new one). Written only.
#pragma once

#include <string>

#include "json/declare.hpp"

namespace qv::models {

struct CompanySummary {
    std::string id;                   // the registry entry's id
    std::string name;                 // from the company's own database, else the registry's
    std::string created_at;           // the registry entry's "%Y-%m-%dT%H:%M:%S"
    bool is_active = false;           // id equals the registry's active_id, byte for byte
    bool is_accountant_copy = false;  // the database holds the accountant's-copy marker
    bool operator==(const CompanySummary&) const = default;
};
QV_JSON_RECORD_DECLARE(CompanySummary);

}  // namespace qv::models
