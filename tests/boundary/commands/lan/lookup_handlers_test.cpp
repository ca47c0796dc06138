/*
 * Runs the shared lookup commands as a signed-in user without grants, so a successful answer shows
 * that no area is needed. Each test seeds its own database through SQL, then asks through the
 * harness. ok yields the result value, err yields the error, and call and send yield the raw reply
 * text where the exact bytes matter. The last tests break the database, the request frame and the
 * command name to pin down how each failure is reported.
 */
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "boundary/remote_command_table.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

// GoogleTest builds a new fixture for each test, so a dropped table or a maintenance holder does
// not reach the next one.
class SharedLookups : public ::testing::Test {
protected:
    RemoteHarness h;
    const SessionActor nobody = RemoteHarness::user(kNoAreas, kNoAreas);  // signed in, no grants
};

TEST_F(SharedLookups, CompanySettingsAnswerThe36KeyObjectToAnyUserWhateverTheArgs) {
    // The city is set to NULL to show that an empty setting is still sent, as a key with null, and
    // not left out.
    h.exec("UPDATE company_settings SET company_name = 'Harbor Food Bank', city = NULL WHERE id = 1");
    for (const char* args : {"null", "{}", "[1,2]", "\"x\""}) {
        const json::Value v = h.ok(nobody, "get_company_settings", args);
        ASSERT_TRUE(v.is_object()) << args;
        EXPECT_EQ(v.size(), 37u);  // the 36 settings and the nonprofit words
        ASSERT_NE(v.find("nonprofit_wording"), nullptr);
        EXPECT_EQ(*v.find("nonprofit_wording")->find("Customers")->string_if(), "Donors");
        EXPECT_EQ(*v.find("company_name")->string_if(), "Harbor Food Bank");
        ASSERT_NE(v.find("city"), nullptr);
        EXPECT_TRUE(v.find("city")->is_null());
        EXPECT_EQ(*v.find("late_fee_type")->string_if(), "percent");
    }
    // Object keys travel in ascending byte order.
    const std::string text = h.call(nobody, "get_company_settings");
    EXPECT_EQ(text.rfind(R"({"id":1,"ok":{"address_line1":)", 0), 0u) << text;
}

TEST_F(SharedLookups, LocationsByFilterAndRefusalOfUnreadableArguments) {
    h.exec("INSERT INTO locations (name, description, address, is_active) VALUES "
           "('Warehouse', NULL, '9 Dock Rd', 1), ('Annex', 'Old site', NULL, 0), ('Main office', 'HQ', NULL, 1)");
    const json::Value all = h.ok(nobody, "get_locations", "{}");
    ASSERT_EQ(all.size(), 3u);
    // Annex was inserted second, hence id 2, but comes first because the list is ordered by name.
    // The 0 in is_active travels as false.
    EXPECT_EQ(json::write(all.array_if()->front()),
              R"({"address":null,"description":"Old site","id":2,"is_active":false,"name":"Annex","row_version":0})");

    EXPECT_EQ(h.ok(nobody, "get_locations", R"({"filter":{"is_active":true}})").size(), 2u);
    // The search ignores case and looks beyond the name: "dock" finds '9 Dock Rd' in an address,
    // and "hq" below finds the description 'HQ'.
    EXPECT_EQ(h.ok(nobody, "get_locations", R"({"filter":{"search":"dock"}})").size(), 1u);
    // Arguments may also come as an array, where the first element takes the place of "filter".
    // Both conditions must hold, which leaves Main office.
    EXPECT_EQ(h.ok(nobody, "get_locations", R"([{"search":"hq","is_active":true}])").size(), 1u);
    // An unknown key is ignored and an absent filter means no filter, so the inactive Annex is
    // counted too.
    EXPECT_EQ(h.ok(nobody, "get_locations", R"({"other":1})").size(), 3u);

    struct Case {
        const char* args;
        const char* message;
    };
    // An absent filter is fine but an explicit null is refused. The messages are searched for as
    // substrings, because the reply may say more around them.
    const Case refused[] = {
        {"null", "invalid type: null, expected struct LocationListArgs"},
        {R"({"filter":null})", "invalid type: null"},
        {R"({"filter":{"is_active":"yes"}})", "invalid type: string \"yes\", expected a boolean"},
    };
    for (const Case& c : refused) {
        const BoundaryError e = h.err(nobody, "get_locations", c.args);
        EXPECT_EQ(e.code, "invalid_args") << c.args;
        EXPECT_NE(e.message.find(c.message), std::string::npos) << c.args << ": " << e.message;
    }
}

TEST_F(SharedLookups, TaxRatesJurisdictionsAndClassesToAnyUser) {
    // Youth names its parent as id 1, which relies on Programs being the first row in classes.
    h.exec("INSERT INTO tax_rates (name, rate, is_default, is_active) VALUES ('City', 8.25, 1, 1), ('Old', 5, 0, 0);"
           "INSERT INTO tax_jurisdictions (name, jurisdiction_type, state_code, is_active) VALUES "
           "('Texas', 'state', 'TX', 1), ('Austin', 'city', 'TX', 0);"
           "INSERT INTO classes (name) VALUES ('Programs');"
           "INSERT INTO classes (name, parent_id) VALUES ('Youth', 1);");
    // This command ignores its arguments and leaves out the inactive rate 'Old', so one row is
    // expected each time.
    for (const char* args : {"null", "{}", "[1]"}) {
        const json::Value rates = h.ok(nobody, "get_tax_rates", args);
        ASSERT_EQ(rates.size(), 1u) << args;
        EXPECT_EQ(*rates.array_if()->front().find("name")->string_if(), "City");
    }
    // Unlike the rates, jurisdictions include inactive rows unless filtered: 2 in all, Texas alone
    // when active, Austin alone as a city.
    EXPECT_EQ(h.ok(nobody, "get_tax_jurisdictions", "{}").size(), 2u);
    EXPECT_EQ(h.ok(nobody, "get_tax_jurisdictions", R"({"filter":{"is_active":true}})").size(), 1u);
    EXPECT_EQ(h.ok(nobody, "get_tax_jurisdictions", R"({"filter":{"jurisdiction_type":"city"}})").size(), 1u);
    // Null is refused here, though get_tax_rates accepts it, because this command reads a filter
    // from its arguments.
    EXPECT_EQ(h.err(nobody, "get_tax_jurisdictions", "null").code, "invalid_args");

    const json::Value classes = h.ok(nobody, "get_classes", "{}");
    ASSERT_EQ(classes.size(), 2u);
    // Without this flag the test would pass if Youth were missing, since the loop would skip each
    // row and check nothing.
    bool found_child = false;
    for (const json::Value& c : *classes.array_if()) {
        if (*c.find("name")->string_if() != "Youth") continue;
        found_child = true;
        // The full name is put together from the parent chain; only the short name 'Youth' was
        // inserted.
        EXPECT_EQ(*c.find("full_name")->string_if(), "Programs > Youth");
    }
    EXPECT_TRUE(found_child);
    EXPECT_EQ(h.ok(nobody, "get_classes", R"({"filter":{"parent_id":1}})").size(), 1u);
    EXPECT_EQ(h.err(nobody, "get_classes", R"({"filter":{"parent_id":"x"}})").code, "invalid_args");
}

TEST_F(SharedLookups, DatabaseFailureIsInternal) {
    h.exec("DROP TABLE locations");
    const BoundaryError e = h.err(nobody, "get_locations", "{}");
    EXPECT_EQ(e.code, "internal");
    // Only the start of the message is fixed; the rest is left open.
    EXPECT_EQ(e.message.rfind("Database error: ", 0), 0u) << e.message;
}

TEST_F(SharedLookups, SessionOrderUnreadableRequestsUnknownNamesAndTheMaintenanceGate) {
    // A key given twice makes the whole request unreadable, so the reply carries id 0 and not the
    // 4 that was sent. Column 52 is the colon after the second "a".
    EXPECT_EQ(h.send(nobody, R"({"id":4,"command":"get_locations","args":{"a":1,"a":2}})"),
              R"({"id":0,"err":{"code":"invalid_request","message":"That was not a request this host can read: duplicate field `a` at line 1 column 52"}})");
    // The text ends after its eighth character, which is the column reported.
    EXPECT_EQ(h.send(nobody, "{\"id\":1,"),
              R"({"id":0,"err":{"code":"invalid_request","message":"That was not a request this host can read: EOF while parsing a value at line 1 column 8"}})");
    // The next request is served normally.
    EXPECT_EQ(h.call(nobody, "Get_locations", "{}", 5),
              R"({"id":5,"err":{"code":"unknown_command","message":"'Get_locations' is not a command this host understands."}})");
    // Listed but not bound yet (the first such entry, while any is left):
    // answered like an unknown name, before the access check.
    for (const auto& entry : remote_command_registry()) {
        if (entry.handler) continue;
        EXPECT_EQ(h.err(nobody, entry.name, "{}").code, "unknown_command") << entry.name;
        break;
    }

    h.set_maintenance(std::pair{HolderIdentity{false, 9}, std::string("Sam")});
    // Zero rows is the right answer, as this test inserts no locations; what matters is that the
    // call succeeds while Sam holds maintenance.
    EXPECT_EQ(h.ok(nobody, "get_locations", "{}").size(), 0u);  // lookups are not gated
}

}  // namespace
}  // namespace qv::boundary
