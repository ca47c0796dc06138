// Every door that saves a tax rate (the window's commands and the LAN host's)
// leaves it reporting to a jurisdiction by the one rule: the one given; none
// given while the company has an active one is refused in words (which one
// files the tax is the user's choice); with none, one is made for the rate.
// Clearing it is refused in words, and a failed save makes no jurisdiction. The import
// paths (IIF, qbXML, CSV and list imports) only look rates up and make none.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "support/dispatch_call.hpp"
#include "support/lan_words.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

struct RateDoorReply {
    bool ok = false;
    std::string body;  // the result as JSON, or the refusal's text
};

class TaxRateDoors : public ::testing::Test {
public:
    void SetUp() override { state.database = h.shared(); }

    RemoteHarness h;
    lib::AppState state;
    const SessionActor ann = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 5);

    RateDoorReply desktop(const std::string& command, const std::string& args) {
        auto r = test::dispatch_and_wait(state, command, args);
        return {r.ok, r.body};
    }
    RateDoorReply lan(const std::string& command, const std::string& args) {
        auto r = h.reply(ann, command, args);
        if (const auto* e = std::get_if<BoundaryError>(&r.outcome)) return {false, test::window_words(e->code, e->message)};
        return {true, json::write(std::get<json::Value>(r.outcome))};
    }
    std::string text(const std::string& sql) {
        auto g = db::lock_connection(h.db());
        auto v = g->query_row(sql, [](const db::Stmt& st) -> DbResult<std::string> {
            return st.is_null(0) ? std::string("NULL") : st.get_text(0);
        });
        EXPECT_TRUE(v) << sql;
        return v ? *v : std::string();
    }
    // "name:jurisdiction name" of every rate, by rate name.
    std::string rates() {
        return text("SELECT COALESCE(GROUP_CONCAT(x, ','), '') FROM (SELECT r.name || ':' || COALESCE(j.name, 'none') "
                    "AS x FROM tax_rates r LEFT JOIN tax_jurisdictions j ON j.id = r.jurisdiction_id ORDER BY r.name)");
    }
    std::string jurisdictions() {
        return text("SELECT COALESCE(GROUP_CONCAT(x, ','), '') FROM (SELECT name || '/' || jurisdiction_type || '/' || "
                    "printf('%.2f', tax_rate) || '/' || is_active || '/' || filing_frequency AS x "
                    "FROM tax_jurisdictions ORDER BY id)");
    }
};

using RateDoor = std::function<RateDoorReply(TaxRateDoors&, const std::string&, const std::string&)>;
struct NamedRateDoor {
    const char* name;
    RateDoor call;
};
const NamedRateDoor kRateDoors[] = {
    {"desktop", [](TaxRateDoors& t, const std::string& c, const std::string& a) { return t.desktop(c, a); }},
    {"LAN", [](TaxRateDoors& t, const std::string& c, const std::string& a) { return t.lan(c, a); }},
};

TEST_F(TaxRateDoors, EverySavedRateReportsToAJurisdiction) {
    struct Case {
        const char* name;
        const char* places;    // fixture jurisdictions (SQL values), or ""
        const char* rate;      // the `rate` argument of create_tax_rate
        const char* rates;     // rates() after the save
        const char* made;      // jurisdictions() after the save
        const char* refusal = "";  // the refusal, or "" when saved
    } const cases[] = {
        {"none yet: one is made, named after the rate", "", R"({"name":"  Bakery Tax ","rate":8.25})",
         "  Bakery Tax :Bakery Tax", "Bakery Tax/state/8.25/1/monthly"},
        {"several active ones: none is picked for the user", "('Alpha', 1, 0), ('Zed', 2, 1), ('Mid', 3, 1)",
         R"({"name":"City","rate":2})", "", "Alpha/state/1.00/0/monthly,Zed/state/2.00/1/monthly,Mid/state/3.00/1/monthly",
         "Validation error: Choose the tax jurisdiction this rate belongs to."},
        {"one active one: still the user's to choose", "('Texas', 6.25, 1)", R"({"name":"Only","rate":5})", "",
         "Texas/state/6.25/1/monthly", "Validation error: Choose the tax jurisdiction this rate belongs to."},
        {"the one given, even when inactive", "('Alpha', 1, 0), ('Zed', 2, 1)",
         R"({"name":"Old","rate":1,"jurisdiction_id":1})", "Old:Alpha",
         "Alpha/state/1.00/0/monthly,Zed/state/2.00/1/monthly"},
        {"only inactive ones: one is made", "('Alpha', 1, 0)", R"({"name":"New","rate":4.5,"jurisdiction_id":null})",
         "New:New", "Alpha/state/1.00/0/monthly,New/state/4.50/1/monthly"},
    };
    for (const auto& door : kRateDoors) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(door.name) + ": " + c.name);
            h.exec("DELETE FROM tax_rates; DELETE FROM tax_jurisdictions; DELETE FROM sqlite_sequence WHERE name = "
                   "'tax_jurisdictions';");
            if (*c.places)
                h.exec(std::string("INSERT INTO tax_jurisdictions (name, tax_rate, is_active) VALUES ") + c.places);
            const RateDoorReply r = door.call(*this, "create_tax_rate", std::string(R"({"rate":)") + c.rate + "}");
            EXPECT_EQ(r.ok, !*c.refusal) << r.body;
            if (*c.refusal) {
                EXPECT_EQ(r.body, c.refusal);
            }
            EXPECT_EQ(rates(), c.rates);
            EXPECT_EQ(jurisdictions(), c.made);
        }
    }
}

// Old books hold rates that report nowhere: saving one (from the Edit dialog
// or a peer) gives it a jurisdiction by the same rule, and its past sales go
// with it; a rate that reports somewhere cannot be cleared.
TEST_F(TaxRateDoors, AnUpdateSettlesAnOldRateAndRefusesToClearOne) {
    for (const auto& door : kRateDoors) {
        SCOPED_TRACE(door.name);
        h.exec("DELETE FROM tax_rates; DELETE FROM tax_jurisdictions; DELETE FROM sqlite_sequence WHERE name IN "
               "('tax_jurisdictions', 'tax_rates');"
               "INSERT INTO tax_rates (id, name, rate, jurisdiction_id) VALUES (1, 'Loose', 4.5, NULL)");
        RateDoorReply r = door.call(*this, "update_tax_rate", R"({"rate":{"id":1,"name":"Loose","rate":4.5}})");
        ASSERT_TRUE(r.ok) << r.body;
        EXPECT_EQ(rates(), "Loose:Loose");
        EXPECT_EQ(jurisdictions(), "Loose/state/4.50/1/monthly");

        const std::string before = text("SELECT row_version FROM tax_rates WHERE id = 1");
        for (const char* cleared : {R"({"rate":{"id":1,"name":"Loose","rate":4.5}})",
                                    R"({"rate":{"id":1,"name":"Loose","rate":5,"jurisdiction_id":null}})"}) {
            r = door.call(*this, "update_tax_rate", cleared);
            EXPECT_FALSE(r.ok) << cleared;
            EXPECT_EQ(r.body,
                      "Validation error: A tax rate reports its tax to a jurisdiction, so its jurisdiction can be "
                      "changed but not cleared. Choose the jurisdiction its tax is filed to, then save again.")
                << cleared;
        }
        EXPECT_EQ(text("SELECT row_version || '/' || rate FROM tax_rates WHERE id = 1"), before + "/4.5");

        r = door.call(*this, "update_tax_rate", R"({"rate":{"id":1,"name":"Loose","rate":4.5,"jurisdiction_id":99}})");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.body, "Not found: Tax jurisdiction 99 not found");
        EXPECT_EQ(rates(), "Loose:Loose");
    }
}

// A save that fails leaves no jurisdiction behind: the rule runs in the
// save's transaction.
TEST_F(TaxRateDoors, AFailedSaveMakesNoJurisdiction) {
    h.exec("CREATE TRIGGER refuse_rates BEFORE INSERT ON tax_rates WHEN NEW.name = 'Blocked' "
           "BEGIN SELECT RAISE(ABORT, 'blocked'); END;");
    for (const auto& door : kRateDoors) {
        SCOPED_TRACE(door.name);
        for (const char* rate : {R"({"name":"Blocked","rate":5})", R"({"name":" ","rate":5})",
                                 R"({"name":"Big","rate":101})", R"({"name":"Lost","rate":5,"jurisdiction_id":42})"}) {
            const RateDoorReply r = door.call(*this, "create_tax_rate", std::string(R"({"rate":)") + rate + "}");
            EXPECT_FALSE(r.ok) << rate;
        }
        EXPECT_EQ(jurisdictions(), "");
        EXPECT_EQ(rates(), "");
    }
}

// The LAN host announces and stamps the jurisdiction it made, as it does the
// rate.
TEST_F(TaxRateDoors, TheHostStampsTheJurisdictionItMade) {
    ASSERT_TRUE(lan("create_tax_rate", R"({"rate":{"name":"County","rate":1.5}})").ok);
    EXPECT_EQ(text("SELECT created_by FROM tax_jurisdictions WHERE name = 'County'"), "Ann");
    EXPECT_EQ(text("SELECT created_by FROM tax_rates WHERE name = 'County'"), "Ann");
}

// A jurisdiction that active rates report to is not deleted from under them;
// once they report elsewhere (or are retired) it is.
TEST_F(TaxRateDoors, AJurisdictionInUseIsNotDeleted) {
    h.exec("INSERT INTO tax_jurisdictions (id, name, tax_rate) VALUES (1, 'State', 6), (2, 'County', 1);"
           "INSERT INTO tax_rates (id, name, rate, jurisdiction_id) VALUES (1, 'State', 6, 1), (2, 'Metro', 7, 1), "
           "(3, 'Retired', 5, 1);"
           "UPDATE tax_rates SET is_active = 0 WHERE id = 3");
    for (const auto& door : kRateDoors) {
        SCOPED_TRACE(door.name);
        const RateDoorReply r = door.call(*this, "delete_tax_jurisdiction", R"({"id":1})");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.body,
                  "Validation error: Cannot delete jurisdiction: the tax rates \"Metro\", \"State\" report to it, and "
                  "their tax would then be in no return. Give them another jurisdiction under Settings \xE2\x86\x92 "
                  "Tax Rates first, or deactivate this one instead.");
        EXPECT_EQ(rates(), "Metro:State,Retired:State,State:State");
    }
    ASSERT_TRUE(desktop("update_tax_rate", R"({"rate":{"id":1,"name":"State","rate":6,"jurisdiction_id":2}})").ok);
    ASSERT_TRUE(lan("update_tax_rate", R"({"rate":{"id":2,"name":"Metro","rate":7,"jurisdiction_id":2}})").ok);
    const RateDoorReply gone = lan("delete_tax_jurisdiction", R"({"id":1})");
    ASSERT_TRUE(gone.ok) << gone.body;
    EXPECT_EQ(rates(), "Metro:County,Retired:none,State:County");
}

}  // namespace
}  // namespace qv::boundary
