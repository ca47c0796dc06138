/*
 * Sends InvoiceAdd and SalesReceiptAdd requests through run_one and checks both the answer and
 * what was stored. Receipts are kept in the invoices table as well, so the same SQL helper
 * inspects either kind, with a payment expected beside a receipt whose total is above zero. The
 * tests cover refusals that leave the database unchanged, tax and rounding, repeated requests
 * recognised by a stored key, and the bank account a receipt is paid into. Where nothing may be
 * written, a digest of the tables taken before the request is compared with one taken after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/sales/invoice.hpp"
#include "services/sales/new_invoice.hpp"
#include "support/qbxml_books.hpp"
#include "support/table_digest.hpp"

namespace qv::imports {
namespace {

class QbxmlSalesAdds : public ::testing::Test, public test::QbxmlBooks {
protected:
    // The base classes are constructed before this body runs, so the books are ready for inserts.
    // The zero initialisers of the members below also run before it and do not overwrite the ids
    // set here.
    QbxmlSalesAdds() {
        rate_id = tax_rate("State", 8.25);
        widget = product("W-1", "Widget", 9.99, false);
    }
    std::int64_t rate_id = 0;
    std::int64_t widget = 0;

    // Wraps inner in a complete request for the fixture's customer, named in lower case so that
    // each use also relies on matching without regard to case. A case about a missing or unknown
    // customer has to write out its own request.
    static std::string invoice_add(const std::string& inner, bool receipt = false) {
        const std::string n = receipt ? "SalesReceiptAdd" : "InvoiceAdd";
        return "<" + n + "Rq><" + n + "><CustomerRef><FullName>acme supply</FullName></CustomerRef>" + inner + "</" +
               n + "></" + n + "Rq>";
    }
    // receipt must have the same value here as in the surrounding invoice_add, because the two
    // kinds use different element names for their lines.
    static std::string line(const std::string& inner, bool receipt = false) {
        const std::string n = receipt ? "SalesReceiptLineAdd" : "InvoiceLineAdd";
        return "<" + n + ">" + inner + "</" + n + ">";
    }
    // Begins with a space because it is appended directly to a SELECT expression.
    std::string where(std::int64_t id) { return " FROM invoices WHERE id = " + std::to_string(id); }
};

TEST_F(QbxmlSalesAdds, RefusalsStoreNothing) {
    // Occupies number T-1 for the case that tries to use it again.
    exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, subtotal, tax_amount, "
         "total, amount_paid, balance_due) VALUES ('T-1', " + std::to_string(customer_id) +
         ", '2024-01-01', '2024-01-31', 'sent', 1, 0, 1, 0, 1)");
    // A valid line, so that a case built with it is refused for the one thing it gets wrong.
    const std::string good = line("<ItemRef><FullName>W-1</FullName></ItemRef><Quantity>1</Quantity>");
    struct Case {
        std::string request;
        std::string code;
        std::string message;
    };
    // The codes tell the kinds of refusal apart: 3140 for a reference to a record that isn't
    // there, 3000 for a request that can't be accepted as written, and 1000 for a document the
    // invoice service turns down. Dates need two-digit months and days, so 2024-1-5 fails on its
    // form, while 2024-02-30 has the right form but is no real day.
    std::vector<Case> cases = {
        {"<InvoiceAddRq><InvoiceAdd>" + good + "</InvoiceAdd></InvoiceAddRq>", "3000", "The invoice names no customer."},
        {"<SalesReceiptAddRq><SalesReceiptAdd><CustomerRef><ListID>QV-C-999</ListID></CustomerRef></SalesReceiptAdd>"
         "</SalesReceiptAddRq>",
         "3140", "There is an invalid reference to QuickBooks Customer \"QV-C-999\" in the sales receipt."},
        {invoice_add("<RefNumber>T-1</RefNumber>" + good), "3000", "Invoice number T-1 is already used in Quorvane."},
        {invoice_add("<Memo>x</Memo>"), "3000", "The transaction has no lines."},
        {invoice_add(line("<ItemRef><FullName>Nope</FullName></ItemRef>")), "3140",
         "There is an invalid reference to QuickBooks Item \"Nope\"."},
        {invoice_add("<TxnDate>2024-1-5</TxnDate>" + good), "3000", "The TxnDate \"2024-1-5\" isn't a date (YYYY-MM-DD)."},
        {invoice_add("<TxnDate>2024-02-30</TxnDate>" + good), "3000",
         "The TxnDate \"2024-02-30\" isn't a date (YYYY-MM-DD)."},
        {invoice_add("<DueDate>soon</DueDate>" + good), "3000", "The DueDate \"soon\" isn't a date (YYYY-MM-DD)."},
        // A line with nothing but Desc has quantity 0: the invoice service refuses the document, key and all.
        {invoice_add("<RefNumber>R-0</RefNumber>" + good + line("<Desc>Note</Desc>")), "1000",
         "Validation error: Line item quantity must be positive. To credit an amount back, use a negative unit "
         "price."},
    };
    std::string many;
    // 5001 lines exceed the limit of 5000 by themselves, before the CustomerRef is counted.
    for (int i = 0; i < 5001; ++i) many += good;
    cases.push_back({invoice_add(many), "3000", "The InvoiceAdd has more than 5000 parts."});
    // Taken after the setup and before the first request, then compared once after the loop. A
    // difference therefore means that some case wrote, not necessarily the last one.
    const std::uint64_t digest = test::table_digest(db());
    for (const auto& c : cases) {
        const XmlElement rs = run_one(c.request);
        EXPECT_EQ(code(rs), c.code) << c.request;
        EXPECT_EQ(message(rs), c.message) << c.request;
    }
    EXPECT_EQ(test::table_digest(db()), digest);
}

TEST_F(QbxmlSalesAdds, AddedOnceAndPostedAsTypedIn) {
    // The first line names no tax code and is taxed with the State rate, while the second is
    // marked NON. The second also gives an Amount without quantity or rate; the typed invoice
    // below enters it as 1 x 10.
    const std::string request = invoice_add(
        "<RefNumber>WEB-1</RefNumber><TxnDate>2026-03-01T10:00:00</TxnDate><PONumber>PO-9</PONumber>"
        "<ShipAddress><Addr1>Dock 4</Addr1><City>Dayton</City><State>OH</State></ShipAddress>" +
        line("<ItemRef><ListID>QV-P-" + std::to_string(widget) + "</ListID></ItemRef><Desc>Widget</Desc>"
             "<Quantity>3</Quantity><Rate>9.99</Rate>") +
        line("<Desc>Setup</Desc><Amount>10</Amount><SalesTaxCodeRef><FullName>NON</FullName></SalesTaxCodeRef>") +
        "<ItemSalesTaxRef><FullName>State</FullName></ItemSalesTaxRef>");
    XmlElement rs = run_one(request);
    ASSERT_EQ(code(rs), "0") << message(rs);
    const std::int64_t id = scalar_int("SELECT MAX(id) FROM invoices");
    EXPECT_EQ(text(rs, {"InvoiceRet", "TxnID"}), "QV-INV-" + std::to_string(id));
    EXPECT_EQ(text(rs, {"InvoiceRet", "SalesTaxTotal"}), "2.47");  // 3 x 9.99 x 8.25 %, taxable line only
    // 29.97 + 10.00 + 2.47, where 2.47 is 8.25 % of 29.97 (2.4725) rounded to cents.
    EXPECT_EQ(text(rs, {"InvoiceRet", "TotalAmount"}), "42.44");
    EXPECT_EQ(text(rs, {"InvoiceRet", "DueDate"}), "2026-03-31");  // no terms: 30 days
    EXPECT_EQ(ctx.results.back().label, "Invoice WEB-1");
    // SQLite gives 1 for a true comparison, which lets scalar_int check text columns. || binds
    // tighter than =, so the whole joined address is compared, with a line break between street
    // and city.
    EXPECT_EQ(scalar_int("SELECT ship_to = 'Dock 4' || char(10) || 'Dayton OH'" + where(id)), 1);
    EXPECT_EQ(scalar_int("SELECT customer_po_number = 'PO-9'" + where(id)), 1);
    // The key joins the connection id, the document kind and the RefNumber. It is what the
    // repeated request below is recognised by.
    EXPECT_EQ(scalar_int("SELECT external_ref = 'qbwc:7:invoice:WEB-1'" + where(id)), 1);

    // The same document typed in posts the same entry.
    models::Invoice typed = record(models::InvoiceStatus::Sent, {}, "2026-03-01", "2026-03-31");
    models::InvoiceLineItem a = item("Widget", 3, 9.99, 2.47);
    a.product_id = widget;
    a.tax_rate_id = rate_id;
    models::InvoiceLineItem b = item("Setup", 1, 10);
    // Puts Setup after Widget, as in the request.
    b.line_order = 1;
    typed.line_items = {a, b};
    auto saved = sales::save_new_invoice(db(), typed);
    ASSERT_TRUE(saved) << format_app_error(saved.error());
    // The two invoices have separate journal entries, so the lines are compared and not the entry
    // ids.
    EXPECT_EQ(entry_lines(scalar_int("SELECT journal_entry_id" + where(id))),
              entry_lines(saved->journal_entry_id.value_or(0)));

    // Sent again on a later sync: the first one answers.
    const std::int64_t invoices = count("invoices");
    // The count was taken after the typed invoice was saved, so the unchanged count further down
    // shows that this repeat added nothing, although it answers 0 and returns the stored invoice.
    rs = run_one(request);
    EXPECT_EQ(code(rs), "0");
    EXPECT_EQ(message(rs), "Already added on an earlier sync.");
    EXPECT_EQ(text(rs, {"InvoiceRet", "TxnID"}), "QV-INV-" + std::to_string(id));
    EXPECT_EQ(ctx.results.back().label, "Invoice WEB-1 (already added)");
    EXPECT_EQ(ctx.results.back().id, id);
    EXPECT_EQ(count("invoices"), invoices);
    // Another connection's key differs, and the number is taken.
    ctx.connection_id = 8;
    EXPECT_EQ(message(run_one(request)), "Invoice number WEB-1 is already used in Quorvane.");
}

TEST_F(QbxmlSalesAdds, LinesArePricedByTheOneLineTaxRule) {
    // 1 x 1.035 is a net of 1.04, and 6.25 % of it 0.065: 0.07, as the typed invoice has it.
    tax_rate("City", 6.25);
    XmlElement rs = run_one(invoice_add(line("<Desc>Bolt</Desc><Quantity>1</Quantity><Rate>1.035</Rate>") +
                                        "<ItemSalesTaxRef><FullName>City</FullName></ItemSalesTaxRef>"));
    ASSERT_EQ(code(rs), "0") << message(rs);
    // Taxing the unrounded 1.035 would give 0.0647, which rounds to 0.06. Rounding the net to 1.04
    // first is what gives 0.07 and the total of 1.11.
    EXPECT_EQ(text(rs, {"InvoiceRet", "SalesTaxTotal"}), "0.07");
    EXPECT_EQ(text(rs, {"InvoiceRet", "TotalAmount"}), "1.11");

    // An exempt customer is charged no tax, whatever tax item the request names.
    exec("UPDATE customers SET tax_exempt = 1 WHERE company_name = 'Acme Supply'");
    rs = run_one(invoice_add(line("<Desc>Widget</Desc><Quantity>3</Quantity><Rate>9.99</Rate>") +
                             "<ItemSalesTaxRef><FullName>State</FullName></ItemSalesTaxRef>"));
    ASSERT_EQ(code(rs), "0") << message(rs);
    const std::int64_t exempt = scalar_int("SELECT MAX(id) FROM invoices");
    EXPECT_EQ(text(rs, {"InvoiceRet", "SalesTaxTotal"}), "0.00");
    // No line may keep a rate or a tax amount, and the check after it makes sure that no collected
    // tax was recorded for this invoice either.
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM invoice_line_items WHERE invoice_id = " + std::to_string(exempt) +
                         " AND (tax_rate_id IS NOT NULL OR tax_amount <> 0)"),
              0);
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales_tax_collected WHERE invoice_id = " + std::to_string(exempt)), 0);

    // The request's own stated amount is kept as charged.
    exec("UPDATE customers SET tax_exempt = 0 WHERE company_name = 'Acme Supply'");
    // The State rate would give 2.47 on 29.97; the stated 2.50 wins. The exemption has to be
    // lifted first, as it would otherwise still apply to this customer.
    rs = run_one(invoice_add(line("<Desc>Widget</Desc><Quantity>3</Quantity><Rate>9.99</Rate>"
                                  "<TaxAmount>2.50</TaxAmount>") +
                             "<ItemSalesTaxRef><FullName>State</FullName></ItemSalesTaxRef>"));
    ASSERT_EQ(code(rs), "0") << message(rs);
    EXPECT_EQ(text(rs, {"InvoiceRet", "SalesTaxTotal"}), "2.50");
}

TEST_F(QbxmlSalesAdds, NumbersAndDueDates) {
    // Ten days from 2026-01-31 lead into the next month, to the 2026-02-10 expected below, in
    // place of the 30 days used without terms.
    exec("UPDATE customers SET payment_terms = 10 WHERE id = " + std::to_string(customer_id));
    const std::string body = "<TxnDate>2026-01-31</TxnDate>" + line("<ItemRef><FullName>W-1</FullName></ItemRef>");
    // The same body is sent twice. Without a RefNumber no external_ref is stored, so the second is
    // not taken for a repeat and becomes an invoice of its own, with a number assigned to it.
    for (int i = 0; i < 2; ++i) {
        const XmlElement rs = run_one(invoice_add(body));
        ASSERT_EQ(code(rs), "0") << message(rs);
        const std::int64_t id = scalar_int("SELECT MAX(id) FROM invoices");
        const std::string number = text(rs, {"InvoiceRet", "RefNumber"});
        EXPECT_FALSE(number.empty());
        EXPECT_EQ(ctx.results.back().label, "Invoice " + number);
        EXPECT_EQ(text(rs, {"InvoiceRet", "DueDate"}), "2026-02-10");
        EXPECT_EQ(scalar_int("SELECT external_ref IS NULL" + where(id)), 1);
    }
    EXPECT_EQ(count("invoices"), 2);
}

TEST_F(QbxmlSalesAdds, SalesReceiptsArePaidAtOnce) {
    const std::int64_t checking = account("1010") ? account("1010") : scalar_int("SELECT MIN(id) FROM accounts");
    // The ledger account is called Web Till but the bank account on it just Till, so the deposit
    // name "web till" can only match through the ledger account's name.
    exec("INSERT INTO accounts (account_number, name, account_type_id) VALUES ('1090', 'Web Till', 1)");
    const std::int64_t till_ledger = account("1090");
    const std::int64_t main = bank_account("Main Bank", checking);
    const std::int64_t till = bank_account("Till", till_ledger);
    bank_account("main bank", checking);  // a second match: the lower id wins
    struct Case {
        std::string deposit;
        std::string amount;
        std::optional<std::int64_t> bank;  // none: undeposited funds
        bool paid;
    };
    // A deposit account that leads to no bank account does not refuse the receipt; the money goes
    // to undeposited funds. The last two rows mark the boundary for a payment: 0.01 creates one, 0
    // does not.
    const std::vector<Case> cases = {
        {"<DepositToAccountRef><FullName>MAIN BANK</FullName></DepositToAccountRef>", "25", main, true},
        {"<DepositToAccountRef><FullName>web till</FullName></DepositToAccountRef>", "25", till, true},
        {"<DepositToAccountRef><ListID>QV-A-1</ListID></DepositToAccountRef>", "25", std::nullopt, true},
        {"<DepositToAccountRef><FullName>Nowhere</FullName></DepositToAccountRef>", "25", std::nullopt, true},
        {"", "0.01", std::nullopt, true},
        {"", "0", std::nullopt, false},
    };
    for (const auto& c : cases) {
        // Receipts pile up over the loop, so payments are counted anew before each request.
        const std::int64_t payments = count("payments");
        const XmlElement rs = run_one(invoice_add(
            "<TxnDate>2026-04-02</TxnDate><CheckNumber>CK-1</CheckNumber><PaymentMethodRef><FullName>Card</FullName>"
            "</PaymentMethodRef>" + c.deposit + line("<Desc>Item</Desc><Amount>" + c.amount + "</Amount>", true),
            true));
        ASSERT_EQ(code(rs), "0") << message(rs);
        EXPECT_EQ(rs.children[0].name, "SalesReceiptRet");
        EXPECT_EQ(find_descendant_ignore_case(rs, "BalanceRemaining"), nullptr);
        // A receipt is due on its own date, without the 30 days an invoice gets.
        EXPECT_EQ(text(rs, {"SalesReceiptRet", "DueDate"}), "2026-04-02");
        const std::int64_t id = scalar_int("SELECT MAX(id) FROM invoices");
        EXPECT_EQ(count("payments"), payments + (c.paid ? 1 : 0)) << c.deposit << c.amount;
        if (!c.paid) {
            // Sent, unpaid (past its due date the invoice loader calls it overdue).
            EXPECT_EQ(scalar_int("SELECT status IN ('sent', 'overdue')" + where(id)), 1);
            continue;
        }
        EXPECT_EQ(scalar_int("SELECT status = 'paid'" + where(id)), 1) << c.deposit;
        const std::string pay = " FROM payments WHERE invoice_id = " + std::to_string(id);
        // A payment without a bank account holds NULL, which COALESCE turns into 0 to match
        // value_or(0) for an empty bank.
        EXPECT_EQ(scalar_int("SELECT COALESCE(bank_account_id, 0)" + pay), c.bank.value_or(0)) << c.deposit;
        EXPECT_EQ(scalar_int("SELECT to_undeposited_funds" + pay), c.bank ? 0 : 1) << c.deposit;
        EXPECT_EQ(scalar_int("SELECT payment_date = '2026-04-02' AND reference_number = 'CK-1' AND payment_method = "
                             "'Card'" + pay),
                  1);
    }
}

TEST_F(QbxmlSalesAdds, AZeroReceiptIsSentWithoutPaymentOrEntry) {
    // 0.004 rounds to 0.00, so a receipt with a nonzero amount in the request still ends up with
    // total 0. It is stored as sent, with no payment and no journal entry.
    const XmlElement rs =
        run_one(invoice_add("<RefNumber>Z-1</RefNumber>" + line("<Desc>Free</Desc><Amount>0.004</Amount>", true), true));
    ASSERT_EQ(code(rs), "0") << message(rs);
    const std::int64_t id = scalar_int("SELECT MAX(id) FROM invoices");
    EXPECT_EQ(scalar_int("SELECT status = 'sent' AND journal_entry_id IS NULL AND total = 0" + where(id)), 1);
    EXPECT_EQ(count("payments"), 0);
    EXPECT_EQ(count("journal_entries"), 0);
}

TEST_F(QbxmlSalesAdds, AFailingPaymentLeavesNeitherInvoiceNorKey) {
    // Makes the payment insert fail, so the request breaks off at the payment step. The digest
    // must then match the one from before, which means the invoice and its key are undone together
    // with the payment.
    exec("CREATE TEMP TRIGGER refuse_payments BEFORE INSERT ON payments BEGIN SELECT RAISE(ABORT, 'no payments'); END");
    const std::uint64_t digest = test::table_digest(db());
    const XmlElement rs =
        run_one(invoice_add("<RefNumber>SR-1</RefNumber>" + line("<Desc>Item</Desc><Amount>5</Amount>", true), true));
    EXPECT_EQ(code(rs), "1000");
    EXPECT_EQ(test::table_digest(db()), digest);
    exec("DROP TRIGGER refuse_payments");
    // The same RefNumber goes through once the trigger is gone; a number left behind by the failed
    // attempt would be refused with 3000, like T-1 above.
    EXPECT_EQ(code(run_one(invoice_add("<RefNumber>SR-1</RefNumber>" + line("<Desc>Item</Desc><Amount>5</Amount>", true), true))),
              "0");
}

}  // namespace
}  // namespace qv::imports
