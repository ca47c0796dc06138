// The scanned receipts store: statuses as stored and counted, the bill link,
// and writes to ids that have no row.
#include <gtest/gtest.h>

#include <string>

#include "repositories/receipts/receipt_rows.hpp"
#include "support/purchases_company.hpp"
#include "support/table_digest.hpp"

namespace qv {
namespace {

using models::ReceiptStatus;

// Drives the receipt record functions against a company database and checks them by reading rows
// back, by raw SQL and by a digest of the tables. gtest builds a new fixture for each test, so a
// test has its own company and adds receipts through upload, whose id then goes to the load,
// status, update and delete calls. Where writes must be refused, a digest taken just before them
// is compared afterwards.
class ScannedReceiptStore : public ::testing::Test {
protected:
    test::PurchasesCompany co;

    // Uploads share their names, path and size, so the id is what tells two rows apart. A failed
    // insert is reported through EXPECT, as ASSERT cannot be used in a function that returns a
    // value; the caller then gets 0.
    std::int64_t upload(std::optional<std::string> mime = std::nullopt) {
        auto id = repo::insert_receipt_record(co.db(), "r-1.png", "Lunch.PNG", "/tmp/receipts/r-1.png", 2048, mime);
        EXPECT_TRUE(id) << (id ? "" : id.error().message());
        return id ? *id : 0;
    }
};

TEST_F(ScannedReceiptStore, NewReceiptIsPendingWithoutMimeType) {
    const auto id = upload();
    auto r = repo::load_receipt_record(co.db(), id);
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(r->status, ReceiptStatus::Pending);
    EXPECT_EQ(r->original_name, "Lunch.PNG");
    EXPECT_EQ(r->file_size, 2048);
    EXPECT_FALSE(r->mime_type);
    EXPECT_EQ(co.scalar_text("SELECT COALESCE(mime_type, 'NULL') FROM receipts"), "NULL");
    EXPECT_EQ(*repo::count_pending_receipts(co.db()), 1);
    auto missing = repo::load_receipt_record(co.db(), 424242);
    ASSERT_FALSE(missing);
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Receipt 424242 not found");
}

// Reading and counting treat the text differently: "Pending" and the unknown "archived" both read
// as Pending, yet the count takes neither, while "pending" reads the same and counts as 1.
TEST_F(ScannedReceiptStore, StoredStatusTextsReadAndCount) {
    struct ReceiptStatusCase {
        const char* stored;
        ReceiptStatus reads;
        bool counted;
    };
    const ReceiptStatusCase cases[] = {{"Reviewed", ReceiptStatus::Reviewed, false},
                                       {"processed", ReceiptStatus::Processed, false},
                                       {"archived", ReceiptStatus::Pending, false},
                                       {"Pending", ReceiptStatus::Pending, false},
                                       {"pending", ReceiptStatus::Pending, true}};
    for (const auto& c : cases) {
        const auto id = upload();
        co.exec("UPDATE receipts SET status = '" + std::string(c.stored) + "' WHERE id = " + std::to_string(id));
        EXPECT_EQ(repo::load_receipt_record(co.db(), id)->status, c.reads) << c.stored;
        EXPECT_EQ(*repo::count_pending_receipts(co.db()), c.counted ? 1 : 0) << c.stored;
        // The count spans the whole table, so the row must go before the next case for 0 or 1 to
        // hold.
        co.exec("DELETE FROM receipts");
    }
}

TEST_F(ScannedReceiptStore, StatusAndUpdateWriteWhatTheyAreGiven) {
    const auto vendor = co.vendor("Diner");
    const auto bill = co.bill(co.bill_record(vendor, "BILL-0001", 12,
                                             {test::PurchasesCompany::bill_line(co.account("5000"), 12)}));
    const auto id = upload("image/png");
    ASSERT_TRUE(repo::set_receipt_status(co.db(), id, ReceiptStatus::Processed, bill));
    EXPECT_EQ(repo::load_receipt_record(co.db(), id)->bill_id, bill);
    // Passing no bill clears the link set just above; it does not mean leaving the link alone.
    ASSERT_TRUE(repo::set_receipt_status(co.db(), id, ReceiptStatus::Discarded, std::nullopt));
    auto r = repo::load_receipt_record(co.db(), id);
    EXPECT_EQ(r->status, ReceiptStatus::Discarded);
    EXPECT_FALSE(r->bill_id);

    r->vendor_name = "Diner";
    r->amount = 12.5;
    r->status = ReceiptStatus::Reviewed;
    r->file_path = "/elsewhere";  // file columns never change
    ASSERT_TRUE(repo::update_receipt_record(co.db(), *r));
    auto again = repo::load_receipt_record(co.db(), id);
    EXPECT_EQ(again->amount, 12.5);
    EXPECT_EQ(again->status, ReceiptStatus::Reviewed);
    EXPECT_EQ(again->file_path, "/tmp/receipts/r-1.png");

    // Taken after the last accepted update, so the three refused writes below must leave the
    // tables as they are here.
    const auto before = test::table_digest(co.db());
    r->id = 424242;
    // An id no receipt has is refused, not answered as a change.
    EXPECT_EQ(format_app_error(repo::update_receipt_record(co.db(), *r).error()), "Not found: Receipt 424242 not found");
    EXPECT_EQ(format_app_error(repo::set_receipt_status(co.db(), 424242, ReceiptStatus::Processed, std::nullopt).error()),
              "Not found: Receipt 424242 not found");
    EXPECT_EQ(format_app_error(repo::set_receipt_status(co.db(), id, ReceiptStatus::Processed, 999).error()),
              "Not found: Bill 999 not found");
    EXPECT_EQ(test::table_digest(co.db()), before);
    // An unset id is refused as invalid input, unlike 424242, which is a proper id without a row.
    r->id.reset();
    EXPECT_EQ(format_app_error(repo::update_receipt_record(co.db(), *r).error()),
              "Validation error: Receipt ID required");
}

TEST_F(ScannedReceiptStore, DeleteGivesThePathAndRefusesAMissingRow) {
    const auto id = upload();
    // This second row has the same stored path, so the final count of 1 shows that the delete goes
    // by id.
    upload();
    auto path = repo::delete_receipt_record(co.db(), id);
    ASSERT_TRUE(path) << path.error().message();
    EXPECT_EQ(*path, "/tmp/receipts/r-1.png");
    const auto before = test::table_digest(co.db());
    auto missing = repo::delete_receipt_record(co.db(), id);
    ASSERT_FALSE(missing);
    // A repeated delete gives the database error for an empty result, not the Not found text of
    // load, status and update.
    EXPECT_EQ(format_app_error(missing.error()), "Database error: Query returned no rows");
    EXPECT_EQ(test::table_digest(co.db()), before);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM receipts"), 1);
}

}  // namespace
}  // namespace qv
