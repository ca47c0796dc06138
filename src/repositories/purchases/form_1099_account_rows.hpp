// The accounts the 1099 account picker chooses from. Runs on the caller's
// connection with the connection lock held by the caller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

struct Form1099AccountCandidate {
    std::int64_t account_id = 0;
    std::string account_number;
    std::string account_name;
    std::string category;  // the account type's category
    bool is_active = true; // a NULL flag reads as active
};

// Every account with its type's category, by account number (SQLite's
// default text order).
Result<std::vector<Form1099AccountCandidate>> read_form_1099_account_candidates(db::Connection& conn);

}  // namespace qv::repo
