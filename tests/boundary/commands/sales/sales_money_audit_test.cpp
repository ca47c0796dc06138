// Every remote sales command that moves money leaves an audit row naming the
// remote user, the landed receivables handlers included; a desktop change
// afterwards leaves the remote author stamp as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/sales/customer.hpp"
#include "services/sales/customers.hpp"
#include "support/remote_harness.hpp"

namespace qv {
namespace {

using boundary::kAllAreas;
using test::RemoteHarness;

// Counts rows over the harness database, so that the tests can run a remote command and then read
// what it left in audit_log or customers. One test plays an ordered script of commands as a single
// remote user and compares the count around each step. The other creates a customer remotely,
// changes it by direct service calls and checks the stamps. A failed query yields -1, which
// matches neither exact total expected below, 0 or 1.
std::int64_t sales_audit_count(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto n = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
    return n ? *n : -1;
}

struct MoneyStep {
    const char* command;
    const char* args;
};

// The steps share one database and run in order, because later arguments name ids that earlier
// steps produced. Invoice 1 must exist before a payment or credit can touch it, and voiding it
// comes last.
TEST(SalesMoneyAudit, EachMoneyMovingCommandLeavesAnAuditRowNamingTheRemoteUser) {
    RemoteHarness h;
    const auto clerk = RemoteHarness::user(kAllAreas, kAllAreas, false, "Cler K", 5);
    h.exec("INSERT INTO customers (company_name) VALUES ('Acme')");
    // The credit ids follow from the order of the steps: CC-1 becomes credit 1, the write-off is
    // itself stored as credit 2, and CC-3 becomes credit 3. Of CC-1's 30, the steps use 10, 5 and
    // 5, so 10 is left. Inserting another credit step would shift the ids used after it.
    const std::vector<MoneyStep> steps = {
        {"create_invoice", R"({"invoice":{"invoice_number":"","customer_id":1,"invoice_date":"2026-03-02","due_date":"2099-04-01","status":"sent","line_items":[{"description":"W","quantity":1,"unit_price":100}]}})"},
        {"record_payment", R"({"payment":{"invoice_id":1,"payment_date":"2026-03-10","amount":10}})"},
        {"delete_payment", R"({"payment_id":1})"},
        {"receive_customer_payment", R"({"payment":{"customer_id":1,"payment_date":"2026-03-10","amount":20,"applications":[{"invoice_id":1,"amount":20}]}})"},
        {"record_returned_check", R"({"request":{"source_type":"received_payment","source_id":1,"return_date":"2026-03-20"}})"},
        {"undo_returned_check", R"({"source_type":"received_payment","source_id":1})"},
        {"delete_received_payment", R"({"id":1})"},
        {"issue_customer_credit", R"({"credit":{"credit_number":"CC-1","customer_id":1,"credit_date":"2026-03-05","amount":30}})"},
        {"apply_customer_credit", R"({"credit_id":1,"invoice_id":1,"amount":10})"},
        {"apply_customer_credits", R"({"customer_id":1,"uses":[{"credit_id":1,"invoice_id":1,"amount":5}]})"},
        {"refund_customer_credit", R"({"refund":{"credit_id":1,"amount":5,"refund_date":"2026-03-12"}})"},
        {"write_off_invoice", R"({"request":{"invoice_id":1,"write_off_date":"2026-03-20","amount":5}})"},
        {"reverse_write_off", R"({"credit_id":2})"},
        {"issue_customer_credit", R"({"credit":{"credit_number":"CC-3","customer_id":1,"credit_date":"2026-03-05","amount":7}})"},
        {"void_customer_credit", R"({"credit_id":3})"},
        {"void_invoice", R"({"id":1})"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.command);
        const auto before = sales_audit_count(h, "SELECT COUNT(*) FROM audit_log WHERE user_id = 'Cler K'");
        h.ok(clerk, s.command, s.args);
        // Asks for growth rather than exactly one row, so a command may write several audit rows.
        EXPECT_GT(sales_audit_count(h, "SELECT COUNT(*) FROM audit_log WHERE user_id = 'Cler K'"), before);
    }
    // The IS NULL test is needed because NULL <> 'Cler K' is not true in SQL, so a row without a
    // user would otherwise go uncounted.
    EXPECT_EQ(sales_audit_count(h, "SELECT COUNT(*) FROM audit_log WHERE user_id IS NULL OR user_id <> 'Cler K'"), 0);
}

TEST(SalesMoneyAudit, ADesktopChangeLeavesTheRemoteAuthorStampAlone) {
    RemoteHarness h;
    const auto clerk = RemoteHarness::user(kAllAreas, kAllAreas, false, "Cler K", 5);
    const auto id = h.ok(clerk, "create_customer",
                         R"({"customer":{"company_name":"Acme","shipping_same_as_billing":true,"tax_exempt":false,"is_active":true}})");
    ASSERT_TRUE(id.unsigned_if());
    auto stored = sales::load_customer(h.db(), static_cast<std::int64_t>(*id.unsigned_if()));
    ASSERT_TRUE(stored);
    stored->email = "desk@acme.co";
    // Calls the service directly with no session actor, which is what makes this the desktop's
    // change.
    ASSERT_TRUE(sales::change_customer(h.db(), *stored));
    // The email condition proves the change was written, so the stamps are not merely those of an
    // untouched row.
    EXPECT_EQ(sales_audit_count(h, "SELECT COUNT(*) FROM customers WHERE email = 'desk@acme.co' AND created_by = 'Cler K' "
                                   "AND updated_by = 'Cler K'"),
              1);
    // The one row is from the remote create; the desktop change must not add another under the
    // remote name.
    EXPECT_EQ(sales_audit_count(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'customers' AND user_id = 'Cler K'"), 1);
}

}  // namespace
}  // namespace qv
