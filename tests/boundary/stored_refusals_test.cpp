// Values no rule can use are refused in words on the desktop and over the
// LAN alike, and a refusal leaves the books as they were: one table of
// calls, each sent through the program's dispatch and through the remote
// frame to the same company.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "support/dispatch_call.hpp"
#include "support/remote_harness.hpp"
#include "support/settings_args.hpp"
#include "support/table_digest.hpp"

namespace qv {
namespace {

// One refused call. The same words are looked for in the desktop's answer and in the LAN's, so a
// case needs a second set of arguments just where the two paths name their keys differently.
struct RefusalCase {
    // The constructor lets a case leave out lan_args. The strings are taken by value and moved,
    // since several cases build theirs by joining pieces.
    RefusalCase(const char* c, std::string a, const char* w, std::string lan = {})
        : command(c), args(std::move(a)), words(w), lan_args(std::move(lan)) {}
    const char* command;
    std::string args;
    const char* words;     // what the refusal says, on both paths
    // Empty means that args goes to the LAN unchanged.
    std::string lan_args;  // the LAN's own keys, where they differ
};

TEST(StoredRefusals, EachIsToldInWordsAndStoresNothingOnTheDesktopAndOverTheLan) {
    test::RemoteHarness h;
    const auto admin = test::RemoteHarness::admin();
    lib::AppState state;
    // Both paths work on one database, so a single digest covers what either of them might store.
    state.database = h.shared();
    // The sales tax filing case names jurisdiction_id 1, so a jurisdiction is put in beforehand,
    // and before the digest is taken.
    h.exec("INSERT INTO tax_jurisdictions (name, jurisdiction_type, tax_rate) VALUES ('Illinois', 'state', 6.25)");
    // The settings cases start from the stored settings and spoil one value, so nothing else in
    // the request differs from what the company already holds. The assertion guards the uses of
    // *stored in the table below.
    const auto stored = json::parse(test::dispatch_and_wait(state, "get_company_settings").body);
    ASSERT_TRUE(stored);

    // This tail follows directly after the number of tax_rate and closes both objects: a case
    // ending in "tax_rate":-5 goes on with ,"jurisdiction_type" and ends in two braces.
    const std::string jurisdiction =
        R"(,"jurisdiction_type":"state","is_active":true,"filing_frequency":"monthly"}})";
    // The same kind of tail for a filing, added after period_end. It also closes both the filing
    // and the request.
    const std::string filing_amounts =
        R"(,"gross_sales":0,"taxable_sales":0,"exempt_sales":0,"tax_collected":0,"tax_due":0,"adjustments":0,)"
        R"("status":"draft"}})";
    // Each row gives the command, the desktop's arguments, the expected words and, if needed, the
    // LAN's arguments. Names made of spaces alone must count as empty, and periods such as
    // 2026-06-01 to 2026-01-31 run backwards.
    const RefusalCase cases[] = {
        {"update_company_settings", test::settings_with(*stored, "entity_type", json::Value("bogus")),
         "Entity type must be one of: sole_proprietorship, llc, llc_s_corp, llc_c_corp, s_corp, c_corp, partnership, "
         "nonprofit"},
        {"update_company_settings", test::settings_with(*stored, "late_fee_grace_days", json::Value(-4)),
         "Late fee grace days cannot be negative"},
        {"update_company_settings", test::settings_with(*stored, "reminder_days_after_due", json::Value("soon, later")),
         "Reminder days after the due date must be whole numbers of days separated by commas, such as 1,7,14"},
        {"update_email_template",
         R"({"template":{"template_type":"nope","subject":"S","body_html":"B","is_active":true}})",
         "There is no e-mail template for \"nope\""},
        {"create_currency", R"({"currency":{"code":"  ","name":"Nothing","symbol":"$","decimal_places":2,)"
                            R"("is_active":true}})",
         "Currency code cannot be empty"},
        {"create_exchange_rate", R"({"rate":{"from_currency_code":"","to_currency_code":"USD","rate":1.1,)"
                                 R"("effective_date":"2026-01-05","source":"manual"}})",
         "From currency code cannot be empty"},
        {"create_class", R"({"class":{"name":"   ","is_active":true}})", "Class name cannot be empty"},
        {"create_tax_jurisdiction", R"({"jurisdiction":{"name":"   ","tax_rate":5)" + jurisdiction,
         "Jurisdiction name cannot be empty"},
        {"create_tax_jurisdiction", R"({"jurisdiction":{"name":"Cook County","tax_rate":-5)" + jurisdiction,
         "Tax rate must be between 0 and 100"},
        {"create_sales_tax_filing",
         R"({"filing":{"jurisdiction_id":1,"period_start":"2026-06-01","period_end":"2026-01-31")" + filing_amounts,
         "The filing period ends before it starts"},
        {"get_accounts_payable_aging", R"({"asOfDate":"2026-13-01"})",
         "As of date must be a valid date in YYYY-MM-DD format", R"({"as_of_date":"2026-13-01"})"},
        {"get_expense_by_vendor", R"({"startDate":"yesterday","endDate":"2026-01-31"})",
         "Start date must be a valid date in YYYY-MM-DD format", R"({"start_date":"yesterday","end_date":"2026-01-31"})"},
        {"get_expense_by_vendor", R"({"startDate":"2026-03-01","endDate":"2026-01-31"})",
         "The report period ends before it starts", R"({"start_date":"2026-03-01","end_date":"2026-01-31"})"},
    };
    // Taken after the setup insert and the read of the settings, so any later difference comes
    // from the refused calls.
    const auto before = test::table_digest(h.db());
    for (const auto& c : cases) {
        const auto desktop = test::dispatch_and_wait(state, c.command, c.args);
        EXPECT_FALSE(desktop.ok) << c.command << " " << c.args;
        // The words are searched for within the answer, so text around them does not matter.
        EXPECT_NE(desktop.body.find(c.words), std::string::npos) << c.command << ": " << desktop.body;

        // The report commands show why lan_args exists: the desktop sends asOfDate where the LAN
        // sends as_of_date. With the wrong key the refusal could be about the key instead of the
        // date.
        const auto lan = h.err(admin, c.command, c.lan_args.empty() ? c.args : c.lan_args);
        EXPECT_NE(lan.message.find(c.words), std::string::npos) << c.command << " over the LAN: " << lan.message;
    }
    // One comparison covers the 26 calls, 13 cases on two paths. A difference says that something
    // was stored but not by which call.
    EXPECT_EQ(test::table_digest(h.db()), before);
}

}  // namespace
}  // namespace qv
