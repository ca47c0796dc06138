/*
 * Sends customer, vendor and item requests through the qbXML processor and checks the status code
 * and message, the record answered back, the rows written and the entries in ctx.results. A test
 * seeds rows through the QbxmlBooks helpers, passes one request at a time to run_one and then
 * reads the database with SQL. Requests within a test build on each other: ids, edit sequences and
 * ctx.results carry over from one to the next, so their order matters. The last two tests follow a
 * Name that differs from the CompanyName through adds, queries, document references, changes and,
 * for vendors, a restored backup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "services/company_files/backups_on_demand.hpp"
#include "services/company_files/staged_restore.hpp"
#include "services/import/qbxml_processor.hpp"
#include "support/company_template.hpp"
#include "support/qbxml_books.hpp"
#include "support/temp_dir.hpp"

namespace qv::imports {
namespace {

// Takes the books, the request context and the helpers from QbxmlBooks, so tests use them without
// a qualifier.
class QbxmlListAdds : public ::testing::Test, public test::QbxmlBooks {};

TEST_F(QbxmlListAdds, RefusalsWriteNothing) {
    // Each seed row is there for a case below to run into: this customer for "Acme:Job 7", whose
    // part before the colon is taken, and the vendor for a name that differs only in case and
    // outer spaces.
    customer("Acme");
    vendor("ACME Supply");
    // A product, while the request that collides with it adds a service: items share one set of
    // names across both kinds, in any case.
    product("W-100", "Blue widget", 5);
    // A real customer id, sent below with the vendor prefix. The number alone would find the
    // customer; the wrong kind in the identifier must not.
    const std::int64_t c3 = customer("Three");
    struct Case {
        std::string request;
        std::string code;
        std::string message;
    };
    // Codes as used here: 3100 for a name in use, 3000 for a missing or overlong field, 3120 for a
    // record that can't be found. The Notes text is 4001 characters, one past the limit.
    const std::vector<Case> cases = {
        {"<CustomerAddRq><CustomerAdd><Name>Acme:Job 7</Name></CustomerAdd></CustomerAddRq>", "3100",
         "The name \"Acme:Job 7\" of the list element is already in use."},
        {"<CustomerAddRq><CustomerAdd><FirstName>Ann</FirstName></CustomerAdd></CustomerAddRq>", "3000",
         "A customer needs a Name."},
        {"<CustomerModRq><CustomerMod><ListID>QV-V-" + std::to_string(c3) + "</ListID><Phone>1</Phone></CustomerMod></CustomerModRq>",
         "3120", "That customer can't be found in Quorvane."},
        {"<VendorAddRq><VendorAdd><Name> acme supply </Name></VendorAdd></VendorAddRq>", "3100",
         "The name \"acme supply\" of the list element is already in use."},
        {"<VendorModRq><VendorMod><ListID>QV-V-999</ListID></VendorMod></VendorModRq>", "3120",
         "That vendor can't be found in Quorvane."},
        {"<ItemServiceAddRq><ItemServiceAdd><Name>w-100</Name></ItemServiceAdd></ItemServiceAddRq>", "3100",
         "The name \"w-100\" of the list element is already in use."},
        {"<ItemInventoryAddRq><ItemInventoryAdd/></ItemInventoryAddRq>", "3000", "An item needs a Name."},
        {"<VendorAddRq><VendorAdd><Name>V</Name><Notes>" + std::string(4001, 'x') + "</Notes></VendorAdd></VendorAddRq>",
         "3000", "The Notes text is longer than 4000 characters."},
    };
    // Taken after the seed rows, so the comparison at the end covers the requests alone.
    const std::int64_t before = total_changes();
    for (const auto& c : cases) {
        const XmlElement rs = run_one(c.request);
        EXPECT_EQ(code(rs), c.code) << c.request;
        EXPECT_EQ(message(rs), c.message) << c.request;
        // A refusal answers with status attributes only, without a partial record.
        EXPECT_TRUE(rs.children.empty());
    }
    EXPECT_EQ(total_changes(), before);
    // One entry for each refused request, the two changes among them included.
    EXPECT_EQ(ctx.results.size(), cases.size());  // adds are always recorded
}

TEST_F(QbxmlListAdds, CustomerAddReadsItsFields) {
    // The request refers to this rate as "state", so the lookup has to ignore case.
    const std::int64_t rate = tax_rate("State", 8.25);
    // The record element may be the request element itself.
    XmlElement rs = run_one(
        "<CustomerAddRq><Name>Ann Lee</Name><FirstName>Ann</FirstName><LastName>Lee</LastName>"
        "<BillAddress><Addr1>ANN LEE</Addr1><Addr2>1 Main St</Addr2><City>Dayton</City></BillAddress>"
        "<IsActive>False</IsActive><SalesTaxCodeRef><FullName>Non</FullName></SalesTaxCodeRef>"
        "<ItemSalesTaxRef><FullName>state</FullName></ItemSalesTaxRef></CustomerAddRq>");
    ASSERT_EQ(code(rs), "0") << message(rs);
    // The add just made is the newest row, so the highest id is its own.
    const std::int64_t id = scalar_int("SELECT MAX(id) FROM customers");
    EXPECT_EQ(text(rs, {"CustomerRet", "ListID"}), "QV-C-" + std::to_string(id));
    EXPECT_EQ(text(rs, {"CustomerRet", "Name"}), "Ann Lee");
    EXPECT_EQ(text(rs, {"CustomerRet", "EditSequence"}), "0");
    // Addr1 was "ANN LEE", the customer's name in capitals. Such a line is left out of the address
    // and the street moves up from Addr2, which is why no Addr2 is answered below.
    EXPECT_EQ(text(rs, {"CustomerRet", "BillAddress", "Addr1"}), "1 Main St");
    // The Name is exactly FirstName and LastName joined, so this is a person and no company name
    // is kept.
    EXPECT_EQ(find_descendant_ignore_case(rs, "CompanyName"), nullptr);
    EXPECT_EQ(find_descendant_ignore_case(rs, "Addr2"), nullptr);
    const std::string where = " FROM customers WHERE id = " + std::to_string(id);
    EXPECT_EQ(scalar_int("SELECT company_name IS NULL" + where), 1);
    EXPECT_EQ(scalar_int("SELECT is_active" + where), 1);  // only exactly "false" turns it off
    // "Non" marks the customer exempt, and the tax rate from ItemSalesTaxRef is still saved beside
    // it.
    EXPECT_EQ(scalar_int("SELECT tax_exempt" + where), 1);
    EXPECT_EQ(scalar_int("SELECT tax_rate_id" + where), rate);
    ASSERT_EQ(ctx.results.size(), 1u);
    EXPECT_EQ(ctx.results[0].label, "Customer Ann Lee");
    EXPECT_EQ(ctx.results[0].kind, "customer");
    EXPECT_EQ(ctx.results[0].id, id);

    // The same person under a Name that is not "Ann Lee": here the Name is taken as the company's.
    rs = run_one("<CustomerAddRq><CustomerAdd><Name>Lee Farms</Name><FirstName>Ann</FirstName><LastName>Lee</LastName>"
                 "</CustomerAdd></CustomerAddRq>");
    EXPECT_EQ(text(rs, {"CustomerRet", "CompanyName"}), "Lee Farms");
}

// The Name a CustomerAdd keeps is the name its duplicate check looks for,
// whatever CompanyName says: a re-sync of the same requests adds nothing,
// and a later reference by the Name finds the customer.
TEST_F(QbxmlListAdds, ASecondSyncOfTheSameCustomerAddsNothing) {
    // Name and CompanyName differ, and the first address line repeats the CompanyName, not the
    // Name.
    const std::string add =
        "<CustomerAddRq><CustomerAdd><Name>20706 - Eastern XYZ University</Name>"
        "<CompanyName>Eastern XYZ University</CompanyName><Phone>555-0100</Phone><AltPhone>555-0199</AltPhone>"
        "<Fax>555-0142</Fax><Contact>Dana Reyes</Contact>"
        "<BillAddress><Addr1>Eastern XYZ University</Addr1><Addr2>1 College Rd</Addr2></BillAddress>"
        "</CustomerAdd></CustomerAddRq>";
    // No customer is called "Harbor Goods", so a Name with a colon is added here, unlike "Acme:Job
    // 7" in the first test, where the part before it was in use.
    const std::string job = "<CustomerAddRq><CustomerAdd><Name>Harbor Goods:Dock 4</Name></CustomerAdd></CustomerAddRq>";
    const std::int64_t customers = count("customers");
    XmlElement rs = run_one(add);
    ASSERT_EQ(code(rs), "0") << message(rs);
    EXPECT_EQ(text(rs, {"CustomerRet", "Name"}), "20706 - Eastern XYZ University");
    EXPECT_EQ(text(rs, {"CustomerRet", "AltPhone"}), "555-0199");
    // An address line that repeats the CompanyName is dropped too, not just one that repeats the
    // Name.
    EXPECT_EQ(text(rs, {"CustomerRet", "BillAddress", "Addr1"}), "1 College Rd");
    ASSERT_EQ(code(run_one(job)), "0");
    // Read through the table of kept names, which also shows that the differing Name was stored
    // there.
    const std::int64_t id = scalar_int("SELECT customer_id FROM qv_side_customer_names WHERE name = '20706 - Eastern XYZ "
                                       "University'");
    // AltPhone is saved as the mobile number. The comparison is done in SQL and gives 1 only if
    // both numbers match.
    EXPECT_EQ(scalar_int("SELECT mobile = '555-0199' AND phone = '555-0100' FROM customers WHERE id = " +
                         std::to_string(id)),
              1);
    // The Contact text becomes a contact row of its own, marked as the primary one.
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM customer_contacts WHERE name = 'Dana Reyes' AND is_primary = 1 AND "
                         "customer_id = " + std::to_string(id)),
              1);

    const std::int64_t after_first = count("customers");
    // The university and the job, one customer each.
    EXPECT_EQ(after_first, customers + 2);
    // Taken after both first adds, so that the repeats below must write nothing at all, not merely
    // add no customer.
    const std::int64_t changes = total_changes();
    for (const std::string& again : {add, job}) {
        rs = run_one(again);
        EXPECT_EQ(code(rs), "3100") << again;
    }
    EXPECT_EQ(count("customers"), after_first);
    EXPECT_EQ(total_changes(), changes);
    // rs still holds the answer to the last repeat, the job's; the message gives the Name in full,
    // with the part after the colon.
    EXPECT_EQ(message(rs), "The name \"Harbor Goods:Dock 4\" of the list element is already in use.");

    // The same for a vendor whose Name and CompanyName differ.
    const std::string vendor_add = "<VendorAddRq><VendorAdd><Name>V-88 Paper Co</Name><CompanyName>Paper Co</CompanyName>"
                                   "<VendorAddress><Addr1>Paper Co</Addr1><Addr2>4 Mill Rd</Addr2></VendorAddress>"
                                   "</VendorAdd></VendorAddRq>";
    rs = run_one(vendor_add);
    ASSERT_EQ(code(rs), "0") << message(rs);
    EXPECT_EQ(text(rs, {"VendorRet", "Name"}), "V-88 Paper Co");
    EXPECT_EQ(text(rs, {"VendorRet", "VendorAddress", "Addr1"}), "4 Mill Rd");
    // Counted after the first add, so the repeat has to leave the number as it is.
    const std::int64_t vendors = count("vendors");
    EXPECT_EQ(code(run_one(vendor_add)), "3100");
    EXPECT_EQ(count("vendors"), vendors);

    // A document naming the customer by the request's Name finds it.
    rs = run_one("<CustomerQueryRq><FullName>20706 - Eastern XYZ University</FullName></CustomerQueryRq>");
    EXPECT_EQ(ret_ids(rs, "ListID"), (std::vector<std::string>{"QV-C-" + std::to_string(id)}));
    // A change that sends the Contact again adds no second contact.
    rs = run_one("<CustomerModRq><CustomerMod><ListID>QV-C-" + std::to_string(id) +
                 "</ListID><Contact>dana reyes</Contact></CustomerMod></CustomerModRq>");
    ASSERT_EQ(code(rs), "0") << message(rs);
    // "dana reyes" is recognised as the contact already there although the case differs.
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM customer_contacts WHERE customer_id = " + std::to_string(id)), 1);
}

TEST_F(QbxmlListAdds, ModsCheckTheEditSequence) {
    // Gives the customer an address, so that the later check that a change without BillAddress
    // keeps it has something to lose.
    exec("UPDATE customers SET billing_address_line1 = '9 Elm', billing_city = 'Troy' WHERE id = " +
         std::to_string(customer_id));
    const std::string list_id = "QV-C-" + std::to_string(customer_id);
    // Each update of the row raises row_version by one, and that is the EditSequence. With n read
    // here, the phone update below makes it n + 1: a request with n is refused, one with n + 1
    // passes, and its answer carries n + 2.
    const std::int64_t version = scalar_int("SELECT row_version FROM customers WHERE id = " + std::to_string(customer_id));
    // A change made in the program after the remote read: the old sequence is refused.
    exec("UPDATE customers SET phone = '555' WHERE id = " + std::to_string(customer_id));
    // Taken after the local phone change, so only a write by the refused request could move it.
    const std::int64_t before = total_changes();
    XmlElement rs = run_one("<CustomerModRq><CustomerMod><ListID>" + list_id + "</ListID><EditSequence>" +
                            std::to_string(version) + "</EditSequence><Phone>111</Phone></CustomerMod></CustomerModRq>");
    EXPECT_EQ(code(rs), "3200");
    EXPECT_EQ(message(rs), "The provided edit sequence \"" + std::to_string(version) + "\" is out-of-date.");
    EXPECT_EQ(total_changes(), before);
    // The phone is text; read as a number, '555' gives 555. The local change stands and the
    // refused 111 was not written.
    EXPECT_EQ(scalar_int("SELECT phone FROM customers WHERE id = " + std::to_string(customer_id)), 555);

    // Taken just before the accepted change, which must add exactly one row to the trail.
    const std::int64_t audits = count("audit_log");
    rs = run_one("<CustomerModRq><CustomerMod><ListID>" + list_id + "</ListID><EditSequence>" +
                 std::to_string(version + 1) + "</EditSequence><Phone>111</Phone></CustomerMod></CustomerModRq>");
    ASSERT_EQ(code(rs), "0") << message(rs);
    EXPECT_EQ(text(rs, {"CustomerRet", "Phone"}), "111");
    EXPECT_EQ(text(rs, {"CustomerRet", "BillAddress", "Addr1"}), "9 Elm");  // no BillAddress: kept
    EXPECT_EQ(text(rs, {"CustomerRet", "EditSequence"}), std::to_string(version + 2));
    EXPECT_EQ(count("audit_log"), audits + 1);  // written as a change from the screen

    // Without an EditSequence the change goes through; an empty BillAddress clears the block.
    rs = run_one("<CustomerModRq><CustomerMod><ListID>" + list_id + "</ListID><BillAddress/></CustomerMod></CustomerModRq>");
    ASSERT_EQ(code(rs), "0");
    EXPECT_EQ(find_descendant_ignore_case(rs, "BillAddress"), nullptr);
    // This request sent no Name, so the label comes from the stored customer.
    EXPECT_EQ(ctx.results.back().label, "Customer Acme Supply");

    // A vendor just created has edit sequence 0, so 7 is refused and the 0 sent next goes through.
    const std::int64_t v = vendor("Paper Co");
    rs = run_one("<VendorModRq><VendorMod><ListID>QV-V-" + std::to_string(v) +
                 "</ListID><EditSequence>7</EditSequence><Phone>1</Phone></VendorMod></VendorModRq>");
    EXPECT_EQ(code(rs), "3200");
    rs = run_one("<VendorModRq><VendorMod><ListID>QV-V-" + std::to_string(v) +
                 "</ListID><EditSequence>0</EditSequence><Name>Paper Corp</Name>"
                 "<IsVendorEligibleFor1099>TRUE</IsVendorEligibleFor1099></VendorMod></VendorModRq>");
    ASSERT_EQ(code(rs), "0") << message(rs);
    EXPECT_EQ(text(rs, {"VendorRet", "Name"}), "Paper Corp");
    // The "TRUE" sent above does not turn the flag on. VendorAndItemAdds sends it in lower case
    // and gets "true" back.
    EXPECT_EQ(text(rs, {"VendorRet", "IsVendorEligibleFor1099"}), "false");
    EXPECT_EQ(ctx.results.back().label, "Vendor Paper Corp");
}

TEST_F(QbxmlListAdds, VendorAndItemAdds) {
    XmlElement rs = run_one("<VendorAddRq><VendorAdd><Name>Ink Co</Name><VendorAddress><Addr1>Ink Co</Addr1>"
                            "<Addr2>4 Dock Rd</Addr2></VendorAddress><IsVendorEligibleFor1099>true"
                            "</IsVendorEligibleFor1099></VendorAdd></VendorAddRq>");
    ASSERT_EQ(code(rs), "0") << message(rs);
    // As with customers, a first address line that repeats the vendor's name is dropped and the
    // next one moves up.
    EXPECT_EQ(text(rs, {"VendorRet", "VendorAddress", "Addr1"}), "4 Dock Rd");
    EXPECT_EQ(text(rs, {"VendorRet", "IsVendorEligibleFor1099"}), "true");
    EXPECT_EQ(ctx.results.back().label, "Vendor Ink Co");

    exec("INSERT INTO accounts (account_number, name, account_type_id) VALUES ('4990', 'Web Sales', 12), "
         "('5990', 'Web Costs', 14)");
    // The ids are looked up by account number and later compared with what the item rows point to.
    const std::int64_t income = account("4990"), cogs = account("5990");
    rs = run_one("<ItemInventoryAddRq><ItemInventoryAdd><Name>W-100</Name><SalesDesc>Blue widget</SalesDesc>"
                 "<SalesPrice>12.5</SalesPrice><PurchaseCost>1,000</PurchaseCost></ItemInventoryAdd></ItemInventoryAddRq>");
    ASSERT_EQ(code(rs), "0") << message(rs);
    EXPECT_EQ(rs.children[0].name, "ItemInventoryRet");
    EXPECT_EQ(text(rs, {"ItemInventoryRet", "SalesPrice"}), "12.50");
    // "1,000" with its comma is not read as a number, and the cost comes out as zero without the
    // item being refused.
    EXPECT_EQ(text(rs, {"ItemInventoryRet", "PurchaseCost"}), "0.00");
    EXPECT_EQ(ctx.results.back().label, "Item W-100");
    EXPECT_EQ(ctx.results.back().kind, "product");
    std::string where = " FROM products WHERE sku = 'W-100'";
    // The request's Name becomes the sku and SalesDesc the product's name. An inventory item is
    // tracked in stock; the non-inventory item below is not.
    EXPECT_EQ(scalar_int("SELECT name = 'Blue widget' AND track_inventory = 1 AND unit_of_measure = 'each'" + where), 1);

    // Two ways to point at an account: a name with its parent in front, as in "Income:Web Sales",
    // and a ListID. The service further down uses the account number as FullName.
    rs = run_one("<ItemNonInventoryAddRq><ItemNonInventoryAdd><Name>BAG</Name><SalesOrPurchase><Desc>Bag</Desc>"
                 "<Price>3</Price><AccountRef><FullName>Income:Web Sales</FullName></AccountRef></SalesOrPurchase>"
                 "<COGSAccountRef><ListID>QV-A-" + std::to_string(cogs) + "</ListID></COGSAccountRef>"
                 "</ItemNonInventoryAdd></ItemNonInventoryAddRq>");
    ASSERT_EQ(code(rs), "0") << message(rs);
    where = " FROM products WHERE sku = 'BAG'";
    EXPECT_EQ(scalar_int("SELECT income_account_id" + where), income);
    EXPECT_EQ(scalar_int("SELECT expense_account_id" + where), cogs);
    EXPECT_EQ(scalar_int("SELECT track_inventory" + where), 0);

    rs = run_one("<ItemServiceAddRq><ItemServiceAdd><Name>CONS</Name><SalesOrPurchase><Price>90</Price>"
                 "<AccountRef><FullName>4990</FullName></AccountRef></SalesOrPurchase></ItemServiceAdd></ItemServiceAddRq>");
    ASSERT_EQ(code(rs), "0") << message(rs);
    EXPECT_EQ(text(rs, {"ItemServiceRet", "SalesOrPurchase", "Price"}), "90.00");
    // Service items go to their own table, where the request's Name is the code.
    EXPECT_EQ(scalar_int("SELECT income_account_id FROM services WHERE code = 'CONS'"), income);
    EXPECT_EQ(ctx.results.back().kind, "service");
    // The plain message when the account was found, against which the notes below stand out.
    EXPECT_EQ(message(rs), "Status OK");

    // An account reference that names no account here: the item is added
    // without it, and the status message says which reference it was.
    struct Case {
        std::string request;
        std::string message;
    };
    // One unknown reference gives "names no account"; two are joined with "and" and take "name". A
    // reference by ListID is quoted as that id, since it has no name to show.
    const std::vector<Case> cases = {
        {"<ItemServiceAddRq><ItemServiceAdd><Name>AUDIT</Name><SalesOrPurchase><AccountRef><FullName>Fees Earned"
         "</FullName></AccountRef></SalesOrPurchase></ItemServiceAdd></ItemServiceAddRq>",
         "Added, but AccountRef \"Fees Earned\" names no account in Quorvane, so the item has none there. Add the "
         "account, or pick one on the item."},
        {"<ItemInventoryAddRq><ItemInventoryAdd><Name>LAMP</Name><IncomeAccountRef><FullName>Lamp Sales</FullName>"
         "</IncomeAccountRef><COGSAccountRef><ListID>QV-A-99999</ListID></COGSAccountRef></ItemInventoryAdd>"
         "</ItemInventoryAddRq>",
         "Added, but IncomeAccountRef \"Lamp Sales\" and COGSAccountRef \"QV-A-99999\" name no account in "
         "Quorvane, so the item has none there. Add the account, or pick one on the item."},
    };
    for (const auto& c : cases) {
        rs = run_one(c.request);
        // Still a success: the item is added, and only the message tells that an account is
        // missing.
        EXPECT_EQ(code(rs), "0") << c.request;
        EXPECT_EQ(message(rs), c.message);
        // The same note has to reach the sync's list of results as well as the answer to the other
        // program.
        EXPECT_EQ(ctx.results.back().message, c.message);
    }
    // An unknown account is stored as null, not as some other account put in its place.
    EXPECT_EQ(scalar_int("SELECT income_account_id IS NULL FROM services WHERE code = 'AUDIT'"), 1);
    EXPECT_EQ(scalar_int("SELECT income_account_id IS NULL AND expense_account_id IS NULL FROM products WHERE sku = "
                         "'LAMP'"),
              1);
}

// A Name that is not the company's is kept beside it: the company name is
// the CompanyName, CustomerRet answers both, references by the Name find the
// customer, another customer of the same company is its own, and a change of
// one name leaves the other.
TEST_F(QbxmlListAdds, CustomerAddKeepsCompanyNameApartFromName) {
    XmlElement rs = run_one("<CustomerAddRq><CustomerAdd><Name>20706 - Eastern XYZ University</Name>"
                            "<CompanyName>Eastern XYZ University</CompanyName></CustomerAdd></CustomerAddRq>");
    ASSERT_EQ(code(rs), "0") << message(rs);
    const std::string list_id = text(rs, {"CustomerRet", "ListID"});
    // "QV-C-" is five characters long, so "QV-C-12" leaves "12", ready to be put into SQL.
    const std::string id = list_id.substr(5);
    EXPECT_EQ(text(rs, {"CustomerRet", "Name"}), "20706 - Eastern XYZ University");
    EXPECT_EQ(text(rs, {"CustomerRet", "FullName"}), "20706 - Eastern XYZ University");
    EXPECT_EQ(text(rs, {"CustomerRet", "CompanyName"}), "Eastern XYZ University");
    // The company_name column takes the CompanyName; the Name is kept in qv_side_customer_names.
    EXPECT_EQ(scalar_text("SELECT company_name FROM customers WHERE id = " + id), "Eastern XYZ University");
    EXPECT_EQ(ctx.results.back().label, "Customer 20706 - Eastern XYZ University");

    // Another of the peer's customers of the same company is a customer of its own.
    rs = run_one("<CustomerAddRq><CustomerAdd><Name>20707 - Eastern XYZ University</Name>"
                 "<CompanyName>Eastern XYZ University</CompanyName></CustomerAdd></CustomerAddRq>");
    ASSERT_EQ(code(rs), "0") << message(rs);
    const std::string other = text(rs, {"CustomerRet", "ListID"});
    // The duplicate check goes by the Name, so a shared CompanyName does not make the second add a
    // duplicate.
    EXPECT_NE(other, list_id);

    // Found by the Name, in queries and in a document's reference, any case.
    rs = run_one("<CustomerQueryRq><FullName>20706 - eastern xyz university</FullName></CustomerQueryRq>");
    // Comparing the whole list shows that the other customer of the same company is not answered
    // as well.
    EXPECT_EQ(ret_ids(rs, "ListID"), std::vector<std::string>{list_id});
    rs = run_one("<CustomerQueryRq><NameFilter><MatchCriterion>StartsWith</MatchCriterion><Name>20707</Name>"
                 "</NameFilter></CustomerQueryRq>");
    EXPECT_EQ(ret_ids(rs, "ListID"), std::vector<std::string>{other});
    // A sales order has to resolve the same Name to the customer, as the queries do.
    rs = run_one("<SalesOrderAddRq><SalesOrderAdd><CustomerRef><FullName>20706 - Eastern XYZ University</FullName>"
                 "</CustomerRef><TxnDate>2024-03-01</TxnDate><SalesOrderLineAdd><Desc>Chairs</Desc><Quantity>2</Quantity>"
                 "<Rate>10.00</Rate></SalesOrderLineAdd></SalesOrderAdd></SalesOrderAddRq>");
    ASSERT_EQ(code(rs), "0") << message(rs);
    EXPECT_EQ(text(rs, {"SalesOrderRet", "CustomerRef", "ListID"}), list_id);
    // The order's reference gives back the Name it was sent, not the company name on the customer
    // row.
    EXPECT_EQ(text(rs, {"SalesOrderRet", "CustomerRef", "FullName"}), "20706 - Eastern XYZ University");
    // The company's own name is no name of the peer's: it finds neither.
    EXPECT_EQ(code(run_one("<CustomerQueryRq><FullName>Eastern XYZ University</FullName></CustomerQueryRq>")), "500");

    // A change of the CompanyName keeps the Name; a change of the Name keeps the company.
    const auto mod = [&](const std::string& fields) {
        // Read again for each change, because every accepted change raises the version; a number
        // kept from the first one would be refused as out of date the next time.
        const std::string seq = scalar_text("SELECT row_version FROM customers WHERE id = " + id);
        return run_one("<CustomerModRq><CustomerMod><ListID>" + list_id + "</ListID><EditSequence>" + seq +
                       "</EditSequence>" + fields + "</CustomerMod></CustomerModRq>");
    };
    rs = mod("<CompanyName>Eastern XYZ State University</CompanyName>");
    ASSERT_EQ(code(rs), "0") << message(rs);
    // Only the company name was sent, so the separately kept Name must come through unchanged.
    EXPECT_EQ(text(rs, {"CustomerRet", "Name"}), "20706 - Eastern XYZ University");
    EXPECT_EQ(text(rs, {"CustomerRet", "CompanyName"}), "Eastern XYZ State University");
    rs = mod("<Name>20706 - EXSU</Name>");
    ASSERT_EQ(code(rs), "0") << message(rs);
    EXPECT_EQ(text(rs, {"CustomerRet", "Name"}), "20706 - EXSU");
    EXPECT_EQ(text(rs, {"CustomerRet", "CompanyName"}), "Eastern XYZ State University");
    // Named as its company again: nothing is kept apart.
    rs = mod("<Name>Eastern XYZ State University</Name>");
    ASSERT_EQ(code(rs), "0") << message(rs);
    EXPECT_EQ(text(rs, {"CustomerRet", "Name"}), "Eastern XYZ State University");
    // Once both names are equal the extra row has to go, or a later change of the company name
    // would leave an outdated Name behind.
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM qv_side_customer_names WHERE customer_id = " + id), 0);

    // A customer the program's user made, without a peer name, changes as before.
    const std::int64_t plain = customer("Bay Tools");
    rs = run_one("<CustomerModRq><CustomerMod><ListID>QV-C-" + std::to_string(plain) +
                 "</ListID><Name>Bay Tools Inc</Name></CustomerMod></CustomerModRq>");
    ASSERT_EQ(code(rs), "0") << message(rs);
    // This customer has no separately kept Name, so a new Name goes straight to the company name
    // and no extra row is made for it.
    EXPECT_EQ(text(rs, {"CustomerRet", "CompanyName"}), "Bay Tools Inc");
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM qv_side_customer_names WHERE customer_id = " + std::to_string(plain)), 0);
    // A customer removed takes its peer name with it.
    exec("DELETE FROM customers WHERE id = " + other.substr(5));
    // The delete above is plain SQL that passes by the request code, so it is the database that
    // has to remove the kept name along with the customer.
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM qv_side_customer_names WHERE customer_id = " + other.substr(5)), 0);
}

// A vendor's Name that is not its company's is kept beside it, as a
// customer's is: VendorRet answers both, queries and a bill's reference find
// the vendor by the Name, a change of one name leaves the other, and a
// backup restored into another company answers the same.
TEST_F(QbxmlListAdds, VendorAddKeepsCompanyNameApartFromName) {
    XmlElement rs = run_one("<VendorAddRq><VendorAdd><Name>Tidewater Paper - Acct 88</Name>"
                            "<CompanyName>Tidewater Paper Co</CompanyName></VendorAdd></VendorAddRq>");
    ASSERT_EQ(code(rs), "0") << message(rs);
    const std::string list_id = text(rs, {"VendorRet", "ListID"});
    // The vendor prefix "QV-V-" is five characters long too.
    const std::string id = list_id.substr(5);
    EXPECT_EQ(text(rs, {"VendorRet", "Name"}), "Tidewater Paper - Acct 88");
    EXPECT_EQ(text(rs, {"VendorRet", "CompanyName"}), "Tidewater Paper Co");
    EXPECT_EQ(scalar_text("SELECT company_name FROM vendors WHERE id = " + id), "Tidewater Paper Co");
    // The label shows the Name the other program uses, not the company name.
    EXPECT_EQ(ctx.results.back().label, "Vendor Tidewater Paper - Acct 88");

    // Found by the Name, any case, in queries and in a bill's reference.
    rs = run_one("<VendorQueryRq><FullName>tidewater paper - acct 88</FullName></VendorQueryRq>");
    ASSERT_EQ(ret_ids(rs, "ListID"), std::vector<std::string>{list_id});
    EXPECT_EQ(text(rs, {"VendorRet", "Name"}), "Tidewater Paper - Acct 88");
    EXPECT_EQ(text(rs, {"VendorRet", "CompanyName"}), "Tidewater Paper Co");
    rs = run_one("<VendorQueryRq><NameFilter><MatchCriterion>Contains</MatchCriterion><Name>Acct 88</Name>"
                 "</NameFilter></VendorQueryRq>");
    // "Acct 88" occurs only in the Name, so a match shows that the filter searches it and not just
    // the company name.
    EXPECT_EQ(ret_ids(rs, "ListID"), std::vector<std::string>{list_id});
    // The bill's expense line refers to this account by name.
    exec("INSERT INTO accounts (account_number, name, account_type_id) VALUES ('6990', 'Shop Supplies', 16)");
    rs = run_one("<BillAddRq><BillAdd><VendorRef><FullName>Tidewater Paper - Acct 88</FullName></VendorRef>"
                 "<TxnDate>2024-03-01</TxnDate><ExpenseLineAdd><AccountRef><FullName>Shop Supplies</FullName>"
                 "</AccountRef><Amount>40.00</Amount></ExpenseLineAdd></BillAdd></BillAddRq>");
    ASSERT_EQ(code(rs), "0") << message(rs);
    EXPECT_EQ(text(rs, {"BillRet", "VendorRef", "ListID"}), list_id);
    // The bill answers with the vendor's Name, as the sales order does for a customer.
    EXPECT_EQ(text(rs, {"BillRet", "VendorRef", "FullName"}), "Tidewater Paper - Acct 88");
    // The same request again adds no second vendor.
    const std::int64_t vendors = count("vendors");
    EXPECT_EQ(code(run_one("<VendorAddRq><VendorAdd><Name>Tidewater Paper - Acct 88</Name>"
                           "<CompanyName>Tidewater Paper Co</CompanyName></VendorAdd></VendorAddRq>")),
              "3100");
    EXPECT_EQ(count("vendors"), vendors);

    // A change of the CompanyName keeps the Name; a change of the Name keeps the company.
    const auto mod = [&](const std::string& fields) {
        return run_one("<VendorModRq><VendorMod><ListID>" + list_id + "</ListID>" + fields +
                       "</VendorMod></VendorModRq>");
    };
    rs = mod("<CompanyName>Tidewater Paper Mills</CompanyName>");
    ASSERT_EQ(code(rs), "0") << message(rs);
    EXPECT_EQ(text(rs, {"VendorRet", "Name"}), "Tidewater Paper - Acct 88");
    EXPECT_EQ(text(rs, {"VendorRet", "CompanyName"}), "Tidewater Paper Mills");
    rs = mod("<Name>Tidewater - Acct 89</Name>");
    ASSERT_EQ(code(rs), "0") << message(rs);
    // The second change starts from the result of the first, so the company name to be kept is now
    // "Tidewater Paper Mills".
    EXPECT_EQ(text(rs, {"VendorRet", "Name"}), "Tidewater - Acct 89");
    EXPECT_EQ(text(rs, {"VendorRet", "CompanyName"}), "Tidewater Paper Mills");

    // A backup of these books restored into another company answers both names.
    test::TempDir other;
    // The backup is taken after both changes, so the restored books must show the changed names.
    ASSERT_TRUE(company_files::create_database_backup(db(), other / "backup.db"));
    const auto books = other / "accounting.db";
    // Puts an ordinary company file at the target, so the restore replaces existing books instead
    // of creating new ones.
    test::copy_company_template(books);
    // Staging only sets the backup ready beside the books; apply_staged_restore then puts it in
    // place. Both come before the file is opened, so the connection below reads the restored data.
    ASSERT_TRUE(company_files::stage_backup_for_restore(other / "backup.db", books));
    auto kept = company_files::apply_staged_restore(books);
    ASSERT_TRUE(kept) << kept.error();
    auto restored = db::open_company_database(books.string());
    ASSERT_TRUE(restored) << restored.error().message;
    // A context of its own on the restored database. run_one works on the fixture's ctx and would
    // ask the first company again.
    QbxmlContext there{**restored, 7, {}, {}};
    // Calls the processor directly, so the request has to bring the whole envelope around the
    // query.
    auto parsed = parse_xml_tree(process_qbxml_request(
        there, "<?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"continueOnError\"><VendorQueryRq>"
               "<FullName>Tidewater - Acct 89</FullName></VendorQueryRq></QBXMLMsgsRq></QBXML>"));
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    // Points into the tree held by parsed, which has to stay alive as long as ret is used.
    const XmlElement* ret = find_descendant_ignore_case(*parsed.root, "VendorRet");
    ASSERT_NE(ret, nullptr);
    // The same ListID as before the backup, so identifiers the other program has stored still find
    // this vendor after a restore.
    EXPECT_EQ(text(*ret, {"ListID"}), list_id);
    // The separately kept Name must travel with the backup; without it the vendor would answer
    // with its company name only.
    EXPECT_EQ(text(*ret, {"Name"}), "Tidewater - Acct 89");
    EXPECT_EQ(text(*ret, {"CompanyName"}), "Tidewater Paper Mills");
}

}  // namespace
}  // namespace qv::imports
