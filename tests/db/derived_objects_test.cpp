// The triggers that keep the derived tables run once for every row their
// table gets: none may test a value against a list of three or more
// constants ("x IN (9, 10, 11)"), which SQLite builds into a temporary
// b-tree each time a trigger program runs (a b-tree opened and closed per
// journal line written), where equalities cost a comparison each.
#include "db/derived_objects.hpp"

#include <gtest/gtest.h>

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

TEST(DerivedObjects, ConstantListsAreFoundByTheCheck) {
    const std::pair<const char*, std::size_t> cases[] = {
        {"WHEN a.t IN (9, 10, 11)", 1},
        {"WHEN a.t NOT IN ('void', 'draft', 'paid') AND b IN (1,2,3,4)", 2},
        {"WHEN a.t IN (9, 10) OR a.t IN (SELECT id FROM x)", 0},
        {"WHEN (a.t = 9 OR a.t = 10 OR a.t = 11)", 0},
    };
    for (const auto& [sql, found] : cases) EXPECT_EQ(constant_lists(sql).size(), found) << sql;
}

TEST(DerivedObjects, NoTriggerTestsAValueAgainstAListOfThreeConstants) {
    test::CompanyDb company;
    auto g = lock_connection(company.db());
    auto triggers = g->query_all("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name",
                                 [](Stmt& s) { return std::pair<std::string, std::string>(s.get_text(0), s.get_text(1)); });
    ASSERT_TRUE(triggers);
    ASSERT_FALSE(triggers->empty());
    for (const auto& [name, sql] : *triggers)
        for (const auto& found : constant_lists(sql)) ADD_FAILURE() << name << ": " << found;
}

}  // namespace
}  // namespace qv::db
