// The purchase and product commands at the boundary, through the real
// dispatch: a bill's paid figures set by the program, dates and amount limits
// of purchase orders, vendor discount ranges, unknown ids and used numbers
// answered in plain words, and a refusal that leaves the file as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sales_company.hpp"
#include "support/table_digest.hpp"

namespace qv::test {
namespace {

// Checks that purchase and product commands refuse bad input with an exact text and without
// altering any table, and that accepted bills keep Accounts Payable equal to what the bills still
// owe. Builders produce a valid request around a fragment that breaks one thing, and tables of
// cases feed these requests to the commands. A digest of the database taken before and after each
// refusal proves that nothing was written. This constant is the shared tail of the amount
// messages, put behind the field's name.
const std::string kPurchasesLimit = " must be an amount between -9,999,999,999,999.99 and 9,999,999,999,999.99.";

// Builds on the sales fixture for the company and the ok and refused calls, and adds a vendor plus
// request builders that refer to it.
class PurchasesBoundary : public SalesCommandsTest {
protected:
    // Held as text and read each time a builder runs, so a test can overwrite it to aim later
    // requests at a vendor that does not exist.
    std::string vendor;
    void SetUp() override {
        // Must run before the vendor is created, since that is done by a command.
        SalesCommandsTest::SetUp();
        vendor = ok("create_vendor", R"({"vendor":{"company_name":"Acme","is_active":true}})");
    }
    // figures is a run of JSON pairs without a leading comma, while line_extra must begin with
    // one. Both come after the fixed keys, so they can repeat a key such as status to override it.
    std::string bill(const std::string& number, const std::string& figures, const std::string& line_extra = "") {
        return R"({"bill":{"bill_number":")" + number + R"(","vendor_id":)" + vendor +
               R"(,"bill_date":"2026-03-01","due_date":"2099-03-31","status":"unpaid",)" + figures +
               R"(,"line_items":[{"account_id":)" + std::to_string(company.account("6400")) +
               R"(,"description":"Paper","quantity":1,"unit_price":100,"line_total":100,"line_order":0)" + line_extra +
               "}]}}";
    }
    // The same splicing as for bills: fields goes in bare, and line starts with a comma and may
    // repeat a line key such as quantity.
    std::string order(const std::string& number, const std::string& fields, const std::string& line = "") {
        return R"({"order":{"po_number":")" + number + R"(","vendor_id":)" + vendor + "," + fields +
               R"(,"status":"sent","line_items":[{"description":"Widgets","quantity":10,"unit_price":10,)"
               R"("received_quantity":0,"line_total":100,"line_order":0)" + line + "}]}}";
    }
    // The digest is taken right before the call, so setup done earlier in the test does not count
    // as a change. The text is returned for the caller to compare.
    std::string refused_unchanged(std::string_view name, const std::string& args) {
        const auto before = table_digest(company.db());
        const std::string text = refused(name, args);
        EXPECT_EQ(table_digest(company.db()), before) << name << " changed the file: " << args;
        return text;
    }
    // Void bills are left out because they owe nothing. COALESCE turns the sum over no bills into
    // 0, while -1 marks a query that gave no row, so the two can be told apart.
    double open_bills() {
        auto g = db::lock_connection(company.db());
        auto r = g->query_row("SELECT COALESCE(SUM(balance_due), 0) FROM bills WHERE status != 'void'",
                              [](db::Stmt& st) { return st.get_double(0); });
        return r ? *r : -1;
    }
};

TEST_F(PurchasesBoundary, ABillOwesWhatItPostsAndNothingIsPaidOnSave) {
    // The figures contradict each other: 100 plus 0 is not 999.99, and 50 is said to be paid. The
    // total is kept, the paid amount becomes 0 and the balance is set to the total.
    const std::string id = ok(
        "create_bill", bill("B-1", R"("subtotal":100,"tax_amount":0,"total":999.99,"amount_paid":50,"balance_due":100)"));
    EXPECT_EQ(company.scalar_text("SELECT status || ' ' || printf('%.2f', amount_paid) || ' ' || "
                                  "printf('%.2f', balance_due) || ' ' || printf('%.2f', total) FROM bills WHERE id = " +
                                  id),
              "unpaid 0.00 999.99 999.99");
    // Accounts Payable is a credit balance: its credits less its debits.
    EXPECT_NEAR(-company.balance(company.account("2000")), open_bills(), 1e-9);
    // Pins the amount itself, as the comparison above would also hold if the ledger and the bill
    // were wrong by the same sum.
    EXPECT_NEAR(-company.balance(company.account("2000")), 999.99, 1e-9);

    // The total of 100.0049 is stored as 100.00, and four decimals are printed so that a leftover
    // fraction of a cent would show. The second status key says paid, but saving a bill does not
    // pay it.
    ok("create_bill", bill("B-2", R"("subtotal":100.004,"tax_amount":0.0049,"total":100.0049,"amount_paid":0,)"
                                  R"("balance_due":0,"status":"paid")"));
    EXPECT_EQ(company.scalar_text("SELECT status || ' ' || printf('%.4f', balance_due) FROM bills "
                                  "WHERE bill_number = 'B-2'"),
              "unpaid 100.0000");
    EXPECT_NEAR(-company.balance(company.account("2000")), open_bills(), 1e-9);

    const std::string update = R"({"bill":{"id":)" + id + R"(,"bill_number":"B-1","vendor_id":)" + vendor +
                               R"(,"bill_date":"2026-03-01","due_date":"2099-03-31","status":"unpaid","subtotal":100,)"
                               R"("tax_amount":0,"total":120,"amount_paid":70,"balance_due":5,"line_items":[)"
                               R"({"account_id":)" + std::to_string(company.account("6400")) +
                               R"(,"description":"Paper","quantity":1,"unit_price":100,"line_total":100,"line_order":0}]}})";
    // An update ignores the sent paid and balance figures just as a create does: 70 and 5 become
    // 0.00 and 120.00. With the 100.00 of B-2 the ledger must now stand at 220.
    ok("update_bill", update);
    EXPECT_EQ(company.scalar_text("SELECT printf('%.2f', amount_paid) || ' ' || printf('%.2f', balance_due) FROM bills "
                                  "WHERE id = " + id),
              "0.00 120.00");
    EXPECT_NEAR(-company.balance(company.account("2000")), open_bills(), 1e-9);
}

TEST_F(PurchasesBoundary, OrderDatesLimitsAndNumbers) {
    const std::string dates = R"("order_date":"2026-03-01","subtotal":100,"tax_amount":0,"total":100)";
    // Takes the number PO-0002, which the last case of the table tries to use again.
    ok("create_purchase_order", order("PO-0002", dates));
    struct OrderCase {
        std::string args, message;
    };
    // Each case breaks one thing. 2026-02-30 has the right shape but is no real day, and 2026-1-5
    // lacks the zero padding. 9223372036854775808 is one more than a signed 64-bit integer can
    // hold, so it must reach the range check without wrapping; it overrides the quantity of 10
    // given earlier in the line.
    const std::vector<OrderCase> cases = {
        {order("PO-0003", R"("order_date":"2026-02-30","subtotal":100,"tax_amount":0,"total":100)"),
         "Validation error: Order date must be a valid date in YYYY-MM-DD format"},
        {order("PO-0003", R"("order_date":"2026-03-01","expected_date":"2026-1-5","subtotal":1,"tax_amount":0,"total":1)"),
         "Validation error: Expected date must be a valid date in YYYY-MM-DD format"},
        {order("PO-0003", R"("order_date":"2026-03-01","subtotal":1e300,"tax_amount":0,"total":1)"),
         "Validation error: Subtotal" + kPurchasesLimit},
        {order("PO-0003", dates, R"(,"quantity":9223372036854775808)"), "Validation error: Line 1 quantity" + kPurchasesLimit},
        {order("PO-0003", dates, R"(,"product_id":999)"), "Not found: Product 999 not found"},
        {order("PO-0002", dates), "Validation error: Purchase order number PO-0002 is already used"},
    };
    for (const auto& c : cases) EXPECT_EQ(refused_unchanged("create_purchase_order", c.args), c.message) << c.args;
    // Changed only after the cases have run; the order below is built afterwards and so carries
    // the unknown vendor.
    vendor = "999999";
    EXPECT_EQ(refused_unchanged("create_purchase_order", order("PO-0004", dates)), "Not found: Vendor 999999 not found");
}

TEST_F(PurchasesBoundary, VendorRangesDatesAndUnknownIds) {
    // extra must start with a comma, as it follows the last fixed key.
    auto vendor_json = [](const std::string& extra) {
        return R"({"vendor":{"company_name":"Bolt","is_active":true)" + extra + "}}";
    };
    struct VendorCase {
        std::string command, extra, message;
    };
    // Percentages are tried beyond both ends of 0 to 100. V-0001 is taken by the vendor made in
    // SetUp, whose request gave no number. The update case shows that an unknown id is refused
    // rather than created.
    const std::vector<VendorCase> cases = {
        {"create_vendor", R"(,"discount_percent":150)", "Validation error: Discount percent must be between 0 and 100"},
        {"create_vendor", R"(,"discount_percent":-5)", "Validation error: Discount percent must be between 0 and 100"},
        {"create_vendor", R"(,"discount_days":-1)", "Validation error: Discount days cannot be negative"},
        {"create_vendor", R"(,"w9_received_date":"2026-02-30")",
         "Validation error: W-9 received date must be a valid date in YYYY-MM-DD format"},
        {"create_vendor", R"(,"default_expense_account_id":999)", "Not found: Account 999 not found"},
        {"create_vendor", R"(,"vendor_number":"V-0001")", "Validation error: Vendor number V-0001 is already used"},
        {"update_vendor", R"(,"id":999)", "Not found: Vendor 999 not found"},
    };
    for (const auto& c : cases) EXPECT_EQ(refused_unchanged(c.command, vendor_json(c.extra)), c.message) << c.extra;
    // The counterpart to the refusals: the same fields with values in range are accepted, so the
    // cases above fail for their values and not for the keys.
    ok("create_vendor", vendor_json(R"(,"discount_percent":2,"discount_days":10,"w9_received_date":"2026-02-28")"));
}

TEST_F(PurchasesBoundary, BillAndProductRowsAndLimits) {
    struct RowCase {
        std::string command, args, message;
    };
    // A consistent set of figures, so a case that uses it can fail only for the reference it adds.
    const std::string figures = R"("subtotal":100,"tax_amount":0,"total":100,"amount_paid":0,"balance_due":100)";
    // 1e300 is a valid double far beyond the limit, so it tests the range check and not the
    // parser. Messages about a bill line name its position, counted from 1, while product messages
    // name the kind of record that was not found.
    const std::vector<RowCase> cases = {
        {"create_bill", bill("B-9", figures, R"(,"class_id":999)"), "Not found: Line 1 class 999 not found"},
        {"create_bill",
         bill("B-9", R"("subtotal":100,"tax_amount":0,"total":1e300,"amount_paid":0,"balance_due":100)"),
         "Validation error: Total" + kPurchasesLimit},
        {"create_product", R"({"product":{"name":"Widget","unit_price":1e300}})", "Validation error: Unit price" + kPurchasesLimit},
        {"create_product", R"({"product":{"name":"Widget","quantity_on_hand":9223372036854775808}})",
         "Validation error: Quantity on hand" + kPurchasesLimit},
        {"create_product", R"({"product":{"name":"Widget","income_account_id":999}})",
         "Not found: Income account 999 not found"},
        {"create_product", R"({"product":{"name":"Widget","tax_rate_id":999}})", "Not found: Tax rate 999 not found"},
    };
    for (const auto& c : cases) EXPECT_EQ(refused_unchanged(c.command, c.args), c.message) << c.args;
    const auto before = table_digest(company.db());
    // Written out in full because the builder puts an existing account on its line; here the
    // unknown account 999 is the only thing wrong.
    const std::string bad_account = R"({"bill":{"bill_number":"B-8","vendor_id":)" + vendor +
                                    R"(,"bill_date":"2026-03-01","due_date":"2099-03-31","status":"unpaid",)" + figures +
                                    R"(,"line_items":[{"account_id":999,"description":"Paper","quantity":1,)"
                                    R"("unit_price":100,"line_total":100,"line_order":0}]}})";
    EXPECT_EQ(refused("create_bill", bad_account), "Not found: Line 1 account 999 not found");
    EXPECT_EQ(table_digest(company.db()), before);
}

}  // namespace
}  // namespace qv::test
