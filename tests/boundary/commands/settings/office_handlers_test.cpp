// The office handlers through the remote frame: company settings (the host
// keeps its logo path), invoice labels, the nonprofit chart, the audit log,
// classes and locations.
#include <gtest/gtest.h>

#include <string>

#include "support/remote_harness.hpp"

namespace qv {
namespace {

using boundary::kAllAreas;
using test::RemoteHarness;

// Reads the database directly, so a test can check what was stored and not just what a handler
// replied. A failed query gives -1, which COUNT(*) can't return, so it never passes for an
// expected count such as 1 or 3.
std::int64_t office_count(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto n = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
    return n ? *n : -1;
}

// Wraps the settings as {"settings": ...} through the JSON writer, which takes care of quoting.
// The parameter is a copy, so moving from it leaves the caller's object whole for the next edit
// and call.
std::string settings_args(json::Value settings) {
    json::Value args = json::Value::object();
    args.set("settings", std::move(settings));
    return json::write(args);
}

// One settings object is read by the clerk, then edited and sent again through the whole test, so
// each call also carries the earlier edits. Reading it as the clerk shows that seeing the settings
// needs no administrator.
TEST(OfficeHandlers, CompanySettingsAreAdministratorsOnlyAndKeepTheHostsLogo) {
    RemoteHarness h;
    h.exec("UPDATE company_settings SET logo_path = '/host/logo.png'");
    const auto admin = RemoteHarness::admin("Ann");
    const auto clerk = RemoteHarness::user(kAllAreas, kAllAreas, false, "Bob", 6);
    auto settings = h.ok(clerk, "get_company_settings");
    settings.set("company_name", json::Value("Renamed Co"));
    // This path stays in the object for the later calls too; the host's own path, set by SQL
    // above, must outlast it.
    settings.set("logo_path", json::Value("/client/evil.png"));

    // The administrator sends the same arguments below and succeeds, so the refusal depends on the
    // caller alone.
    const auto refused = h.err(clerk, "update_company_settings", settings_args(settings));
    EXPECT_EQ(refused.code, "not_permitted");
    EXPECT_EQ(refused.message, "Only an administrator can do that.");

    // Counted before the save because a new name and a differing logo path must add no audit row,
    // while the entity_type change further down must add one.
    const auto audits_before = office_count(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'company_settings'");
    const auto stored = h.ok(admin, "update_company_settings", settings_args(settings));
    EXPECT_EQ(*stored.find("company_name")->string_if(), "Renamed Co");
    EXPECT_EQ(*stored.find("logo_path")->string_if(), "/host/logo.png");
    EXPECT_EQ(office_count(h, "SELECT COUNT(*) FROM company_settings WHERE logo_path = '/host/logo.png'"), 1);
    EXPECT_EQ(office_count(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'company_settings'"), audits_before);

    settings.set("entity_type", json::Value("llc"));
    h.ok(admin, "update_company_settings", settings_args(settings));
    // new_values is compared as exact text, so the audit row must hold the changed entity_type and
    // no other field. The user is recorded by name, "Ann", not by number.
    EXPECT_EQ(office_count(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'company_settings' AND "
                              "new_values = '{\"entity_type\":\"llc\"}' AND user_id = 'Ann'"),
              1);
    // Two spaces are not an empty string, so this passes only if a blank name is treated as empty.
    settings.set("company_name", json::Value("  "));
    EXPECT_EQ(h.err(admin, "update_company_settings", settings_args(settings)).message,
              "Company name cannot be empty");
}

TEST(OfficeHandlers, InvoiceLabelsAreSavedTrimmedAndResetByAdministrators) {
    RemoteHarness h;
    const auto admin = RemoteHarness::admin();
    const auto clerk = RemoteHarness::user(kAllAreas, kAllAreas, false, "Bob", 6);
    EXPECT_EQ(h.err(clerk, "update_invoice_labels", R"({"labels":{"title":"BILL"}})").code, "not_permitted");
    const auto saved = h.ok(admin, "update_invoice_labels", R"({"labels":{"title":"  BILL  "}})");
    EXPECT_EQ(*saved.find("title")->string_if(), "BILL");
    EXPECT_EQ(*saved.find("balance_due")->string_if(), "Balance Due");
    EXPECT_EQ(*h.ok(clerk, "get_invoice_labels").find("title")->string_if(), "BILL");
    // The arguments here are an array, not an object, and the reset still succeeds, so it doesn't
    // depend on what is sent with it.
    EXPECT_EQ(*h.ok(admin, "reset_invoice_labels", "[7]").find("title")->string_if(), "INVOICE");
    EXPECT_EQ(h.err(admin, "update_invoice_labels", "{}").message, "missing field `labels`");
}

TEST(OfficeHandlers, NonprofitChartAndTheAuditLog) {
    RemoteHarness h;
    const auto admin = RemoteHarness::admin();
    const auto chart = h.ok(admin, "apply_nonprofit_chart");
    // The five lists must be present as arrays even when nothing falls under them, so a client can
    // walk them without checking for null.
    for (const char* key : {"renamed", "hidden", "added", "classes_added", "left_alone"})
        EXPECT_TRUE(chart.find(key) && chart.find(key)->is_array()) << key << " in " << json::write(chart);
    // Five empty arrays would pass the loop above; this asks that at least one entry was added or
    // renamed.
    EXPECT_GT(chart.find("added")->size() + chart.find("renamed")->size(), 0u);
    const auto log = h.ok(admin, "get_audit_log", R"({"filter":{}})");
    ASSERT_TRUE(log.is_array());
    // The filter sets no limit, so the cap of 500 rows has to come from the host.
    EXPECT_LE(log.size(), 500u);
    const auto classes = h.ok(admin, "get_audit_log", R"({"filter":{"table_name":"classes","limit":2}})");
    EXPECT_LE(classes.size(), 2u);
    // An empty filter object is accepted above, but leaving the filter out is an error.
    EXPECT_EQ(h.err(admin, "get_audit_log", "{}").message, "missing field `filter`");
    EXPECT_EQ(h.err(RemoteHarness::user(kAllAreas, kAllAreas), "get_audit_log", R"({"filter":{}})").code,
              "not_permitted");
}

// Ann is no administrator; her grant to change areas is enough here. Location and class go through
// the same cycle of create, update and delete, and the audit rows are counted at the end.
TEST(OfficeHandlers, ClassesAndLocationsAreChangedStampedAndAudited) {
    RemoteHarness h;
    const auto ann = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 5);
    // The reply to a create is the bare new id. It is asserted to be an unsigned number first,
    // because the next step dereferences it to build later requests.
    const auto created = h.ok(ann, "create_location", R"({"location":{"name":"North","is_active":true}})");
    ASSERT_TRUE(created.unsigned_if()) << json::write(created);
    const auto id = std::to_string(*created.unsigned_if());
    // A user with no areas at all can still read a location.
    EXPECT_EQ(*h.ok(RemoteHarness::user(0, 0), "get_location", R"({"id":)" + id + "}").find("name")->string_if(), "North");
    EXPECT_TRUE(
        h.ok(ann, "update_location", R"({"location":{"id":)" + id + R"(,"name":"North 2","is_active":true}})").is_null());
    // The update replies with null, so the new name and the updated_by stamp are checked in the
    // table itself.
    EXPECT_EQ(office_count(h, "SELECT COUNT(*) FROM locations WHERE name = 'North 2' AND updated_by = 'Ann'"), 1);
    EXPECT_EQ(h.err(ann, "update_location", R"({"location":{"name":"X","is_active":true}})").message,
              "Location ID required");
    EXPECT_EQ(h.err(ann, "get_location", R"({"id":999})").code, "not_found");
    EXPECT_TRUE(h.ok(ann, "delete_location", R"({"id":)" + id + "}").is_null());
    // One row each for create, update and delete makes 3. The rows are still found by record_id
    // after the location is deleted.
    EXPECT_EQ(office_count(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'locations' AND record_id = " + id +
                                  " AND user_id = 'Ann'"),
              3);

    const auto cls = h.ok(ann, "create_class", R"({"class":{"name":"Programs","is_active":true}})");
    const auto cid = std::to_string(*cls.unsigned_if());
    EXPECT_TRUE(h.ok(ann, "update_class", R"({"class":{"id":)" + cid + R"(,"name":"Programs 2","is_active":true}})")
                    .is_null());
    // The class is sent with its own id as parent_id, the shortest possible loop in the class
    // tree.
    EXPECT_EQ(h.err(ann, "update_class",
                    R"({"class":{"id":)" + cid + R"(,"parent_id":)" + cid + R"(,"name":"P","is_active":true}})")
                  .message,
              "Class cannot be its own parent");
    // The first argument grants reading and the second changing, so this user reads all areas but
    // changes none. The message is therefore the read-only one, not the one for having no access.
    EXPECT_EQ(h.err(RemoteHarness::user(kAllAreas, 0), "delete_class", R"({"id":)" + cid + "}").message,
              "You can look at books, but not change it.");
    EXPECT_TRUE(h.ok(ann, "delete_class", R"({"id":)" + cid + "}").is_null());
    // Both refusals above named this same class, so a count of 3 also shows that a refused change
    // leaves no audit row.
    EXPECT_EQ(office_count(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'classes' AND record_id = " + cid +
                                  " AND user_id = 'Ann'"),
              3);
}

}  // namespace
}  // namespace qv
