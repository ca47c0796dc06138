// The estimate and sales-order records as the commands read them: required
// keys in order, defaults, array-form lengths and the status words.
#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "json/value.hpp"
#include "models/sales/estimate.hpp"
#include "models/sales/sales_order_args.hpp"

namespace qv::models {
namespace {

// Runs JSON texts through the estimate and sales-order readers and compares the outcome with a
// table. This helper parses the text, reads the value as the record type and turns either result
// into a string, so rows for different types share one function signature. The test then takes one
// of two paths: rows starting with "ok " look for a fragment of the rewritten record, and the rest
// must equal the reader's message in full.
template <class T>
std::string estimate_order_outcome(std::string_view text) {
    auto v = json::parse(text);
    // This tests whether parsing worked, not whether the value is null. The text "null" is valid
    // JSON, so it passes on to the reader, which answers "invalid type: null, expected struct
    // Estimate".
    if (!v) return "(unparsable test text)";
    auto r = json::read<T>(*v);
    return r ? "ok " + json::write(*r) : r.error().message();
}

// The reader names one missing key at a time, in declaration order: an empty object is told about
// estimate_number, and customer_id is named once that is present. An empty string counts as
// present.
TEST(EstimateOrderRecords, ReadWithTheirRequiredKeysDefaultsAndLengths) {
    using Reader = std::string (*)(std::string_view);
    // Similar records differ in small ways that the rows hold fixed. A missing quantity becomes
    // 1.0 on an estimate line but 0.0 on a sales-order line. EstimateFilter refuses six of its
    // seven elements, while SalesOrderFilter reads from three. InvoiceFromOrderRequest needs three
    // of its five: with [1,"2026-03-05",null] the invoice number becomes null and lines an empty
    // list. A status may be a word or a one-key map such as {"sent":null}, is matched with its
    // case, and may be absent but not null.
    struct EstimateOrderRecordCase {
        Reader read;
        std::string text;
        std::string expected;  // "ok ..." holds a fragment of the written record
    } const cases[] = {
        {estimate_order_outcome<Estimate>, "{}", "missing field `estimate_number`"},
        {estimate_order_outcome<Estimate>, R"({"estimate_number":"","estimate_date":"d"})", "missing field `customer_id`"},
        {estimate_order_outcome<Estimate>, R"({"estimate_number":"","customer_id":1})", "missing field `estimate_date`"},
        {estimate_order_outcome<Estimate>, R"({"estimate_number":"E","customer_id":1,"estimate_date":"d"})",
         R"(ok {"id":null,"estimate_number":"E","customer_id":1,"estimate_date":"d","expiry_date":null,"status":"draft",)"},
        {estimate_order_outcome<Estimate>, R"({"estimate_number":"E","customer_id":1,"estimate_date":"d","status":{"sent":null}})",
         R"(ok "status":"sent")"},
        {estimate_order_outcome<Estimate>, R"([null,"E"])", "invalid length 2, expected struct Estimate with 22 elements"},
        {estimate_order_outcome<Estimate>, "null", "invalid type: null, expected struct Estimate"},
        {estimate_order_outcome<EstimateLineItem>, R"({"description":"x"})", R"(ok "quantity":1.0,)"},
        {estimate_order_outcome<EstimateFilter>, "[null,null,null,null,null,null]",
         "invalid length 6, expected struct EstimateFilter with 7 elements"},
        {estimate_order_outcome<EstimateFilter>, R"({"page":3,"status":null})", R"(ok {"status":null,"customer_id":null,)"},
        {estimate_order_outcome<EstimateIdArgs>, "[4]", R"(ok {"estimate_id":4})"},
        {estimate_order_outcome<EstimateArgs>, "{}", "missing field `estimate`"},
        {estimate_order_outcome<EstimateListArgs>, R"({"filter":null})", R"(ok {"filter":null})"},
        {estimate_order_outcome<SalesOrderLineItem>, R"({"description":"x"})",
         R"(ok {"id":null,"sales_order_id":null,"product_id":null,"service_id":null,"line_order":0,"description":"x",)"
         R"("attributes":[],"quantity":0.0,)"},
        {estimate_order_outcome<SalesOrderFilter>, "{}", R"(ok {"customer_id":null,"status":null,"search":null,"open_only":false,)"},
        {estimate_order_outcome<SalesOrderFilter>, R"({"open_only":null})", "invalid type: null, expected a boolean"},
        {estimate_order_outcome<InvoiceFromOrderRequest>, R"([1,"2026-03-05"])",
         "invalid length 2, expected struct InvoiceFromOrderRequest with 5 elements"},
        {estimate_order_outcome<InvoiceFromOrderRequest>, R"([1,"2026-03-05",null])",
         R"(ok {"sales_order_id":1,"invoice_date":"2026-03-05","due_date":null,"invoice_number":null,"lines":[]})"},
        {estimate_order_outcome<InvoiceFromOrderRequest>, R"({"sales_order_id":1})", "missing field `invoice_date`"},
        {estimate_order_outcome<SalesOrderArgs>, "{}", "missing field `order`"},
        {estimate_order_outcome<Estimate>, R"({"estimate_number":"E","customer_id":1,"estimate_date":"d","status":"Draft"})",
         "unknown variant `Draft`, expected one of `draft`, `sent`, `accepted`, `rejected`, `converted`, `expired`"},
        {estimate_order_outcome<Estimate>, R"({"estimate_number":"E","customer_id":1,"estimate_date":"d","line_items":null})",
         "invalid type: null, expected a sequence"},
        {estimate_order_outcome<SalesOrderFilter>, "[null,null,null]", R"(ok "open_only":false,)"},  // the last three may be left out,
        {estimate_order_outcome<SalesOrderFilter>, "[null,null,null,true]", R"(ok "open_only":true)"},
        {estimate_order_outcome<SalesOrder>, R"({"order_number":"S","customer_id":1})", "missing field `order_date`"},
        {estimate_order_outcome<SalesOrder>, R"({"order_number":"S","customer_id":1,"order_date":"d"})",
         R"(ok "status":"open")"},
        {estimate_order_outcome<SalesOrder>, R"({"order_number":"S","customer_id":1,"order_date":"d","status":null})",
         "invalid type: null, expected string or map"},
        {estimate_order_outcome<SalesOrder>, R"({"order_number":"S","customer_id":1,"order_date":"d","status":"Open"})",
         "unknown variant `Open`, expected one of `open`, `partially_invoiced`, `closed`, `cancelled`"},
        {estimate_order_outcome<SalesOrder>,
         R"({"order_number":"S","customer_id":1,"order_date":"d","status":{"closed":null},"subtotal":5})",
         R"(ok "status":"closed")"},
        {estimate_order_outcome<SalesOrder>, R"({"order_number":"S","customer_id":1,"order_date":"d","subtotal":null})",
         "invalid type: null, expected f64"},
    };
    // The checks in this loop are all EXPECT, so a failing row does not hide the ones after it.
    for (const auto& c : cases) {
        const std::string got = c.read(c.text);
        if (c.expected.rfind("ok ", 0) == 0) {
            // The marker is removed before searching, so a fragment such as "status":"sent" can
            // match in the middle of the record.
            EXPECT_NE(got.find(c.expected.substr(3)), std::string::npos) << c.text << " -> " << got;
            // The fragment alone would not prove success, because it could also occur in an error
            // message; the prefix settles it.
            EXPECT_EQ(got.rfind("ok ", 0), 0u) << c.text << " -> " << got;
        } else {
            // Errors are compared whole, so the field name, the expected type and the list of
            // allowed words are all fixed. A read that succeeds unexpectedly fails here too, with
            // the written record shown as the actual value.
            EXPECT_EQ(got, c.expected) << c.text;
        }
    }
}

}  // namespace
}  // namespace qv::models
