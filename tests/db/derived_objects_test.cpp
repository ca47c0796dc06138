// The triggers that keep the derived tables run once for every row their
// table gets, so what their conditions ask is paid at every row written:
// none may test a value against a list of three or more constants
// ("x IN (9, 10, 11)"), which SQLite builds into a temporary b-tree each
// time a trigger program runs, where equalities cost a comparison each; and
// none may ask the same alternative of its condition twice.
#include "db/derived_objects.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "support/company_db.hpp"

namespace qv::db {
namespace {

// Each "IN (a, b, c, ...)" of three or more number or text constants in `sql`.
std::vector<std::string> constant_lists(const std::string& sql) {
    static const std::regex list(R"(\bIN\s*\(\s*((?:-?\d+|'[^']*')(?:\s*,\s*(?:-?\d+|'[^']*')){2,})\s*\))",
                                 std::regex::icase);
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(sql.begin(), sql.end(), list); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

// The alternatives of a trigger's WHEN, split at its top-level ORs.
std::vector<std::string> when_alternatives(const std::string& sql) {
    const std::size_t from = sql.find(" WHEN ");
    const std::size_t to = sql.find(" BEGIN");
    std::vector<std::string> out;
    if (from == std::string::npos || to == std::string::npos || to < from) return out;
    const std::string when = sql.substr(from + 6, to - from - 6);
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < when.size(); ++i) {
        if (when[i] == '(') {
            ++depth;
        } else if (when[i] == ')') {
            --depth;
        } else if (depth == 0 && when.compare(i, 4, " OR ") == 0) {
            out.push_back(when.substr(start, i - start));
            start = i + 4;
        }
    }
    out.push_back(when.substr(start));
    return out;
}

bool repeats_an_alternative(const std::string& sql) {
    auto parts = when_alternatives(sql);
    std::sort(parts.begin(), parts.end());
    return std::adjacent_find(parts.begin(), parts.end()) != parts.end();
}

TEST(DerivedObjects, ConstantListsAndRepeatedAlternativesAreFoundByTheChecks) {
    const std::pair<const char*, std::size_t> cases[] = {
        {"WHEN a.t IN (9, 10, 11)", 1},
        {"WHEN a.t NOT IN ('void', 'draft', 'paid') AND b IN (1,2,3,4)", 2},
        {"WHEN a.t IN (9, 10) OR a.t IN (SELECT id FROM x)", 0},
        {"WHEN (a.t = 9 OR a.t = 10 OR a.t = 11)", 0},
    };
    for (const auto& [sql, found] : cases) EXPECT_EQ(constant_lists(sql).size(), found) << sql;
    const std::pair<const char*, bool> repeats[] = {
        {"CREATE TRIGGER t AFTER INSERT ON x FOR EACH ROW WHEN (a = 1) OR (a = 1) BEGIN", true},
        {"CREATE TRIGGER t AFTER INSERT ON x FOR EACH ROW WHEN (a = 1) OR (b = 1 OR b = 1) BEGIN", false},
        {"CREATE TRIGGER t AFTER INSERT ON x FOR EACH ROW WHEN (a = 1) OR (a = 2) BEGIN", false},
        {"CREATE TRIGGER t AFTER INSERT ON x FOR EACH ROW BEGIN", false},
    };
    for (const auto& [sql, repeated] : repeats) EXPECT_EQ(repeats_an_alternative(sql), repeated) << sql;
}

TEST(DerivedObjects, NoTriggerTestsAConstantListOrTheSameAlternativeTwice) {
    test::CompanyDb company;
    auto g = lock_connection(company.db());
    auto triggers = g->query_all("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name",
                                 [](Stmt& s) { return std::pair<std::string, std::string>(s.get_text(0), s.get_text(1)); });
    ASSERT_TRUE(triggers);
    ASSERT_FALSE(triggers->empty());
    for (const auto& [name, sql] : *triggers) {
        for (const auto& found : constant_lists(sql)) ADD_FAILURE() << name << ": " << found;
        EXPECT_FALSE(repeats_an_alternative(sql)) << name;
    }
}

}  // namespace
}  // namespace qv::db
