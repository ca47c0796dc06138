// The purchase order list, receipt and request records, the recurring bill
// records and the scanned receipt: field counts, round trips, and the
// reading edge cases callers rely on.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/json.hpp"
#include "json/record.hpp"
#include "json/sample.hpp"
#include "models/purchases/purchase_order_requests.hpp"
#include "models/purchases/recurring_bill.hpp"
#include "models/receipts/receipt.hpp"

namespace qv::models {
namespace {

// Writes a sampled record, reads it and writes it again. Comparing the two texts instead of the
// records means T needs no equality operator.
template <class T>
void po_records_round_trip(const std::string& name) {
    // The seeds are fixed, so a failing sample comes back on the next run.
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        T x{};
        json::Sampler sm(seed);
        json::codec_ops<T>.sample(sm, &x);
        const std::string text = json::write(x);
        auto back = json::read_text<T>(text);
        // A fatal assertion returns from this helper only, which is why it has to return void; the
        // calling loop goes on to the next record type.
        ASSERT_TRUE(back.has_value()) << name << ": " << back.error().message() << "\n" << text;
        EXPECT_EQ(json::write(*back), text) << name;
    }
}

TEST(PurchaseOrderRecords, EveryRecordHasItsFieldsAndRoundTrips) {
    // One row per record type, with the type itself hidden behind a plain function pointer so that
    // different instantiations fit in one array.
    struct PoRecordEntry {
        const char* type;
        std::size_t expected;
        const json::RecordDesc& desc;
        void (*trip)(const std::string&);
    };
// Takes the printed name, the description and the round trip from the same T, so a row cannot mix
// two types.
#define QV_PO_ENTRY(T, N) PoRecordEntry{#T, N, json::record_desc<T>(), &po_records_round_trip<T>}
    const PoRecordEntry entries[] = {
        QV_PO_ENTRY(PurchaseOrderFilter, 4),     QV_PO_ENTRY(PurchaseOrderSummary, 10),
        QV_PO_ENTRY(ReceiveItemsRequest, 5),     QV_PO_ENTRY(PurchaseOrderReceipt, 8),
        QV_PO_ENTRY(PurchaseOrderReceiptItem, 5), QV_PO_ENTRY(PurchaseOrderArgs, 2),
        QV_PO_ENTRY(PurchaseOrderListArgs, 1),   QV_PO_ENTRY(PoStatusArgs, 3),
        QV_PO_ENTRY(OrderIdArgs, 1),             QV_PO_ENTRY(ReceiveItemsArgs, 1),
        QV_PO_ENTRY(BillFromOrderArgs, 1),       QV_PO_ENTRY(RecurringBill, 19),
        QV_PO_ENTRY(RecurringBillRunResult, 6),  QV_PO_ENTRY(RecurringBillArgs, 2),
        QV_PO_ENTRY(Receipt, 15),
    };
#undef QV_PO_ENTRY
    for (const auto& e : entries) {
        // Adding or removing a field in a record means changing its number in the table above.
        EXPECT_EQ(e.desc.fields.size(), e.expected) << e.type;
        e.trip(e.type);
    }
}

// Parses first and then reads from the value, so messages here carry no line and column. Text that
// is not JSON gets a string of its own, which keeps a mistake in a test row apart from a refusal
// by the reader.
template <class T>
std::string po_records_outcome(std::string_view text) {
    auto v = json::parse(text);
    if (!v) return "(unparsable test text)";
    auto r = json::read<T>(*v);
    return r ? "ok " + json::write(*r) : r.error().message();
}

TEST(PurchaseOrderRecords, ReadingEdgeCases) {
    struct PoReadCase {
        std::string (*read)(std::string_view);
        std::string text;
        std::string expected;  // the message, or a part of the record written back
    };
    // The order filter accepts an empty object but not an array of two, so its optional fields may
    // be absent only by key. A recurring bill without a schedule becomes monthly with an interval
    // of 1, and a bill made from an order defaults to no lines and receive set to true. Dates such
    // as "d" pass, since the reader takes them as plain text. A receipt has no default status, and
    // "Pending" with a capital is refused.
    const PoReadCase cases[] = {
        {&po_records_outcome<PurchaseOrderFilter>, "{}",
         R"(ok {"vendor_id":null,"status":null,"date_from":null,"date_to":null})"},
        {&po_records_outcome<PurchaseOrderFilter>, R"([null,"sent",null,null])", R"("status":"sent")"},
        {&po_records_outcome<PurchaseOrderFilter>, R"([null,"sent"])",
         "invalid length 2, expected struct PurchaseOrderFilter with 4 elements"},
        {&po_records_outcome<PurchaseOrderFilter>, R"({"vendor_id":"3"})", "invalid type"},
        {&po_records_outcome<ReceiveItemsRequest>, R"({"purchase_order_id":1,"receipt_date":"2026-01-01"})",
         "missing field `items`"},
        {&po_records_outcome<BillFromOrderRequest>,
         R"({"purchase_order_id":1,"bill_date":"d","due_date":"d"})", R"("lines":[],"receive":true})"},
        {&po_records_outcome<PurchaseOrderArgs>,
         R"([{"po_number":"PO-1","vendor_id":1,"order_date":"d","status":"sent","subtotal":0,"tax_amount":0,"total":0}])",
         R"("expected_row_version":null})"},
        {&po_records_outcome<RecurringBill>, R"({"name":"Rent","vendor_id":1,"next_run_date":"2026-01-01"})",
         R"("frequency":"monthly","interval_count":1,)"},
        {&po_records_outcome<RecurringBill>, R"({"name":"Rent","vendor_id":1,"next_run_date":"d","frequency":"daily"})",
         "unknown variant `daily`"},
        {&po_records_outcome<RecurringBill>, R"([null,"Rent",1])",
         "invalid length 3, expected struct RecurringBill with 19 elements"},
        {&po_records_outcome<Receipt>,
         R"({"file_name":"a","original_name":"a","file_path":"/a","file_size":1,"status":"Pending"})",
         "unknown variant `Pending`"},
        {&po_records_outcome<Receipt>, R"({"file_name":"a","original_name":"a","file_path":"/a","file_size":1})",
         "missing field `status`"},
        {&po_records_outcome<Receipt>,
         R"({"file_name":"a","original_name":"a","file_path":"/a","file_size":1,"status":"pending"})",
         R"("amount":null,)"},
    };
    for (const auto& c : cases) {
        const std::string got = c.read(c.text);
        // Searches for a part of the outcome, so rows for wide records can name just the keys they
        // are about.
        EXPECT_NE(got.find(c.expected), std::string::npos) << c.text << "\n  got: " << got;
    }
}

}  // namespace
}  // namespace qv::models
