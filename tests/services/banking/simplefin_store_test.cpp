// The bank feed's store: the connection row and the account mappings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/banking/bank_account.hpp"
#include "models/banking/simplefin.hpp"
#include "services/banking/simplefin_store.hpp"
#include "support/banking_company.hpp"
#include "support/register_books.hpp"

namespace qv::banking {
namespace {

// GoogleTest builds a new fixture object for each test, so the row changes, and the trigger one
// test creates, start from a new BankingCompany each time. Member order matters: `bank` is
// initialised through `books`, so `books` has to be declared above it.
struct SimplefinStoreTest : ::testing::Test {
    test::BankingCompany books;
    std::int64_t bank = books.bank("Operating", books.account("1010"));

    // Leaves the id, the currency and the active flag at the model's defaults. The update test
    // relies on the missing id to provoke its refusal, and sets the other fields itself where they
    // matter.
    static models::SimplefinAccountMapping mapping(std::string account, std::int64_t bank_id,
                                                   std::optional<std::string> name) {
        models::SimplefinAccountMapping m;
        m.simplefin_account_id = std::move(account);
        m.bank_account_id = bank_id;
        m.simplefin_account_name = std::move(name);
        return m;
    }
};

TEST_F(SimplefinStoreTest, ConnectionReadsAndDisconnects) {
    // Empties the table first, so the load below meets no row at all and the INSERT further down
    // can use id 1 without a clash.
    books.exec("DELETE FROM simplefin_connection");
    EXPECT_EQ(test::refusal_text(load_simplefin_connection(books.db())), "Not found: SimpleFIN connection not found");
    ASSERT_TRUE(disconnect_simplefin(books.db()));  // never connected: nothing to clear, no error

    // The value 2 is neither 0 nor 1, so it separates a reader that compares with 1 from one that
    // takes every nonzero value as true.
    books.exec("INSERT INTO simplefin_connection (id, access_url, is_active) VALUES (1, 'https://u:p@bridge/x', 2)");
    auto two = load_simplefin_connection(books.db());
    ASSERT_TRUE(two);
    EXPECT_EQ(two->access_url, "https://u:p@bridge/x");  // passed through unchanged
    EXPECT_FALSE(two->is_active);                        // only 1 is active

    // A NULL flag reads as no connection at all, with the same refusal as an empty table, while
    // the 2 above still loaded as an inactive connection.
    books.exec("UPDATE simplefin_connection SET is_active = NULL");
    EXPECT_EQ(test::refusal_text(load_simplefin_connection(books.db())), "Not found: SimpleFIN connection not found");

    books.exec("UPDATE simplefin_connection SET is_active = 1");
    ASSERT_TRUE(insert_simplefin_mapping(books.db(), mapping("acct-1", bank, "Main")));
    ASSERT_TRUE(disconnect_simplefin(books.db()));
    auto after = load_simplefin_connection(books.db());
    // A disconnect empties the row and does not remove it: the load still succeeds, unlike after
    // the DELETE at the top.
    ASSERT_TRUE(after);
    EXPECT_EQ(after->access_url, "");
    EXPECT_FALSE(after->is_active);
    EXPECT_EQ(books.scalar_int("SELECT COUNT(*) FROM simplefin_account_mappings"), 0);
}

// The two statements of a disconnect are one: a failing delete leaves the
// connection as it was.
TEST_F(SimplefinStoreTest, FailedDisconnectLeavesTheConnection) {
    // An UPDATE without an INSERT works only because the fixture's company already has a
    // connection row; the load further down depends on it.
    books.exec("UPDATE simplefin_connection SET access_url = 'https://bridge/keep', is_active = 1");
    ASSERT_TRUE(insert_simplefin_mapping(books.db(), mapping("acct-1", bank, "Main")));
    // SQLite fires this trigger once per deleted row, so the mapping inserted above is needed for
    // it to raise. ABORT undoes just the failing statement, so a connection already cleared comes
    // back only if the disconnect rolls both statements back.
    books.exec("CREATE TRIGGER refuse_mapping_delete BEFORE DELETE ON simplefin_account_mappings "
               "BEGIN SELECT RAISE(ABORT, 'mappings are kept'); END");
    EXPECT_EQ(test::refusal_text(disconnect_simplefin(books.db())), "Database error: mappings are kept");
    auto kept = load_simplefin_connection(books.db());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->access_url, "https://bridge/keep");
    EXPECT_TRUE(kept->is_active);
    EXPECT_EQ(books.scalar_int("SELECT COUNT(*) FROM simplefin_account_mappings"), 1);
}

TEST_F(SimplefinStoreTest, MappingsInsertUpdateListDelete) {
    auto first = insert_simplefin_mapping(books.db(), mapping("acct-1", bank, "Zeta"));
    ASSERT_TRUE(first);
    EXPECT_EQ(books.scalar_int("SELECT simplefin_currency IS NULL FROM simplefin_account_mappings"), 1);
    auto twice = insert_simplefin_mapping(books.db(), mapping("acct-1", bank, "Again"));
    // rfind with position 0 tests for a prefix, since SQLite goes on to name the table and column.
    EXPECT_EQ(test::refusal_text(twice).rfind("Database error: UNIQUE constraint failed", 0), 0u) << test::refusal_text(twice);
    EXPECT_TRUE(insert_simplefin_mapping(books.db(), mapping("acct-2", 999, "x")).error().kind() ==
                AppError::Kind::Validation);  // no such bank account: refused in words

    auto unnamed = mapping("acct-3", bank, std::nullopt);
    unnamed.is_active = false;
    ASSERT_TRUE(insert_simplefin_mapping(books.db(), unnamed));

    // The different account id is deliberate: the list below must still show "acct-1", which
    // proves that an update does not move a mapping to another account.
    auto change = mapping("acct-other", bank, "Alpha");
    EXPECT_EQ(test::refusal_text(update_simplefin_mapping_row(books.db(), change)),
              "Validation error: Mapping ID required");
    change.id = *first;
    change.simplefin_currency = "CAD";
    ASSERT_TRUE(update_simplefin_mapping_row(books.db(), change));

    auto list = list_simplefin_mappings(books.db());
    ASSERT_TRUE(list) << test::refusal_text(list);
    // Two rows remain of four attempts, so the duplicate and the unknown bank account stored
    // nothing.
    ASSERT_EQ(list->size(), 2u);
    EXPECT_FALSE((*list)[0].simplefin_account_name);  // unnamed first, inactive listed
    EXPECT_FALSE((*list)[0].is_active);
    EXPECT_EQ((*list)[1].simplefin_account_id, "acct-1");  // the bridge account id stays
    EXPECT_EQ((*list)[1].simplefin_account_name, "Alpha");
    EXPECT_EQ((*list)[1].simplefin_currency, "CAD");
    EXPECT_EQ((*list)[1].bank_account_name, "Operating");

    ASSERT_TRUE(delete_simplefin_mapping_row(books.db(), *first));
    EXPECT_EQ(qv::format_app_error(delete_simplefin_mapping_row(books.db(), 4242).error()),
              "Not found: SimpleFIN account mapping 4242 not found");
    EXPECT_EQ(list_simplefin_mappings(books.db())->size(), 1u);
}

}  // namespace
}  // namespace qv::banking
