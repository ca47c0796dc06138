/*
 * Runs the attachment commands through the dispatch against a real company database and folder,
 * then checks the reply, the stored row, the file on disk and the audit trail against each other.
 * The fixture's upload helper creates an attachment and returns its id, and the other helpers use
 * that id to read back the row or its audit entries. The tests cover how stored names are formed,
 * the life of an attachment from upload to deletion, files that are missing or lie outside the
 * company's folder, and an insert that fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "repositories/rows/row_read.hpp"
#include "json/json.hpp"
#include "repositories/attachments/attachment_rows.hpp"
#include "services/attachments/attachment_store.hpp"
#include "support/dispatch_call.hpp"
#include "support/temp_dir.hpp"

namespace qv::commands {
namespace {

namespace fs = std::filesystem;

// The values are optional so that SQL NULL stays distinct from empty text: an upload has no old
// values and a deletion no new ones.
struct AttachmentAuditRow {
    std::string action;
    std::optional<std::string> old_values, new_values;
};

class AttachmentCommandsTest : public test::CompanyCommandsTest {
protected:
    void SetUp() override {
        test::CompanyCommandsTest::SetUp();
        // The tests expect files below this directory, so it must be the same one that folder()
        // builds on.
        state.active_dir.path = company.dir().path();
    }
    fs::path folder() const { return company.dir().path() / "attachments"; }

    // description_json and bytes_json are JSON text, not plain values: "null" gives a JSON null,
    // while a description needs its own quotes. The new id is read from the reply. A failed upload
    // is recorded as a test failure and returns -1.
    std::int64_t upload(const std::string& name, const std::string& description_json = "null",
                        const std::string& bytes_json = "[1,2,3]") {
        json::Value args = json::Value::object();
        args.set("entityType", json::Value(std::string("invoice")));
        args.set("entityId", json::Value(7));
        args.set("originalName", json::Value(name));
        args.set("fileData", json::parse(bytes_json).value_or(json::Value()));
        args.set("description", json::parse(description_json).value_or(json::Value()));
        auto r = call("upload_attachment", json::write(args));
        EXPECT_TRUE(r.ok) << r.body;
        return r.ok ? std::stoll(r.body) : -1;
    }
    // The load can fail or find no row, hence the two checks. Either case is recorded as a failure
    // and yields an empty row, so the test can go on without dereferencing nothing.
    attachments::AttachmentRow row(std::int64_t id) {
        auto r = attachments::load_attachment(company.db(), id);
        EXPECT_TRUE(r && *r);
        return r && *r ? **r : attachments::AttachmentRow{};
    }
    std::vector<AttachmentAuditRow> audit_rows(std::int64_t id) {
        auto g = db::lock_connection(company.db());
        // Ordering by id makes index 0 the earliest entry, which the tests rely on when they tell
        // the insert from the delete.
        auto rows = g->query_all(
            "SELECT action, old_values, new_values FROM audit_log WHERE table_name = 'attachments' AND record_id = ?1 "
            "ORDER BY id",
            [](db::Stmt& st) {
                return AttachmentAuditRow{st.get_text(0), st.get_optional_text(1), st.get_optional_text(2)};
            },
            id);
        EXPECT_TRUE(rows);
        return rows ? *rows : std::vector<AttachmentAuditRow>{};
    }
    std::size_t files_in_folder() {
        std::size_t n = 0;
        std::error_code ec;
        // The error_code overload turns a folder that does not exist into a count of 0 instead of
        // an exception.
        for (auto it = fs::directory_iterator(folder(), ec); !ec && it != fs::directory_iterator(); ++it) ++n;
        return n;
    }
};

struct AttachmentNameCase {
    const char* original_name;
    const char* suffix;  // of the stored name, after the 36-character UUID
    std::optional<std::string> mime;
};

TEST_F(AttachmentCommandsTest, StoredNamesStayInTheFolderAndKeepTheOriginal) {
    // Only the last extension is kept, so archive.tar.gz ends in .gz, and its case is preserved. A
    // leading dot alone, an overlong extension or one with spaces gives no suffix. Names with
    // slashes and dots try to climb out of the folder.
    const std::vector<AttachmentNameCase> cases = {
        {"Scan 01.PDF", ".PDF", "application/pdf"},
        {"photo.jpeg", ".jpeg", "image/jpeg"},
        {"notes.xyz", ".xyz", std::nullopt},
        {"README", "", std::nullopt},
        {".hidden", "", std::nullopt},
        {"archive.tar.gz", ".gz", std::nullopt},
        {"a/../../x.pdf", ".pdf", "application/pdf"},
        {"x./../y", "", std::nullopt},
        {"report.verylongextension", "", std::nullopt},
        {"bad.p d f", "", std::nullopt},
        {"Übersicht:*?.csv", ".csv", "text/csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.original_name);
        const auto id = upload(c.original_name);
        const auto r = row(id);
        EXPECT_EQ(r.original_name, c.original_name);
        EXPECT_EQ(r.mime_type, c.mime);
        // The length is asserted first because substr(36) throws on a shorter name. For "Scan
        // 01.PDF" it is 36 + 4 = 40.
        ASSERT_EQ(r.file_name.size(), 36 + std::string(c.suffix).size());
        EXPECT_EQ(r.file_name.substr(36), c.suffix);
        EXPECT_EQ(r.file_name.find_first_of("/\\"), std::string::npos);
        EXPECT_EQ(fs::path(r.file_path).parent_path(), folder());
        EXPECT_TRUE(fs::exists(r.file_path));
        EXPECT_EQ(r.file_size, 3);
        EXPECT_FALSE(r.is_encrypted);
    }
}

TEST_F(AttachmentCommandsTest, UploadListDownloadDescribeDelete) {
    EXPECT_EQ(call("get_attachments", R"({"entityType":"invoice","entityId":7})").body, "[]");
    // The bytes 0 and 255 show that the content survives as binary, neither cut at a zero nor
    // changed as text.
    const auto first = upload("Scan 01.PDF", "null", "[0,255,37]");
    const auto second = upload("Scan 01.PDF", R"("signed copy")");
    // Two uploads under one original name need different stored names, or the second would
    // overwrite the first file.
    EXPECT_NE(row(first).file_name, row(second).file_name);
    EXPECT_EQ(files_in_folder(), 2u);
    EXPECT_EQ(row(first).description, std::nullopt);
    EXPECT_EQ(row(second).description, "signed copy");

    auto listed = json::parse(call("get_attachments", R"({"entityType":"invoice","entityId":7})").body);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 2u);

    EXPECT_EQ(call("download_attachment", R"({"attachmentId":)" + std::to_string(first) + "}").body,
              R"({"original_name":"Scan 01.PDF","mime_type":"application/pdf","data":[0,255,37]})");

    auto described = call("update_attachment_description",
                          R"({"attachmentId":)" + std::to_string(first) + R"(,"description":"first page"})");
    EXPECT_EQ(described.body, "null");
    EXPECT_EQ(row(first).description, "first page");
    const auto unknown = call("update_attachment_description", R"({"attachmentId":999,"description":"x"})");
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.body, "Attachment not found");

    // The path is taken before the deletion, since the row that holds it is gone afterwards.
    const std::string path = row(first).file_path;
    EXPECT_EQ(call("delete_attachment", R"({"attachmentId":)" + std::to_string(first) + "}").body, "null");
    EXPECT_FALSE(fs::exists(path));

    const auto audit = audit_rows(first);
    ASSERT_EQ(audit.size(), 2u) << "upload and delete; the description change writes none";
    EXPECT_EQ(audit[0].action, "INSERT");
    EXPECT_EQ(audit[0].old_values, std::nullopt);
    EXPECT_EQ(audit[0].new_values, R"({"entity_type":"invoice","original_name":"Scan 01.PDF"})");
    EXPECT_EQ(audit[1].action, "DELETE");
    // The deletion logs the values the attachment had.
    ASSERT_TRUE(audit[1].old_values.has_value());
    EXPECT_NE(audit[1].old_values->find(R"("original_name":"Scan 01.PDF")"), std::string::npos) << *audit[1].old_values;
    // "first page" was set after the upload, so the logged values must come from the row as it
    // stood at deletion.
    EXPECT_NE(audit[1].old_values->find(R"("description":"first page")"), std::string::npos) << *audit[1].old_values;
    EXPECT_EQ(audit[1].new_values, std::nullopt);
}

TEST_F(AttachmentCommandsTest, MissingRowsMissingFilesAndFilesOutsideTheFolder) {
    EXPECT_EQ(call("download_attachment", R"({"attachmentId":999})").body, "Attachment not found");
    auto unknown = call("delete_attachment", R"({"attachmentId":999})");
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.body, "Attachment 999 not found");
    EXPECT_TRUE(audit_rows(999).empty());

    // With the file gone, the download fails but the deletion still succeeds and only warns on
    // stderr. Otherwise such a row could not be removed.
    const auto vanished = upload("gone.txt");
    fs::remove(row(vanished).file_path);
    EXPECT_EQ(call("download_attachment", R"({"attachmentId":)" + std::to_string(vanished) + "}").body,
              "Failed to read attachment file: That file or folder is not there: it may have been moved, renamed or removed. Choose it again.");
    // Capturing starts just before the delete and ends right after it, so the text compared is
    // that call's output alone.
    testing::internal::CaptureStderr();
    EXPECT_EQ(call("delete_attachment", R"({"attachmentId":)" + std::to_string(vanished) + "}").body, "null");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Failed to delete attachment file: No such file or directory\n");
    EXPECT_FALSE(attachments::load_attachment(company.db(), vanished)->has_value());

    // A row that came from another company's copy points at that company's file.
    test::TempDir other;
    fs::create_directories(other.path() / "attachments");
    const fs::path foreign = other.path() / "attachments" / "theirs.pdf";
    std::ofstream(foreign) << "their file";
    // Both paths name the same foreign file. The second starts inside the folder and climbs out:
    // /t/A/attachments/../../B/attachments/theirs.pdf is /t/B/attachments/theirs.pdf. Comparing
    // the leading text alone would accept it, so the path has to be resolved first. This relies on
    // both temporary directories having the same parent.
    for (const std::string& path :
         {foreign.string(), (folder() / ".." / ".." / other.path().filename() / "attachments" / "theirs.pdf").string()}) {
        SCOPED_TRACE(path);
        // Each pass needs a new upload because the deletion removes the row even when it leaves
        // the file.
        const auto id = upload("mine.pdf");
        company.exec("UPDATE attachments SET file_path = '" + path + "' WHERE id = " + std::to_string(id));
        EXPECT_EQ(call("download_attachment", R"({"attachmentId":)" + std::to_string(id) + "}").body,
                  "Failed to read attachment file: the file is not in this company's attachments folder");
        testing::internal::CaptureStderr();
        EXPECT_EQ(call("delete_attachment", R"({"attachmentId":)" + std::to_string(id) + "}").body, "null");
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Warning: Failed to delete attachment file: the file is not in this company's attachments folder\n");
        EXPECT_TRUE(fs::exists(foreign)) << "their file is left alone";
    }
}

TEST_F(AttachmentCommandsTest, AFailedInsertLeavesNoFile) {
    // A TEMP trigger is seen only by the connection that created it and disappears with it. It
    // makes the insert fail, which is the point where a file already written would be left behind.
    company.exec(
        "CREATE TEMP TRIGGER refuse_attachment BEFORE INSERT ON attachments "
        "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
    auto r = call("upload_attachment",
                  R"({"entityType":"bill","entityId":1,"originalName":"a.pdf","fileData":[1],"description":null})");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.body, "injected failure");
    EXPECT_EQ(files_in_folder(), 0u);
}

}  // namespace
}  // namespace qv::commands
