// The arguments of update_company_settings (the window's and the LAN host's
// alike): the stored settings with one value replaced, for refusal tables.
#pragma once

#include <string>
#include <utility>

#include "json/json.hpp"

namespace qv::test {

inline std::string settings_with(const json::Value& stored, const char* key, json::Value value) {
    json::Value s = stored;
    s.set(key, std::move(value));
    json::Value args = json::Value::object();
    args.set("settings", s);
    return json::write(args);
}

}  // namespace qv::test
