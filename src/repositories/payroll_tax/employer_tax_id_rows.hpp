// The store of the employer's IDs with the states and localities it
// withholds for (employer_tax_ids). Reads take the connection lock across
// their statements; writes join a caller's transaction.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "app_error.hpp"
#include "models/payroll_tax/employer_tax_id.hpp"

namespace qv::db {
class Database;
}

namespace qv::repo {

// Every state the company withholds for or may (its own state, the states of
// its paychecks, their allocation lines and its active employees, and any
// with an ID kept), by code, then every local tax defined (active ones, and
// any with an ID kept), by name; each with the ID kept, none when there is
// none. "" and "XX" are no state.
Result<std::vector<models::EmployerTaxId>> list_employer_tax_ids(db::Database& db);

// The IDs kept, by state code and by local tax id (the stored texts).
struct EmployerTaxIdMaps {
    std::map<std::string, std::string> by_state;
    std::map<std::int64_t, std::string> by_local_tax;
};
Result<EmployerTaxIdMaps> employer_tax_id_maps(db::Database& db);

// Whom an employer ID is kept for: a state's code (upper case) or a local
// tax's id.
using EmployerTaxKey = std::variant<std::string, std::int64_t>;

// Keeps `employer_id` for the state or the local tax, replacing the one kept;
// an empty text removes it.
Status set_employer_id(db::Database& db, const EmployerTaxKey& key, const std::string& employer_id);

}  // namespace qv::repo
