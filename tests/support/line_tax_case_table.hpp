// Reading the table of line tax cases (tests/support/line_tax_cases.json)
// that the server's rule, the sales documents' doors and the line editor's
// tests all check against. Numbers in the table may be written as integers
// or decimals; an id may be null for "none".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "json/json.hpp"
#include "support/support_dir.hpp"

namespace qv::test {

// The table as parsed; an empty object (and a test failure) when it can't be read.
inline json::Value line_tax_table() {
    std::ifstream in(support_dir() + "/line_tax_cases.json");
    EXPECT_TRUE(in) << "line_tax_cases.json not found under " << support_dir();
    std::stringstream text;
    text << in.rdbuf();
    auto table = json::parse(text.str());
    EXPECT_TRUE(table);
    return table ? *table : json::Value::object();
}

// A case's number whichever way it is written; 0 for anything not a number.
inline double case_number(const json::Value& v) {
    if (const auto* d = v.double_if()) return *d;
    if (const auto* u = v.unsigned_if()) return static_cast<double>(*u);
    if (const auto* s = v.signed_if()) return static_cast<double>(*s);
    return 0.0;
}

inline std::optional<std::int64_t> case_id(const json::Value* v) {
    if (!v || v->is_null()) return std::nullopt;
    return static_cast<std::int64_t>(case_number(*v));
}

// The id as an SQL literal: the number, or NULL.
inline std::string case_sql_id(const json::Value* v) {
    auto id = case_id(v);
    return id ? std::to_string(*id) : "NULL";
}

}  // namespace qv::test
