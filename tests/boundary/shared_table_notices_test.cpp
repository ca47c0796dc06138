// A change one LAN user makes to a table other screens show reaches the other
// users' catch_up: the shared tables (tax jurisdictions and rates, settings,
// classes, locations, currencies) every signed-in user, the tables of one
// area (state and local tax tables) that area's readers.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "boundary/notice_readers.hpp"
#include "json/json.hpp"
#include "support/remote_harness.hpp"
#include "support/settings_args.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

// Ids are spliced as text into the later JSON requests. The parsed number may be held as unsigned
// or signed, so both forms are tried. Any other answer fails the test but still yields "0", which
// keeps the requests well formed.
std::string id_of(const json::Value& v) {
    if (const auto* u = v.unsigned_if()) return std::to_string(*u);
    if (const auto* s = v.signed_if()) return std::to_string(*s);
    ADD_FAILURE() << "not an id: " << json::write(v);
    return "0";
}

// The tables of the row_changed notices the actor's catch_up lists.
std::set<std::string> changed_tables(RemoteHarness& h, const SessionActor& actor) {
    // A set, because a table may be announced more than once: the create and the update of a
    // jurisdiction both name tax_jurisdictions and must count as one entry.
    std::set<std::string> tables;
    // Each reader passes the same "seen" value, so answers can differ only by who asks.
    const auto answer = h.ok(actor, "catch_up", R"({"seen":0})");
    for (const auto& n : *answer.find("notices")->array_if()) {
        if (*n.find("kind")->string_if() == "row_changed") tables.insert(*n.find("table")->string_if());
    }
    return tables;
}

TEST(SharedTableNotices, EveryScreensTableReachesTheOtherClients) {
    RemoteHarness h;
    const SessionActor ann = RemoteHarness::admin("Ann");
    // Sam holds the Sales area and not Payroll, so he must get the six shared tables and neither
    // of the tax tables.
    const SessionActor sam = RemoteHarness::user(area_bit(Area::Sales), area_bit(Area::Sales), false, "Sam", 8);
    // Pia's second mask is kNoAreas and she is still expected to get the payroll tables, so the
    // first mask alone is enough to be told of a change.
    const SessionActor pia = RemoteHarness::user(area_bit(Area::Payroll), kNoAreas, false, "Pia", 9);

    // The id is kept because the update below and both rate calls refer to this jurisdiction.
    const std::string place = id_of(h.ok(ann, "create_tax_jurisdiction",
        R"({"jurisdiction":{"name":"Texas","tax_rate":6.25,"jurisdiction_type":"state","is_active":true,"filing_frequency":"monthly"}})"));
    // The update sends the whole record again with one value changed, 6.25 to 6.5.
    h.ok(ann, "update_tax_jurisdiction", R"({"jurisdiction":{"id":)" + place +
        R"(,"name":"Texas","tax_rate":6.5,"jurisdiction_type":"state","is_active":true,"filing_frequency":"monthly"}})");
    const std::string rate = id_of(h.ok(ann, "create_tax_rate",
        R"({"rate":{"name":"State","rate":6.5,"jurisdiction_id":)" + place + "}}"));
    h.ok(ann, "update_tax_rate", R"({"rate":{"id":)" + rate + R"(,"name":"State","rate":6.75,"jurisdiction_id":)" + place + "}}");
    h.ok(ann, "create_state_tax_table",
         R"({"table":{"state_code":"CA","tax_year":2026,"tax_type":"flat_rate","flat_rate":0.04,)"
         R"("standard_deduction_single":0,"standard_deduction_married":0,"standard_deduction_married_separately":0,)"
         R"("standard_deduction_head_of_household":0,"allowance_value":0,"additional_exemption":0,)"
         R"("minimum_withholding_threshold":0,"is_active":true}})");
    h.ok(ann, "create_local_tax_definition",
         R"({"definition":{"name":"City","tax_type":"graduated","default_rate":0.01,"is_employer_paid":false,"is_active":true,"display_order":1}})");
    // The update takes a whole settings object, so the current one is read first and a single key
    // is replaced in it.
    const auto settings = h.ok(ann, "get_company_settings");
    h.ok(ann, "update_company_settings", test::settings_with(settings, "company_name", json::Value("Harbor Bakery")));
    h.ok(ann, "create_class", R"({"class":{"name":"Retail","is_active":true}})");
    h.ok(ann, "create_location", R"({"location":{"name":"North","is_active":true}})");
    h.ok(ann, "create_currency", R"({"currency":{"code":"GBX","name":"Test pound","symbol":"£","decimal_places":2,"is_active":true}})");

    // The sets are compared for equality, so a table that reaches a reader wrongly fails the test
    // just as a missing one does.
    const std::set<std::string> shared = {"tax_jurisdictions", "tax_rates", "company_settings", "classes", "locations",
                                          "currencies"};
    const std::set<std::string> payroll = {"state_tax_tables", "local_tax_definitions"};
    std::set<std::string> both = shared;
    both.insert(payroll.begin(), payroll.end());

    EXPECT_EQ(changed_tables(h, sam), shared);
    EXPECT_EQ(changed_tables(h, pia), both);
    // Ann made the changes herself, and her own catch_up is expected to list them too.
    EXPECT_EQ(changed_tables(h, ann), both);
}

// Every table a notice is pushed for by a remote write says who reads it:
// none of these is announced to nobody.
TEST(SharedTableNotices, EveryAnnouncedTableHasItsReaders) {
    for (const char* table :
         {"tax_jurisdictions", "tax_rates", "company_settings", "classes", "locations", "currencies", "exchange_rates",
          "state_tax_tables", "local_tax_definitions", "employer_suta_rates", "garnishments", "payroll_items",
          "filings", "sales_tax_filings", "budgets", "time_entries", "mileage_rates", "vehicles", "deposits",
          "payments", "sales_receipts", "bill_payments", "vendor_payments", "saved_reports", "invoices", "bills"}) {
        EXPECT_TRUE(notice_readers(table)) << table;
    }
    // A table without readers gives a false result, and the lookup minds the case of letters:
    // "tax_rates" is found above, "Tax_Rates" is not.
    EXPECT_FALSE(notice_readers("attachments"));
    EXPECT_FALSE(notice_readers("Tax_Rates"));
}

}  // namespace
}  // namespace qv::boundary
