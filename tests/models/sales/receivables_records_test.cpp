// The receivables records (invoices, sales lines, payments, received payments,
// credits, sales receipts and the small argument and result records): field
// counts, names and written order, and reading as the front end and the LAN
// host send them, one table of inputs and outcomes per family.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/json.hpp"
#include "json/record.hpp"
#include "json/value.hpp"
#include "models/payroll/payroll_records.hpp"
#include "models/sales/customer_credit.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/payment_args.hpp"
#include "models/sales/received_payment.hpp"
#include "models/sales/sales_lines.hpp"
#include "models/sales/sales_notices.hpp"
#include "models/sales/sales_receipt.hpp"
#include "models/banking/deposit.hpp"
#include "support/record_checks.hpp"

namespace qv::models {
namespace {

// The reader's message for `text` parsed first (as command arguments arrive),
// or "ok " and the record written back when it reads.
template <class T>
std::string receivable_outcome(std::string_view text) {
    // Parsing and reading are separate steps, so text that is valid JSON of the wrong kind still
    // reaches the record reader. The text "7" parses, and the reader then reports an integer where
    // struct Invoice was expected.
    auto v = json::parse(text);
    // The fixed text marks a mistake in the table itself. It does not start with "ok " and equals
    // no expected message, so such a row always fails.
    if (!v) return "(unparsable test text)";
    auto r = json::read<T>(*v);
    // The "ok " prefix keeps the two outcomes apart. The rewritten record also shows the defaults
    // the reader filled in, which the input text did not contain.
    return r ? "ok " + json::write(*r) : r.error().message();
}

// The first `n` fields of a default T in array form (declaration order), as
// text; elements past the record's own fields are null.
template <class T>
std::string receivable_array(std::size_t n) {
    // The default record is built as a JSON object first, so the array gets real default values,
    // such as an empty string for a text field, and not nulls that a required field would refuse.
    const json::Value built = json::build(T{});
    json::Value a = json::Value::array();
    std::size_t i = 0;
    // The descriptor's keys give the declaration order, which is the order the array form is read
    // in. Each key must also exist in the built object, because the lookup below is dereferenced
    // directly.
    for (std::string_view key : test::keys_of(json::record_desc<T>())) {
        // The counter goes up even on the pass that breaks out, so after an early stop it is n + 1
        // and the padding loop does nothing. For Invoice with n = 40 the loop stops at the 41st
        // key, having added 40 elements.
        if (i++ == n) break;
        a.push_back(*built.find(key));
    }
    // This runs only when n is larger than the number of fields. With n = 44 and the 43 fields of
    // Invoice it adds one null, which makes the array one element too long.
    for (; i < n; ++i) a.push_back(json::Value());
    return json::write(a);
}

// One row of the reading tables. The reader is a plain function pointer, so rows for different
// record types fit in the same array.
struct ReceivableCase {
    std::string (*read)(std::string_view);
    std::string text;
    std::string expected;  // the message, or "ok " and a part of the written record
};

// Shared by the reading tests, each of which passes its local array and its size. Every row runs
// even after a failure.
void run_receivable_cases(const ReceivableCase* cases, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        // Messages carry the row index as well as the text, because several rows send the same
        // text and differ only in the fragment they look for.
        const std::string got = cases[i].read(cases[i].text);
        if (cases[i].expected.rfind("ok ", 0) == 0) {
            EXPECT_EQ(got.rfind("ok ", 0), 0u) << "case " << i << " " << cases[i].text << " -> " << got;
            // The fragment is searched without its "ok " marker, so it may come from any part of
            // the record. Long records are therefore checked by several rows with one short
            // fragment each, not by one full text.
            EXPECT_NE(got.find(cases[i].expected.substr(3)), std::string::npos)
                << "case " << i << " " << cases[i].text << " -> " << got;
        } else {
            // A row without the marker must match the whole message. A successful read also ends
            // up here and fails, as its text starts with "ok ".
            EXPECT_EQ(got, cases[i].expected) << "case " << i << " " << cases[i].text;
        }
    }
}

// Holds the four keys an invoice cannot do without, and leaves the object open so that
// invoice_with can add more keys before closing it.
constexpr std::string_view kMinimalInvoice =
    R"({"invoice_number":"INV-1","customer_id":4,"invoice_date":"2026-03-01","due_date":"2026-03-31")";

// The extra text must be empty or begin with a comma, since it follows the last value directly.
// For example, ,"exchange_rate":1 gives a fifth key, and the brace added here closes the object.
std::string invoice_with(std::string_view extra) { return std::string(kMinimalInvoice) + std::string(extra) + "}"; }

// Guards the shape of the records by count and by name. The counts are typed by hand, so adding or
// removing a field needs a deliberate change in this table.
TEST(ReceivablesRecords, FieldCountsAndNames) {
    struct CountEntry {
        const char* name;
        std::size_t fields;
        const json::RecordDesc& desc;
    };
// The type is turned into text exactly as written in the table, including any namespace in front
// of it. The loop below has to strip that part before comparing names.
#define QV_COUNT(T, N) CountEntry{#T, N, json::record_desc<T>()}
    const CountEntry entries[] = {
        QV_COUNT(Invoice, 43),             QV_COUNT(InvoiceLineItem, 16),       QV_COUNT(InvoiceArgs, 3),
        QV_COUNT(InvoiceFilter, 10),       QV_COUNT(InvoiceListRow, 12),        QV_COUNT(OpenInvoiceForPayment, 7),
        QV_COUNT(Payment, 18),             QV_COUNT(CustomerPaymentRow, 10),    QV_COUNT(ReceivedPayment, 20),
        QV_COUNT(ReceivedPaymentLine, 4),  QV_COUNT(NewReceivedPayment, 10),    QV_COUNT(ReceivePaymentArgs, 1),
        QV_COUNT(WriteOff, 4),             QV_COUNT(WriteOffArgs, 1),           QV_COUNT(CustomerCreditRefund, 6),
        QV_COUNT(RefundCustomerCreditArgs, 1), QV_COUNT(CreditIdArgs, 1),       QV_COUNT(ApplyCreditsArgs, 2),
        QV_COUNT(CustomerCredit, 23),      QV_COUNT(CustomerCreditListArgs, 1), QV_COUNT(InvoiceCreditRow, 6),
        QV_COUNT(LateFeeResult, 5),        QV_COUNT(ReminderResult, 5),         QV_COUNT(StatementLine, 7),
        QV_COUNT(ImportParty, 20),         QV_COUNT(StateCertificateOption, 2), QV_COUNT(StatementArgs, 3),
        QV_COUNT(TermsArgs, 2),            QV_COUNT(GivingLabels, 6),           QV_COUNT(GivingLabelsArgs, 1),
        QV_COUNT(EstimateLineItem, 15),    QV_COUNT(SalesOrderLineItem, 16),    QV_COUNT(SalesOrder, 25),
        QV_COUNT(CustomerCreditLine, 13),  QV_COUNT(CreditUse, 3),              QV_COUNT(PaymentApplication, 2),
        QV_COUNT(InvoiceFromOrderLine, 2), QV_COUNT(SalesReceipt, 24),          QV_COUNT(SalesReceiptLine, 12),
        QV_COUNT(InvoicePaymentLink, 10),  QV_COUNT(payment_link::InvoiceArgs, 1), QV_COUNT(UndepositedItem, 12),
    };
#undef QV_COUNT
    for (const CountEntry& e : entries) {
        EXPECT_EQ(e.desc.fields.size(), e.fields) << e.name;
        // Cuts the label down to what follows the last colon, because the descriptor holds the
        // bare type name: "payment_link::InvoiceArgs" becomes "InvoiceArgs". For a label without a
        // colon rfind gives npos, and adding 1 wraps it to 0, so the whole label is kept.
        const std::string_view bare = std::string_view(e.name).substr(std::string_view(e.name).rfind(':') + 1);
        EXPECT_EQ(e.desc.name, bare) << e.name;
    }
    // The written order of the invoice keys is the declaration order.
    const auto keys = test::keys_of(json::record_desc<Invoice>());
    // Four positions spread over the 43 keys stand in for the full list. A key inserted or removed
    // before one of them moves it to another index. Array input is filled by these positions, so
    // such a shift would also change what existing arrays mean.
    EXPECT_EQ(keys[1], "invoice_number");
    EXPECT_EQ(keys[11], "status");
    EXPECT_EQ(keys[32], "line_items");
    EXPECT_EQ(keys[40], "updated_at");
}

// Covers what an invoice needs, what it fills in by itself and how it reports bad input, in both
// object and array form.
TEST(ReceivablesRecords, InvoiceReading) {
    // The same smallest valid invoice feeds the first rows, each of which checks the defaults in a
    // different stretch of the long written record.
    const std::string minimal = invoice_with("");
    // A missing key takes its default, but a null is accepted only where the field can be empty:
    // currency_code becomes "USD" when absent and is refused when null, while project_id may be
    // null. Missing keys are named in declaration order, so a text with invoice_date but no
    // customer_id is told about customer_id. An f64 field takes the whole number 1, but i32
    // refuses 2.5. Arrays must reach updated_at at index 40: 40 elements fail, 41 read with the
    // last two fields filled in, and 44 are too many.
    const ReceivableCase cases[] = {
        {receivable_outcome<Invoice>, minimal,
         R"(ok "currency_code":"USD","exchange_rate":1.0,"estimate_id":null,"sales_order_id":null,)"},
        {receivable_outcome<Invoice>, minimal, R"(ok "status":"draft","subtotal":0.0,)"},
        {receivable_outcome<Invoice>, minimal, R"(ok "line_items":[],"customer_name":null,)"},
        {receivable_outcome<Invoice>, minimal, R"(ok "reminder_count":0,)"},
        {receivable_outcome<Invoice>, "{}", "missing field `invoice_number`"},
        {receivable_outcome<Invoice>, R"({"invoice_number":"1"})", "missing field `customer_id`"},
        {receivable_outcome<Invoice>, R"({"invoice_number":"1","invoice_date":"2026-01-01"})",
         "missing field `customer_id`"},
        {receivable_outcome<Invoice>, R"({"invoice_number":"1","customer_id":1})", "missing field `invoice_date`"},
        {receivable_outcome<Invoice>, R"({"invoice_number":"1","customer_id":1,"invoice_date":"2026-01-01"})",
         "missing field `due_date`"},
        {receivable_outcome<Invoice>, invoice_with(R"(,"currency_code":null)"),
         "invalid type: null, expected a string"},
        {receivable_outcome<Invoice>, invoice_with(R"(,"exchange_rate":null)"), "invalid type: null, expected f64"},
        {receivable_outcome<Invoice>, invoice_with(R"(,"exchange_rate":1)"), R"(ok "exchange_rate":1.0,)"},
        {receivable_outcome<Invoice>, invoice_with(R"(,"exchange_rate":"1.0")"),
         "invalid type: string \"1.0\", expected f64"},
        {receivable_outcome<Invoice>, invoice_with(R"(,"project_id":null)"), R"(ok "project_id":null,)"},
        {receivable_outcome<Invoice>, invoice_with(R"(,"status":"Paid")"),
         "unknown variant `Paid`, expected one of `draft`, `sent`, `viewed`, `partial`, `paid`, `overdue`, `void`"},
        {receivable_outcome<Invoice>, invoice_with(R"(,"status":{"paid":null})"), R"(ok "status":"paid",)"},
        {receivable_outcome<Invoice>, invoice_with(R"(,"status":null)"),
         "invalid type: null, expected string or map"},
        {receivable_outcome<Invoice>, invoice_with(R"(,"reminder_count":2.5)"),
         "invalid type: floating point `2.5`, expected i32"},
        {receivable_outcome<Invoice>, R"({"invoice_number":"1","customer_id":"12","invoice_date":"a","due_date":"b"})",
         "invalid type: string \"12\", expected i64"},
        {receivable_outcome<Invoice>, invoice_with(R"(,"line_items":null)"),
         "invalid type: null, expected a sequence"},
        {receivable_outcome<Invoice>, invoice_with(R"(,"row_version":3,"external_ref":{"a":[1]})"),
         R"(ok {"id":null,"invoice_number":"INV-1",)"},
        {receivable_outcome<Invoice>, receivable_array<Invoice>(40),
         "invalid length 40, expected struct Invoice with 43 elements"},
        {receivable_outcome<Invoice>, receivable_array<Invoice>(41),
         R"(ok "updated_at":null,"row_version":null,"goods_services_value":null})"},
        {receivable_outcome<Invoice>, receivable_array<Invoice>(43),
         R"(ok "updated_at":null,"row_version":null,"goods_services_value":null})"},
        {receivable_outcome<Invoice>, receivable_array<Invoice>(44),
         "invalid length 44, expected fewer elements in array"},
        {receivable_outcome<Invoice>, "7", "invalid type: integer `7`, expected struct Invoice"},
    };
    run_receivable_cases(cases, std::size(cases));
}

// Goes through the records around the invoice: its command arguments, the list filter, and the
// line types shared with estimates and sales orders.
TEST(ReceivablesRecords, InvoiceArgsFilterAndLineReading) {
    // The complete invoice is nested as the value of one key, so these rows also show that an
    // inner record is read by the same rules as one on its own.
    const std::string args = R"({"invoice":)" + invoice_with("") + "}";
    // An argument array may stop after the invoice, and the other two fields are filled in, but a
    // filter array needs all ten elements. Line arrays must reach tax_rate_id, the tenth element;
    // nine are too few for invoice and estimate lines alike. 2147483648 is one above the i32
    // maximum and gives "invalid value", while 2.0 gives "invalid type" although it is a whole
    // number. The default quantity is 1.0 on invoice and estimate lines and 0.0 on sales-order
    // lines.
    const ReceivableCase cases[] = {
        {receivable_outcome<InvoiceArgs>, args, R"(ok "expected_row_version":null,"time_entry_ids":[]})"},
        {receivable_outcome<InvoiceArgs>, "[" + invoice_with("") + "]", R"(ok "time_entry_ids":[]})"},
        {receivable_outcome<InvoiceArgs>, "[]", "invalid length 0, expected struct InvoiceArgs with 3 elements"},
        {receivable_outcome<InvoiceArgs>, R"({"invoice":)" + invoice_with("") + R"(,"colour":1,"time_entry_ids":[4]})",
         R"(ok "time_entry_ids":[4]})"},
        {receivable_outcome<InvoiceFilter>, receivable_array<InvoiceFilter>(10), R"(ok {"status":null,)"},
        {receivable_outcome<InvoiceFilter>, receivable_array<InvoiceFilter>(9),
         "invalid length 9, expected struct InvoiceFilter with 10 elements"},
        {receivable_outcome<InvoiceFilter>, R"({"page":2147483648})",
         "invalid value: integer `2147483648`, expected i32"},
        {receivable_outcome<InvoiceFilter>, R"({"overdue_only":1})", "invalid type: integer `1`, expected a boolean"},
        {receivable_outcome<InvoiceLineItem>, R"({"description":"Hours"})",
         R"(ok {"id":null,"invoice_id":null,"product_id":null,"service_id":null,"line_order":0,)"
         R"("description":"Hours","quantity":1.0,"unit_price":0.0,"discount_percent":0.0,"tax_rate_id":null,)"
         R"("attributes":[],"sales_order_line_item_id":null,"class_id":null,"location_id":null,)"
         R"("tax_amount":0.0,"line_total":0.0})"},
        {receivable_outcome<InvoiceLineItem>, R"({"Description":"Hours"})", "missing field `description`"},
        {receivable_outcome<InvoiceLineItem>, R"([null,null,null,null,0,"x",2,3,0,null])", R"(ok "quantity":2.0,)"},
        {receivable_outcome<InvoiceLineItem>, R"([null,null,null,null,0,"x",2,3,0])",
         "invalid length 9, expected struct InvoiceLineItem with 16 elements"},
        {receivable_outcome<EstimateLineItem>, R"({"description":"Plan"})",
         R"(ok "line_order":0,"description":"Plan","quantity":1.0,)"},
        {receivable_outcome<EstimateLineItem>, R"({"description":"Plan","line_order":2.0})",
         "invalid type: floating point `2.0`, expected i32"},
        {receivable_outcome<EstimateLineItem>, R"({"description":"Plan","line_order":2147483648})",
         "invalid value: integer `2147483648`, expected i32"},
        {receivable_outcome<EstimateLineItem>, R"([null,null,null,null,0,"x",1,2,0])",
         "invalid length 9, expected struct EstimateLineItem with 15 elements"},
        {receivable_outcome<EstimateLineItem>, R"([null,null,null,null,0,"x",1,2,0,null])",
         R"(ok "attributes":[],"tax_amount":0.0,"line_total":0.0,"class_id":null,"location_id":null})"},
        {receivable_outcome<EstimateLineItem>, R"({"description":"x","attributes":{"label":"a","value":"b"}})",
         "invalid type: map, expected a sequence"},
        {receivable_outcome<SalesOrderLineItem>, R"({"description":"Crate"})",
         R"(ok "description":"Crate","attributes":[],"quantity":0.0,"quantity_invoiced":0.0,)"},
        {receivable_outcome<LineAttribute>, R"(["Size","L"])", R"(ok {"label":"Size","value":"L"})"},
        {receivable_outcome<LineAttribute>, R"({"label":"Size"})", "missing field `value`"},
        {receivable_outcome<LineAttribute>, R"({"label":"Size","value":"L","hint":1})", R"(ok {"label":"Size")"},
        {receivable_outcome<InvoiceFromOrderLine>, R"({"sales_order_line_item_id":3,"quantity":2})",
         R"(ok {"sales_order_line_item_id":3,"quantity":2.0})"},
        {receivable_outcome<InvoiceFromOrderLine>, R"({"sales_order_line_item_id":3.0,"quantity":2})",
         "invalid type: floating point `3.0`, expected i64"},
        {receivable_outcome<SalesOrder>, R"({"order_number":"SO-1","customer_id":2,"order_date":"2026-01-02"})",
         R"(ok "status":"open","customer_po_number":null,"subtotal":0.0,)"},
        {receivable_outcome<SalesOrder>, R"({"order_number":"SO-1","customer_id":2})", "missing field `order_date`"},
        {receivable_outcome<SalesOrder>,
         R"({"order_number":"SO-1","customer_id":2,"order_date":"d","status":"Closed"})",
         "unknown variant `Closed`, expected one of `open`, `partially_invoiced`, `closed`, `cancelled`"},
    };
    run_receivable_cases(cases, std::size(cases));
}

// Follows money coming in: a payment on one invoice, a received payment spread over several
// entries, credits used with it, and write-offs.
TEST(ReceivablesRecords, PaymentAndReceivedPaymentReading) {
    // The seven-element Payment array is reported as length 11: positions 7 to 10 can be filled
    // in, so the number tells where the reader gave up, not how many elements were sent.
    // NewReceivedPayment reads from three elements and leaves both of its lists empty. Records
    // inside a list follow the same rules, in either form: [[12,40,25.5]] becomes one credit use,
    // and the missing amount in the applications row belongs to the inner entry, as the outer
    // amount is given. Numbers in quotes are not converted, so "25.50" is refused.
    const ReceivableCase cases[] = {
        {receivable_outcome<Payment>, R"({"invoice_id":3,"payment_date":"2026-02-01","amount":10})",
         R"(ok "to_undeposited_funds":false,"deposit_id":null,)"},
        {receivable_outcome<Payment>, R"({"invoice_id":3,"payment_date":"2026-02-01","amount":10})",
         R"(ok "returns_payment_id":null,"returned":false,"received_payment_amount":null})"},
        {receivable_outcome<Payment>, R"({"invoice_id":3,"payment_date":"2026-02-01"})", "missing field `amount`"},
        {receivable_outcome<Payment>,
         R"({"invoice_id":3,"payment_date":"2026-02-01","amount":10,"to_undeposited_funds":1})",
         "invalid type: integer `1`, expected a boolean"},
        {receivable_outcome<Payment>, R"([null,3,"2026-02-01",10,null,null,null])",
         "invalid length 11, expected struct Payment with 18 elements"},
        {receivable_outcome<Payment>, R"([null,3,"2026-02-01",10,null,null,null,null,true,null,null,null,null])",
         R"(ok "to_undeposited_funds":true,)"},
        {receivable_outcome<NewReceivedPayment>, R"({"customer_id":7,"payment_date":"2026-03-01","amount":150})",
         R"(ok {"customer_id":7,"payment_date":"2026-03-01","amount":150.0,"payment_method":null,)"
         R"("reference_number":null,"bank_account_id":null,"to_undeposited_funds":false,"notes":null,)"
         R"("applications":[],"credit_uses":[]})"},
        {receivable_outcome<NewReceivedPayment>, R"({"customer_id":7.0,"payment_date":"2026-03-01","amount":150})",
         "invalid type: floating point `7.0`, expected i64"},
        {receivable_outcome<NewReceivedPayment>,
         R"({"customer_id":7,"payment_date":"d","amount":1,"applications":[{"invoice_id":3}]})",
         "missing field `amount`"},
        {receivable_outcome<NewReceivedPayment>, R"([7,"2026-03-01"])",
         "invalid length 2, expected struct NewReceivedPayment with 10 elements"},
        {receivable_outcome<NewReceivedPayment>, R"([7,"2026-03-01",150])", R"(ok "credit_uses":[]})"},
        {receivable_outcome<NewReceivedPayment>, R"([7,"d",1,null,null,null,false,null,[],[[12,40,25.5]]])",
         R"(ok "credit_uses":[{"credit_id":12,"invoice_id":40,"amount":25.5}]})"},
        {receivable_outcome<NewReceivedPayment>, R"([7,"d",1,null,null,null,false,null,[],[],1])",
         "invalid length 11, expected fewer elements in array"},
        {receivable_outcome<ReceivePaymentArgs>, R"([[7,"d",1],2])",
         "invalid length 2, expected fewer elements in array"},
        {receivable_outcome<ReceivePaymentArgs>, "{}", "missing field `payment`"},
        {receivable_outcome<CreditUse>, "[12,40,25.5]", R"(ok {"credit_id":12,"invoice_id":40,"amount":25.5})"},
        {receivable_outcome<CreditUse>, "[12,40]", "invalid length 2, expected struct CreditUse with 3 elements"},
        {receivable_outcome<CreditUse>, "[12,40,25.5,1]", "invalid length 4, expected fewer elements in array"},
        {receivable_outcome<CreditUse>, R"({"credit_id":12,"invoice_id":40,"amount":"25.50"})",
         "invalid type: string \"25.50\", expected f64"},
        {receivable_outcome<CreditUse>, "null", "invalid type: null, expected struct CreditUse"},
        {receivable_outcome<WriteOff>, R"({"invoice_id":4,"write_off_date":"2026-05-01"})",
         R"(ok {"invoice_id":4,"write_off_date":"2026-05-01","amount":null,"memo":null})"},
        {receivable_outcome<WriteOff>, R"({"invoice_id":4})", "missing field `write_off_date`"},
        {receivable_outcome<WriteOff>, R"([4,"2026-05-01"])", R"(ok "amount":null,"memo":null})"},
        {receivable_outcome<WriteOffArgs>, R"({"request":[4,"d",12.5]})", R"(ok {"request":{"invoice_id":4,)"},
    };
    run_receivable_cases(cases, std::size(cases));
}

// Covers credits, their lines and refunds, and then sales receipts, whose lines follow similar
// rules.
TEST(ReceivablesRecords, CreditAndSalesReceiptReading) {
    // A credit's status defaults to an empty string, not to a word. Its array form must reach
    // amount, the sixth element: [null,"CM-1",3,null] stops before the date and fails. Credit
    // lines and receipt lines may leave out the description but not the quantity, the reverse of
    // invoice lines. CustomerCreditListArgs reads even from an empty array because its one field
    // may be left off, while ApplyCreditsArgs insists on uses, for which an empty list is enough.
    const ReceivableCase cases[] = {
        {receivable_outcome<CustomerCredit>,
         R"({"credit_number":"CM-1","customer_id":3,"credit_date":"2026-01-05","amount":40})",
         R"(ok "applied_amount":0.0,"income_account_id":null,"location_id":null,"status":"","notes":null,)"
         R"("refunded_amount":0.0,)"},
        {receivable_outcome<CustomerCredit>,
         R"({"credit_number":"CM-1","customer_id":3,"credit_date":"2026-01-05","amount":40})",
         R"(ok "is_write_off":false,"lines":[],"tax_amount":0.0,"voided_at":null})"},
        {receivable_outcome<CustomerCredit>, R"({"credit_number":"CM-1","customer_id":3,"credit_date":"d"})",
         "missing field `amount`"},
        {receivable_outcome<CustomerCredit>,
         R"({"credit_number":"CM-1","customer_id":3,"credit_date":"d","amount":null})",
         "invalid type: null, expected f64"},
        {receivable_outcome<CustomerCredit>,
         R"({"credit_number":"CM-1","customer_id":3,"credit_date":"d","amount":1,"is_write_off":null})",
         "invalid type: null, expected a boolean"},
        {receivable_outcome<CustomerCredit>,
         R"({"credit_number":"CM-1","customer_id":3,"credit_date":"d","amount":1,"refund_date":null})",
         R"(ok "refund_date":null,)"},
        {receivable_outcome<CustomerCredit>, R"([null,"CM-1",3,null,"2026-01-05",40])", R"(ok "amount":40.0,)"},
        {receivable_outcome<CustomerCredit>, R"([null,"CM-1",3,null])",
         "invalid length 4, expected struct CustomerCredit with 23 elements"},
        {receivable_outcome<CustomerCredit>,
         R"({"credit_number":"CM-1","customer_id":3,"credit_date":"d","amount":1,"lines":{}})",
         "invalid type: map, expected a sequence"},
        {receivable_outcome<CustomerCreditLine>, R"({"quantity":1,"unit_price":5})",
         R"(ok {"id":null,"product_id":null,"service_id":null,"description":"","quantity":1.0,"unit_price":5.0,)"},
        {receivable_outcome<CustomerCreditLine>, R"({"description":"Return","unit_price":5,"restock":true})",
         "missing field `quantity`"},
        {receivable_outcome<CustomerCreditLine>, R"({"quantity":1,"unit_price":5,"restock":1})",
         "invalid type: integer `1`, expected a boolean"},
        {receivable_outcome<CustomerCreditListArgs>, "[]", R"(ok {"customer_id":null})"},
        {receivable_outcome<CustomerCreditListArgs>, "[5]", R"(ok {"customer_id":5})"},
        {receivable_outcome<CustomerCreditRefund>, R"([9,25,"2026-02-01"])",
         R"(ok {"credit_id":9,"amount":25.0,"refund_date":"2026-02-01","bank_account_id":null,"method":null,)"},
        {receivable_outcome<CustomerCreditRefund>, R"([9,25])",
         "invalid length 2, expected struct CustomerCreditRefund with 6 elements"},
        {receivable_outcome<RefundCustomerCreditArgs>, "{}", "missing field `refund`"},
        {receivable_outcome<CreditIdArgs>, "[3]", R"(ok {"credit_id":3})"},
        {receivable_outcome<ApplyCreditsArgs>, R"({"customer_id":3,"uses":[]})", R"(ok {"customer_id":3,"uses":[]})"},
        {receivable_outcome<ApplyCreditsArgs>, R"({"customer_id":3})", "missing field `uses`"},
        {receivable_outcome<SalesReceipt>,
         R"({"customer_id":3,"receipt_date":"2026-01-01","amount":10,"income_account_id":8})",
         R"(ok {"id":null,"receipt_number":"","customer_id":3,)"},
        {receivable_outcome<SalesReceipt>, R"({"customer_id":3,"receipt_date":"2026-01-01","amount":10})",
         "missing field `income_account_id`"},
        {receivable_outcome<SalesReceiptLine>, R"({"unit_price":4})", "missing field `quantity`"},
        {receivable_outcome<SalesReceiptLine>, R"({"quantity":2,"unit_price":4})",
         R"(ok {"id":null,"product_id":null,"service_id":null,"description":"","quantity":2.0,)"},
        {receivable_outcome<payment_link::InvoiceArgs>, R"({"invoice_id":5})", R"(ok {"invoice_id":5})"},
    };
    run_receivable_cases(cases, std::size(cases));
}

// Checks small argument records in which defaults, nesting or number ranges decide the outcome.
TEST(ReceivablesRecords, ArgumentRecordsOfTheRemoteReceivablesCommands) {
    // The expected text comes from a default-constructed record, so the two rows using it compare
    // the reader's defaults with the type's own. The "Member" row spells the standard wording out,
    // so a change to it is still noticed.
    const GivingLabels standard;
    const std::string standard_text = json::write(standard);
    // Both "[]" and "{}" give the standard labels, and "[[]]" gives arguments whose inner labels
    // are all standard. Seven strings are one more than the six label fields and are refused.
    // Elements are read from left to right, so a statement array that starts with a date fails on
    // the type of its first element, the i64 customer id, before its short length matters.
    // [3,"2026-01-01"] gets past that and fails on length.
    const ReceivableCase cases[] = {
        {receivable_outcome<GivingLabels>, "[]", "ok " + standard_text},
        {receivable_outcome<GivingLabels>, "{}", "ok " + standard_text},
        {receivable_outcome<GivingLabels>, R"({"donor":"Member"})",
         R"(ok {"statement_title":"STATEMENT OF GIVING","receipt_title":"RECEIPT OF GIVING","donor":"Member",)"
         R"("intro":"Thank you for your support. This is a record of the contributions we received from you )"
         R"(during the period shown.","acknowledgment":"No goods or services were provided in exchange for )"
         R"(these contributions.","closing":"With gratitude,"})"},
        {receivable_outcome<GivingLabels>, R"({"donor":null})", "invalid type: null, expected a string"},
        {receivable_outcome<GivingLabels>, R"(["a","b","c","d","e","f","g"])",
         "invalid length 7, expected fewer elements in array"},
        {receivable_outcome<GivingLabelsArgs>, "{}", "missing field `labels`"},
        {receivable_outcome<GivingLabelsArgs>, "[[]]", R"(ok {"labels":{"statement_title":"STATEMENT OF GIVING",)"},
        {receivable_outcome<TermsArgs>, R"({"customer_id":3,"terms":30})", R"(ok {"customer_id":3,"terms":30})"},
        {receivable_outcome<TermsArgs>, R"({"customer_id":3,"terms":2147483648})",
         "invalid value: integer `2147483648`, expected i32"},
        {receivable_outcome<StatementArgs>, R"(["2026-01-01","2026-01-31"])",
         "invalid type: string \"2026-01-01\", expected i64"},
        {receivable_outcome<StatementArgs>, R"([3,"2026-01-01"])",
         "invalid length 2, expected struct StatementArgs with 3 elements"},
    };
    run_receivable_cases(cases, std::size(cases));
}

// These records are filled in C++ and only written, so the checks compare output text and never
// read it back. Fields left unset show what a default record writes.
TEST(ReceivablesRecords, WrittenOnlyRowsKeepTheirKeyOrder) {
    // Only four of the seven fields are set; detail must then appear as null and the remaining
    // amounts as 0.0, not be dropped from the text.
    StatementLine line;
    line.date = "2026-01-02";
    line.kind = "Invoice";
    line.number = "INV-3";
    line.charge = 25;
    EXPECT_EQ(json::write(line), R"({"date":"2026-01-02","kind":"Invoice","number":"INV-3","detail":null,)"
                                 R"("charge":25.0,"credit":0.0,"balance":0.0})");
    ImportParty party;
    // Empty optional fields are written as null and their keys stay in place. The check looks at
    // two neighbouring keys, which also fixes their order, without repeating all twenty.
    EXPECT_NE(json::write(party).find(R"("payment_terms":null,"tax_exempt":null,)"), std::string::npos);
    // The values are matched to fields by declaration order, so reordering the struct would change
    // what this line means as well as the written order.
    ReminderResult failed{7, "INV-7", "Acme", false, "No e-mail address on file"};
    EXPECT_EQ(json::write(failed), R"({"invoice_id":7,"invoice_number":"INV-7","customer_name":"Acme",)"
                                   R"("success":false,"message":"No e-mail address on file"})");
    StateCertificateOption option{"single", "Single"};
    EXPECT_EQ(json::write(option), R"({"value":"single","label":"Single"})");
    ReceivedPayment none_paid;
    const std::string rp = json::write(none_paid);
    // The last 11 characters are exactly the length of "lines":[]} with its quotes, so this proves
    // that lines is the final key and that an empty list is written as [] and not as null.
    EXPECT_EQ(rp.substr(rp.size() - 11), R"("lines":[]})") << rp;
    InvoiceListRow row;
    // Set explicitly so that the check shows the enum value turned into its lower-case word, while
    // the other fields keep their zero or empty defaults.
    row.status = InvoiceStatus::Overdue;
    EXPECT_EQ(json::write(row), R"({"id":0,"invoice_number":"","customer_id":0,"customer_name":"",)"
                                R"("invoice_date":"","due_date":"","status":"overdue","total":0.0,"balance_due":0.0,)"
                                R"("currency_code":"","home_balance_due":0.0,"home_total":0.0})");
}

}  // namespace
}  // namespace qv::models
