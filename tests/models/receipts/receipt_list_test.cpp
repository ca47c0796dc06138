// The receipt screen's records: the host's argument record in its object and
// array forms, and the written key order of a list row and a scan result.
#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "models/receipts/receipt_list.hpp"

namespace qv::models {
namespace {

TEST(ReceiptListRecords, ProcessedArgsNeedsBothIdsInEitherForm) {
    for (const char* text : {"{\"receipt_id\":4,\"bill_id\":9}", "[4,9]", "{\"bill_id\":9,\"receipt_id\":4,\"x\":1}"}) {
        auto a = json::read_text<ProcessedArgs>(text);
        ASSERT_TRUE(a) << text;
        EXPECT_EQ(a->receipt_id, 4);
        EXPECT_EQ(a->bill_id, 9);
    }
    for (const char* text : {"{\"receipt_id\":4}", "{\"receipt_id\":4,\"bill_id\":null}", "[4]"}) {
        EXPECT_FALSE(json::read_text<ProcessedArgs>(text)) << text;
    }
}

TEST(ReceiptListRecords, RowAndScanResultWriteEveryKeyInOrder) {
    ReceiptRow row;
    row.id = 3;
    row.original_name = "a.png";
    row.status = ReceiptStatus::Reviewed;
    row.amount = 1.5;
    row.created_at = "2026-01-01 10:00:00";
    EXPECT_EQ(json::write(row),
              "{\"id\":3,\"original_name\":\"a.png\",\"file_size\":0,\"mime_type\":null,\"status\":\"reviewed\","
              "\"vendor_name\":null,\"amount\":1.5,\"receipt_date\":null,\"bill_id\":null,"
              "\"created_at\":\"2026-01-01 10:00:00\"}");
    ReceiptScanResult none;
    none.is_available = false;
    EXPECT_EQ(json::write(none),
              "{\"raw_text\":\"\",\"vendor_name\":null,\"amount\":null,\"date\":null,\"is_available\":false}");
}

}  // namespace
}  // namespace qv::models
