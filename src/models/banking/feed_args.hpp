// Small records read from outside: the institution entry of the bank-feed
// bridge's account set (its own hyphenated keys, read straight from the
// bridge's text), the bank-feed setup token, and the host's currency
// conversion arguments. Read only.
#pragma once

#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// In the array form all five elements must be present.
struct SimplefinOrganization {
    std::optional<std::string> domain;
    std::optional<std::string> name;
    std::optional<std::string> sfin_url;  // key "sfin-url"
    std::optional<std::string> url;
    std::optional<std::string> id;
};
QV_JSON_RECORD_DECLARE(SimplefinOrganization);

// The one-time setup token copied from the bridge (snake_case key only).
struct TokenArgs {
    std::string setup_token;  // required
};
QV_JSON_RECORD_DECLARE(TokenArgs);

// The host's convert_currency arguments; all required.
struct ConvertArgs {
    std::string from_code;
    std::string to_code;
    double amount = 0.0;
    std::string date;  // the day whose rate applies
};
QV_JSON_RECORD_DECLARE(ConvertArgs);

}  // namespace qv::models
