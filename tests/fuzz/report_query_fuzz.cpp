// libFuzzer target for the report query compiler. For any input:
//  - it fails to read as a ReportQuery, or
//  - it compiles to a refusal that is one of the validation texts, or
//  - it compiles to SQL made only of catalogue fragments, fixed keywords,
//    "?" markers and numbers/aliases the compiler makes (checked by removing
//    every fragment and keyword and requiring the rest to be digits, "c",
//    "?", blanks, commas and parentheses), with one "?" per parameter, which
//    prepares as exactly one read-only statement on an in-memory copy of a
//    migrated company's schema and runs to its end with the parameters bound.
// The schema comes from the file named by QV_REPORT_SCHEMA_SQL (written by
// report_schema_sql, built with the main program).
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/io.hpp"
#include "models/reports/report_query.hpp"
#include "services/reports/report_catalog.hpp"
#include "services/reports/report_compiler.hpp"

namespace {

sqlite3* g_report_db = nullptr;
std::vector<std::string> g_fragments;  // longest first

void require(bool ok, const char* what, std::string_view detail = {}) {
    if (!ok) {
        std::fprintf(stderr, "report_query_fuzz: %s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
        std::abort();
    }
}

bool known_refusal(const std::string& m) {
    auto quoted_then = [&](std::string_view head, std::string_view tail) {
        return m.size() >= head.size() + tail.size() && m.starts_with(head) && m.ends_with(tail);
    };
    return m == "Select at least one column" || quoted_then("Unknown data source '", "'") ||
           quoted_then("Unknown field '", "'") || quoted_then("Field '", "' can't be grouped by") ||
           quoted_then("Field '", "' can't be aggregated") || quoted_then("Field '", "' can't be filtered") ||
           (m.starts_with("'") && m.find("' is not a number for field '") != std::string::npos && m.ends_with("'"));
}

void load_fragments() {
    for (const auto& s : qv::reports::report_sources()) {
        g_fragments.emplace_back(s.from);
        if (!s.base_condition.empty()) g_fragments.emplace_back(s.base_condition);
        if (!s.unvoided_condition.empty()) g_fragments.emplace_back(s.unvoided_condition);
        for (const auto& f : s.fields) g_fragments.emplace_back(f.expression);
    }
    for (auto k : qv::reports::report_compiler_keywords()) g_fragments.emplace_back(k);
    std::sort(g_fragments.begin(), g_fragments.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

void load_schema() {
    const char* path = std::getenv("QV_REPORT_SCHEMA_SQL");
    require(path != nullptr, "QV_REPORT_SCHEMA_SQL is not set");
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    require(!text.str().empty(), "empty schema file", path);
    require(sqlite3_open(":memory:", &g_report_db) == SQLITE_OK, "open");
    char* err = nullptr;
    const int rc = sqlite3_exec(g_report_db, text.str().c_str(), nullptr, nullptr, &err);
    require(rc == SQLITE_OK, "schema", err ? err : "");
}

void check_statement(const qv::reports::CompiledReportQuery& q) {
    std::string rest = q.sql;
    for (const auto& frag : g_fragments) {
        for (std::size_t at = rest.find(frag); at != std::string::npos; at = rest.find(frag, at)) {
            rest.replace(at, frag.size(), " ");
        }
    }
    require(rest.find_first_not_of("0123456789c?, ()") == std::string::npos, "foreign text in SQL", rest);
    require(static_cast<std::size_t>(std::count(q.sql.begin(), q.sql.end(), '?')) == q.params.size(),
            "markers and parameters differ", q.sql);

    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(g_report_db, q.sql.c_str(), static_cast<int>(q.sql.size()), &st, &tail);
    require(rc == SQLITE_OK && st != nullptr, "prepare", sqlite3_errmsg(g_report_db));
    require(tail == q.sql.c_str() + q.sql.size(), "more than one statement", q.sql);
    require(sqlite3_stmt_readonly(st) != 0, "not read-only", q.sql);
    require(sqlite3_bind_parameter_count(st) == static_cast<int>(q.params.size()), "parameter count", q.sql);
    for (std::size_t i = 0; i < q.params.size(); ++i) {
        const int n = static_cast<int>(i + 1);
        if (const double* d = std::get_if<double>(&q.params[i])) {
            sqlite3_bind_double(st, n, *d);
        } else {
            const auto& s = std::get<std::string>(q.params[i]);
            sqlite3_bind_text(st, n, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
    }
    int step = SQLITE_ROW;
    while (step == SQLITE_ROW) step = sqlite3_step(st);
    require(step == SQLITE_DONE, "step", sqlite3_errmsg(g_report_db));
    sqlite3_finalize(st);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    load_fragments();
    load_schema();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qv::models::ReportQuery query;
    std::string error;
    if (!qv::json::detail::read_from_text(text, qv::json::codec_ops<qv::models::ReportQuery>, &query, error)) {
        return 0;
    }
    const auto compiled = qv::reports::compile_report_query(query);
    if (!compiled.refusal.empty()) {
        require(known_refusal(compiled.refusal), "unknown refusal", compiled.refusal);
        require(compiled.sql.empty() && compiled.params.empty(), "refusal with SQL");
        return 0;
    }
    check_statement(compiled);
    return 0;
}
