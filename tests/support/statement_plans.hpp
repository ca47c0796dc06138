// The statements a piece of code runs on a connection, and their query
// plans: for tests that a list reads an index in its own order. The plans
// are of each statement's text with its values left unbound.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "db/connection.hpp"

namespace qv::test {

// The text of every statement `run` starts on `conn`, in order.
template <class Run>
std::vector<std::string> statements_run(db::Connection& conn, Run run) {
    std::vector<std::string> ran;
    sqlite3_trace_v2(
        conn.raw(), SQLITE_TRACE_STMT,
        [](unsigned, void* out, void*, void* text) {
            static_cast<std::vector<std::string>*>(out)->push_back(static_cast<const char*>(text));
            return 0;
        },
        &ran);
    run();
    sqlite3_trace_v2(conn.raw(), 0, nullptr, nullptr);
    return ran;
}

// The plan of one statement, a line per step ("" when it fails to prepare).
inline std::string statement_plan(db::Connection& conn, const std::string& sql) {
    auto plan = conn.query_all("EXPLAIN QUERY PLAN " + sql, [](db::Stmt& st) { return st.get_text(3); });
    std::string text;
    for (const auto& row : plan ? *plan : std::vector<std::string>{}) text += row + "\n";
    return text;
}

}  // namespace qv::test
