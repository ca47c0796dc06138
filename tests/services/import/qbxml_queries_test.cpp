/*
 * Sends QBXML query requests as text through run_one and checks the response element that comes
 * back: status code, message, iterator attributes and the records it carries. The tests fill the
 * books first, through helpers such as customer, vendor and product or through plain SQL, and
 * build the ids they expect from what those inserts returned. Results are mostly compared as
 * ordered lists, so the order of the answer is pinned along with its content. gtest builds a new
 * fixture object for each test, but inside one test the later requests see the rows and iterators
 * that earlier steps left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/qbxml_books.hpp"

namespace qv::imports {
namespace {

// The second base supplies the books and the request helpers, so test bodies call run_one, exec or
// customer without a qualifier.
class QbxmlQueries : public ::testing::Test, public test::QbxmlBooks {};

TEST_F(QbxmlQueries, CustomerQueryModesAndFilters) {
    const std::int64_t acme = customer_id;  // Acme Supply
    const std::int64_t corp = customer("Acme Corp");
    const std::int64_t ann = customer("", "Ann", "Lee");
    const std::int64_t old = customer("Old Co");
    // Deactivated so that the default listing has something to leave out: this id is expected only
    // where a case asks for All or InactiveOnly.
    exec("UPDATE customers SET is_active = 0 WHERE id = " + std::to_string(old));
    // Has no WHERE, so it resets the timestamps of every customer and must run before the next
    // update, which it would otherwise wipe out. With fixed dates the FromModifiedDate case does
    // not depend on when the rows were inserted: from 2024-05-01 on, only the 2024-05-02 update of
    // Acme Corp qualifies.
    exec("UPDATE customers SET created_at = '2024-01-01 00:00:00', updated_at = NULL");
    exec("UPDATE customers SET updated_at = '2024-05-02 09:00:00' WHERE id = " + std::to_string(corp));
    const auto C = [](std::int64_t id) { return "QV-C-" + std::to_string(id); };
    // One request body with its expected status and ids; ids is compared as a vector, so order
    // counts.
    struct Case {
        std::string body;
        std::string code;
        std::vector<std::string> ids;
    };
    // Naming a record that isn't found answers 500, while a filter that matches nobody answers 1,
    // as the NameFilter with the quote shows: its text is matched as plain characters. A
    // MaxReturned of x or -1 sets no limit, whereas 2 cuts the three active customers to the first
    // two. QV-C-1x must not be read as customer 1. Ann has no company name, so she is found as
    // "ann lee", and the answer still puts Acme Supply ahead of her although the request names her
    // first.
    const std::vector<Case> cases = {
        // Ids the program never issued name records that aren't there: never a list of all.
        {"<ListID>QV-V-5</ListID>", "500", {}},
        {"<ListID>80000001-1234567890</ListID>", "500", {}},
        {"<ListID>QV-C-1x</ListID>", "500", {}},
        {"<ListID>QV-C-999999</ListID>", "500", {}},
        // Beside a known one: that one answered, with the warning naming the other.
        {"<ListID>80000001-1234567890</ListID><ListID>" + C(corp) + "</ListID>", "500", {C(corp)}},
        {"<FullName>ACME corp</FullName>", "0", {C(corp)}},
        {"<FullName>ann lee</FullName><ListID>" + C(acme) + "</ListID>", "0", {C(acme), C(ann)}},
        {"<FullName>Nobody</FullName>", "500", {}},
        {"<MaxReturned>x</MaxReturned>", "0", {C(acme), C(corp), C(ann)}},
        {"<MaxReturned>2</MaxReturned>", "0", {C(acme), C(corp)}},
        {"<MaxReturned>-1</MaxReturned><ActiveStatus>All</ActiveStatus>", "0", {C(acme), C(corp), C(ann), C(old)}},
        {"<ActiveStatus>all</ActiveStatus>", "0", {C(acme), C(corp), C(ann), C(old)}},
        {"<ActiveStatus>InactiveOnly</ActiveStatus>", "0", {C(old)}},
        {"<NameFilter><MatchCriterion>StartsWith</MatchCriterion><Name>Acme</Name></NameFilter>", "0", {C(acme), C(corp)}},
        {"<NameFilter><MatchCriterion>EndsWith</MatchCriterion><Name>Lee</Name></NameFilter>", "0", {C(ann)}},
        {"<NameFilter><Name>x' OR 1=1 --</Name></NameFilter>", "1", {}},
        {"<FromModifiedDate>2024-05-01T00:00:00</FromModifiedDate>", "0", {C(corp)}},
    };
    for (const auto& c : cases) {
        // Both checks below are EXPECT and print the body, so one failing case is identified and
        // the rest still run.
        const XmlElement rs = run_one("<CustomerQueryRq>" + c.body + "</CustomerQueryRq>");
        EXPECT_EQ(code(rs), c.code) << c.body;
        EXPECT_EQ(ret_ids(rs, "ListID"), c.ids) << c.body;
    }
    EXPECT_TRUE(ctx.results.empty());  // queries below 3000 are not recorded
}

TEST_F(QbxmlQueries, VendorAndAccountQueries) {
    const std::int64_t a = vendor("ACME Supply");
    vendor("Gone Ltd", false);
    // Surrounding spaces and letter case are ignored here: " acme supply " finds "ACME Supply".
    XmlElement rs = run_one("<VendorQueryRq><FullName> acme supply </FullName></VendorQueryRq>");
    // ASSERT rather than EXPECT, because the next line reads children[0], which would be out of
    // range on an empty answer.
    ASSERT_EQ(rs.children.size(), 1u);
    EXPECT_EQ(text(rs.children[0], {"ListID"}), "QV-V-" + std::to_string(a));
    // Two means both vendors, the inactive Gone Ltd included.
    EXPECT_EQ(run_one("<VendorQueryRq><ActiveStatus>All</ActiveStatus></VendorQueryRq>").children.size(), 2u);
    rs = run_one("<VendorQueryRq><ListID>80000002-1234567890</ListID></VendorQueryRq>");
    EXPECT_EQ(code(rs), "500");
    EXPECT_TRUE(rs.children.empty());
    EXPECT_EQ(code(run_one("<AccountQueryRq><ListID>8000000A-1</ListID></AccountQueryRq>")), "500");

    // Both rows share type id 16, which the query reports below as "Expense"; they differ in
    // is_active, so the lookups by name can show that the inactive one isn't found.
    exec("INSERT INTO accounts (account_number, name, account_type_id, is_active) VALUES ('6990', 'Rent', 16, 1), "
         "('6991', 'Old Rent', 16, 0)");
    // A colon path is accepted: "Expenses:Rent" finds the account whose own name is just Rent.
    rs = run_one("<AccountQueryRq><FullName>Expenses:Rent</FullName></AccountQueryRq>");
    ASSERT_EQ(rs.children.size(), 1u);
    EXPECT_EQ(text(rs.children[0], {"Name"}), "Rent");
    EXPECT_EQ(text(rs.children[0], {"AccountType"}), "Expense");
    EXPECT_EQ(text(rs.children[0], {"Balance"}), "0.00");
    EXPECT_EQ(code(run_one("<AccountQueryRq><FullName>Old Rent</FullName></AccountQueryRq>")), "500");
    // AccountType is compared with letter case, so "expense" matches nothing and, being a filter,
    // answers 1 rather than 500. The next request spells it "Expense" and also shows that FullName
    // accepts an account number, here 6990.
    EXPECT_EQ(code(run_one("<AccountQueryRq><AccountType>expense</AccountType></AccountQueryRq>")), "1");
    EXPECT_EQ(code(run_one("<AccountQueryRq><FullName>6990</FullName><AccountType>Expense</AccountType></AccountQueryRq>")),
              "0");
}

TEST_F(QbxmlQueries, ItemQueriesKeepKindsApart) {
    const std::int64_t tracked = product("W-100", "Blue widget", 12.5);
    // This product has no code and is passed false, which makes it come back as
    // ItemNonInventoryRet further down.
    const std::int64_t loose = product("", "Bag", 3, false);
    const std::int64_t svc = service_item("CONS", "Bargain help", 90);
    const auto P = [](std::int64_t id) { return "QV-P-" + std::to_string(id); };
    const std::string S = "QV-S-" + std::to_string(svc);
    struct Case {
        std::string request;
        std::vector<std::string> ids;
    };
    // The inventory query returns both products, tracked or not, and never the service. ItemQuery
    // lists products before services, so a limit of 2 stops before the service. A service query
    // that names a product's code finds nothing. In the last case the ListID match comes first,
    // although both the request and the plain listing put the service last.
    const std::vector<Case> cases = {
        {"<ItemInventoryQueryRq/>", {P(tracked), P(loose)}},
        {"<ItemQueryRq/>", {P(tracked), P(loose), S}},
        {"<ItemQueryRq><MaxReturned>2</MaxReturned></ItemQueryRq>", {P(tracked), P(loose)}},
        {"<ItemServiceQueryRq/>", {S}},
        {"<ItemServiceQueryRq><FullName>W-100</FullName></ItemServiceQueryRq>", {}},
        {"<ItemQueryRq><FullName>Parts:w-100</FullName><ListID>" + S + "</ListID></ItemQueryRq>", {S, P(tracked)}},
    };
    for (const auto& c : cases) EXPECT_EQ(ret_ids(run_one(c.request), "ListID"), c.ids) << c.request;

    // With no MatchCriterion, "ba" matches Bag and Bargain help but not Blue widget. The service
    // is found through its description, since the Name it reports is CONS.
    const XmlElement rs = run_one("<ItemQueryRq><NameFilter><Name>ba</Name></NameFilter></ItemQueryRq>");
    ASSERT_EQ(rs.children.size(), 2u);  // Bag, Bargain help
    EXPECT_EQ(rs.children[0].name, "ItemNonInventoryRet");
    // The price sits under SalesAndPurchase for the product, while the service below uses
    // SalesOrPurchase; text follows the path of element names it is given.
    EXPECT_EQ(text(rs.children[0], {"SalesAndPurchase", "SalesPrice"}), "3.00");
    EXPECT_EQ(rs.children[1].name, "ItemServiceRet");
    EXPECT_EQ(text(rs.children[1], {"Name"}), "CONS");
    EXPECT_EQ(text(rs.children[1], {"SalesOrPurchase", "Desc"}), "Bargain help");
}

TEST_F(QbxmlQueries, FixedAndTaxQueries) {
    XmlElement rs = run_one("<HostQueryRq/>");
    EXPECT_EQ(text(rs, {"HostRet", "MajorVersion"}), "31");
    // Pins the number of elements in HostRet, so adding or removing one there means changing this
    // count too.
    EXPECT_EQ(rs.children[0].children.size(), 21u);
    rs = run_one("<SalesTaxCodeQueryRq/>");
    EXPECT_EQ(ret_ids(rs, "ListID"), (std::vector<std::string>{"QV-TAX", "QV-NON"}));

    // A rate marked as default but inactive: the preferences must then name no default at all.
    // This has to be checked before State is added, because State becomes the default from then
    // on.
    tax_rate("Retired", 5, true, false);
    rs = run_one("<PreferencesQueryRq/>");
    EXPECT_EQ(find_descendant_ignore_case(rs, "DefaultItemSalesTaxRef"), nullptr);
    const std::int64_t state = tax_rate("State", 8.25, true);
    tax_rate("County", 1);
    rs = run_one("<PreferencesQueryRq/>");
    EXPECT_EQ(text(rs, {"PreferencesRet", "SalesTaxPreferences", "DefaultItemSalesTaxRef", "ListID"}),
              "QV-T-" + std::to_string(state));

    rs = run_one("<ItemSalesTaxQueryRq><FullName>STATE</FullName></ItemSalesTaxQueryRq>");
    ASSERT_EQ(rs.children.size(), 1u);
    EXPECT_EQ(text(rs.children[0], {"TaxRate"}), "8.25");
    // State and County; the inactive Retired is left out of the listing.
    EXPECT_EQ(run_one("<ItemSalesTaxQueryRq/>").children.size(), 2u);
    EXPECT_EQ(code(run_one("<ItemSalesTaxQueryRq><FullName>None</FullName></ItemSalesTaxQueryRq>")), "500");
    // The ampersand checks that a name holding a character special to XML comes back unchanged. An
    // UPDATE adds no row, so this relies on the settings row being there already.
    exec("UPDATE company_settings SET company_name = 'Lee & Sons', city = 'Dayton'");
    rs = run_one("<CompanyQueryRq/>");
    EXPECT_EQ(text(rs, {"CompanyRet", "LegalCompanyName"}), "Lee & Sons");
    EXPECT_EQ(text(rs, {"CompanyRet", "Address", "City"}), "Dayton");
}

TEST_F(QbxmlQueries, TransactionQueriesTakeTheNewestAndWriteNothing) {
    const std::int64_t vendor_id = vendor("Paper Co");
    const std::int64_t other = vendor("Ink Co");
    const std::int64_t exp = account("6000") ? account("6000") : scalar_int("SELECT MAX(id) FROM accounts");
    // Stores 103 bills, three more than the 100 a query without MaxReturned is expected to return.
    // They all carry the same bill_date, so among them the newest is the one with the highest id.
    // Bill 50 goes to the other vendor for the EntityFilter case, and bills 3 and 7 share the
    // reference DUP.
    for (int i = 0; i < 103; ++i) {
        exec("INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, subtotal, tax_amount, total, "
             "amount_paid, balance_due, reference_number) VALUES ('B-" + std::to_string(i) + "', " +
             std::to_string(i == 50 ? other : vendor_id) + ", '2024-01-01', '2024-01-31', 'unpaid', 10, 0, 10, 0, 10, '" +
             (i == 3 || i == 7 ? std::string("DUP") : "R" + std::to_string(i)) + "')");
    }
    (void)exp;
    const std::int64_t last = scalar_int("SELECT MAX(id) FROM bills");
    XmlElement rs = run_one("<BillQueryRq/>");
    ASSERT_EQ(rs.children.size(), 100u);
    EXPECT_EQ(text(rs.children[0], {"TxnID"}), "QV-BILL-" + std::to_string(last));
    // Two bills carry this reference, yet one is answered: the later of them, stored when i was 7.
    rs = run_one("<BillQueryRq><RefNumber>DUP</RefNumber></BillQueryRq>");
    ASSERT_EQ(rs.children.size(), 1u);
    EXPECT_EQ(text(rs.children[0], {"RefNumber"}), "DUP");
    EXPECT_EQ(text(rs.children[0], {"TxnID"}), "QV-BILL-" + std::to_string(scalar_int("SELECT MAX(id) FROM bills WHERE reference_number = 'DUP'")));
    rs = run_one("<BillQueryRq><EntityFilter><FullName>ink co</FullName></EntityFilter></BillQueryRq>");
    EXPECT_EQ(rs.children.size(), 1u);
    // An unknown name inside EntityFilter counts as a filter without matches and answers 1, unlike
    // an unknown TxnID, which answers 500.
    EXPECT_EQ(code(run_one("<BillQueryRq><EntityFilter><FullName>Nobody</FullName></EntityFilter></BillQueryRq>")), "1");
    // Ids the program never issued find nothing, alone; beside a known one, only that one is answered,
    // with the warning naming the other.
    for (const char* unknown : {"QV-INV-1", "ABC-123", "QV-BILL-x", "QV-BILL-999999"}) {
        // The ids fail in different ways: QV-INV-1 has the prefix of another document kind,
        // ABC-123 has no known prefix, QV-BILL-x has no number, and QV-BILL-999999 is well formed
        // but matches no stored bill.
        rs = run_one(std::string("<BillQueryRq><TxnID>") + unknown + "</TxnID></BillQueryRq>");
        EXPECT_EQ(code(rs), "500") << unknown;
        EXPECT_TRUE(rs.children.empty()) << unknown;
    }
    rs = run_one("<BillQueryRq><TxnID>ABC-123</TxnID><TxnID>QV-BILL-" + std::to_string(last) + "</TxnID></BillQueryRq>");
    EXPECT_EQ(code(rs), "500");
    EXPECT_EQ(message(rs), "The query request has not been fully completed. This requested object was not found in "
                           "Quorvane: TxnID \"ABC-123\"; the others found are answered.");
    EXPECT_EQ(ret_ids(rs, "TxnID"), std::vector<std::string>{"QV-BILL-" + std::to_string(last)});

    // An overdue invoice is reported overdue-free of writes: nothing changes.
    exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, subtotal, tax_amount, "
         "total, amount_paid, balance_due) VALUES ('INV-9', " + std::to_string(customer_id) +
         ", '2020-01-01', '2020-01-31', 'sent', 100, 0, 100, 0, 100)");
    // This invoice is stored as 'sent' although its due date is long past, so reading it is the
    // moment at which a status change to 'overdue' could be written.
    const std::int64_t inv = scalar_int("SELECT MAX(id) FROM invoices");
    const std::int64_t version = scalar_int("SELECT row_version FROM invoices WHERE id = " + std::to_string(inv));
    // Taken after the insert above, so any difference at the end of the test comes from the two
    // queries.
    const std::int64_t changes = total_changes();
    rs = run_one("<InvoiceQueryRq><TxnID>QV-INV-" + std::to_string(inv) + "</TxnID></InvoiceQueryRq>");
    ASSERT_EQ(rs.children.size(), 1u);
    // Payments are reported with a minus sign, and the sign stays when amount_paid is 0.
    EXPECT_EQ(text(rs.children[0], {"AppliedAmount"}), "-0.00");
    EXPECT_EQ(text(rs.children[0], {"IsPaid"}), "false");
    EXPECT_EQ(text(rs.children[0], {"CustomerRef", "FullName"}), "Acme Supply");
    // The same invoices row also answers a sales receipt query, found by its invoice number and
    // given a QV-SR- id in place of QV-INV-.
    rs = run_one("<SalesReceiptQueryRq><RefNumber>INV-9</RefNumber></SalesReceiptQueryRq>");
    EXPECT_EQ(text(rs.children[0], {"TxnID"}), "QV-SR-" + std::to_string(inv));
    // Three views of the same rule: no row was changed on the connection, the invoice kept its
    // version, and no status was turned to overdue.
    EXPECT_EQ(total_changes(), changes);
    EXPECT_EQ(scalar_int("SELECT row_version FROM invoices WHERE id = " + std::to_string(inv)), version);
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM invoices WHERE status = 'overdue'"), 0);
}

// An iterator walked to its end: every record once, in order, each answer
// saying how many are left under the same iteratorID, whatever the peer
// adds meanwhile; then the iterator answers nothing left.
TEST_F(QbxmlQueries, AnIteratorIsWalkedToItsEnd) {
    // Seven customers in the order they were stored: the fixture's own and six more. Batches of 3
    // leave 7 - 3 = 4, then 1, then 0, the counts expected below.
    std::vector<std::string> expected{"QV-C-" + std::to_string(customer_id)};
    for (int i = 0; i < 6; ++i) expected.push_back("QV-C-" + std::to_string(customer("Firm " + std::to_string(i))));
    XmlElement rs = run_one("<CustomerQueryRq requestID=\"1\" iterator=\"Start\"><MaxReturned>3</MaxReturned>"
                            "</CustomerQueryRq>");
    const std::string id = attr(rs, "iteratorID");
    // The requests that follow are built from this id, so the test stops here if there is none.
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(attr(rs, "requestID"), "1");
    std::vector<std::string> walked = ret_ids(rs, "ListID");
    std::vector<std::string> remaining{attr(rs, "iteratorRemainingCount")};
    // Stored after Start, so it must appear neither among the walked ids nor in the remaining
    // counts: the iterator keeps to the records it began with.
    customer("Added While Walking");
    // The bound of 10 ends the loop even if the remaining count never reaches "0"; a normal walk
    // needs two rounds.
    for (int n = 0; n < 10 && remaining.back() != "0"; ++n) {
        rs = run_one("<CustomerQueryRq iterator=\"Continue\" iteratorID=\"" + id + "\"><MaxReturned>3</MaxReturned>"
                     "</CustomerQueryRq>");
        ASSERT_EQ(code(rs), "0") << message(rs);
        EXPECT_EQ(attr(rs, "iteratorID"), id);
        for (auto& r : ret_ids(rs, "ListID")) walked.push_back(r);
        remaining.push_back(attr(rs, "iteratorRemainingCount"));
    }
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(remaining, (std::vector<std::string>{"4", "1", "0"}));
    // An iterator that has run out is still known, so it answers 1 with nothing left. That differs
    // from a stopped one, which is refused with 3000 further down.
    rs = run_one("<CustomerQueryRq iterator=\"Continue\" iteratorID=\"" + id + "\"/>");
    EXPECT_EQ(code(rs), "1");
    EXPECT_EQ(attr(rs, "iteratorRemainingCount"), "0");
    // Without an iterator the answer carries no iterator attributes.
    rs = run_one("<CustomerQueryRq><MaxReturned>2</MaxReturned></CustomerQueryRq>");
    EXPECT_EQ(attr(rs, "iteratorRemainingCount"), "");
    EXPECT_EQ(attr(rs, "iteratorID"), "");

    // Items and documents iterate too; Stop ends an iterator, and an unknown one is refused.
    product("W-1", "One", 1);
    product("W-2", "Two", 2);
    rs = run_one("<ItemQueryRq iterator=\"Start\"><MaxReturned>1</MaxReturned></ItemQueryRq>");
    EXPECT_EQ(rs.children.size(), 1u);
    const std::string items = attr(rs, "iteratorID");
    EXPECT_NE(items, id);
    const std::int64_t left = std::stoll(attr(rs, "iteratorRemainingCount"));
    // Start returned one item, so the rest plus 1 must equal all active products and services.
    // Counting them in SQL keeps the check valid if the books hold other items.
    EXPECT_EQ(left + 1, scalar_int("SELECT (SELECT COUNT(*) FROM products WHERE is_active = 1) + (SELECT COUNT(*) FROM "
                                   "services WHERE is_active = 1)"));
    rs = run_one("<ItemQueryRq iterator=\"Stop\" iteratorID=\"" + items + "\"/>");
    EXPECT_EQ(code(rs), "1");
    EXPECT_EQ(attr(rs, "iteratorRemainingCount"), "0");
    // Once stopped, an iterator is refused just like an id that was never given out.
    for (const std::string& gone : {items, std::string("{not-one}")}) {
        rs = run_one("<ItemQueryRq iterator=\"Continue\" iteratorID=\"" + gone + "\"/>");
        EXPECT_EQ(code(rs), "3000") << gone;
        EXPECT_EQ(message(rs), "The iteratorID \"" + gone + "\" names no ItemQueryRq iterator of this sync. Start the "
                               "query again with iterator=\"Start\".");
    }
    // Another query's iterator is not this one's.
    EXPECT_EQ(code(run_one("<VendorQueryRq iterator=\"Continue\" iteratorID=\"" + id + "\"/>")), "3000");

    const std::int64_t v = vendor("Paper Co");
    for (int i = 0; i < 5; ++i)
        exec("INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, subtotal, tax_amount, total, "
             "amount_paid, balance_due) VALUES ('IT-" + std::to_string(i) + "', " + std::to_string(v) +
             ", '2024-01-01', '2024-01-31', 'unpaid', 10, 0, 10, 0, 10)");
    // The filter selects the five bills of Paper Co; two are returned and three remain.
    rs = run_one("<BillQueryRq iterator=\"Start\"><MaxReturned>2</MaxReturned><EntityFilter><FullName>Paper Co"
                 "</FullName></EntityFilter></BillQueryRq>");
    std::vector<std::string> bills = ret_ids(rs, "RefNumber");
    EXPECT_EQ(attr(rs, "iteratorRemainingCount"), "3");
    // The Continue's own MaxReturned decides its batch.
    rs = run_one("<BillQueryRq iterator=\"Continue\" iteratorID=\"" + attr(rs, "iteratorID") +
                 "\"><MaxReturned>10</MaxReturned></BillQueryRq>");
    // The Continue above repeats no EntityFilter. Its limit of 10 takes in the remaining three,
    // leaving 0.
    EXPECT_EQ(attr(rs, "iteratorRemainingCount"), "0");
    for (auto& b : ret_ids(rs, "TxnID")) bills.push_back(b);
    // The two from Start and the three from Continue.
    EXPECT_EQ(bills.size(), 5u);
}

// A query naming known and unknown records answers the known ones with a
// warning (500, "Warn") that names each reference found nothing, in every
// kind of query that names records; all found answers 0.
TEST_F(QbxmlQueries, AQueryByIdsNamesTheIdsItCannotFind) {
    const std::string acme = "QV-C-" + std::to_string(customer_id);
    const std::int64_t paper = vendor("Paper Co");
    // Prefers account 6000 and falls back to the lowest id, so the test needs some account to
    // exist but not that particular one.
    const std::string rent = "QV-A-" + std::to_string(account("6000") ? account("6000") : scalar_int("SELECT MIN(id) FROM accounts"));
    const std::string some = "The query request has not been fully completed. ";
    // answered is the number of records expected beside the status, which may be above zero even
    // with code 500.
    struct Case {
        std::string request;
        std::string code;
        std::string message;
        std::size_t answered;
    };
    // The wording depends on the counts: one missing reference gives "This ... was", several give
    // "These ... were", and the closing words about the others appear only if something was found.
    // Missing ListIDs are named before missing FullNames, so Nobody comes second even though the
    // request names it first.
    const std::vector<Case> cases = {
        {"<CustomerQueryRq><ListID>" + acme + "</ListID><ListID>QV-C-999</ListID></CustomerQueryRq>", "500",
         some + "This requested object was not found in Quorvane: ListID \"QV-C-999\"; the others found are answered.",
         1},
        {"<CustomerQueryRq><ListID>" + acme + "</ListID><FullName>Nobody</FullName><ListID>QV-C-999</ListID>"
         "</CustomerQueryRq>",
         "500",
         some + "These requested objects were not found in Quorvane: ListID \"QV-C-999\", FullName \"Nobody\"; the "
                "others found are answered.",
         1},
        {"<CustomerQueryRq><ListID>QV-C-999</ListID></CustomerQueryRq>", "500",
         some + "This requested object was not found in Quorvane: ListID \"QV-C-999\".", 0},
        {"<CustomerQueryRq><ListID>" + acme + "</ListID></CustomerQueryRq>", "0", "Status OK", 1},
        {"<VendorQueryRq><ListID>QV-V-" + std::to_string(paper) + "</ListID><FullName>Ink Co</FullName></VendorQueryRq>",
         "500", some + "This requested object was not found in Quorvane: FullName \"Ink Co\"; the others found are answered.",
         1},
        {"<AccountQueryRq><ListID>" + rent + "</ListID><ListID>QV-A-999999</ListID></AccountQueryRq>", "500",
         some + "This requested object was not found in Quorvane: ListID \"QV-A-999999\"; the others found are answered.",
         1},
        {"<ItemQueryRq><FullName>No Such Item</FullName></ItemQueryRq>", "500",
         some + "This requested object was not found in Quorvane: FullName \"No Such Item\".", 0},
    };
    for (const auto& c : cases) {
        const XmlElement rs = run_one(c.request);
        EXPECT_EQ(code(rs), c.code) << c.request;
        // The table holds only codes 0 and 500, so the severity can be derived from the code; a
        // case with another code would need its own expected severity.
        EXPECT_EQ(attr(rs, "statusSeverity"), c.code == "0" ? "Info" : "Warn") << c.request;
        EXPECT_EQ(message(rs), c.message) << c.request;
        EXPECT_EQ(rs.children.size(), c.answered) << c.request;
    }
}

}  // namespace
}  // namespace qv::imports
