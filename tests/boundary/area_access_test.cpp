// Every remote command and every report builder source against every grant
// of its area (none, read, write), through the host's dispatch; the
// dashboard's parts by the grants of their areas.
#include "boundary/area_access.hpp"
#include "boundary/form_choices.hpp"
#include "boundary/report_areas.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "boundary/remote_command_table.hpp"
#include "json/json.hpp"
#include "services/reports/report_catalog.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

enum class Grant { None, Read, Write };

constexpr const char* grant_name(Grant g) { return g == Grant::None ? "none" : g == Grant::Read ? "read" : "write"; }

// Every other area readable and writable; `area` as `g` says.
SessionActor actor_with(Area area, Grant g) {
    AreaSet read = kAllAreas & ~area_bit(area);
    AreaSet write = read;
    if (g != Grant::None) read |= area_bit(area);
    if (g == Grant::Write) write |= area_bit(area);
    return RemoteHarness::user(read, write);
}

std::string no_access(Area a) { return "You don't have access to " + std::string(area_name(a)) + "."; }
std::string read_only(Area a) { return "You can look at " + std::string(area_name(a)) + ", but not change it."; }

TEST(AreaAccess, EveryAreaCommandAgainstEveryGrantOfItsArea) {
    RemoteHarness h;
    std::size_t refused_before_handler = 0;
    std::size_t read_for_forms = 0;
    for (const auto& c : remote_command_registry()) {
        if (c.kind != AccessKind::Read && c.kind != AccessKind::Write) continue;
        for (Grant g : {Grant::None, Grant::Read, Grant::Write}) {
            const SessionActor actor = actor_with(c.area, g);
            const bool passes = g == Grant::Write || (g == Grant::Read && c.kind == AccessKind::Read);
            const auto refused = check_command_access(actor, c);
            EXPECT_EQ(!refused.has_value(), passes) << c.name << " with " << grant_name(g);
            if (passes || !c.handler) continue;
            // A form's choice list is read for the forms of the other areas this
            // actor has (boundary/form_choices.hpp; FormChoices checks what it answers).
            if (choice_reading_areas(actor, c) != kNoAreas) {
                ++read_for_forms;
                continue;
            }
            // A refusal comes from the dispatch, before the handler reads anything.
            const auto e = h.err(actor, c.name, "{}");
            EXPECT_EQ(e.code, "not_permitted") << c.name << " with " << grant_name(g);
            EXPECT_EQ(e.message, g == Grant::None ? no_access(c.area) : read_only(c.area))
                << c.name << " with " << grant_name(g);
            ++refused_before_handler;
        }
    }
    EXPECT_GT(refused_before_handler, 500u);
    EXPECT_EQ(read_for_forms, 9u);
}

TEST(AreaAccess, ChangingWithoutReadingIsRefusedAsNotReadable) {
    const SessionActor writer_only = RemoteHarness::user(kNoAreas, area_bit(Area::Sales));
    EXPECT_FALSE(check_area_access(writer_only, Area::Sales, AreaUse::Change));
    const auto refused = check_area_access(writer_only, Area::Sales, AreaUse::Read);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, no_access(Area::Sales));
    SessionActor local;
    local.is_local = true;
    for (std::size_t i = 0; i < kAreaCount; ++i) EXPECT_TRUE(may_read_area(local, static_cast<Area>(i)));
}

std::string report_args(const reports::ReportDataSource& s) {
    return R"({"query":{"data_source":")" + std::string(s.key) + R"(","columns":[")" + std::string(s.fields[0].key) +
           R"("]}})";
}

TEST(AreaAccess, EveryReportSourceNeedsTheGrantOfItsRows) {
    RemoteHarness h;
    for (const auto& s : reports::report_sources()) {
        const auto area = report_source_area(s.key);
        ASSERT_TRUE(area) << "source " << s.key << " has no area";
        for (Grant g : {Grant::None, Grant::Read, Grant::Write}) {
            // The command's own books grant is held whenever the source is not of books.
            const SessionActor actor = actor_with(*area, g);
            const auto reply = h.reply(actor, "run_custom_report", report_args(s));
            const auto* e = std::get_if<BoundaryError>(&reply.outcome);
            if (g == Grant::None) {
                ASSERT_NE(e, nullptr) << s.key << " answered without a grant";
                EXPECT_EQ(e->code, "not_permitted") << s.key;
                EXPECT_EQ(e->message, no_access(*area)) << s.key;
            } else {
                EXPECT_EQ(e, nullptr) << s.key << " with " << grant_name(g) << ": " << (e ? e->message : "");
            }
        }
    }
    EXPECT_FALSE(report_source_area("Employees"));
    EXPECT_FALSE(report_source_area(""));
}

TEST(AreaAccess, NarrowUserReadsOnlyTheSourcesOfItsAreas) {
    RemoteHarness h;
    const SessionActor narrow = RemoteHarness::user(area_bit(Area::Sales) | area_bit(Area::Books), kNoAreas);
    struct Case {
        const char* source;
        const char* column;
        const char* refusal;  // empty: answered
    };
    const Case cases[] = {
        {"employees", "pay_rate", "You don't have access to payroll."},
        {"payroll", "gross_pay", "You don't have access to payroll."},
        {"bills", "total", "You don't have access to purchasing."},
        {"invoices", "total", ""},
        {"transactions", "debit", ""},
    };
    for (const Case& c : cases) {
        const std::string args =
            std::string(R"({"query":{"data_source":")") + c.source + R"(","columns":[")" + c.column + R"("]}})";
        const auto reply = h.reply(narrow, "run_custom_report", args);
        const auto* e = std::get_if<BoundaryError>(&reply.outcome);
        if (*c.refusal) {
            ASSERT_NE(e, nullptr) << c.source;
            EXPECT_EQ(e->message, c.refusal) << c.source;
        } else {
            EXPECT_TRUE(e == nullptr || e->code != "not_permitted") << c.source << ": " << e->message;
        }
    }
}

TEST(AreaAccess, TheReportBuilderOffersOnlyTheSourcesTheUserMayRead) {
    RemoteHarness h;
    const SessionActor narrow = RemoteHarness::user(area_bit(Area::Sales) | area_bit(Area::Books), kNoAreas);
    std::string keys;
    const auto schema = h.ok(narrow, "get_report_builder_schema");
    ASSERT_TRUE(schema.is_array());
    for (const auto& s : *schema.array_if()) keys += *s.find("key")->string_if() + " ";
    EXPECT_EQ(keys, "transactions invoices time_entries ");
    EXPECT_EQ(h.ok(RemoteHarness::admin(), "get_report_builder_schema").size(), reports::report_sources().size());
}

TEST(AreaAccess, DashboardShowsTheAreasTheUserMayReadAndNamesTheRest) {
    RemoteHarness h;
    const auto admin = RemoteHarness::admin();
    h.ok(admin, "create_vendor", R"({"vendor":{"company_name":"Paper Co","is_active":true}})");
    h.ok(admin, "create_customer",
         R"({"customer":{"company_name":"Beta","shipping_same_as_billing":true,"tax_exempt":false,"is_active":true}})");
    struct Case {
        const char* who;
        AreaSet read;
        const char* withheld;
        int customers, vendors;
    };
    const Case cases[] = {
        {"administrator", kAllAreas, "[]", 1, 1},
        {"sales and books", static_cast<AreaSet>(area_bit(Area::Sales) | area_bit(Area::Books)), R"(["purchasing"])", 1,
         0},
        {"purchasing only", area_bit(Area::Purchasing), R"(["sales","books"])", 0, 1},
        {"nothing", kNoAreas, R"(["sales","purchasing","books"])", 0, 0},
    };
    for (const Case& c : cases) {
        const SessionActor actor = RemoteHarness::user(c.read, kNoAreas);
        const auto data = h.ok(actor, "get_dashboard_data");
        const auto* withheld = data.find("withheld_areas");
        ASSERT_NE(withheld, nullptr) << c.who;
        EXPECT_EQ(json::write(*withheld), c.withheld) << c.who;
        const auto* stats = data.find("stats");
        ASSERT_NE(stats, nullptr) << c.who;
        EXPECT_EQ(json::write(*stats->find("total_customers")), std::to_string(c.customers)) << c.who;
        EXPECT_EQ(json::write(*stats->find("total_vendors")), std::to_string(c.vendors)) << c.who;
        const auto chart = h.ok(actor, "get_dashboard_chart_data");
        EXPECT_EQ(json::write(*chart.find("withheld_areas")), c.withheld) << c.who;
        if (!has_area(c.read, Area::Books)) {
            EXPECT_EQ(json::write(*chart.find("revenue_expenses")), "[]") << c.who;
        }
    }
}

// Every remote command either belongs to an area (its grant checked before
// its handler runs), is the administrator's, or is one of the few any
// signed-in user may call: shared lookups and settings that hold no area's
// rows, the leases and catch-up of the session, and the readers that check
// the area of each row they answer themselves (the dashboard by part,
// attachments by the kind of record, saved reports by their query). A new command that claims no area fails
// here until it is put in an area or said to be one of these.
TEST(AreaAccess, EveryCommandWithoutAnAreaIsOneThatChecksItsRowsOrHoldsNone) {
    const std::set<std::string_view> any_user = {
        // Readers that check each part's or row's area themselves.
        "get_dashboard_data", "get_dashboard_chart_data", "get_attachments", "upload_attachment",
        "download_attachment", "delete_attachment", "get_report_builder_schema", "run_custom_report",
        "list_custom_reports",
        // Saved-report changes, checked by the areas of the report's query.
        "save_custom_report", "update_custom_report", "delete_custom_report", "set_report_dashboard",
        // Shared lookups and settings: no area's rows.
        "get_giving_labels", "get_invoice_labels", "get_efile_mandate_status", "get_class", "get_location",
        "get_classes", "get_locations", "get_currencies", "get_currency", "get_currency_by_code", "get_exchange_rates",
        "get_exchange_rate", "get_exchange_rate_for_date", "convert_currency", "get_tax_jurisdiction",
        "get_tax_jurisdictions", "get_tax_rates", "get_email_settings", "get_payment_settings",
        "get_company_settings", "get_company_settings_version",
        // The session's own.
        "acquire_lease", "renew_lease", "release_lease", "catch_up", "describe",
    };
    std::set<std::string_view> seen;
    for (const auto& c : remote_command_registry()) {
        if (c.kind != AccessKind::AnySignedIn) continue;
        seen.insert(c.name);
        EXPECT_TRUE(any_user.contains(c.name)) << c.name << " answers any signed-in user without an area";
    }
    EXPECT_EQ(seen.size(), any_user.size());

    // With no area at all, the readers that check their own rows answer none of them.
    RemoteHarness h;
    const SessionActor nobody = RemoteHarness::user(kNoAreas, kNoAreas);
    const auto data = h.ok(nobody, "get_dashboard_data");
    EXPECT_EQ(json::write(*data.find("withheld_areas")), R"(["sales","purchasing","books"])");
    for (const char* kind : {"invoice", "bill", "employee", "journal_entry"}) {
        const auto e = h.err(nobody, "get_attachments", std::string(R"({"entity_type":")") + kind + R"(","entity_id":1})");
        EXPECT_EQ(e.code, "not_permitted") << kind << ": " << e.message;
    }
}

}  // namespace
}  // namespace qv::boundary
