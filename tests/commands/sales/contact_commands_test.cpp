// The customer contact commands through the real dispatch: order, trimming,
// refusals, and one primary contact per customer even when a save fails.
#include <gtest/gtest.h>

#include <string>

#include "db/plain_refusals.hpp"
#include "support/sales_company.hpp"

namespace qv::commands {
namespace {

// Runs the customer contact commands and checks their replies against the rows in
// customer_contacts. The rule behind most of it is that saving a contact as primary takes the flag
// from the same customer's other contacts and from nobody else's. Contacts are set up through the
// create command itself, so they pass the same checks as a user's input, and the flags are then
// read with plain SQL, independent of the list command.
class ContactCommandsTest : public test::SalesCommandsTest {
protected:
    // Creates a contact through the command, whose reply is the bare new id. The name goes into
    // the JSON unescaped, so it must hold no quote or backslash.
    std::int64_t add(std::int64_t customer_id, const std::string& name, bool primary) {
        const std::string body = ok("create_customer_contact", R"({"contact":{"customer_id":)" +
                                                                   std::to_string(customer_id) + R"(,"name":")" + name +
                                                                   R"(","is_primary":)" + (primary ? "true" : "false") +
                                                                   "}}");
        return std::stoll(body);
    }
    // Joins the names of all primary contacts, so a second primary shows up as "Ann,Zed" instead
    // of being hidden behind the first. The inner query sorts the names to keep the text stable.
    std::string primaries(std::int64_t customer_id) {
        return company.scalar_text("SELECT group_concat(name, ',') FROM (SELECT name FROM customer_contacts "
                                   "WHERE is_primary = 1 AND customer_id = " + std::to_string(customer_id) +
                                   " ORDER BY name)");
    }
};

TEST_F(ContactCommandsTest, ListsPrimaryFirstThenNamesInBinaryOrder) {
    const auto c = customer("Acme");
    // A customer without contacts gets an empty list, not a refusal.
    EXPECT_EQ(ok("get_customer_contacts", R"({"customerId":)" + std::to_string(c) + "}"), "[]");
    add(c, "bob", false);
    add(c, "Anna", false);
    // Zed is added last and by name belongs between Anna and bob in binary order, so only the
    // primary flag can put it first. Bob goes in before Anna, so the order of entry can't pass for
    // the name order either.
    const auto zed = add(c, "Zed", true);
    const std::string list = ok("get_customer_contacts", R"({"customerId":)" + std::to_string(c) + "}");
    const auto z = list.find("\"Zed\""), a = list.find("\"Anna\""), b = list.find("\"bob\"");
    EXPECT_TRUE(z < a && a < b) << list;
    // The expected start stops before the value of created_at, which differs from run to run.
    EXPECT_EQ(list.rfind(R"([{"id":)" + std::to_string(zed) + R"(,"customer_id":)" + std::to_string(c) +
                             R"(,"name":"Zed","title":null,"email":null,"phone":null,"notes":null,"is_primary":true,)"
                             R"("created_at":")",
                         0),
              0u)
        << list;
    EXPECT_EQ(ok("get_customer_contacts", R"({"customerId":999})"), "[]");
}

TEST_F(ContactCommandsTest, CreateTrimsTheNameAndRefusesInOrder) {
    const auto c = customer("Acme");
    const auto ann = add(c, "  Ann  ", false);
    EXPECT_EQ(company.scalar_text("SELECT name FROM customer_contacts WHERE id = " + std::to_string(ann)), "Ann");
    // The second case lacks a customer and has a blank name, which shows that the customer is
    // checked first. A blank name is a validation error, while a missing name key fails earlier,
    // when the arguments are read.
    struct Case {
        std::string contact;
        const char* text;
    } const cases[] = {
        {R"({"customer_id":)" + std::to_string(c) + R"(,"name":"   "})", "Validation error: A contact needs a name"},
        {R"({"name":"   "})", "Validation error: A contact needs a customer"},
        {R"({"customer_id":)" + std::to_string(c) + "}",
         "invalid args `contact` for command `create_customer_contact`: missing field `name`"},
        {R"({"customer_id":4040,"name":"Nobody"})", "Not found: Customer 4040 not found"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(refused("create_customer_contact", R"({"contact":)" + k.contact + "}"), k.text) << k.contact;
    // Only Ann, added at the top, is stored; no refused contact left a row.
    EXPECT_EQ(count("customer_contacts"), 1);
}

TEST_F(ContactCommandsTest, UpdateAndDeleteRefuseWithoutIdAndIgnoreUnknownIds) {
    const auto c = customer("Acme");
    const auto ann = add(c, "Ann", false);
    EXPECT_EQ(refused("update_customer_contact", R"({"contact":{"name":"Ann"}})"),
              "Validation error: Contact ID required");
    // An update needs no customer_id: the request gets as far as the name check without one, where
    // a create would be refused for the customer.
    EXPECT_EQ(refused("update_customer_contact", R"({"contact":{"id":)" + std::to_string(ann) + R"(,"name":" "}})"),
              "Validation error: A contact needs a name");
    EXPECT_EQ(ok("update_customer_contact", R"({"contact":{"id":)" + std::to_string(ann) +
                                                R"(,"customer_id":)" + std::to_string(c) +
                                                R"(,"name":" Ann B ","title":"CFO"}})"),
              "null");
    EXPECT_EQ(company.scalar_text("SELECT name || '/' || title FROM customer_contacts"), "Ann B/CFO");
    // The two commands differ on an unknown id: an update answers null and changes nothing, a
    // delete is refused.
    EXPECT_EQ(ok("update_customer_contact", R"({"contact":{"id":5555,"name":"Nobody"}})"), "null");
    EXPECT_EQ(refused("delete_customer_contact", R"({"id":5555})"), "Not found: Customer contact 5555 not found");
    EXPECT_EQ(ok("delete_customer_contact", R"({"id":)" + std::to_string(ann) + "}"), "null");
    EXPECT_EQ(count("customer_contacts"), 0);
}

TEST_F(ContactCommandsTest, ACustomerKeepsOnePrimaryContact) {
    const auto c = customer("Acme");
    const auto other = customer("Other");
    // Olga belongs to another customer. If clearing the flags ever ignored the customer, she would
    // lose hers and the last check would fail.
    add(other, "Olga", true);
    add(c, "Zed", true);
    const auto ann = add(c, "Ann", true);
    EXPECT_EQ(primaries(c), "Ann");
    // Changed: an update that names no customer (or another one) clears the
    // primaries of the contact's own stored customer, never another's.
    const auto bob = add(c, "Bob", false);
    EXPECT_EQ(ok("update_customer_contact", R"({"contact":{"id":)" + std::to_string(bob) +
                                                R"(,"name":"Bob","is_primary":true}})"),
              "null");
    EXPECT_EQ(primaries(c), "Bob");
    // A customer_id in an update doesn't move the contact: Ann names the other customer here, yet
    // stays Acme's and takes the flag from Bob.
    EXPECT_EQ(ok("update_customer_contact", R"({"contact":{"id":)" + std::to_string(ann) + R"(,"customer_id":)" +
                                                std::to_string(other) + R"(,"name":"Ann","is_primary":true}})"),
              "null");
    EXPECT_EQ(primaries(c), "Ann");
    EXPECT_EQ(primaries(other), "Olga");
}

// Changed: clearing the other primaries and the save are one transaction, so
// a failing save leaves the customer with its primary contact.
TEST_F(ContactCommandsTest, AFailedSaveKeepsTheOldPrimary) {
    const auto c = customer("Acme");
    add(c, "Zed", true);
    const auto ann = add(c, "Ann", false);
    // The contacts must be added before these triggers exist. The second one fires only for an
    // UPDATE that sets name, even to the same value, so a statement that just clears is_primary
    // passes and the failure hits the save of the contact itself.
    company.exec("CREATE TRIGGER refuse_contact BEFORE INSERT ON customer_contacts BEGIN SELECT RAISE(ABORT, 'no'); END;"
                 "CREATE TRIGGER refuse_change BEFORE UPDATE OF name ON customer_contacts BEGIN "
                 "SELECT RAISE(ABORT, 'no'); END;");
    EXPECT_EQ(refused("create_customer_contact",
                      R"({"contact":{"customer_id":)" + std::to_string(c) + R"(,"name":"New","is_primary":true}})"),
              db::kBooksFaultText);
    EXPECT_EQ(refused("update_customer_contact",
                      R"({"contact":{"id":)" + std::to_string(ann) + R"(,"name":"Ann","is_primary":true}})"),
              db::kBooksFaultText);
    // If the cleared flag were kept after a failed save, this would show no primary at all.
    EXPECT_EQ(primaries(c), "Zed");
}

}  // namespace
}  // namespace qv::commands
