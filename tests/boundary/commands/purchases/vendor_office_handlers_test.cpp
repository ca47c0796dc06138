// The host's vendor prepayment, subcontractor summary and e-file mandate
// commands through the remote frame: bookkeeping, the lease on the credit,
// and the mandate's own rights check.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

// Records a vendor prepayment, tries to void it while another user holds the lease on the
// resulting credit, and then asks for the two read-only answers, the subcontractor summary and the
// e-file status. The credit's id from the first reply links the later lease, void and SQL checks,
// so those steps cannot be reordered. The helper here reads one value as text under the connection
// lock, gives NULL for a null, and on a failed query marks the test failed and returns an empty
// string.
std::string vendor_office_text(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto v = g->query_row(sql, [](const db::Stmt& st) -> DbResult<std::string> {
        return st.is_null(0) ? std::string("NULL") : st.get_text(0);
    });
    EXPECT_TRUE(v) << sql;
    return v ? *v : std::string();
}

// Purchasing alone, to view and to change, is enough for the prepayment commands used here.
const SessionActor kBuyerAnn =
    RemoteHarness::user(area_bit(Area::Purchasing), area_bit(Area::Purchasing), false, "Ann", 5);
const SessionActor kBuyerBob =
    RemoteHarness::user(area_bit(Area::Purchasing), area_bit(Area::Purchasing), false, "Bob", 6);

TEST(VendorOfficeHandlers, PrepaymentIsStampedAndItsVoidWaitsForTheLease) {
    RemoteHarness h;
    // The bank account needs a ledger account behind it, looked up by number because its row id is
    // not fixed. Vendor 1 must exist before the prepayment can name it.
    h.exec("INSERT INTO bank_accounts (id, name, account_type, ledger_account_id) VALUES "
           "(1, 'Checking', 'checking', (SELECT id FROM accounts WHERE account_number = '1010'));"
           "INSERT INTO vendors (id, company_name) VALUES (1, 'Mill')");
    const auto id = h.ok(kBuyerAnn, "record_vendor_prepayment",
                         R"({"prepayment":{"vendor_id":1,"date":"2026-03-03","amount":12.5,"bank_account_id":1}})");
    ASSERT_TRUE(id.unsigned_if()) << json::write(id);
    const std::string cid = std::to_string(*id.unsigned_if());
    EXPECT_EQ(vendor_office_text(h, "SELECT created_by || '/' || updated_by FROM vendor_credits WHERE id = " + cid),
              "Ann/Ann");
    // Joining the count and the user gives one text to compare: 1:Ann means exactly one insert
    // row, and that row is hers.
    EXPECT_EQ(vendor_office_text(h, "SELECT COUNT(*) || ':' || MAX(user_id) FROM audit_log WHERE table_name = "
                                    "'vendor_credits' AND action = 'INSERT' AND record_id = " + cid),
              "1:Ann");
    EXPECT_EQ(h.err(kBuyerAnn, "record_vendor_prepayment", "{}").message, "missing field `prepayment`");

    // This uses the raw reply text, so success is read from the presence of an "ok" key.
    ASSERT_NE(h.call(kBuyerBob, "acquire_lease", R"({"table":"vendor_credits","id":)" + cid + "}").find("\"ok\""),
              std::string::npos);
    EXPECT_EQ(h.err(kBuyerAnn, "void_vendor_prepayment", R"({"credit_id":)" + cid + "}").code, "record_busy");
    // The refused void must not have touched the stamp. If it had written anything, the later
    // change to Bob would prove less.
    EXPECT_EQ(vendor_office_text(h, "SELECT updated_by FROM vendor_credits WHERE id = " + cid), "Ann");
    // A lease does not block its own holder, so Bob can void while he still has it.
    EXPECT_TRUE(h.ok(kBuyerBob, "void_vendor_prepayment", R"({"credit_id":)" + cid + "}").is_null());
    EXPECT_EQ(vendor_office_text(h, "SELECT updated_by FROM vendor_credits WHERE id = " + cid), "Bob");

    const auto summary = h.ok(kBuyerAnn, "get_subcontractor_summary");
    EXPECT_EQ(summary.kind(), json::Value::array().kind());
    EXPECT_EQ(json::write(h.ok(kBuyerAnn, "get_subcontractor_summary", R"({"year":2026})")), json::write(summary));
    EXPECT_EQ(h.err(RemoteHarness::user(area_bit(Area::Sales), area_bit(Area::Sales)), "get_subcontractor_summary")
                  .code,
              "not_permitted");
}

TEST(VendorOfficeHandlers, EfileMandateNeedsPayrollOrPurchasing) {
    RemoteHarness h;
    // Being able to view either area is enough, and no right to change is needed. The
    // administrator flag does not stand in for an area here.
    const struct {
        SessionActor who;
        bool passes;
    } cases[] = {
        {RemoteHarness::user(area_bit(Area::Sales), area_bit(Area::Sales)), false},
        {RemoteHarness::user(kNoAreas, kNoAreas, true), false},  // the administrator flag alone
        {RemoteHarness::user(area_bit(Area::Purchasing), kNoAreas), true},
        {RemoteHarness::user(area_bit(Area::Payroll), kNoAreas), true},
    };
    for (const auto& c : cases) {
        // Takes the reply unjudged, because the same loop expects a value in some cases and an
        // error in others.
        const auto r = h.reply(c.who, "get_efile_mandate_status", R"({"tax_year":2026})");
        if (c.passes) {
            const auto* v = std::get_if<json::Value>(&r.outcome);
            ASSERT_NE(v, nullptr);
            // No forms are on file, so the total of 0 stays under the threshold of 10 and nothing
            // is mandated.
            EXPECT_EQ(json::write(*v),
                      R"({"form1099_count":0,"mandate_threshold":10,"mandated":false,"tax_year":2026,"total":0,"w2_count":0})");
        } else {
            const auto* e = std::get_if<BoundaryError>(&r.outcome);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->code, "not_permitted");
            EXPECT_EQ(e->message, "You don't have access to Payroll or Purchasing.");
        }
    }
    EXPECT_EQ(h.err(RemoteHarness::user(area_bit(Area::Payroll), kNoAreas), "get_efile_mandate_status", "{}").message,
              "missing field `tax_year`");
}

}  // namespace
}  // namespace qv::boundary
