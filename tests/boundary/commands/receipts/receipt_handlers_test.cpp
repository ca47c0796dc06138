// The host's receipt commands: an upload kept under a UUID name in the
// company's receipts folder, its file back as base64, and the bill notice of
// a processed receipt.
#include <gtest/gtest.h>

#include <string>

#include "boundary/news_log.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

// Follows one receipt from upload through reading back, processing against a bill and deletion,
// and checks the pending count and the host's notices on the way. The id from the upload drives
// the later calls, so they depend on it having succeeded.
TEST(ReceiptHandlers, UploadReadBackAndProcess) {
    RemoteHarness h;
    // The bill must exist before a receipt can be processed against it, and its vendor comes first
    // because the bill refers to it.
    h.exec("INSERT INTO vendors (id, company_name) VALUES (1, 'Mill');"
           "INSERT INTO bills (id, bill_number, vendor_id, bill_date, due_date, status, total, balance_due) VALUES "
           "(12, 'B-12', 1, '2026-03-01', '2026-03-31', 'open', 10, 10)");
    const auto buyer = RemoteHarness::user(area_bit(Area::Purchasing), area_bit(Area::Purchasing), false, "Pia", 6);
    // 256 does not fit in a byte, so the whole upload is refused; the count of 0 below shows that
    // nothing was kept.
    EXPECT_EQ(h.err(buyer, "upload_receipt", R"({"original_name":"r.jpeg","file_data":[0,255,256]})").code,
              "invalid_args");
    EXPECT_EQ(json::write(h.ok(buyer, "get_pending_receipts_count")), "0");
    // Both forms of the file are sent with different contents. The base64 one wins, as the image
    // read back below is aGk=.
    const auto id = h.ok(buyer, "upload_receipt", R"({"original_name":"r.jpeg","file_data_base64":"aGk=","file_data":[9]})");
    const std::string rid = json::write(id);
    EXPECT_EQ(json::write(h.ok(buyer, "get_pending_receipts_count")), "1");
    const auto receipt = h.ok(buyer, "get_receipt", "{\"id\":" + rid + "}");
    EXPECT_TRUE(receipt.find("file_name")->string_if()->ends_with(".jpeg"));
    EXPECT_EQ(*receipt.find("status")->string_if(), "pending");
    EXPECT_EQ(*h.ok(buyer, "get_receipt_image", "[" + rid + "]").string_if(), "aGk=");
    EXPECT_EQ(h.ok(buyer, "get_receipts", "null").size(), 1u);
    EXPECT_EQ(h.ok(buyer, "get_receipts", R"({"filter":null})").size(), 1u);

    h.ok(buyer, "mark_receipt_processed", "{\"receipt_id\":" + rid + ",\"bill_id\":12}");
    const auto notices = news_log(h.db()).since(0).after;
    ASSERT_FALSE(notices.empty());
    // The notice names the bill and not the receipt. Only the last one is checked, so notices from
    // earlier steps do not matter.
    EXPECT_EQ(notices.back().table, "bills");
    EXPECT_EQ(notices.back().id, 12);
    EXPECT_TRUE(h.ok(buyer, "delete_receipt", "{\"id\":" + rid + "}").is_null());
    EXPECT_EQ(h.err(buyer, "get_receipt", "{\"id\":" + rid + "}").code, "not_found");
    // This user may view purchasing but not change it, so the discard is refused for want of
    // rights.
    EXPECT_EQ(h.err(RemoteHarness::user(area_bit(Area::Purchasing), kNoAreas), "discard_receipt", "[1]").code,
              "not_permitted");
}

}  // namespace
}  // namespace qv::boundary
