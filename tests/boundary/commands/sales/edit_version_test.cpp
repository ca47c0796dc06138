// A save over the LAN names the row version its form read. A first user's
// hold lapses while their machine sleeps; a second user opens the record,
// saves and leaves; the first user's save, made on the old read, is refused
// "stale" in words and the second user's change stays.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "boundary/leases.hpp"
#include "support/remote_harness.hpp"

namespace qv {
namespace {

using boundary::kAllAreas;
using test::RemoteHarness;

std::string stored_text(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    return g->query_row(sql, [](db::Stmt& st) { return st.get_text(0); }).value_or("?");
}

std::string version_of(const json::Value& record) {
    const json::Value* v = record.find("row_version");
    return v == nullptr ? "absent" : json::write(*v);
}

struct EditedRecord {
    const char* table;
    const char* get;
    const char* update;
    // The update's arguments: the record's fields with `change`, then the version.
    std::string (*args)(const std::string& change, const std::string& version);
    const char* changed_sql;  // the field the second user's save changed, as stored
    const char* second_value;
};

const std::string kInvoiceBody =
    R"("customer_id":1,"invoice_date":"2026-03-02","due_date":"2026-04-01","status":"draft","invoice_number":"INV-1000",)";

const EditedRecord kRecords[] = {
    {"customers", "get_customer", "update_customer",
     [](const std::string& change, const std::string& version) {
         return R"({"customer":{"id":1,"company_name":"Acme",)" + change +
                R"("shipping_same_as_billing":true,"tax_exempt":false,"is_active":true},"expected_row_version":)" +
                version + "}";
     },
     "SELECT email FROM customers WHERE id = 1", "new@example.com"},
    {"invoices", "get_invoice", "update_invoice",
     [](const std::string& change, const std::string& version) {
         return R"({"invoice":{"id":1,)" + kInvoiceBody + R"("line_items":[{"description":"W","quantity":1,)" +
                change + R"(}]},"expected_row_version":)" + version + "}";
     },
     "SELECT printf('%.2f', unit_price) FROM invoice_line_items WHERE invoice_id = 1", "95.00"},
    {"vendors", "get_vendor", "update_vendor",
     [](const std::string& change, const std::string& version) {
         return R"({"vendor":{"id":1,"company_name":"Paper Co",)" + change + R"("is_active":true},"expected_row_version":)" +
                version + "}";
     },
     "SELECT email FROM vendors WHERE id = 1", "new@example.com"},
};

TEST(EditVersion, ASaveAfterTheHoldLapsedAndAnotherSaveIsRefusedStale) {
    const auto ann = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 6);
    const auto bob = RemoteHarness::user(kAllAreas, kAllAreas, false, "Bob", 7);
    for (const EditedRecord& r : kRecords) {
        SCOPED_TRACE(r.table);
        RemoteHarness h;
        h.exec("INSERT INTO customers (company_name, email) VALUES ('Acme', 'old@example.com')");
        h.exec("INSERT INTO vendors (company_name, email, is_active) VALUES ('Paper Co', 'old@example.com', 1)");
        if (std::string(r.table) == "invoices") {
            h.ok(ann, "create_invoice", R"({"invoice":{)" + kInvoiceBody +
                                            R"("line_items":[{"description":"W","quantity":1,"unit_price":80}]}})");
        }
        auto now = boundary::LeaseClock::now();
        boundary::leases(h.db()).set_clock([&now] { return now; });

        // Ann opens the record for editing: the reply gives its version.
        h.ok(ann, "acquire_lease", std::string(R"({"table":")") + r.table + R"(","id":1})");
        const std::string ann_read = version_of(h.ok(ann, r.get, R"({"id":1})"));
        ASSERT_NE(ann_read, "absent");
        ASSERT_NE(ann_read, "null");

        // Her machine sleeps past the hold; Bob opens, saves and leaves.
        now += boundary::kLeaseTtl + std::chrono::seconds(5);
        h.ok(bob, "acquire_lease", std::string(R"({"table":")") + r.table + R"(","id":1})");
        const std::string bob_read = version_of(h.ok(bob, r.get, R"({"id":1})"));
        EXPECT_EQ(bob_read, ann_read);
        const bool invoice = std::string(r.table) == "invoices";
        const std::string bob_change = invoice ? R"("unit_price":95)" : R"("email":"new@example.com",)";
        h.ok(bob, r.update, r.args(bob_change, bob_read));
        h.ok(bob, "release_lease", std::string(R"({"table":")") + r.table + R"(","id":1})");
        EXPECT_NE(version_of(h.ok(bob, r.get, R"({"id":1})")), bob_read);

        // Ann's save on her old read is refused in words; Bob's change stays.
        const std::string ann_change = invoice ? R"("unit_price":80)" : R"("phone":"555-0100",)";
        const auto refused = h.err(ann, r.update, r.args(ann_change, ann_read));
        EXPECT_EQ(refused.code, "stale");
        EXPECT_EQ(refused.message,
                  "This record changed while you were editing \xE2\x80\x94 someone else saved it first. Reload to see "
                  "the latest before saving again.");
        EXPECT_EQ(stored_text(h, r.changed_sql), r.second_value);
    }
}

}  // namespace
}  // namespace qv
