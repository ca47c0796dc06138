// The host's attachment commands: access follows the kind of record, a
// download is refused before the file is opened, and uploads keep their
// names inside the attachments folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "boundary/maintenance.hpp"
#include "db/connection.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

std::string attachment_text(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto v = g->query_row(sql, [](const db::Stmt& st) -> DbResult<std::string> { return st.get_text(0); });
    return v ? *v : std::string("<none>");
}

TEST(AttachmentHandlers, AccessFollowsTheKindOfRecordAndDownloadChecksBeforeReading) {
    RemoteHarness h;
    const auto admin = RemoteHarness::admin();
    // The first area set is what the user may read and the second what they may change, so Pia can
    // list and download a bill's files but not add one.
    const auto buyer_reader = RemoteHarness::user(area_bit(Area::Purchasing), kNoAreas, false, "Pia", 6);
    const auto sales_only = RemoteHarness::user(area_bit(Area::Sales), area_bit(Area::Sales), false, "Sam", 4);

    // Both keys: the base64 text wins ("aGk=" is "hi").
    const auto id = h.ok(admin, "upload_attachment",
                         R"({"entity_type":"bill","entity_id":3,"original_name":"../../x.sh",)"
                         R"("file_data_base64":"aGk=","file_data":[1,2,3]})");
    ASSERT_TRUE(id.unsigned_if()) << json::write(id);
    const std::string aid = json::write(id);
    const std::filesystem::path stored = attachment_text(h, "SELECT file_path FROM attachments WHERE id = " + aid);
    // The extension of "../../x.sh" is kept, while the two folder checks below prove that its
    // "../../" did not move the file out of the attachments folder.
    EXPECT_EQ(stored.extension(), ".sh");
    EXPECT_EQ(stored.parent_path().filename(), "attachments");
    EXPECT_EQ(stored.parent_path().parent_path(), *db::database_folder(h.db()));

    EXPECT_EQ(h.ok(buyer_reader, "get_attachments", R"({"entity_type":"bill","entity_id":3})").size(), 1u);
    const auto file = h.ok(buyer_reader, "download_attachment", "{\"attachment_id\":" + aid + "}");
    // This proves which key won: the bytes 1, 2, 3 would have come back as "AQID".
    EXPECT_EQ(*file.find("data_base64")->string_if(), "aGk=");
    EXPECT_EQ(h.err(buyer_reader, "upload_attachment",
                    R"({"entity_type":"bill","entity_id":3,"original_name":"a.txt","file_data":[1]})")
                  .message,
              "You can look at purchasing, but not change it.");
    // Admin is refused as well, so the answer follows from the kind of record and not from a
    // missing grant.
    for (const char* kind : {"Invoice", "paycheck"}) {
        const auto e = h.err(admin, "get_attachments", std::string(R"({"entity_type":")") + kind + R"(","entity_id":1})");
        EXPECT_EQ(e.code, "not_permitted") << kind;
        EXPECT_EQ(e.message, "Attachments on that kind of record aren't shared.") << kind;
    }
    // A byte ends at 255, so 256 must be refused and not wrapped round to 0.
    EXPECT_EQ(h.err(admin, "upload_attachment",
                    R"({"entity_type":"bill","entity_id":3,"original_name":"a.txt","file_data":[256]})")
                  .code,
              "invalid_args");
    // "aGk" lacks the padding that makes four characters. The search for the text at position 0
    // compares only the start of the message and leaves the detail after the colon open.
    EXPECT_EQ(h.err(admin, "upload_attachment",
                    R"({"entity_type":"bill","entity_id":3,"original_name":"a.txt","file_data_base64":"aGk"})")
                  .message.rfind("The file didn't arrive whole: ", 0),
              0u);

    // With the file gone from disk, a user without the area's grant still
    // hears the refusal: the file is never opened for them.
    std::filesystem::remove(stored);
    const auto refused = h.err(sales_only, "download_attachment", "{\"attachment_id\":" + aid + "}");
    EXPECT_EQ(refused.code, "not_permitted");
    EXPECT_EQ(refused.message, "You don't have access to purchasing.");
    // Admin passes the access check and so reaches the missing file. The different code for Sam
    // above is what shows that access is decided first.
    EXPECT_EQ(h.err(admin, "download_attachment", "{\"attachment_id\":" + aid + "}").code, "internal");

    const auto gone = h.err(admin, "delete_attachment", R"({"attachment_id":999})");
    EXPECT_EQ(gone.code, "not_found");
    EXPECT_EQ(gone.message, "That attachment isn't there.");
    // An unknown id is "internal" for a download but "not_found" for a delete, so a caller can't
    // treat the two codes alike.
    const auto missing = h.err(admin, "download_attachment", R"({"attachment_id":999})");
    EXPECT_EQ(missing.code, "internal");
    EXPECT_EQ(missing.message, "Attachment not found");
}

TEST(AttachmentHandlers, MaintenanceHeldByAnotherStopsUploadsAndDeletes) {
    RemoteHarness h;
    const auto admin = RemoteHarness::admin();
    // A false result here means the hold was granted, as the refused upload shows. The holder is
    // 99, not the admin who makes the calls.
    ASSERT_FALSE(maintenance_hold(h.db()).take(HolderIdentity{false, 99}, "Max"));
    const auto e = h.err(admin, "upload_attachment",
                         R"({"entity_type":"bill","entity_id":3,"original_name":"a.txt","file_data":[1]})");
    EXPECT_EQ(e.code, "maintenance");
    EXPECT_EQ(e.message, "The books are closed for maintenance; changes must wait.");
    // Reading stays open under maintenance, and the count of 0 also shows that the refused upload
    // left no row behind.
    EXPECT_EQ(h.ok(admin, "get_attachments", R"({"entity_type":"bill","entity_id":3})").size(), 0u);
}

}  // namespace
}  // namespace qv::boundary
