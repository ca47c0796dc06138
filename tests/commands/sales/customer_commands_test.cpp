// The customer commands through the real dispatch: replies, refusal texts,
// audit rows, and that a failed step leaves nothing stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "db/plain_refusals.hpp"
#include "support/sales_company.hpp"

namespace qv::commands {
namespace {

// Runs the customer commands, and the vendor search beside them, and checks the reply or refusal
// text, the stored rows and the audit_log rows together. A change and its audit row belong to one
// step: a refused or failed command must leave neither. Expected replies often spell out ids,
// which count up from 1 in each test's company, so the order in which customers are added matters.
// Customers added by the fixture's customer() leave no audit row, which is why the audit counts
// can be exact.
class CustomerCommandsTest : public test::SalesCommandsTest {
protected:
    // Reads one column of a customer's audit row for one action. It gives a single value, so a
    // test should leave just one such row per customer and action. The column is a name, not a
    // value, and so has to be joined into the SQL instead of bound.
    std::string audit(std::int64_t id, const std::string& action, const std::string& column) {
        return company.scalar_text("SELECT " + column + " FROM audit_log WHERE table_name = 'customers' AND record_id = " +
                                   std::to_string(id) + " AND action = '" + action + "'");
    }
};

TEST_F(CustomerCommandsTest, CreateStoresTrimmedNamesAndAuditsWhatWasSubmitted) {
    const std::string reply = ok("create_customer", R"({"customer":{"company_name":"  Acme  ","credit_limit":500}})");
    EXPECT_EQ(reply.rfind(R"({"id":1,"customer_number":null,"company_name":"Acme","first_name":null,)", 0), 0u) << reply;
    // Left out, payment terms and country are NULL, not the column defaults 30 and "US".
    EXPECT_NE(reply.find(R"("billing_country":null,)"), std::string::npos) << reply;
    // Left-out flags come back as false, except is_active, which starts as true. The whole number
    // 500 is answered as 500.0. The text stops before the time in created_at, which changes with
    // each run.
    EXPECT_NE(reply.find(R"("shipping_same_as_billing":false,"payment_terms":null,"credit_limit":500.0,)"
                         R"("tax_rate_id":null,"tax_exempt":false,"notes":null,"is_active":true,"created_at":")"),
              std::string::npos)
        << reply;
    // The audit row keeps the name as it was sent, blanks included, while the customer row holds
    // the trimmed one. It has only the name and the e-mail; the credit limit isn't in it.
    EXPECT_EQ(audit(1, "INSERT", "new_values"), R"({"company_name":"  Acme  ","email":null})");
    // A new customer has no earlier state, so old_values is NULL, which scalar_text shows as
    // "<null>".
    EXPECT_EQ(audit(1, "INSERT", "old_values"), "<null>");
    // Reading the customer must give exactly the text the create command answered.
    EXPECT_EQ(ok("get_customer", R"({"id":1})"), reply);
}

TEST_F(CustomerCommandsTest, SubmittedCustomersAreCheckedInOrder) {
    // Several cases hold two faults at once, to fix the order of the checks: name, e-mail, credit
    // limit, payment terms. With credit_limit -1 and payment_terms -5, for example, only the
    // credit limit is reported.
    struct Case {
        const char* customer;
        const char* text;
    } const cases[] = {
        {R"({"company_name":"   ","email":"mara@"})",
         "Validation error: Customer must have a company name, first name, or last name"},
        {R"({"first_name":"Mara","email":"mara@"})", "Validation error: Email is not a valid email address"},
        {R"({"first_name":"Mara","email":"@quill.com"})", "Validation error: Email is not a valid email address"},
        {R"({"first_name":"Mara","email":"a@b@c.com"})", "Validation error: Email is not a valid email address"},
        {R"({"first_name":"Mara","email":"mara@quill","credit_limit":-1})",
         "Validation error: Email is not a valid email address"},
        {R"({"last_name":"Quill","credit_limit":-1,"payment_terms":-5})",
         "Validation error: Credit limit cannot be negative"},
        {R"({"last_name":"Quill","payment_terms":-5})", "Validation error: Payment terms cannot be negative"},
    };
    for (const Case& c : cases) {
        // The update is sent without an id and still gets these texts, so the field checks come
        // before the check for the id.
        for (const char* command : {"create_customer", "update_customer"}) {
            EXPECT_EQ(refused(command, std::string(R"({"customer":)") + c.customer + "}"), c.text)
                << command << " " << c.customer;
        }
    }
    // A first name alone is enough, and blanks around the e-mail are accepted. The compared seven
    // characters end right after the id, which is 1 because no refused attempt stored a customer.
    EXPECT_EQ(ok("create_customer", R"({"customer":{"first_name":"Mara","email":" mara@quill.com "}})").substr(0, 7),
              R"({"id":1)");
    EXPECT_EQ(count("customers"), 1);
    EXPECT_EQ(count("audit_log", "table_name = 'customers'"), 1);
}

TEST_F(CustomerCommandsTest, ArgumentErrorsNameTheKey) {
    // A missing filter and a null filter are refused with different texts. The filter must be an
    // object, though it may be empty.
    EXPECT_EQ(refused("get_customers"),
              "invalid args `filter` for command `get_customers`: command get_customers missing required key filter");
    EXPECT_EQ(refused("get_customers", R"({"filter":null})"),
              "invalid args `filter` for command `get_customers`: invalid type: null, expected struct CustomerFilter");
    // 3000000000 is above the 32-bit maximum of 2147483647, so it is refused while the arguments
    // are read instead of wrapping to another number.
    EXPECT_EQ(refused("set_customer_payment_terms", R"({"customerId":1,"terms":3000000000})"),
              "invalid args `terms` for command `set_customer_payment_terms`: invalid value: integer `3000000000`, "
              "expected i32");
    EXPECT_EQ(refused("get_customer", R"({"id":4})"), "Not found: Customer 4 not found");
}

TEST_F(CustomerCommandsTest, ListAnswersRowsWithBalances) {
    const auto acme = customer("Acme");
    customer("Retired");
    company.exec("UPDATE customers SET is_active = 0 WHERE company_name = 'Retired'");
    // Both invoices belong to Acme. If the draft counted, the balance would be 20.0 and not 7.5.
    company.exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, balance_due) "
                 "VALUES ('I-1', " + std::to_string(acme) + ", '2026-01-01', '2026-01-31', 'draft', 12.5), "
                 "('I-2', " + std::to_string(acme) + ", '2026-01-01', '2026-01-31', 'sent', 7.5)");
    // The draft is not on the books and owes nothing yet.
    EXPECT_EQ(ok("get_customers", R"({"filter":{"is_active":true}})"),
              R"([{"id":1,"customer_number":null,"display_name":"Acme","email":null,"phone":null,)"
              R"("balance_due":7.5,"is_active":true}])");
    // A customer without invoices has a balance of 0.0, not null.
    EXPECT_EQ(ok("get_customers", R"({"filter":{"is_active":false}})"),
              R"([{"id":2,"customer_number":null,"display_name":"Retired","email":null,"phone":null,)"
              R"("balance_due":0.0,"is_active":false}])");
    // Without is_active in the filter, retired customers are listed too.
    EXPECT_EQ(ok("get_customers", R"({"filter":{}})").find(R"("id":2)") != std::string::npos, true);
}

TEST_F(CustomerCommandsTest, UpdateOverwritesAndAuditsTheStoredValues) {
    const auto id = customer("Acme");
    // An update replaces the whole customer: a field missing from the request is cleared, not left
    // as it was.
    const std::string reply =
        ok("update_customer", R"({"customer":{"id":)" + std::to_string(id) +
                                  R"(,"company_name":"Acme Ltd ","email":"a@acme.com","billing_country":"CA"}})");
    EXPECT_NE(reply.find(R"("company_name":"Acme Ltd","first_name":null,"last_name":null,"email":"a@acme.com",)"),
              std::string::npos)
        << reply;
    // Each changed field of the stored row, before and after (the form left
    // out the terms and the shipping address, so they are cleared).
    EXPECT_EQ(audit(id, "UPDATE", "old_values"),
              R"({"billing_country":"US","company_name":"Acme","email":null,"payment_terms":30,)"
              R"("shipping_country":"US","shipping_same_as_billing":1})");
    // Both sides hold the same keys in alphabetical order. The values are those of the stored
    // columns, so flags appear as 1 and 0 and the name is already trimmed, unlike in the audit row
    // of a create.
    EXPECT_EQ(audit(id, "UPDATE", "new_values"),
              R"({"billing_country":"CA","company_name":"Acme Ltd","email":"a@acme.com","payment_terms":null,)"
              R"("shipping_country":null,"shipping_same_as_billing":0})");
    EXPECT_EQ(company.scalar_int("SELECT row_version FROM customers WHERE id = " + std::to_string(id)), 1);
    // This refusal comes without the "Validation error: " prefix that the field checks have.
    EXPECT_EQ(refused("update_customer", R"({"customer":{"company_name":"Acme"}})"), "Customer ID required");
}

// Notes and a credit limit, the fields the form changed, are what the audit
// keeps; the unchanged name and e-mail are not repeated.
TEST_F(CustomerCommandsTest, AnAuditedEditKeepsEachChangedFieldBeforeAndAfter) {
    const auto id = customer("Acme");
    // The JSON is left open on purpose, so that each save can add fields and close it with two
    // braces. Its values repeat what customer() stores; a differing or missing one would be
    // cleared or changed by the save and appear in the audit row.
    const std::string base = R"({"customer":{"id":)" + std::to_string(id) + R"(,"company_name":"Acme",)" +
                             R"("payment_terms":30,"billing_country":"US","shipping_country":"US",)" +
                             R"("shipping_same_as_billing":true)";
    ok("update_customer", base + "}}");
    // Drops whatever the first save logged, so that audit() finds one UPDATE row and the count at
    // the end starts from zero.
    company.exec("DELETE FROM audit_log");
    ok("update_customer", base + R"(,"notes":"Pays by check","credit_limit":2500000}})");
    EXPECT_EQ(audit(id, "UPDATE", "old_values"), R"({"credit_limit":null,"notes":null})");
    // The large limit is written in plain digits, 2500000.0, not with an exponent.
    EXPECT_EQ(audit(id, "UPDATE", "new_values"), R"({"credit_limit":2500000.0,"notes":"Pays by check"})");
    // A save that changes nothing writes no empty change.
    ok("update_customer", base + R"(,"notes":"Pays by check","credit_limit":2500000}})");
    // The one row is from the save before; the repeated save added none.
    EXPECT_EQ(count("audit_log"), 1);
}

// Changed: an update of an id that names no customer is refused before any
// write, so no audit row with empty old values is left behind.
TEST_F(CustomerCommandsTest, UpdateOfAMissingCustomerWritesNothing) {
    EXPECT_EQ(refused("update_customer", R"({"customer":{"id":99,"company_name":"Ghost"}})"),
              "Not found: Customer 99 not found");
    // The refusal must come before the audit row is written, or be rolled back together with it.
    EXPECT_EQ(count("audit_log"), 0);
}

// Changed: the change, its audit row and the read-back are one transaction;
// a read-back that fails leaves nothing stored, so a retry makes no duplicate.
TEST_F(CustomerCommandsTest, AFailedReadBackLeavesNothingStored) {
    const auto id = customer("Acme");
    // Acme has to exist before the triggers do. They set tax_exempt to NULL after the write, so
    // the write itself succeeds and the command fails only when it reads the row back. The second
    // trigger watches company_name alone, so the UPDATE inside the first doesn't set it off.
    company.exec("CREATE TRIGGER spoil_insert AFTER INSERT ON customers BEGIN "
                 "UPDATE customers SET tax_exempt = NULL WHERE id = NEW.id; END;"
                 "CREATE TRIGGER spoil_update AFTER UPDATE OF company_name ON customers BEGIN "
                 "UPDATE customers SET tax_exempt = NULL WHERE id = NEW.id; END;");
    EXPECT_EQ(refused("create_customer", R"({"customer":{"company_name":"Beta"}})"), db::kBooksFaultText);
    EXPECT_EQ(refused("update_customer", R"({"customer":{"id":)" + std::to_string(id) + R"(,"company_name":"Gamma"}})")
,
              db::kBooksFaultText);
    // Beta's row is gone again, Acme has its old name, and neither attempt is in the audit trail.
    EXPECT_EQ(count("customers"), 1);
    EXPECT_EQ(company.scalar_text("SELECT company_name FROM customers"), "Acme");
    EXPECT_EQ(count("audit_log"), 0);
}

TEST_F(CustomerCommandsTest, PaymentTermsAloneAreStoredAndNegativeTermsRefused) {
    const auto id = customer("Acme");
    const std::string who = std::to_string(id);
    EXPECT_EQ(ok("set_customer_payment_terms", R"({"customerId":)" + who + R"(,"terms":45})"), "null");
    EXPECT_EQ(company.scalar_int("SELECT payment_terms FROM customers WHERE id = " + who), 45);
    // Changed: negative terms would give due dates before invoice dates.
    EXPECT_EQ(refused("set_customer_payment_terms", R"({"customerId":)" + who + R"(,"terms":-5})"),
              "Validation error: Payment terms cannot be negative");
    // The refused -5 leaves the 45 from the earlier call in place.
    EXPECT_EQ(company.scalar_int("SELECT payment_terms FROM customers WHERE id = " + who), 45);
    // An unknown customer is answered with null here, while get_customer and update_customer
    // refuse one. The audit count below shows that the call logged nothing.
    EXPECT_EQ(ok("set_customer_payment_terms", R"({"customerId":777,"terms":10})"), "null");
    // Only the change that was stored is in the audit trail, with its old and new terms.
    EXPECT_EQ(count("audit_log"), 1);
    EXPECT_EQ(company.scalar_text("SELECT action || ' ' || record_id || ' ' || old_values || ' ' || new_values FROM audit_log"),
              "UPDATE " + who + R"( {"payment_terms":30} {"payment_terms":45})");
}

TEST_F(CustomerCommandsTest, DeleteRefusesCustomersWithHistory) {
    // Each pair holds a statement that gives the customer one document and the words the refusal
    // uses for that kind of document. Both {} places take the customer's id, once in the document
    // number and once as the customer.
    const std::pair<const char*, const char*> history[] = {
        {"INSERT INTO estimates (estimate_number, customer_id, estimate_date) VALUES ('E-{}', {}, '2026-01-01')",
         "estimates"},
        // Changed: a sales order alone used to fail on the foreign key with a bare database error.
        {"INSERT INTO sales_orders (order_number, customer_id, order_date) VALUES ('SO-{}', {}, '2026-01-01')",
         "sales orders"},
    };
    for (const auto& [sql, kind] : history) {
        const auto id = customer("Kept");
        std::string s = sql;
        // Ends because an id holds only digits, so a replacement never brings in a new {}.
        for (auto at = s.find("{}"); at != std::string::npos; at = s.find("{}")) s.replace(at, 2, std::to_string(id));
        company.exec(s);
        EXPECT_EQ(refused("delete_customer", R"({"id":)" + std::to_string(id) + "}"),
                  std::string("Validation error: This customer is in use by ") + kind +
                      ", so it can't be deleted. Deactivate it instead.")
            << sql;
        // A refused delete must leave the customer in place, and, as the count after the loop
        // shows, write no audit row.
        EXPECT_EQ(count("customers", "id = " + std::to_string(id)), 1) << sql;
    }
    EXPECT_EQ(count("audit_log"), 0);
}

TEST_F(CustomerCommandsTest, DeleteRemovesTheCustomerWithItsContacts) {
    const auto id = customer("Gone");
    // The contact goes in by SQL. Contacts don't count as history: they neither block the delete
    // nor outlive the customer.
    company.exec("INSERT INTO customer_contacts (customer_id, name) VALUES (" + std::to_string(id) + ", 'Ann')");
    EXPECT_EQ(ok("delete_customer", R"({"id":)" + std::to_string(id) + "}"), "null");
    EXPECT_EQ(count("customers"), 0);
    EXPECT_EQ(count("customer_contacts"), 0);
    // The audit row stays after the customer is gone and is what remains of its name and e-mail.
    // With no later state, new_values is NULL.
    EXPECT_EQ(audit(id, "DELETE", "old_values"), R"({"company_name":"Gone","email":null})");
    EXPECT_EQ(audit(id, "DELETE", "new_values"), "<null>");
    // Changed: an id that names no customer still answers null, but leaves no audit row.
    EXPECT_EQ(refused("delete_customer", R"({"id":4242})"), "Not found: Customer 4242 not found");
    EXPECT_EQ(count("audit_log", "record_id = 4242"), 0);
}

TEST_F(CustomerCommandsTest, SearchGivesAPageOfTheActiveCustomersByNameOrTheOneAskedFor) {
    // The ids follow the order of these calls: Lamp Buyers 1, lamp works 2, Dock Supply 3, Lamp
    // Gone 4. The replies below spell them out.
    const auto lamps = customer("Lamp Buyers");
    customer("lamp works");
    customer("Dock Supply");
    const auto gone = customer("Lamp Gone");
    company.exec("UPDATE customers SET is_active = 0 WHERE id = " + std::to_string(gone));
    // The search text is trimmed and matched without regard to case. Lamp Gone matches as well but
    // is left out because it is retired.
    EXPECT_EQ(ok("search_customers", R"({"text":" LAMP","limit":5})"),
              R"([{"id":1,"name":"Lamp Buyers","is_active":true},{"id":2,"name":"lamp works","is_active":true}])");
    // The limit applies after sorting, so the one row is the first by name.
    EXPECT_EQ(ok("search_customers", R"({"text":"lamp","limit":1})"),
              R"([{"id":1,"name":"Lamp Buyers","is_active":true}])");
    // Without a text, all active customers come back by name, so Dock Supply leads although it was
    // added last of the three.
    EXPECT_EQ(ok("search_customers", "{}"),
              R"([{"id":3,"name":"Dock Supply","is_active":true},{"id":1,"name":"Lamp Buyers","is_active":true},)"
              R"({"id":2,"name":"lamp works","is_active":true}])");
    // A request by id also finds a retired customer, marked with is_active false.
    EXPECT_EQ(ok("search_customers", R"({"id":)" + std::to_string(gone) + "}"),
              R"([{"id":4,"name":"Lamp Gone","is_active":false}])");
    EXPECT_EQ(lamps, 1);
    company.exec("INSERT INTO vendors (company_name) VALUES ('Paper Mill'), ('  paper co '), ('Ink House')");
    // The order ignores case and outer blanks: "paper co" comes before "Paper Mill", while a
    // binary order would put the capital P first. The name is answered trimmed.
    EXPECT_EQ(ok("search_vendors", R"({"text":"pap"})"),
              R"([{"id":2,"name":"paper co","is_active":true},{"id":1,"name":"Paper Mill","is_active":true}])");
    EXPECT_EQ(ok("search_vendors", R"({"id":3})"), R"([{"id":3,"name":"Ink House","is_active":true}])");
}

// The payment form's choice also offers the retired customers who still owe
// something (an invoice open for a payment), marked as retired; the other
// forms' choice keeps to the active ones.
TEST_F(CustomerCommandsTest, ThePaymentSearchAlsoOffersRetiredCustomersWhoOwe) {
    // An invoice counts as owed when it is sent, partial or overdue and has a balance of at least
    // a cent: 0.01 counts, 0.004 doesn't. Void and draft invoices don't count even with 90 still
    // on them.
    struct Retired {
        const char* name;
        const char* status;  // of its one invoice; none: no invoice
        const char* balance_due;
        bool owes;
    } const retired[] = {
        {"Hale Owing", "sent", "40", true},          {"Hale Partly Paid", "partial", "0.01", true},
        {"Hale Overdue", "overdue", "12.5", true},   {"Hale Paid", "paid", "0", false},
        {"Hale Void", "void", "90", false},          {"Hale Draft", "draft", "90", false},
        {"Hale Settled", "sent", "0.004", false},    {"Hale Nothing", nullptr, nullptr, false},
    };
    // Builds one expected row exactly as the command writes it, without spaces, so that whole
    // replies can be compared.
    const auto row = [](std::int64_t id, const std::string& name, bool active) {
        return R"({"id":)" + std::to_string(id) + R"(,"name":")" + name + R"(","is_active":)" +
               (active ? "true" : "false") + "}";
    };
    // Adds the active customer and uses its new id in the same step. Its name sorts before the
    // retired ones, so it can stand first in each expected list.
    const std::string active = row(customer("Hale Active"), "Hale Active", true);
    std::vector<std::pair<std::string, std::int64_t>> owing;
    int n = 0;
    for (const auto& r : retired) {
        const auto id = customer(r.name);
        company.exec("UPDATE customers SET is_active = 0 WHERE id = " + std::to_string(id));
        // The check is needed: joining a null pointer to a std::string is undefined behaviour. The
        // counter moves only for customers with an invoice, which keeps the numbers H-1, H-2 and
        // so on unique.
        if (r.status)
            company.exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, subtotal, "
                         "total, balance_due) VALUES ('H-" + std::to_string(++n) + "', " + std::to_string(id) +
                         ", '2026-01-05', '2026-02-04', '" + r.status + "', 90, 90, " + r.balance_due + ")");
        if (r.owes) owing.emplace_back(r.name, id);
    }
    // Pairs sort by name first, and the names differ, so the ids don't affect the order.
    std::sort(owing.begin(), owing.end());  // Overdue, Owing, Partly Paid: the names' order
    std::string with_owing = "[" + active;
    for (const auto& [name, id] : owing) with_owing += "," + row(id, name, false);
    EXPECT_EQ(ok("search_customers", R"({"text":"hale","owing":true})"), with_owing + "]");
    // Leaving "owing" out means the same as false: only the active customer is offered.
    for (const char* args : {R"({"text":"hale"})", R"({"text":"hale","owing":false})"})
        EXPECT_EQ(ok("search_customers", args), "[" + active + "]") << args;
    // Two owing customers match "hale o", Overdue and Owing. The limit of 1 keeps the first by
    // name, which is owing[0] after the sort.
    EXPECT_EQ(ok("search_customers", R"({"text":"hale o","owing":true,"limit":1})"),
              "[" + row(owing[0].second, "Hale Overdue", false) + "]");
}

}  // namespace
}  // namespace qv::commands
