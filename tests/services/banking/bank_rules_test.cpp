// Bank rules: which transactions a rule fits, the refusals of a save in
// their order, what a save stores, deleting, and the rules pass (suggestions,
// auto-posting, refusals collected without stopping).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "models/banking/bank_rule.hpp"
#include "services/banking/bank_rules.hpp"
#include "support/register_books.hpp"

using namespace qv;
using qv::test::refusal_text;
using qv::test::RegisterBooks;

namespace {

// The result has an id, as a loaded rule would. The matcher is given no database, so for the fit
// cases neither the id nor the default category has to exist; tests that save a rule clear the id
// and pass a real account.
models::BankRule text_rule(const std::string& match_type, const std::string& text, std::int64_t category = 1) {
    models::BankRule r;
    r.id = 1;
    r.name = "Rule";
    r.match_type = match_type;
    r.match_text = text;
    r.category_account_id = category;
    return r;
}

// The amount is signed as on the bank line, positive for money in and negative for money out,
// while a rule's smallest and largest amounts are sizes without a sign.
struct RuleFitCase {
    const char* name;
    models::BankRule rule;
    std::int64_t account;
    std::string description;
    double amount;
    bool fits;
};

}  // namespace

TEST(BankRules, FitsByStateAccountDirectionSizeAndText) {
    // Each case gets a fresh copy of a rule that fits "acme" and changes one field, so a failing
    // row points at a single condition.
    auto with = [](auto change) {
        models::BankRule r = text_rule("contains", "acme");
        change(r);
        return r;
    };
    // Zero counts as neither in nor out. Sizes are compared in whole cents without the sign:
    // -99.996 becomes 100.00 and reaches a minimum of 100, and 50.004 becomes 50.00 and stays
    // within a maximum of 50, while 99.99 and 50.01 miss by a cent. Blanks around both texts are
    // ignored, and so is case, accented letters included. A match type the save would refuse is
    // still read as contains.
    const std::vector<RuleFitCase> cases = {
        {"retired", with([](auto& r) { r.is_active = false; }), 2, "acme", 10, false},
        {"other account", with([](auto& r) { r.bank_account_id = 2; }), 3, "acme", 10, false},
        {"its account", with([](auto& r) { r.bank_account_id = 2; }), 2, "acme", 10, true},
        {"in, zero", with([](auto& r) { r.direction = "in"; }), 2, "acme", 0, false},
        {"in, negative", with([](auto& r) { r.direction = "in"; }), 2, "acme", -5, false},
        {"in, positive", with([](auto& r) { r.direction = "in"; }), 2, "acme", 5, true},
        {"out, zero", with([](auto& r) { r.direction = "out"; }), 2, "acme", 0, false},
        {"any, negative", with([](auto&) {}), 2, "acme", -5, true},
        {"min 100 vs -99.996", with([](auto& r) { r.amount_min = 100; }), 2, "acme", -99.996, true},
        {"min 100 vs 99.99", with([](auto& r) { r.amount_min = 100; }), 2, "acme", 99.99, false},
        {"max 50 vs 50.004", with([](auto& r) { r.amount_max = 50; }), 2, "acme", 50.004, true},
        {"max 50 vs 50.01", with([](auto& r) { r.amount_max = 50; }), 2, "acme", 50.01, false},
        {"contains", text_rule("contains", " ACME "), 2, "Payment to acme corp", 1, true},
        {"starts_with after blanks", text_rule("starts_with", " ACME "), 2, "   Acme Corp", 1, true},
        {"starts_with elsewhere", text_rule("starts_with", " ACME "), 2, "Pay Acme", 1, false},
        {"equals with a blank after", text_rule("equals", " ACME "), 2, "acme ", 1, true},
        {"equals longer", text_rule("equals", " ACME "), 2, "ACME CORP", 1, false},
        {"unknown match type reads as contains", text_rule("fuzzy", "cme"), 2, "ACME", 1, true},
        {"Unicode case", text_rule("contains", "CAFÉ"), 2, "le café", 1, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(banking::rule_matches_transaction(c.rule, c.account, c.description, c.amount), c.fits) << c.name;
}

TEST(BankRules, SaveRefusesInOrderStoresTrimmedAndDeleteClears) {
    RegisterBooks b;
    const std::int64_t vendor = b.vendor("Acme");
    b.exec("INSERT INTO customers (first_name, last_name) VALUES ('Ann', 'Lee')");
    // The customer was inserted with plain SQL, which hands back no id, so it is read as the
    // largest one in the table.
    const std::int64_t customer = b.scalar_int("SELECT MAX(id) FROM customers");
    // Valid as it stands, as the save further down shows, so a refusal comes from what a case
    // changes. The id is cleared because a rule with an id is saved as an update, which the case
    // with id 4242 relies on.
    auto base = [&] {
        models::BankRule r = text_rule("contains", "coffee", b.rent);
        r.id.reset();
        return r;
    };
    struct RuleSaveCase {
        const char* name;
        std::function<void(models::BankRule&)> change;
        std::string expected;
    };
    // The order of the checks is proved by overlapping faults: most of the early cases also carry
    // the fault that is checked next. A blank text comes with a bad direction and must be refused
    // for the text; a bad direction comes with a bad match type and must be refused for the
    // direction. Moving a check in the save therefore breaks a row here. "In" shows that direction
    // is compared with its case, and the escaped bytes are a dash in UTF-8.
    const std::vector<RuleSaveCase> cases = {
        {"name blank (first of several faults)",
         [](auto& r) { r.name = "  "; r.match_text = ""; r.direction = "up"; }, "Validation error: Give the rule a name"},
        {"text blank", [](auto& r) { r.match_text = " \t"; r.direction = "up"; },
         "Validation error: Enter the text the bank's description has to contain"},
        {"direction", [](auto& r) { r.direction = "In"; r.match_type = "like"; },
         "Validation error: Direction must be money in, money out, or either"},
        {"match type", [](auto& r) { r.match_type = "like"; r.amount_min = 50; r.amount_max = 20; },
         "Validation error: Match must be contains, starts with, or is exactly"},
        {"min above max", [](auto& r) { r.amount_min = 50; r.amount_max = 20; },
         "Validation error: The smallest amount is more than the largest"},
        {"negative max", [&](auto& r) { r.amount_max = -20; r.vendor_id = vendor; r.customer_id = customer; },
         "Validation error: Amounts are sizes \xE2\x80\x94 enter them without a minus; the direction says which way"},
        {"vendor and customer", [&](auto& r) { r.vendor_id = vendor; r.customer_id = customer; },
         "Validation error: Name either a vendor or a customer, not both"},
        {"bank ledger account", [&](auto& r) { r.category_account_id = b.checking; },
         "Validation error: A rule categorizes to an income, expense or other account, not a bank account. "
         "Transfers are categorized from the line itself."},
        {"unknown account", [](auto& r) { r.category_account_id = 987654; },
         "Validation error: Choose the account the rule categorizes to"},
        {"update of a missing rule", [](auto& r) { r.id = 4242; }, "Not found: Bank rule 4242 not found"},
    };
    for (const auto& c : cases) {
        // Each case starts from a new copy, so faults don't carry over from one row to the next.
        models::BankRule r = base();
        c.change(r);
        EXPECT_EQ(refusal_text(banking::upsert_bank_rule(b.db(), r)), c.expected) << c.name;
    }
    // None of the refused saves may have left a row behind.
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_rules"), 0);

    // Name, text and memo are to be stored trimmed, and a payee of blanks as NULL. The 9 sent as
    // times_applied must be dropped: a new rule starts at 0, whatever the caller says, and has no
    // updated_at.
    models::BankRule r = base();
    r.name = "  Coffee  ";
    r.match_text = " Coffee ";
    r.payee = "   ";
    r.memo = " morning ";
    r.times_applied = 9;
    auto id = banking::upsert_bank_rule(b.db(), r);
    ASSERT_TRUE(id) << refusal_text(id);
    // Starts at FROM, so the same tail serves several selects and, after the delete, the count.
    const std::string where = " FROM bank_rules WHERE id = " + std::to_string(*id);
    EXPECT_EQ(b.scalar_text("SELECT name || '|' || match_text || '|' || COALESCE(payee, 'NULL') || '|' || memo || '|' "
                            "|| times_applied || '|' || COALESCE(updated_at, 'none')" + where),
              "Coffee|Coffee|NULL|morning|0|none");
    // The stored count is set to 3 while r still carries 9. The update has to keep the 3, which
    // gives "5|3|1": the new priority, the untouched count, and 1 for an updated_at that is now
    // filled.
    b.exec("UPDATE bank_rules SET times_applied = 3");
    r.id = *id;
    r.priority = 5;
    ASSERT_EQ(banking::upsert_bank_rule(b.db(), r).value_or(0), *id);
    EXPECT_EQ(b.scalar_text("SELECT priority || '|' || times_applied || '|' || (updated_at IS NOT NULL)" + where),
              "5|3|1");

    // Loading: priority, then id.
    models::BankRule later = base();
    // This rule and the next keep the default priority, which puts them behind Coffee at 5. With
    // equal priorities the smaller id comes first, so "Later" must be second.
    later.name = "Later";
    later.vendor_id = vendor;
    ASSERT_TRUE(banking::upsert_bank_rule(b.db(), later));
    models::BankRule same = later;
    same.name = "Same priority, larger id";
    ASSERT_TRUE(banking::upsert_bank_rule(b.db(), same));
    auto rules = banking::load_bank_rules(b.db());
    ASSERT_TRUE(rules) << refusal_text(rules);
    ASSERT_EQ(rules->size(), 3u);
    EXPECT_EQ((*rules)[0].name, "Coffee");
    EXPECT_EQ((*rules)[1].name, "Later");
    EXPECT_EQ((*rules)[1].party_name.value_or(""), "Acme");
    // The label is the account number and name joined by a dash. The name is read from the books
    // so that the check doesn't depend on how the chart words it.
    EXPECT_EQ((*rules)[0].category_account_name.value_or(""), "6200 - " + b.scalar_text("SELECT name FROM accounts "
                                                                                         "WHERE account_number = '6200'"));

    const std::int64_t t = b.txn(b.bank_a, "2024-01-02", -3, "Coffee");
    // The link is written directly, as no pass has run here. Deleting the rule must clear it and
    // keep the line.
    b.exec("UPDATE bank_transactions SET bank_rule_id = " + std::to_string(*id));
    ASSERT_TRUE(banking::remove_bank_rule(b.db(), *id));
    EXPECT_EQ(b.scalar_text("SELECT COALESCE(bank_rule_id, 'NULL') FROM bank_transactions WHERE id = " +
                            std::to_string(t)),
              "NULL");
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*)" + where), 0);
    // Deleting an id that doesn't exist is refused, not passed over as already done.
    EXPECT_EQ(qv::format_app_error(banking::remove_bank_rule(b.db(), 777777).error()),
              "Not found: Bank rule 777777 not found");
}

TEST(BankRules, PassSuggestsPostsAndCollectsRefusals) {
    RegisterBooks b;
    const std::int64_t vendor = b.vendor("Bean Co");
    // Saves through the same upsert as the application and gives back the id. A refusal marks the
    // test failed and returns 0, so the remaining checks still run. A smaller priority number
    // comes first.
    auto rule = [&](const std::string& name, const std::string& text, bool auto_post, std::int64_t priority = 100) {
        models::BankRule r = text_rule("contains", text, b.rent);
        r.id.reset();
        r.name = name;
        r.auto_post = auto_post;
        r.priority = priority;
        auto id = banking::upsert_bank_rule(b.db(), r);
        EXPECT_TRUE(id) << refusal_text(id);
        return id.value_or(0);
    };
    // With only retired rules nothing is read.
    const std::int64_t retired = rule("Retired", "x", true);
    // There is no WHERE, so this retires every rule present; the rules made further down must be
    // saved after it to stay active.
    b.exec("UPDATE bank_rules SET is_active = 0");
    const std::int64_t waiting = b.txn(b.bank_a, "2024-03-01", -4, "Coffee beans");
    auto none = banking::apply_bank_rules_to_transactions(b.db(), std::nullopt);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->categorized + none->suggested, 0);
    EXPECT_TRUE(none->failed.empty());
    // The helper returns 0 when a save is refused, so this confirms that there was a rule to
    // retire.
    EXPECT_NE(retired, 0);

    // The two active rules differ in auto_post: this one only marks the lines it fits, and the
    // next one posts them.
    const std::int64_t suggest = rule("Suggest", "coffee", false, 5);
    const std::int64_t post_rule = rule("Post", "rent", true);
    // Vendor and payee are both set so that the last check can tell which of them names the entry.
    b.exec("UPDATE bank_rules SET vendor_id = " + std::to_string(vendor) + ", payee = 'Landlord' WHERE id = " +
           std::to_string(post_rule));
    const std::int64_t rent_txn = b.txn(b.bank_a, "2024-03-02", -900, "Rent March");
    b.close_through("2024-01-31");
    // Dated inside the closed period: the line itself can be stored, but posting it by the rule
    // must be refused.
    const std::int64_t closed_txn = b.txn(b.bank_a, "2024-01-15", -900, "Rent January");
    // Fits the rent rule by its text but belongs to bank_b, and the passes below are limited to
    // bank_a, so it must stay without a rule.
    const std::int64_t other_account = b.txn(b.bank_b, "2024-03-03", -900, "Rent storage");

    // The first run posts the March rent; the second finds that line reconciled and posts nothing.
    // The January line is still unreconciled after its refusal, so it is tried and refused again
    // each time, and neither run fails as a whole.
    for (int run = 0; run < 2; ++run) {
        auto pass = banking::apply_bank_rules_to_transactions(b.db(), b.bank_a);
        ASSERT_TRUE(pass) << refusal_text(pass);
        EXPECT_EQ(pass->suggested, 1) << run;  // the suggestion is counted on every run
        EXPECT_EQ(pass->categorized, run == 0 ? 1 : 0);
        ASSERT_EQ(pass->failed.size(), 1u);
        // rfind with position 0 tests for a prefix. A collected refusal reads as date,
        // description, then the error's own words, and the end of the message is left unchecked.
        EXPECT_EQ(pass->failed[0].rfind("2024-01-15 Rent January: Validation error: The books are closed through", 0),
                  0u)
            << pass->failed[0];
    }
    // cols is any SQL expression over the line. Joining with || gives NULL as soon as one part is
    // NULL, so a column that may be empty needs COALESCE, as the check on the other account's line
    // does.
    auto row = [&](std::int64_t id, const std::string& cols) {
        return b.scalar_text("SELECT " + cols + " FROM bank_transactions WHERE id = " + std::to_string(id));
    };
    EXPECT_EQ(row(waiting, "reconciliation_status || ' ' || bank_rule_id"), "unreconciled " + std::to_string(suggest));
    EXPECT_EQ(row(rent_txn, "reconciliation_status || ' ' || bank_rule_id"), "reconciled " + std::to_string(post_rule));
    // A refused posting still leaves its rule on the line, so it waits for review like a
    // suggestion.
    EXPECT_EQ(row(closed_txn, "reconciliation_status || ' ' || bank_rule_id"),
              "unreconciled " + std::to_string(post_rule));
    EXPECT_EQ(row(other_account, "COALESCE(bank_rule_id, 'none')"), "none");
    // The stored column counts postings alone: 0 for the suggesting rule, and 1 for the other even
    // after two runs. The inner ORDER BY id puts the suggesting rule first, as it was saved first.
    EXPECT_EQ(b.scalar_text("SELECT group_concat(times_applied, ',') FROM (SELECT times_applied FROM bank_rules WHERE "
                            "id IN (" + std::to_string(suggest) + ", " + std::to_string(post_rule) + ") ORDER BY id)"),
              "0,1");
    // The list's Used counts every line a rule filled: the suggestion waiting for
    // review, and the posted line beside the one the closed period refused.
    auto listed = banking::load_bank_rules(b.db());
    ASSERT_TRUE(listed) << refusal_text(listed);
    std::map<std::int64_t, std::int64_t> used;
    // Loading gives other figures than the column just read: 1 and 2 against 0 and 1. A rule
    // absent from the list would read as 0 from the map and fail the checks.
    for (const auto& r : *listed) used[*r.id] = r.times_applied;
    EXPECT_EQ(used[suggest], 1);
    EXPECT_EQ(used[post_rule], 2);
    // The vendor names the entry; the payee is not sent beside it.
    const std::string entry = row(rent_txn, "matched_journal_entry_id");
    // The description has to be the vendor's name, a dash and the line's own text, with "Landlord"
    // nowhere in it. Only the first three characters of the entry number are compared, so the rest
    // of it may vary.
    EXPECT_EQ(b.scalar_text("SELECT vendor_id || ' ' || description || ' ' || substr(entry_number, 1, 3) FROM "
                            "journal_entries WHERE id = " + entry),
              std::to_string(vendor) + " Bean Co \xE2\x80\x94 Rent March BC-");
}
