// The desktop's own forms save with the edit version they read: a save made
// on a read that a LAN user's change has overtaken is refused in words and
// changes nothing, stock included.
#include "lib/edit_version_gate.hpp"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "models/ledger/account.hpp"
#include "models/ledger/budget.hpp"
#include "services/ledger/budgets.hpp"
#include "services/ledger/chart_of_accounts.hpp"
#include "services/ledger/row_version.hpp"
#include "support/dispatch_call.hpp"
#include "support/remote_harness.hpp"

namespace qv {
namespace {

using test::RemoteHarness;

std::string scalar(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto t = g->query_row(sql, [](db::Stmt& st) { return st.get_optional_text(0).value_or("(null)"); });
    return t ? *t : "(failed)";
}

// The product as the desktop form read it, with a new reorder point and the
// version it read, as the form sends its save.
std::string product_save(const json::Value& read, double reorder_point) {
    json::Value product = read;
    product.set("reorder_point", json::Value(reorder_point));
    json::Value args = json::Value::object();
    args.set("product", product);
    if (const auto* v = read.find("row_version")) args.set("expectedRowVersion", *v);
    return json::write(args);
}

TEST(EditVersionGate, AStaleDesktopProductSaveAfterALanBillIsRefusedAndKeepsTheStock) {
    RemoteHarness h;
    h.exec("INSERT INTO products (id, name, quantity_on_hand, track_inventory) VALUES (7, 'Widget', 4, 1)");
    lib::AppState state;
    state.database = h.shared();

    const auto read = test::dispatch_and_wait(state, "get_product", R"({"id":7})");
    ASSERT_TRUE(read.ok) << read.body;
    auto form = json::parse(read.body);
    ASSERT_TRUE(form && form->find("row_version")) << read.body;

    // Over the LAN, a bill receives 10.
    const auto buyer = RemoteHarness::user(boundary::kAllAreas, boundary::kAllAreas, false, "Bo Buyer", 4);
    h.ok(buyer, "create_vendor", R"({"vendor":{"company_name":"Parts Co","is_active":true}})");
    const std::string account = scalar(h, "SELECT id FROM accounts WHERE account_number = '6400'");
    h.ok(buyer, "create_bill",
         R"({"bill":{"bill_number":"B-1","vendor_id":1,"bill_date":"2026-03-02","due_date":"2026-04-01",)"
         R"("status":"unpaid","subtotal":50,"tax_amount":0,"total":50,"amount_paid":0,"balance_due":50,)"
         R"("line_items":[{"account_id":)" + account +
             R"(,"product_id":7,"description":"Widgets","quantity":10,"unit_price":5,"line_total":50,"line_order":0}]}})");
    ASSERT_EQ(scalar(h, "SELECT quantity_on_hand FROM products WHERE id = 7"), "14.0");
    const std::string movements = "SELECT COUNT(*) FROM stock_adjustments WHERE product_id = 7";
    const std::string before = scalar(h, movements);

    // The desktop form, still open on 4 on hand, saves a new reorder point.
    const auto stale = test::dispatch_and_wait(state, "update_product", product_save(*form, 3));
    EXPECT_FALSE(stale.ok);
    EXPECT_NE(stale.body.find("This record changed while you were editing"), std::string::npos) << stale.body;
    EXPECT_NE(stale.body.find("Reload to see the latest"), std::string::npos) << stale.body;
    EXPECT_EQ(scalar(h, "SELECT quantity_on_hand || '|' || reorder_point FROM products WHERE id = 7"), "14.0|0.0");
    EXPECT_EQ(scalar(h, movements), before);

    // Read again, the same save goes through and leaves the stock as the bill made it.
    const auto again = test::dispatch_and_wait(state, "get_product", R"({"id":7})");
    ASSERT_TRUE(again.ok) << again.body;
    const auto saved = test::dispatch_and_wait(state, "update_product", product_save(*json::parse(again.body), 3));
    ASSERT_TRUE(saved.ok) << saved.body;
    EXPECT_EQ(scalar(h, "SELECT quantity_on_hand || '|' || reorder_point FROM products WHERE id = 7"), "14.0|3.0");
    EXPECT_EQ(scalar(h, movements), before);

    // The reply names the new version: saving again from it is not refused as stale over its own save.
    const auto resaved = test::dispatch_and_wait(state, "update_product", product_save(*json::parse(saved.body), 5));
    EXPECT_TRUE(resaved.ok) << resaved.body;
}

TEST(EditVersionGate, ASaveWithoutAVersionOrOutsideTheListRunsAsItIs) {
    RemoteHarness h;
    h.exec("INSERT INTO products (id, name, quantity_on_hand, track_inventory) VALUES (7, 'Widget', 4, 1)");
    lib::AppState state;
    state.database = h.shared();
    int ran = 0;
    const auto body = [&] {
        ++ran;
        return lib::CommandReply{true, "ran"};
    };
    EXPECT_TRUE(lib::run_at_edit_version(state, "update_product", R"({"product":{"id":7}})", body).ok);
    EXPECT_TRUE(lib::run_at_edit_version(state, "get_product", R"({"id":7,"expectedRowVersion":0})", body).ok);
    EXPECT_TRUE(lib::run_at_edit_version(state, "update_product", "not json, expectedRowVersion", body).ok);
    EXPECT_EQ(ran, 3);
    const auto gone = lib::run_at_edit_version(state, "update_product", R"({"product":{"id":70},"expectedRowVersion":1})", body);
    EXPECT_FALSE(gone.ok);
    EXPECT_EQ(gone.body, "That record no longer exists.");
    EXPECT_EQ(ran, 3);
    EXPECT_EQ(lib::edit_version_table("update_journal_entry"), "journal_entries");
    EXPECT_EQ(lib::edit_version_table("create_product"), "");
}

// The check and the save are one transaction: a save that fails after writing
// leaves nothing, and a save at the current version keeps what it wrote.
TEST(EditVersionGate, TheCheckAndTheSaveAreOneTransaction) {
    RemoteHarness h;
    h.exec("INSERT INTO products (id, name, quantity_on_hand, track_inventory) VALUES (7, 'Widget', 4, 1)");
    lib::AppState state;
    state.database = h.shared();
    const std::string args = R"({"product":{"id":7},"expectedRowVersion":0})";
    const auto write_then = [&](bool ok) {
        return [&h, ok] {
            auto g = db::lock_connection(h.db());
            EXPECT_FALSE(g->autocommit()) << "the save runs inside the check's transaction";
            (void)g->exec_batch("UPDATE products SET reorder_point = 9 WHERE id = 7");
            return lib::CommandReply{ok, ok ? "saved" : "refused"};
        };
    };
    EXPECT_FALSE(lib::run_at_edit_version(state, "update_product", args, write_then(false)).ok);
    EXPECT_EQ(scalar(h, "SELECT reorder_point || '|' || row_version FROM products WHERE id = 7"), "0.0|0");
    EXPECT_TRUE(lib::run_at_edit_version(state, "update_product", args, write_then(true)).ok);
    EXPECT_EQ(scalar(h, "SELECT reorder_point || '|' || row_version FROM products WHERE id = 7"), "9.0|1");
    // The version it read is now overtaken.
    EXPECT_FALSE(lib::run_at_edit_version(state, "update_product", args, write_then(true)).ok);
}

// A random text of pieces that need escapes, UTF-8 and brackets.
std::string random_words(std::mt19937& rng) {
    static const char* const pieces[] = {"Cash", " ", "\"", "\\", "}", "{", "]", "[", ",", ":", "\n", "\t",
                                         "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "row_version", "\"id\":1}"};
    std::string s = "w";
    const int n = static_cast<int>(rng() % 7);
    for (int i = 0; i < n; ++i) s += pieces[rng() % std::size(pieces)];
    return s;
}

// Random books: accounts, some inactive, and budgets with lines, their texts
// full of characters a reply escapes.
void random_books(RemoteHarness& h, std::mt19937& rng) {
    auto g = db::lock_connection(h.db());
    const int accounts = 20 + static_cast<int>(rng() % 30);
    for (int i = 0; i < accounts; ++i) {
        auto r = g->execute("INSERT INTO accounts (account_number, name, account_type_id, description, is_active) "
                            "VALUES (?1, ?2, ?3, ?4, ?5)",
                            "9" + std::to_string(1000 + i), random_words(rng), static_cast<std::int64_t>(1 + rng() % 16),
                            random_words(rng), static_cast<std::int64_t>(rng() % 4 != 0));
        ASSERT_TRUE(r) << r.error().message;
    }
    for (int b = 1; b <= 2; ++b) {
        auto r = g->execute("INSERT INTO budgets (id, name, fiscal_year, start_date, end_date, notes) VALUES "
                            "(?1, ?2, 2026, '2026-01-01', '2026-12-31', ?3)",
                            static_cast<std::int64_t>(b), random_words(rng), random_words(rng));
        ASSERT_TRUE(r) << r.error().message;
        const int lines = static_cast<int>(rng() % 12);
        for (int l = 0; l < lines; ++l) {
            auto line = g->execute(
                "INSERT INTO budget_items (budget_id, account_id, period_start, period_end, budgeted_amount, notes) "
                "SELECT ?1, id, '2026-01-01', '2026-12-31', ?2, ?3 FROM accounts ORDER BY id LIMIT 1 OFFSET ?4",
                static_cast<std::int64_t>(b), static_cast<double>(rng() % 100000) / 100.0, random_words(rng),
                static_cast<std::int64_t>(rng() % 20));
            ASSERT_TRUE(line) << line.error().message;
        }
    }
}

// The reply without the "row_version" last members the gate adds.
std::string without_versions(const std::string& reply) {
    static const std::regex added(R"re(,?"row_version":\d+(?=\}))re");
    return std::regex_replace(reply, added, "");
}

// Where a reply's records are: the member (empty: the reply itself) and their table.
struct Place {
    std::string_view member;
    std::string_view table;
};

// Each record at `places` of the parsed reply gives the version of its
// stored row, as the row's own check reads it.
void expect_row_versions(RemoteHarness& h, const json::Value& reply, std::initializer_list<Place> places,
                         const std::string& what) {
    auto g = db::lock_connection(h.db());
    for (const Place& p : places) {
        const json::Value* held = p.member.empty() ? &reply : reply.find(p.member);
        ASSERT_TRUE(held) << what;
        std::vector<const json::Value*> records;
        if (const auto* items = held->array_if())
            for (const auto& item : *items) records.push_back(&item);
        else
            records.push_back(held);
        for (const json::Value* r : records) {
            const auto* id = r->find("id") ? r->find("id")->unsigned_if() : nullptr;
            ASSERT_TRUE(id) << what;
            const auto stored = ledger::contents_version(g.conn(), p.table, static_cast<std::int64_t>(*id));
            const auto* version = r->find("row_version") ? r->find("row_version")->unsigned_if() : nullptr;
            ASSERT_TRUE(stored && version) << what << " " << json::write(*r);
            EXPECT_EQ(static_cast<std::int64_t>(*version), *stored) << what << " " << json::write(*r);
        }
    }
}

// On random books, the chart of accounts and the budget reads come with each
// record's version as its last key, their text otherwise the read's own byte
// for byte, and the same reply through the dispatch.
TEST(EditVersionGate, RandomBooksReadWithEachRecordsVersionAndTheirOwnText) {
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        RemoteHarness h;
        std::mt19937 rng(seed);
        random_books(h, rng);
        lib::AppState state;
        state.database = h.shared();
        struct Read {
            std::string command;
            std::string args;
            std::string body;
            std::initializer_list<Place> places;
        };
        const auto text = [](const auto& r) {
            EXPECT_TRUE(r) << r.error().message();
            return r ? json::write(*r) : std::string();
        };
        const Read reads[] = {
            {"get_accounts", "{}", text(ledger::list_active_accounts(h.db())), {{"", "accounts"}}},
            {"get_accounts_including_inactive", "{}", text(ledger::list_all_accounts(h.db())), {{"", "accounts"}}},
            {"get_budget_with_items", R"({"id":1})", text(ledger::load_budget_with_items(h.db(), 1)),
             {{"budget", "budgets"}, {"items", "budget_items"}}},
            {"get_budget_with_items", R"({"id":2})", text(ledger::load_budget_with_items(h.db(), 2)),
             {{"budget", "budgets"}, {"items", "budget_items"}}},
            {"get_budget_items", R"({"budgetId":1})", text(ledger::list_budget_items(h.db(), 1)), {{"", "budget_items"}}},
        };
        for (const Read& read : reads) {
            const std::string what = read.command + " " + read.args + " seed " + std::to_string(seed);
            const auto gated = lib::run_at_edit_version(state, read.command, read.args,
                                                        [&] { return lib::CommandReply{true, read.body}; });
            ASSERT_TRUE(gated.ok) << what;
            EXPECT_EQ(without_versions(gated.body), read.body) << what;
            const auto parsed = json::parse(gated.body);
            ASSERT_TRUE(parsed) << what << " " << gated.body;
            expect_row_versions(h, *parsed, read.places, what);
            const auto dispatched = test::dispatch_and_wait(state, read.command, read.args);
            EXPECT_EQ(dispatched.body, gated.body) << what;
        }
    }
}

// A form that read its record from a list, or as a line of its budget, and
// saves after another person's save of the same record is refused and
// changes nothing; read again, it saves.
TEST(EditVersionGate, AStaleSaveFromAListOrANestedReadIsRefused) {
    RemoteHarness h;
    const std::string cash = scalar(h, "SELECT id FROM accounts WHERE account_number = '1010'");
    h.exec("INSERT INTO budgets (id, name, fiscal_year, start_date, end_date) VALUES (1, 'Plan', 2026, '2026-01-01', "
           "'2026-12-31')");
    h.exec("INSERT INTO budget_items (id, budget_id, account_id, period_start, period_end, budgeted_amount) VALUES "
           "(1, 1, " + cash + ", '2026-01-01', '2026-12-31', 100)");
    lib::AppState state;
    state.database = h.shared();
    const struct {
        std::string read, read_args;
        std::string member;  // empty: the read is a list of the records
        std::string save, record_key, field;
        std::string first, second;  // the two people's values of the field
        std::string stored;        // the field as stored
    } cases[] = {
        {"get_accounts", "{}", "", "update_account", "account", "description", "Mine", "Theirs",
         "SELECT description FROM accounts WHERE id = " + cash},
        {"get_budget_with_items", R"({"id":1})", "items", "update_budget_item", "item", "notes", "Mine", "Theirs",
         "SELECT notes FROM budget_items WHERE id = 1"},
    };
    for (const auto& c : cases) {
        const auto read = test::dispatch_and_wait(state, c.read, c.read_args);
        ASSERT_TRUE(read.ok) << read.body;
        const auto parsed = json::parse(read.body);
        ASSERT_TRUE(parsed) << read.body;
        const json::Value* list = c.member.empty() ? &*parsed : parsed->find(c.member);
        ASSERT_TRUE(list && list->array_if()) << read.body;
        const json::Value* record = nullptr;
        for (const auto& r : *list->array_if())
            if (r.find("id") && json::write(*r.find("id")) == (c.save == "update_account" ? cash : "1")) record = &r;
        ASSERT_TRUE(record && record->find("row_version")) << read.body;
        const auto save = [&](const std::string& value) {
            json::Value edited = *record;
            edited.erase("row_version");
            edited.set(c.field, json::Value(value));
            json::Value args = json::Value::object();
            args.set(c.record_key, edited);
            args.set("expectedRowVersion", *record->find("row_version"));
            return test::dispatch_and_wait(state, c.save, json::write(args));
        };
        const auto theirs = save(c.second);
        ASSERT_TRUE(theirs.ok) << theirs.body;
        const auto mine = save(c.first);
        EXPECT_FALSE(mine.ok) << c.save;
        EXPECT_NE(mine.body.find("Reload to see the latest"), std::string::npos) << mine.body;
        EXPECT_EQ(scalar(h, c.stored), c.second) << c.save;
    }
}

}  // namespace
}  // namespace qv
