// The host's customer, contact and statement commands through the remote
// frame: one row per frame case on customers, the contact bookkeeping, and
// the statement commands' argument reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundary/leases.hpp"
#include "boundary/news_log.hpp"
#include "boundary/notices.hpp"
#include "support/remote_harness.hpp"

namespace qv {
namespace {

using boundary::kAllAreas;
using test::RemoteHarness;

// Runs customer, contact, search and statement commands through the remote frame and compares
// replies, error codes, stored rows and notices. Each test, and each row of the case table, builds
// its own harness, so ids, versions and leases start afresh. Commands go out as the clerk, while
// Ann serves as the other user who holds a lease or saves next. The counting helper reads the
// database directly under its lock and gives -1 when there is no row, which lets a test check what
// a refused command left behind.
std::int64_t customer_count(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto n = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
    return n ? *n : -1;
}

// Renders the whole news log as JSON text. The sequence number is taken out first, so that tests
// can compare a notice by its content, whatever its place in the log.
std::vector<std::string> customer_notices(RemoteHarness& h) {
    std::vector<std::string> out;
    for (const auto& n : boundary::news_log(h.db()).since(0).after) {
        auto v = boundary::notice_json(n);
        v.erase("seq");
        out.push_back(json::write(v));
    }
    return out;
}

// Both users have the same access and differ in name and number, so a refusal in these tests comes
// from a lease, a version or the arguments, not from missing rights.
const auto kClerk = RemoteHarness::user(kAllAreas, kAllAreas, false, "Cler K", 5);
const auto kAnn = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 6);

// One frame case: the command and its arguments ({v} is the stored customer's
// row version, {v-1} one lower), whether Ann holds customer 1's lease first,
// and the expected code (empty for ok) with the reply or message.
struct CustomerFrameCase {
    const char* name;
    const char* command;
    std::string args;
    bool ann_holds = false;
    const char* code = "";
    std::string expect;  // ok: the reply text; error: the message (empty: not checked)
};

std::string customer_json(const std::string& extra) {
    return R"({"customer":{"id":1,"company_name":"Acme",)" + extra + R"("shipping_same_as_billing":true,"tax_exempt":false,"is_active":true})";
}

TEST(CustomerHandlers, TheFrameOnCustomersCaseByCase) {
    // The order of the checks shows in "update while Ann edits": it sends an old version as well,
    // yet expects record_busy, so the lease is looked at before the version. A successful create
    // answers 2 because Acme already has id 1.
    const std::vector<CustomerFrameCase> cases = {
        {"create answers a bare id", "create_customer", R"({"customer":{"company_name":"Beta","shipping_same_as_billing":true,"tax_exempt":false,"is_active":true}})", false, "", "2"},
        {"all-blank names", "create_customer", R"({"customer":{"company_name":"  ","first_name":" ","last_name":"\t","shipping_same_as_billing":true,"tax_exempt":false,"is_active":true}})", false, "validation", "Customer must have a company name, first name, or last name"},
        {"bad e-mail", "create_customer", R"({"customer":{"company_name":"B","email":"nope","shipping_same_as_billing":true,"tax_exempt":false,"is_active":true}})", false, "validation", "Email is not a valid email address"},
        {"credit limit and terms 0 pass", "create_customer", R"({"customer":{"company_name":"Zed","credit_limit":0,"payment_terms":0,"shipping_same_as_billing":true,"tax_exempt":false,"is_active":true}})", false, "", "2"},
        {"update without a version", "update_customer", customer_json(R"("email":"a@b.co",)") + "}", false, "", "null"},
        {"update one version lower", "update_customer", customer_json("") + R"(,"expected_row_version":{v-1}})", false, "stale", ""},
        {"update while Ann edits", "update_customer", customer_json("") + R"(,"expected_row_version":{v-1}})", true, "record_busy", "Ann is editing this record."},
        {"update without an id", "update_customer", R"({"customer":{"company_name":"Acme","shipping_same_as_billing":true,"tax_exempt":false,"is_active":true}})", false, "validation", "Customer ID required"},
        {"delete while Ann edits", "delete_customer", R"({"id":1})", true, "record_busy", "Ann is editing this record."},
        {"get with a string id", "get_customer", R"({"id":"1"})", false, "invalid_args", ""},
        {"get an unknown id", "get_customer", R"({"id":77})", false, "not_found", "Customer 77 not found"},
        {"list with {}", "list_customers", "{}", false, "", ""},
        {"list with a null filter", "list_customers", R"({"filter":null})", false, "", ""},
        {"list with []", "list_customers", "[]", false, "", ""},
        {"list with two values", "list_customers", "[1,2]", false, "invalid_args", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A harness for each case keeps a stored customer or a held lease from changing the result
        // of the next one.
        RemoteHarness h;
        h.exec("INSERT INTO customers (company_name) VALUES ('Acme')");
        // The version is read from the row, not assumed, so the cases don't depend on the number a
        // new row starts with.
        const auto version = customer_count(h, "SELECT row_version FROM customers WHERE id = 1");
        std::string args = c.args;
        // Five is the length of the mark itself. With a stored version of 1 the argument becomes
        // 0, which is an older version than the row has.
        if (auto at = args.find("{v-1}"); at != std::string::npos) args.replace(at, 5, std::to_string(version - 1));
        if (c.ann_holds) h.ok(kAnn, "acquire_lease", R"({"table":"customers","id":1})");
        auto reply = h.reply(kClerk, c.command, args);
        // Null here means the command succeeded. The pointer looks into `reply`, so it may be used
        // only while `reply` lives.
        const auto* e = std::get_if<boundary::BoundaryError>(&reply.outcome);
        if (std::string(c.code).empty()) {
            // The streamed text is evaluated only when the assertion fails, and then `e` is not
            // null, so reading its code and message is sound.
            ASSERT_EQ(e, nullptr) << e->code << ": " << e->message;
            const auto& v = std::get<json::Value>(reply.outcome);
            if (!c.expect.empty()) {
                EXPECT_EQ(json::write(v), c.expect);
            }
            // The accepted list cases give no expected text, so this size check is what proves
            // that {}, a null filter and [] each list the one customer.
            if (std::string(c.command) == "list_customers") {
                EXPECT_EQ(v.size(), 1u);
            }
        } else {
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->code, c.code);
            if (!c.expect.empty()) {
                EXPECT_EQ(e->message, c.expect);
            }
            if (e->code == "stale") {
                // The details carry the version now stored, not the one that was sent, along with
                // the record's id and table. The text is compared whole, so an added or missing
                // field fails too.
                EXPECT_EQ(json::write(*e->details), R"({"id":1,"row_version":)" + std::to_string(version) +
                                                        R"(,"table":"customers"})");
            }
        }
        // A refused create stores nothing; a refused delete deletes nothing.
        const bool stored_new = std::string(c.command) == "create_customer" && !e;
        // Only a create that succeeded makes the count 2. Every other case must leave Acme alone
        // in the table, the refused delete included.
        EXPECT_EQ(customer_count(h, "SELECT COUNT(*) FROM customers"), stored_new ? 2 : 1);
    }
}

// The host's customer search: with `owing` the retired customers who still
// owe something come too, marked as retired; without it the active alone.
TEST(CustomerHandlers, TheSearchOffersRetiredCustomersWhoOweOnlyWhenAsked) {
    RemoteHarness h;
    // Ids follow the insert order: 1 is active, 2 is retired with 40 open, 3 is retired with a
    // paid invoice and a balance of 0. Customer 3 must not turn up in any reply, since being
    // retired with old invoices is not enough.
    h.exec("INSERT INTO customers (company_name, is_active) VALUES ('Hale Active', 1), ('Hale Owing', 0), "
           "('Hale Settled', 0);"
           "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, subtotal, total, "
           "balance_due) VALUES ('H-1', 2, '2026-01-05', '2026-02-04', 'sent', 40, 40, 40), "
           "('H-2', 3, '2026-01-05', '2026-02-04', 'paid', 40, 40, 0)");
    const std::string active = R"({"id":1,"is_active":true,"name":"Hale Active"})";
    const struct {
        const char* args;
        std::string reply;
    } cases[] = {
        {R"({"text":"hale","owing":true})", "[" + active + R"(,{"id":2,"is_active":false,"name":"Hale Owing"}])"},
        {R"({"text":"hale"})", "[" + active + "]"},
        {R"({"text":"hale","owing":false})", "[" + active + "]"},
    };
    // The comparison is on the full reply text, so it fixes the order of the rows and their fields
    // as well as who is listed. Leaving `owing` out and sending false must give the same answer.
    for (const auto& c : cases) EXPECT_EQ(json::write(h.ok(kClerk, "search_customers", c.args)), c.reply) << c.args;
}

TEST(CustomerHandlers, AnUpdateIsStampedAuditedAndFreesTheWritersLeases) {
    RemoteHarness h;
    h.exec("INSERT INTO customers (company_name) VALUES ('Acme')");
    // The clerk takes the lease first so that the update has one to free; the notice and the lease
    // check below depend on it.
    h.ok(kClerk, "acquire_lease", R"({"table":"customers","id":1})");
    EXPECT_TRUE(h.ok(kClerk, "update_customer", customer_json(R"("email":"a@b.co",)") + "}").is_null());
    EXPECT_EQ(customer_count(h, "SELECT COUNT(*) FROM customers WHERE updated_by = 'Cler K' AND email = 'a@b.co'"), 1);
    // Exactly one row: a save that logged itself twice would fail here as surely as one that
    // logged nothing.
    EXPECT_EQ(customer_count(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'customers' AND action = 'UPDATE' "
                                "AND user_id = 'Cler K'"),
              1);
    const auto notices = customer_notices(h);
    ASSERT_GE(notices.size(), 2u);
    // The freed notice has to come last. At least one other notice precedes it, so the lease is
    // announced as free only after earlier news of the save.
    EXPECT_EQ(notices.back(), R"({"by":"Cler K","id":1,"kind":"record_freed","table":"customers"})");
    // Asked on Ann's behalf, the lease table must name no other holder.
    EXPECT_EQ(boundary::leases(h.db()).held_by_other("customers", 1, boundary::identity_of(kAnn)), std::nullopt);
    // Ann's next update is not refused by the clerk's old lease.
    EXPECT_TRUE(h.ok(kAnn, "update_customer", customer_json("") + "}").is_null());
}

TEST(CustomerHandlers, ContactsAreStampedAndAnnounceTheirCustomerOnly) {
    RemoteHarness h;
    h.exec("INSERT INTO customers (company_name) VALUES ('Acme')");
    const auto none = h.err(kClerk, "create_customer_contact", R"({"contact":{"name":"Sam","is_primary":false}})");
    EXPECT_EQ(none.code, "validation");
    EXPECT_EQ(none.message, "A contact needs a customer");
    // A refused contact must not announce anything, and the log is still empty because the
    // fixture's SQL adds no notice.
    EXPECT_TRUE(customer_notices(h).empty());

    auto id = h.ok(kClerk, "create_customer_contact", R"({"contact":{"customer_id":1,"name":"Sam","is_primary":true}})");
    ASSERT_TRUE(id.unsigned_if());
    // The notice names the customer's table and id, not the contact's. Comparing the whole list
    // also shows that no second notice went out.
    EXPECT_EQ(customer_notices(h), std::vector<std::string>{R"({"by":"Cler K","id":1,"kind":"row_changed","table":"customers"})"});
    EXPECT_EQ(customer_count(h, "SELECT COUNT(*) FROM customer_contacts WHERE created_by = 'Cler K' AND updated_by = 'Cler K'"), 1);
    EXPECT_EQ(customer_count(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'customer_contacts' AND "
                                "action = 'INSERT' AND user_id = 'Cler K' AND instr(new_values, '\"name\":\"Sam\"') > 0"),
              1);
    // Counting without a filter proves that the contact's own row is the only one: its customer
    // gets no audit row for the change.
    EXPECT_EQ(customer_count(h, "SELECT COUNT(*) FROM audit_log"), 1);

    EXPECT_TRUE(h.ok(kAnn, "update_customer_contact",
                     R"({"contact":{"id":)" + std::to_string(*id.unsigned_if()) + R"(,"customer_id":1,"name":"Sam B","is_primary":true}})")
                    .is_null());
    // Ann's save moves updated_by to her and must leave created_by with the clerk.
    EXPECT_EQ(customer_count(h, "SELECT COUNT(*) FROM customer_contacts WHERE created_by = 'Cler K' AND updated_by = 'Ann'"), 1);
    EXPECT_EQ(h.ok(kClerk, "list_customer_contacts", R"({"customer_id":1})").size(), 1u);
    const auto before = customer_notices(h).size();
    EXPECT_EQ(h.err(kClerk, "delete_customer_contact", R"({"id":99})").message,
              "Customer contact 99 not found");
    // Deleting an unknown contact fails without a notice, so the log is as long as before.
    EXPECT_EQ(customer_notices(h).size(), before);
}

TEST(CustomerHandlers, StatementsReadTheirPeriodAndLeaveTheCustomerOptional) {
    RemoteHarness h;
    h.exec("INSERT INTO customers (company_name) VALUES ('Acme')");
    h.exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, balance_due) "
           "VALUES ('INV-1', 1, '2026-01-10', '2026-02-09', 'sent', 50, 50)");
    // The invoice of 2026-01-10 lies inside January, so its customer is listed.
    auto rows = h.ok(kClerk, "get_statement_customers", R"({"start_date":"2026-01-01","end_date":"2026-01-31"})");
    ASSERT_EQ(rows.size(), 1u);
    auto statement = h.ok(kClerk, "get_customer_statement", R"([1,"2026-01-01","2026-01-31"])");
    // One open invoice of 50 and nothing paid gives a closing balance of 50.0.
    EXPECT_EQ(json::write(*statement.find("closing_balance")), "50.0");
    // A period that ends before it starts can be read but is not valid, hence "validation". The
    // next check leaves out the end date altogether, and that is "invalid_args".
    EXPECT_EQ(h.err(kClerk, "get_customer_statement", R"({"customer_id":1,"start_date":"2026-02-01","end_date":"2026-01-01"})")
                  .code,
              "validation");
    EXPECT_EQ(h.err(kClerk, "get_statement_customers", R"({"start_date":"2026-01-01"})").code, "invalid_args");
}

}  // namespace
}  // namespace qv
