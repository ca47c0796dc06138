// Commands that turn one record into another (an estimate or a sales order
// into an invoice, a purchase order into a bill or a receipt, waiting
// payments into a deposit, time into an invoice, a credit onto a document)
// sent a second time, as a double click or a request resent after a cut-off
// does: the second call is refused in words naming what the first one made and
// leaves the books as they were; where a record is converted in parts, each
// call takes only what is left until nothing is.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "boundary/session_actor.hpp"
#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "support/deposit_books.hpp"
#include "support/dispatch_call.hpp"
#include "support/remote_harness.hpp"
#include "support/table_digest.hpp"

namespace qv::test {
namespace {

// Each test gets its own books with one customer and one vendor. The helpers come in two kinds:
// some create a source record through the real commands and return its id, others only build the
// request text, so that a test can send the very same request twice.
class RepeatedConversions : public ::testing::Test {
protected:
    DepositBooks books;
    lib::AppState state;
    // Members are initialised in the order they are declared, so `books` has to stay above this
    // line, which already adds a customer to it.
    std::int64_t acme = books.customer("Acme");
    std::int64_t vendor = 0;

    void SetUp() override {
        // The commands and the helpers work on one shared database, so the helpers see at once
        // what a command wrote.
        state.database = books.shared();
        books.exec("INSERT INTO vendors (company_name) VALUES ('Supply Co')");
        vendor = books.scalar_int("SELECT MAX(id) FROM vendors");
    }

    lib::CommandReply call(std::string_view name, const std::string& args) {
        return dispatch_and_wait(state, name, args);
    }
    // Records a failure without stopping the test and returns the body either way. The request is
    // part of the message, since many cases run through this one line.
    std::string ok(std::string_view name, const std::string& args) {
        auto r = call(name, args);
        EXPECT_TRUE(r.ok) << name << " " << args << ": " << r.body;
        return r.body;
    }
    std::string text(const std::string& sql) { return books.scalar_text(sql); }
    // The highest id is the newest record, so this must be read straight after the command that
    // made it, before another row enters the same table.
    std::string last_id(const std::string& table) {
        return std::to_string(books.scalar_int("SELECT MAX(id) FROM " + table));
    }

    // What a refused call must leave as it was: the documents, the journal
    // lines and every other row.
    auto state_of_books() {
        // The digest alone would notice a change, but it does not say where. The counts beside it
        // show in a failed comparison which kind of document was added.
        return std::tuple{books.count("invoices"), books.count("bills"),       books.count("deposits"),
                          books.count("journal_entry_lines"), books.count("purchase_order_receipts"),
                          table_digest(books.db())};
    }

    std::string estimate() {
        ok("create_estimate", R"({"estimate":{"estimate_number":"","customer_id":)" + std::to_string(acme) +
                                  R"(,"estimate_date":"2026-03-02","line_items":[{"description":"Consulting",)"
                                  R"("quantity":2,"unit_price":50}]}})");
        return last_id("estimates");
    }
    // Ten units are ordered so that the parts test can take 4 and then the remaining 6. The order
    // number is left blank for the service to fill in, which is why the expected messages read it
    // back from the table.
    std::string sales_order() {
        ok("create_sales_order", R"({"order":{"order_number":"","customer_id":)" + std::to_string(acme) +
                                     R"(,"order_date":"2026-03-02","line_items":[{"description":"Widget",)"
                                     R"("quantity":10,"unit_price":5}]}})");
        return last_id("sales_orders");
    }
    // An empty `lines` list asks for everything still open on the order, so the same text is a
    // full invoice on a new order and an invoice for the rest on one partly invoiced.
    std::string invoice_order(const std::string& order, const std::string& lines = "[]") {
        return R"({"request":{"sales_order_id":)" + order + R"(,"invoice_date":"2026-03-05","due_date":null,"lines":)" +
               lines + "}}";
    }
    // The orders made here have a single line, so the lowest id is that line.
    std::string so_line(const std::string& order) {
        return text("SELECT MIN(id) FROM sales_order_line_items WHERE sales_order_id = " + order);
    }
    // Unlike a sales order, this request brings its own number. Counting the existing orders gives
    // PO-1, PO-2 and so on, which stay distinct because the tests delete none.
    std::string purchase_order() {
        const std::string number = "PO-" + std::to_string(books.count("purchase_orders") + 1);
        ok("create_purchase_order", R"({"order":{"po_number":")" + number + R"(","vendor_id":)" + std::to_string(vendor) +
                                        R"(,"order_date":"2026-03-01","status":"sent","subtotal":100,"tax_amount":0,)"
                                        R"("total":100,"line_items":[{"description":"Widgets","quantity":10,)"
                                        R"("unit_price":10,"received_quantity":0,"line_total":100,"line_order":0}]}})");
        return last_id("purchase_orders");
    }
    std::string po_line(const std::string& order) {
        return text("SELECT MIN(id) FROM purchase_order_line_items WHERE purchase_order_id = " + order);
    }
    // std::to_string writes 4 as "4.000000", which is still a valid JSON number. The day matters
    // as well, since the refusal of a later receipt lists the days on which goods came in.
    std::string receive(const std::string& order, double quantity, const std::string& day = "2026-03-03") {
        return R"({"request":{"purchase_order_id":)" + order + R"(,"receipt_date":")" + day +
               R"(","items":[{"line_item_id":)" + po_line(order) + R"(,"quantity_received":)" + std::to_string(quantity) +
               "}]}}";
    }
    // Bills what was ordered, so no receipt is needed first. As with sales orders, an empty
    // `lines` list means all that is not billed yet.
    std::string bill_order(const std::string& order, const std::string& lines = "[]") {
        return R"({"request":{"purchase_order_id":)" + order +
               R"(,"bill_date":"2026-03-10","due_date":"2026-04-09","lines":)" + lines + "}}";
    }
    // This request cannot name lines or quantities. The command bills what has been received and
    // not yet billed, so the caller controls the amount by receiving goods beforehand.
    std::string convert_order(const std::string& order) {
        return R"({"request":{"purchase_order_id":)" + order + R"(,"bill_date":"2026-03-10","due_date":"2026-04-09"}})";
    }
    std::string po_number(const std::string& order) {
        return text("SELECT po_number FROM purchase_orders WHERE id = " + order);
    }
    // The numbers of the documents of `table` whose `column` is `id`, "a and b".
    std::string numbers_of(const std::string& table, const std::string& number, const std::string& column,
                           const std::string& id) {
        // The inner query sorts by id so that the numbers are joined in the order the documents
        // were made. One document gives just its number, two give "first and second", as the
        // refusals word it.
        auto names = text("SELECT group_concat(" + number + ", ' and ') FROM (SELECT " + number + " FROM " + table +
                          " WHERE " + column + " = " + id + " ORDER BY id)");
        return names;
    }
    // `extra` lands beside the "invoice" object, not inside it, and so must start with a comma, as
    // the time entry ids do.
    std::string invoice_json(double price, const std::string& extra = "") {
        return R"({"invoice":{"invoice_number":"","customer_id":)" + std::to_string(acme) +
               R"(,"invoice_date":"2026-03-01","due_date":"2099-03-31","status":"sent",)"
               R"("line_items":[{"description":"Work","quantity":1,"unit_price":)" +
               std::to_string(price) + "}]}" + extra + "}";
    }
    // The bill comes to 100, more than the credit later applied to it, so it stays partly open
    // after that.
    std::string bill() {
        const std::string account = std::to_string(books.account("6400"));
        ok("create_bill", R"({"bill":{"bill_number":"B-)" + std::to_string(books.count("bills") + 1) +
                              R"(","vendor_id":)" + std::to_string(vendor) +
                              R"(,"bill_date":"2026-03-01","due_date":"2099-12-31","status":"unpaid","subtotal":100,)"
                              R"("tax_amount":0,"total":100,"amount_paid":0,"balance_due":100,"line_items":[{)"
                              R"("account_id":)" + account +
                              R"(,"description":"Parts","quantity":1,"unit_price":100,"line_total":100,"line_order":0}]}})");
        return last_id("bills");
    }
};

TEST_F(RepeatedConversions, SecondCallIsRefusedNamingTheFirstDocumentAndWritesNothing) {
    // The two functions put off the work: `args` creates its record only when its case is reached,
    // and `refusal` looks up document numbers that do not exist until the first call has
    // succeeded.
    struct RepeatCase {
        const char* command;
        std::function<std::string()> args;      // makes the source record; the request both calls send
        std::function<std::string()> refusal;   // read after the first call
    };
    // Shared by the lambdas of all cases, which hold it by reference. Each `args` sets it before
    // its own `refusal` reads it, so the cases have to run one after the other.
    std::string source;
    const RepeatCase cases[] = {
        {"convert_to_invoice",
         [&] {
             source = estimate();
             return R"({"estimateId":)" + source + "}";
         },
         [&] {
             return "Validation error: This estimate was already converted to invoice " +
                    text("SELECT invoice_number FROM invoices WHERE estimate_id = " + source) +
                    ". Open that invoice, or void it first if the estimate should be invoiced again.";
         }},
        {"create_invoice_from_sales_order",
         [&] {
             source = sales_order();
             return invoice_order(source);
         },
         [&] {
             return "Validation error: Sales order " + text("SELECT order_number FROM sales_orders WHERE id = " + source) +
                    " is already fully invoiced on " + numbers_of("invoices", "invoice_number", "sales_order_id", source) +
                    ".";
         }},
        {"bill_purchase_order",
         [&] {
             source = purchase_order();
             return bill_order(source);
         },
         [&] {
             return "Validation error: Purchase order " + po_number(source) + " is already fully billed on " +
                    numbers_of("bills", "bill_number", "purchase_order_id", source) + ".";
         }},
        {"convert_purchase_order_to_bill",
         [&] {
             source = purchase_order();
             // All ten units are received first, since this command bills only received goods. The
             // second call then finds everything received already billed.
             ok("receive_purchase_order_items", receive(source, 10));
             return convert_order(source);
         },
         [&] {
             return "Validation error: Everything received on purchase order " + po_number(source) +
                    " is already billed on " + numbers_of("bills", "bill_number", "purchase_order_id", source) + ".";
         }},
        {"receive_purchase_order_items",
         [&] {
             source = purchase_order();
             return receive(source, 10);
         },
         [&] {
             return "Validation error: Purchase order " + po_number(source) +
                    " has already been received in full (received 2026-03-03). Nothing is left to receive.";
         }},
        {"create_deposit",
         [&] {
             // The invoice number is built from the newest invoice id to keep it apart from those
             // of earlier cases. What gets deposited is the payment of 80 on that invoice, so
             // `source` holds the payment's id.
             source = std::to_string(books.payment(books.invoice("INV-D" + last_id("invoices"), acme), "2026-03-02", 80));
             return R"({"deposit":{"bank_account_id":)" + std::to_string(books.checking) +
                    R"(,"deposit_date":"2026-03-05","items":[{"source_type":"payment","source_id":)" + source + "}]}}";
         },
         [&] {
             return "Validation error: Payment " + source + " is already deposited on " +
                    text("SELECT deposit_number FROM deposits WHERE id = (SELECT deposit_id FROM payments WHERE id = " +
                         source + ")") +
                    ".";
         }},
        {"create_invoice",
         [&] {
             // An invoice may well be created twice with the same content. What makes this a
             // repeat is the time entry in the request, which the first invoice has claimed, so
             // the message is looked up through the entry's invoice id.
             books.exec("INSERT INTO time_entries (customer_id, entry_date, duration_minutes) VALUES (" +
                        std::to_string(acme) + ", '2026-03-01', 90)");
             source = last_id("time_entries");
             return invoice_json(75, R"(,"timeEntryIds":[)" + source + "]");
         },
         [&] {
             return "Validation error: Some of this time was already billed on invoice " +
                    text("SELECT i.invoice_number FROM time_entries t JOIN invoices i ON i.id = t.invoice_id "
                         "WHERE t.id = " + source) +
                    ".";
         }},
        {"apply_customer_credit",
         [&] {
             // The invoice of 100 is larger than the credit of 30, so 70 stays open after the
             // first call. The second one is then refused because the credit is used up, not
             // because the invoice is paid.
             ok("create_invoice", invoice_json(100));
             const std::string invoice = last_id("invoices");
             ok("issue_customer_credit", R"({"credit":{"credit_number":"CC-1","customer_id":)" + std::to_string(acme) +
                                             R"(,"credit_date":"2026-03-05","amount":30}})");
             // Here `source` is the document the credit goes onto, not the credit, because the
             // refusal has to name that invoice.
             source = invoice;
             return R"({"creditId":)" + last_id("customer_credits") + R"(,"invoiceId":)" + invoice + R"(,"amount":30})";
         },
         [&] {
             return "Validation error: Credit CC-1 is already fully applied on " +
                    text("SELECT invoice_number FROM invoices WHERE id = " + source) + ".";
         }},
        {"apply_vendor_credit",
         [&] {
             // The same arrangement on the vendor side: a credit of 40 on a bill of 100 leaves 60
             // open, so only the spent credit can be the reason for the refusal.
             source = bill();
             ok("issue_vendor_credit", R"({"credit":{"credit_number":"VC-1","vendor_id":)" + std::to_string(vendor) +
                                           R"(,"credit_date":"2026-03-05","amount":40,"expense_account_id":)" +
                                           std::to_string(books.account("6400")) + "}}");
             return R"({"creditId":)" + last_id("vendor_credits") + R"(,"billId":)" + source + R"(,"amount":40})";
         },
         [&] {
             return "Validation error: Credit VC-1 is already fully applied on " +
                    text("SELECT bill_number FROM bills WHERE id = " + source) + ".";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Built once and sent twice. Asking `args` again would create a new source record, and the
        // second call would rightly succeed.
        const std::string args = c.args();
        ok(c.command, args);
        // Taken after the first call, so the comparison below covers only what the refused call
        // did.
        const auto before = state_of_books();
        const auto again = call(c.command, args);
        EXPECT_FALSE(again.ok) << again.body;
        EXPECT_EQ(again.body, c.refusal());
        EXPECT_EQ(state_of_books(), before);
    }
}

// Converted in parts: the first call takes a part, a call for the rest takes
// only what is left, and once nothing is left the call is refused naming
// every document the parts made.
TEST_F(RepeatedConversions, PartsThenTheRestThenRefused) {
    // Unlike the cases above, these functions are handed the record's id, because the loop needs
    // it between the steps to read how much has been converted.
    struct PartsCase {
        const char* command;
        std::function<std::string()> make;                           // the source record's id
        std::function<std::string(const std::string&)> part, rest;  // the two requests
        std::function<double(const std::string&)> done;              // the quantity converted so far
        std::function<std::string(const std::string&)> refusal;
    };
    // Builds a `done` function for one quantity column. `column` is captured by value because the
    // parameter is gone by the time the returned function runs, and a reference to it would
    // dangle.
    const auto po_done = [&](const char* column) {
        return [&, column](const std::string& order) {
            return std::stod(text(std::string("SELECT ") + column +
                                  " FROM purchase_order_line_items WHERE purchase_order_id = " + order));
        };
    };
    const PartsCase cases[] = {
        {"create_invoice_from_sales_order", [&] { return sales_order(); },
         [&](const std::string& o) {
             // Takes 4 of the 10 ordered, naming the line. The request for the rest names none and
             // must come to 6.
             return invoice_order(o, R"([{"sales_order_line_item_id":)" + so_line(o) + R"(,"quantity":4}])");
         },
         [&](const std::string& o) { return invoice_order(o); },
         [&](const std::string& o) {
             return std::stod(text("SELECT quantity_invoiced FROM sales_order_line_items WHERE sales_order_id = " + o));
         },
         [&](const std::string& o) {
             return "Validation error: Sales order " + text("SELECT order_number FROM sales_orders WHERE id = " + o) +
                    " is already fully invoiced on " + numbers_of("invoices", "invoice_number", "sales_order_id", o) + ".";
         }},
        {"bill_purchase_order", [&] { return purchase_order(); },
         [&](const std::string& o) { return bill_order(o, R"([{"line_item_id":)" + po_line(o) + R"(,"quantity":4}])"); },
         [&](const std::string& o) { return bill_order(o); }, po_done("billed_quantity"),
         [&](const std::string& o) {
             return "Validation error: Purchase order " + po_number(o) + " is already fully billed on " +
                    numbers_of("bills", "bill_number", "purchase_order_id", o) + ".";
         }},
        {"convert_purchase_order_to_bill",
         [&] {
             // Four units are received while the record is made, so the first conversion, which
             // carries no quantity, can bill exactly those 4.
             const std::string o = purchase_order();
             ok("receive_purchase_order_items", receive(o, 4));
             return o;
         },
         [&](const std::string& o) { return convert_order(o); },
         [&](const std::string& o) {
             // This `rest` does more than build text: it receives the other 6 units first, so that
             // there is something new to bill.
             ok("receive_purchase_order_items", receive(o, 6, "2026-03-04"));
             return convert_order(o);
         },
         po_done("billed_quantity"),
         [&](const std::string& o) {
             return "Validation error: Everything received on purchase order " + po_number(o) + " is already billed on " +
                    numbers_of("bills", "bill_number", "purchase_order_id", o) + ".";
         }},
        {"receive_purchase_order_items", [&] { return purchase_order(); },
         [&](const std::string& o) { return receive(o, 4); },
         [&](const std::string& o) { return receive(o, 6, "2026-03-04"); }, po_done("received_quantity"),
         [&](const std::string& o) {
             // The two receipts use different days so that the message has to list both, in order.
             return "Validation error: Purchase order " + po_number(o) +
                    " has already been received in full (received 2026-03-03 and 2026-03-04). Nothing is left to "
                    "receive.";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string source = c.make();
        ok(c.command, c.part(source));
        EXPECT_DOUBLE_EQ(c.done(source), 4);
        // Kept in a variable because building it can also receive goods. A second build would try
        // to receive 6 more units on an order that is already complete.
        const std::string rest = c.rest(source);
        ok(c.command, rest);
        // The total must be 10 and not 14: a request for everything may take only the 6 left after
        // the first part.
        EXPECT_DOUBLE_EQ(c.done(source), 10);
        const auto before = state_of_books();
        const auto again = call(c.command, rest);
        EXPECT_FALSE(again.ok) << again.body;
        // Both parts have made a document by now, so the expected text joins two numbers, or two
        // dates in the case of receipts.
        EXPECT_EQ(again.body, c.refusal(source));
        EXPECT_EQ(state_of_books(), before);
    }
}

// Over the LAN the host's handler runs the same service: an invoice asked
// for twice of one sales order is made once.
TEST(RepeatedConversionsRemote, SalesOrderInvoicedOnceWhenTheRequestComesAgain) {
    RemoteHarness h;
    // The database is new, so the customer and the sales order each get id 1, which the requests
    // below write out directly.
    h.exec("INSERT INTO customers (company_name) VALUES ('Acme')");
    const auto admin = RemoteHarness::admin();
    h.ok(admin, "create_sales_order",
         R"({"order":{"order_number":"","customer_id":1,"order_date":"2026-03-02","line_items":[{"description":"Widget",)"
         R"("quantity":10,"unit_price":5}]}})");
    const std::string request =
        R"({"request":{"sales_order_id":1,"invoice_date":"2026-03-05","due_date":null,"lines":[]}})";
    const auto made = h.ok(admin, "create_invoice_from_sales_order", request);
    const auto* number_field = made.find("invoice_number");
    // Stops the test if the reply has no invoice number as text, because the next line
    // dereferences the pointer.
    ASSERT_TRUE(number_field && number_field->string_if()) << json::write(made);
    const std::string number = *number_field->string_if();
    const auto digest = table_digest(h.db());
    const auto refused = h.err(admin, "create_invoice_from_sales_order", request);
    // Here the message is compared without the "Validation error: " prefix that the local replies
    // carry. SO-1001 is the number the host gave to the first order sent with a blank one.
    EXPECT_EQ(refused.message, "Sales order SO-1001 is already fully invoiced on " + number + ".");
    // Equal digests show that the refused request changed no row on the host, not merely that it
    // made no second invoice.
    EXPECT_EQ(table_digest(h.db()), digest);
}

}  // namespace
}  // namespace qv::test
