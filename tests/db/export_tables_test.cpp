/*
 * Checks the fixed list of exportable table names, then runs a company database holding one extra
 * table through the listing calls and the single-name check, so that both ways of asking are held
 * to that list.
 */
#include "db/export_tables.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/company_db.hpp"

using namespace qv;

TEST(ExportTables, OnlyListedTablesLeaveTheProgram) {
    const std::set<std::string_view> unique(db::kAllowedExportTables.begin(), db::kAllowedExportTables.end());
    // The set folds duplicates together, so 114 counts distinct names, and adding or removing one
    // means changing this number.
    EXPECT_EQ(unique.size(), 114u);
    EXPECT_EQ(db::kAllowedExportTables.front(), "account_tax_lines");
    EXPECT_EQ(db::kAllowedExportTables.back(), "workers_comp_classes");

    test::CompanyDb company;
    // A table outside the list: it must show among the user tables below yet be absent from the
    // exportable ones.
    company.exec("CREATE TABLE my_notes(x)");
    auto g = db::lock_connection(company.db());
    auto all = db::list_user_tables(g.conn());
    ASSERT_TRUE(all);
    EXPECT_TRUE(std::is_sorted(all->begin(), all->end()));
    EXPECT_NE(std::find(all->begin(), all->end(), "my_notes"), all->end());
    auto exportable = db::list_exportable_tables(g.conn());
    ASSERT_TRUE(exportable);
    // Without this, an empty result would let the loop below pass having checked nothing.
    EXPECT_FALSE(exportable->empty());
    for (const auto& name : *exportable) EXPECT_TRUE(db::is_export_allowed(name)) << name;
    for (const char* secret : {"my_notes", "backup_schedule", "encryption_settings", "users", "auth_settings"}) {
        EXPECT_EQ(std::find(exportable->begin(), exportable->end(), secret), exportable->end()) << secret;
    }
    EXPECT_NE(std::find(exportable->begin(), exportable->end(), "journal_entries"), exportable->end());

    EXPECT_TRUE(db::check_export_allowed("accounts"));
    // The match is case-sensitive, although SQLite itself would take Accounts and accounts as the
    // same table.
    auto refused = db::check_export_allowed("Accounts");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Table 'Accounts' is not in the allowed export list");
}
