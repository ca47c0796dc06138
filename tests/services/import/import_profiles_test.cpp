// Saved import mappings on a real company file: saving by name, the list's
// order, specs that cannot be read, and which columns a file lacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "services/import/import_profiles.hpp"
#include "support/company_db.hpp"

namespace qv::imports {
namespace {

// Saves import mappings in a company database, reads them back, and works out which columns a
// mapping needs that a file's headers lack. The store tests go through the save, find, list, touch
// and remove calls. They drop to raw SQL where a row needs a planted date or an unreadable spec,
// or where the stored text itself is checked. Each of those tests builds its own company, so row
// counts and ids start afresh. The column test needs no database: it compares lists, so the order
// of the missing names counts too.
models::ImportProfile import_profiles_named(std::string name, std::string group_by = "Order") {
    models::ImportProfile p;
    p.name = std::move(name);
    p.spec.group_by = std::move(group_by);
    return p;
}

// Reads the row by SQL instead of through the store, because the test compares the dates as
// stored. A null last_used_at becomes a dash, since one null operand would turn the whole joined
// text null. A failed query returns its error message, which then shows up in the failing check.
std::string import_profiles_stamps(test::CompanyDb& company, std::int64_t id) {
    auto g = db::lock_connection(company.db());
    auto r = g->query_row("SELECT name || '|' || created_at || '|' || updated_at || '|' || IFNULL(last_used_at, '-') "
                          "FROM import_profiles WHERE id = ?1",
                          [](db::Stmt& st) { return st.get_text(0); }, id);
    return r ? *r : r.error().message;
}

TEST(ImportProfileStore, SavesByTrimmedNameIgnoringCase) {
    test::CompanyDb company;
    auto first = store_import_profile(company.db(), import_profiles_named(" Shop export "));
    ASSERT_TRUE(first) << first.error().message();
    // Dates years in the past make any change to updated_at visible; two saves within the same
    // second could otherwise carry equal stamps.
    company.exec("UPDATE import_profiles SET created_at = '2020-01-01 00:00:00', updated_at = '2020-01-01 00:00:00', "
                 "last_used_at = '2021-01-01 00:00:00'");
    auto other = import_profiles_named("SHOP EXPORT", "Order ID");
    other.id = 999;  // ignored: the name decides
    auto second = store_import_profile(company.db(), other);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first);
    const std::string stamps = import_profiles_stamps(company, *first);
    // The second save sent SHOP EXPORT, yet the row keeps the trimmed spelling of the first save
    // and its creation date.
    EXPECT_TRUE(stamps.starts_with("Shop export|2020-01-01 00:00:00|")) << stamps;
    EXPECT_TRUE(stamps.ends_with("|2021-01-01 00:00:00")) << stamps;
    // This text can only occur if updated_at still holds the planted 2020 date right before the
    // 2021 last use.
    EXPECT_EQ(stamps.find("|2020-01-01 00:00:00|2021"), std::string::npos) << "updated_at must move: " << stamps;
    auto found = find_import_profile(company.db(), *first);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->spec.group_by, "Order ID");

    auto blank = store_import_profile(company.db(), import_profiles_named(" \t "));
    ASSERT_FALSE(blank);
    EXPECT_EQ(format_app_error(blank.error()), "Validation error: Give the mapping a name so you can find it again.");
    // One row covers two rules: the save under another case updated the row instead of adding one,
    // and the blank name stored nothing.
    EXPECT_EQ(load_import_profiles(company.db())->size(), 1u);
}

TEST(ImportProfileStore, UnreadableSpecsAreLeftOutAndNotFound) {
    test::CompanyDb company;
    // In order: a kind with a capital letter, the kind estimate, no group_by, a stray character
    // after the closing brace, and a header field that gives nothing but its field name.
    const std::vector<std::string> unreadable = {
        R"({"group_by":"Order","kind":"Invoice"})",
        R"({"group_by":"Order","kind":"estimate"})",
        R"({"kind":"invoice"})",
        R"({"group_by":"Order","kind":"invoice"}x)",
        R"({"group_by":"Order","kind":"invoice","header_fields":[{"field":"notes"}]})",
    };
    // Ids are set to 1 through 5 so the lookups below can ask for each row. The lock guard ends
    // with each pass.
    for (std::size_t i = 0; i < unreadable.size(); ++i) {
        auto g = db::lock_connection(company.db());
        ASSERT_TRUE(g->execute("INSERT INTO import_profiles (id, name, spec) VALUES (?1, ?2, ?3)",
                               static_cast<std::int64_t>(i + 1), "bad " + std::to_string(i), unreadable[i]));
    }
    EXPECT_TRUE(load_import_profiles(company.db())->empty());
    for (std::int64_t id = 1; id <= 5; ++id) {
        auto r = find_import_profile(company.db(), id);
        ASSERT_FALSE(r) << id;
        EXPECT_EQ(format_app_error(r.error()), "Not found: Import profile " + std::to_string(id) + " not found");
    }
    // Touching an unknown id succeeds; deleting one is not found.
    EXPECT_TRUE(touch_import_profile(company.db(), 77));
    auto removed = remove_import_profile(company.db(), 77);
    ASSERT_FALSE(removed);
    EXPECT_EQ(format_app_error(removed.error()), "Not found: Import profile 77 not found");
}

TEST(ImportProfileStore, ListsRecentlyUsedFirstThenNamesIgnoringCase) {
    test::CompanyDb company;
    // Saved in neither name nor expected order. Plain byte order would put Beta before alpha, so
    // the expected list shows that case is ignored.
    for (const char* name : {"gamma", "Beta", "month", "alpha", "yesterday"})
        ASSERT_TRUE(store_import_profile(company.db(), import_profiles_named(name)));
    // The other three keep a null last use and so come after these two. By name month would
    // precede yesterday; the more recent use reverses them.
    company.exec("UPDATE import_profiles SET last_used_at = datetime('now', '-1 day') WHERE name = 'yesterday';"
                 "UPDATE import_profiles SET last_used_at = datetime('now', '-1 month') WHERE name = 'month';");
    std::vector<std::string> names;
    const auto listed = load_import_profiles(company.db());
    ASSERT_TRUE(listed);
    for (const auto& p : *listed) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"yesterday", "month", "alpha", "Beta", "gamma"}));

    // Stored with every key, kind_column null.
    auto g = db::lock_connection(company.db());
    auto spec = g->query_row("SELECT spec FROM import_profiles WHERE name = 'alpha'",
                             [](db::Stmt& st) { return st.get_text(0); });
    // Compared as text, so key order and spacing count. Only the name and group_by were set; the
    // rest are the defaults of a new spec.
    EXPECT_EQ(*spec, R"({"group_by":"Order","kind":"invoice","kind_column":null,"kind_values":[],)"
                     R"("header_fields":[],"line_fields":[],"create_missing_customers":false,)"
                     R"("create_missing_products":false})");
}

TEST(ImportProfileColumns, NamesWhatTheHeadersLack) {
    models::GroupedImportSpec spec;
    spec.group_by = "Order ID";
    spec.kind_column = "Status";
    // The second source of document_number is blank, and no case below reports it as missing.
    spec.header_fields = {{"document_number", {"Order ID", " "}, " ", false}, {"customer_name", {"Buyer"}, " ", false}};
    // Buyer is also a source of customer_name, yet it is reported once when absent.
    spec.line_fields = {{"attributes", {"Color", "Buyer"}, " ", true}};
    struct Case {
        std::vector<std::string> headers;
        std::vector<std::string> missing;
    };
    // Headers match after trimming, but case counts: "order id" leaves "Order ID" missing. With no
    // headers the names come in the order grouping column, kind column, header fields, line
    // fields, without repeats.
    const std::vector<Case> cases = {
        {{"Order ID", "Buyer", "Color"}, {"Status"}},
        {{"  Order ID ", " Status", "Buyer", "Color"}, {}},
        {{"order id", "Status", "Buyer", "Color"}, {"Order ID"}},
        {{}, {"Order ID", "Status", "Buyer", "Color"}},
    };
    for (const auto& c : cases) EXPECT_EQ(profile_spec_columns(spec, c.headers), c.missing);

    models::GroupedImportSpec blank_group;
    // A blank grouping column isn't reported, and Ref, named by both the kind column and a field,
    // comes back once.
    blank_group.group_by = " ";
    blank_group.kind_column = "Ref";
    blank_group.header_fields = {{"document_number", {"Ref"}, " ", false}};
    EXPECT_EQ(profile_spec_columns(blank_group, {"Other"}), std::vector<std::string>{"Ref"});
}

}  // namespace
}  // namespace qv::imports
