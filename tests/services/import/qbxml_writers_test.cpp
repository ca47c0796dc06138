/*
 * Checks the pieces a QBXML answer is built from: first the value helpers on plain values, then
 * reference lookup and whole written records against a set of books. The database cases insert
 * their rows through helpers of the QbxmlBooks base and read the ids back, so expected texts are
 * put together from those ids, not fixed numbers. A lookup has three outcomes that the checks keep
 * apart: it failed, it succeeded and found nothing, or it found a row. Record texts are compared
 * as whole strings, so a changed element order or an extra empty element fails a case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/sales/customer.hpp"
#include "services/import/qbxml_document_steps.hpp"
#include "services/import/qbxml_refs.hpp"
#include "services/import/qbxml_writers.hpp"
#include "support/qbxml_books.hpp"

namespace qv::imports {
namespace {

// Joins GoogleTest's fixture with the books, so each TEST_F starts from a new object. The value
// tests use plain TEST under another suite name, since GoogleTest does not let TEST and TEST_F
// share one.
class QbxmlWriters : public ::testing::Test, public test::QbxmlBooks {};

TEST(QbxmlValues, AmountsTimesAndAddresses) {
    // Negative zero keeps its sign in the two-decimal text.
    EXPECT_EQ(xml_amount_element("A", -0.0), "<A>-0.00</A>");
    EXPECT_EQ(xml_amount_element("A", 12.5), "<A>12.50</A>");
    EXPECT_EQ(qbxml_time_text(std::string("2024-05-01 14:03:09")), "2024-05-01T14:03:09");
    EXPECT_EQ(qbxml_time_text(std::string()), "");
    // An absent time, unlike an empty one, gives a full timestamp. Its value changes from run to
    // run, so only the 19 characters and the T at index 10 are checked.
    const std::string now = qbxml_time_text(std::nullopt);
    EXPECT_EQ(now.size(), 19u);
    EXPECT_EQ(now[10], 'T');
    const std::optional<std::string> none;
    // A state and postal code alone do not make a block, while a city alone does, with the absent
    // parts left out.
    EXPECT_EQ(xml_address_block("B", none, none, none, std::string("OH"), std::string("45402")), "");
    EXPECT_EQ(xml_address_block("B", none, none, std::string("Dayton"), none, none), "<B><City>Dayton</City></B>");
    models::Customer c;
    // A company name of spaces counts as blank, so the person's name is used, and the absent last
    // name leaves no trailing space.
    c.company_name = "  ";
    c.first_name = "Ann";
    EXPECT_EQ(customer_display_name(c), "Ann");
}

TEST(QbxmlValues, NumbersNamesAndDates) {
    XmlElement e;
    for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
             {"A", " 12.5 "}, {"B", "1,000"}, {"C", "$5"}, {"D", "inf"}, {"E", "-3e2"}, {"F", "2x"}}) {
        XmlElement c;
        c.name = name;
        c.text = text;
        e.children.push_back(c);
    }
    // The child is found whatever its case and the spaces around 12.5 are dropped. The whole
    // remaining text must be a finite number: a grouping comma, a currency sign, inf or a trailing
    // letter gives no value, so "2x" is not read as 2. An exponent is accepted, -3e2 being -300.
    EXPECT_EQ(read_number_child(e, "a"), 12.5);
    EXPECT_EQ(read_number_child(e, "B"), std::nullopt);
    EXPECT_EQ(read_number_child(e, "C"), std::nullopt);
    EXPECT_EQ(read_number_child(e, "D"), std::nullopt);
    EXPECT_EQ(read_number_child(e, "E"), -300);
    EXPECT_EQ(read_number_child(e, "F"), std::nullopt);
    EXPECT_EQ(read_number_child(e, "Missing"), std::nullopt);
    EXPECT_EQ(last_name_segment("Parent:Child"), "Child");
    // A trailing colon does not yield an empty name; the last segment with text is taken.
    EXPECT_EQ(last_name_segment("Parent:Child:"), "Child");
    EXPECT_EQ(last_name_segment(" Solo "), "Solo");
    // With neither a due date nor terms, 30 days are added: 2024-01-31 plus 30 crosses the leap
    // day and gives 2024-03-01. A date that can't be read comes back unchanged, and a stated due
    // date wins over the terms, which would have given 2024-02-10.
    EXPECT_EQ(due_date_from_terms(std::nullopt, "2024-01-31", std::nullopt), "2024-03-01");
    EXPECT_EQ(due_date_from_terms(std::nullopt, "someday", 10), "someday");
    EXPECT_EQ(due_date_from_terms(std::string("2024-02-02"), "2024-01-31", 10), "2024-02-02");
    // A line's tax is the rule's on its net to cents: 1 × 1.035 is 1.04, and 6.25 % of it 0.065 → 0.07.
    const DocumentTax state{7, 8.25}, city{9, 6.25};
    DocumentLine line;
    // 8.25 % of 29.97 is 2.4725, kept as 2.47. The rate's id travels with the amount, and without
    // a rule there is no id.
    EXPECT_DOUBLE_EQ(document_line_tax(state, line, 29.97).tax_amount, 2.47);
    EXPECT_EQ(document_line_tax(state, line, 29.97).tax_rate_id, 7);
    EXPECT_DOUBLE_EQ(document_line_tax(city, line, 1.04).tax_amount, 0.07);
    EXPECT_DOUBLE_EQ(document_line_tax(DocumentTax{7, 1}, line, 0.5).tax_amount, 0.01);  // 0.005 away from zero
    EXPECT_EQ(document_line_tax(std::nullopt, line, 29.97).tax_rate_id, std::nullopt);
    line.taxable = false;
    EXPECT_DOUBLE_EQ(document_line_tax(state, line, 29.97).tax_amount, 0.0);
    // The stated amount wins even though the line is now marked as not taxable, and it is still
    // rounded to cents.
    line.stated_tax = 1.234;  // the request's own amount, kept
    EXPECT_DOUBLE_EQ(document_line_tax(state, line, 29.97).tax_amount, 1.23);
}

TEST_F(QbxmlWriters, ReferencesResolve) {
    const std::int64_t three = customer("Three Co");
    const std::int64_t ann = customer("", "Ann", "Lee");
    const std::int64_t v = vendor("Paper Co");
    // An empty `want` means the lookup succeeds and matches nobody, which is not an error.
    struct Case {
        std::optional<std::string> id, name;
        std::optional<std::int64_t> want;
    };
    // An id counts only with the customer prefix, so QV-V- falls through to the name, and here
    // there is none. Of a name, the part before the colon is the customer and the rest is a job;
    // ":job" therefore names no customer. Company names and first-plus-last names both match
    // without regard to case.
    const std::vector<Case> customers = {
        {"QV-C-" + std::to_string(three), std::nullopt, three},
        {"QV-V-" + std::to_string(three), std::nullopt, std::nullopt},
        {"QV-C-+" + std::to_string(three), std::nullopt, three},
        {"QV-C-99999999999999999999", std::string("Three Co"), three},  // overflow: no id, the name decides
        {"QV-C-999", std::string("Three Co"), std::nullopt},                   // a parsed id decides alone
        {std::nullopt, std::string("three co:Warehouse job"), three},
        {std::nullopt, std::string("ANN LEE"), ann},
        {std::nullopt, std::string(":job"), std::nullopt},
    };
    for (const auto& c : customers) {
        auto r = resolve_customer_ref(db(), c.id, c.name);
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, c.want) << c.id.value_or("-") << " " << c.name.value_or("-");
    }
    // Vendors follow the same rule: a well-formed id with no row is not rescued by a matching
    // name.
    EXPECT_EQ(*find_vendor_ref(db(), "QV-V-999", std::string("Paper Co")), std::nullopt);
    EXPECT_EQ(*find_vendor_ref(db(), std::nullopt, std::string(" PAPER co ")), v);

    const std::int64_t widget = product("", "Widget", 1);
    // Two codes that differ only in case, so a lookup ignoring case would have two candidates; the
    // exact one must be picked.
    const std::int64_t exact = product("w-2", "Other", 1);
    product("W-2", "Upper", 1);
    auto r = resolve_item_ref(db(), std::nullopt, std::string("Parts:Widget"));
    EXPECT_EQ(r->kind, ItemRefKind::Kind::Product);
    EXPECT_EQ(r->id, widget);
    EXPECT_EQ(resolve_item_ref(db(), std::nullopt, std::string("w-2"))->id, exact);
    EXPECT_FALSE(resolve_item_ref(db(), std::string("QV-P-999"), std::string("Widget"))->found());

    // The inactive account is inserted first, so simply taking the first row named Rent would give
    // 6980.
    exec("INSERT INTO accounts (account_number, name, account_type_id, is_active) VALUES ('6980', 'Rent', 16, 0), "
         "('6981', 'Rent', 16, 1)");
    XmlElement el = parse_xml_tree("<X><AccountRef><FullName>Expenses:Rent</FullName></AccountRef></X>").root.value();
    EXPECT_EQ(*resolve_account_ref(db(), el, "accountref"), account("6981"));  // the active one wins
}

TEST_F(QbxmlWriters, RecordsInElementOrder) {
    // The empty updated_at is deliberate input: the expected record has no TimeModified at all.
    // The ampersand shows that names are escaped, and the first name shows that the company name
    // still supplies Name and FullName.
    exec("UPDATE customers SET company_name = 'Acme & Sons', first_name = 'Al', billing_city = 'Troy', "
         "customer_number = 'C-7', created_at = '2024-05-01 14:03:09', updated_at = '' WHERE id = " +
         std::to_string(customer_id));
    const std::string c = std::to_string(customer_id);
    auto ret = write_customer_ret(db(), customer_id);
    ASSERT_TRUE(ret);
    // EditSequence is compared with the stored row_version, so the check does not depend on how
    // often the row was changed.
    EXPECT_EQ(*ret, "<CustomerRet><ListID>QV-C-" + c + "</ListID><TimeCreated>2024-05-01T14:03:09</TimeCreated>"
                    "<EditSequence>" + std::to_string(scalar_int("SELECT row_version FROM customers WHERE id = " + c)) +
                    "</EditSequence><Name>Acme &amp; Sons</Name><FullName>Acme &amp; Sons</FullName>"
                    "<IsActive>true</IsActive><Sublevel>0</Sublevel><CompanyName>Acme &amp; Sons</CompanyName>"
                    "<FirstName>Al</FirstName><BillAddress><City>Troy</City></BillAddress>"
                    "<AccountNumber>C-7</AccountNumber><Balance>0.00</Balance><TotalBalance>0.00</TotalBalance>"
                    "</CustomerRet>");

    const std::int64_t v = vendor("Paper Co");
    // The balance of 0.004 rounds to 0.00, so the bill is written as paid although its status
    // column says unpaid.
    exec("INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, subtotal, tax_amount, total, "
         "amount_paid, balance_due, created_at, updated_at) VALUES ('B-1', " + std::to_string(v) +
         ", '2024-01-01', '2024-01-31', 'unpaid', 10, 0, 10, 9.996, 0.004, '2024-01-01 08:00:00', "
         "'2024-01-02 08:00:00')");
    const std::string b = std::to_string(scalar_int("SELECT MAX(id) FROM bills"));
    ret = write_bill_ret(db(), std::stoll(b));
    ASSERT_TRUE(ret);
    EXPECT_EQ(*ret, "<BillRet><TxnID>QV-BILL-" + b + "</TxnID><TimeCreated>2024-01-01T08:00:00</TimeCreated>"
                    "<TimeModified>2024-01-02T08:00:00</TimeModified><EditSequence>1</EditSequence><TxnNumber>" + b +
                    "</TxnNumber><VendorRef><ListID>QV-V-" + std::to_string(v) + "</ListID><FullName>Paper Co</FullName>"
                    "</VendorRef><TxnDate>2024-01-01</TxnDate><DueDate>2024-01-31</DueDate><AmountDue>10.00</AmountDue>"
                    "<IsPaid>true</IsPaid><OpenAmount>0.00</OpenAmount></BillRet>");
    // A missing row is an error for the caller, not an empty record.
    EXPECT_FALSE(write_vendor_ret(db(), 999));
    EXPECT_EQ(format_app_error(write_invoice_ret(db(), 999, false).error()), "Not found: Invoice 999 not found");
}

}  // namespace
}  // namespace qv::imports
