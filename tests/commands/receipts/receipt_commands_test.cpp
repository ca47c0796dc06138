// The receipt commands through the real dispatch: stored names and media
// types, size limits, rows whose file name would leave the receipts folder,
// the list filter, deletion with its audit row, and a scan of a picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/receipts/receipt_list.hpp"
#include "repositories/receipts/receipt_rows.hpp"
#include "services/receipts/receipt_files.hpp"
#include "services/receipts/receipt_ocr.hpp"
#include "support/dispatch_call.hpp"
#include "support/receipt_images.hpp"
#include "support/temp_dir.hpp"

namespace qv::commands {
namespace {

namespace fs = std::filesystem;

// The shape of a random (version 4) UUID: the third group starts with 4 and the fourth with 8, 9,
// a or b. Only lower-case hex digits match, so a generator that wrote capitals would fail the name
// checks.
const std::regex kReceiptUuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

// Sends commands through the dispatch and then checks their effect by reading the company's
// database and folder directly, so a reply that claims success is not taken at its word.
class ReceiptCommandsTest : public test::CompanyCommandsTest {
protected:
    // A second temporary folder, apart from the company's. It supplies the files a user picks and
    // also the target that badly named rows try to reach.
    test::TempDir outside;

    // The commands take the company folder from the app state, and folder() takes it from the
    // company fixture. Both must be the same path, or the file checks would look in the wrong
    // place.
    void SetUp() override {
        test::CompanyCommandsTest::SetUp();
        state.active_dir.path = company.dir().path();
    }
    fs::path folder() const { return company.dir().path() / "receipts"; }

    // A successful upload replies with the bare row id, such as "7". A refusal carries words that
    // std::stoll would throw on, so it is recorded as a failure and becomes -1, which lets the
    // test go on.
    std::int64_t ok_id(const lib::CommandReply& r) {
        EXPECT_TRUE(r.ok) << r.body;
        return r.ok ? std::stoll(r.body) : -1;
    }
    // The path goes through the JSON writer because it may hold characters, such as backslashes,
    // that need escaping inside a string.
    std::int64_t upload_path(const fs::path& p) {
        json::Value args = json::Value::object();
        args.set("filePath", json::Value(p.string()));
        return ok_id(call("upload_receipt_from_path", json::write(args)));
    }
    // `extra` is raw JSON placed before the closing brace, so it has to start with a comma, as in
    // ",\"mimeType\":null". The stored file is always the three bytes 1, 2, 3.
    lib::CommandReply upload_bytes(const std::string& name, const std::string& extra = "") {
        return call("upload_receipt", "{\"originalName\":" + json::write(json::Value(name)) +
                                          ",\"fileData\":[1,2,3]" + extra + "}");
    }
    models::Receipt row(std::int64_t id) {
        auto r = repo::load_receipt_record(company.db(), id);
        EXPECT_TRUE(r);
        return r ? *r : models::Receipt{};
    }
    // Gives -1 when the query fails or finds no row, a value no COUNT can have. The connection
    // lock ends with the function, so it is not held while a later command runs.
    std::int64_t scalar(const std::string& sql) {
        auto g = db::lock_connection(company.db());
        auto v = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
        return v ? *v : -1;
    }
    // Joins the audit rows of one receipt, oldest first, as "ACTION old new;". COALESCE puts "-"
    // for a missing side, because in SQL joining text with NULL makes the whole result NULL. An
    // upload followed by a deletion reads "INSERT - {...};DELETE {...} -;".
    std::string audit(std::int64_t id) {
        auto g = db::lock_connection(company.db());
        auto rows = g->query_all(
            "SELECT action || ' ' || COALESCE(old_values, '-') || ' ' || COALESCE(new_values, '-') FROM audit_log "
            "WHERE table_name = 'receipts' AND record_id = ?1 ORDER BY id",
            [](db::Stmt& st) { return st.get_text(0); }, id);
        std::string out;
        for (const auto& r : rows.value_or(std::vector<std::string>{})) out += r + ";";
        return out;
    }
    // A row naming `file_name` as if it came with a restored backup.
    std::int64_t foreign_row(const std::string& file_name) {
        // Inserting through the repository skips the step that gives uploads their UUID name, so
        // `file_name` is stored exactly as given.
        auto id = repo::insert_receipt_record(company.db(), file_name, "x", (outside / "x").string(), 1, std::nullopt);
        EXPECT_TRUE(id);
        return id ? *id : -1;
    }
};

struct PickedReceiptCase {
    const char* file_name;
    std::size_t bytes;
    const char* suffix;  // after the UUID
    std::optional<std::string> mime;
};

TEST_F(ReceiptCommandsTest, PickedFilesKeepTheirExtensionAndGetAMediaType) {
    // The extension follows std::filesystem, where the leading dot of ".hidden" does not begin
    // one. One with an odd character, ".p%f", is dropped whole, while ".tiff" is kept although it
    // gets no media type. ".JPG" shows that case is ignored for the type but kept in the name, and
    // an empty file is accepted.
    const std::vector<PickedReceiptCase> cases = {
        {"Scan.JPG", 5, ".JPG", "image/jpeg"},  {"receipt", 3, "", std::nullopt},
        {"notes.tiff", 3, ".tiff", std::nullopt}, {"empty.pdf", 0, ".pdf", "application/pdf"},
        {".hidden", 2, "", std::nullopt},        {"odd.p%f", 2, "", std::nullopt},
    };
    for (const auto& c : cases) {
        const fs::path source = outside / c.file_name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the upload reads them.
        std::ofstream(source, std::ios::binary) << std::string(c.bytes, 'x');
        const auto id = upload_path(source);
        const models::Receipt r = row(id);
        // A UUID takes 36 characters, 32 digits and 4 hyphens, so "Scan.JPG" must be stored under
        // a name of 36 + 4 = 40. Checking the length first shows a wrong name before it is cut at
        // position 36.
        EXPECT_EQ(r.file_name.size(), 36 + std::string(c.suffix).size()) << c.file_name;
        EXPECT_TRUE(std::regex_match(r.file_name.substr(0, 36), kReceiptUuid)) << r.file_name;
        EXPECT_EQ(r.file_name.substr(36), c.suffix) << c.file_name;
        EXPECT_EQ(r.original_name, c.file_name);
        EXPECT_EQ(r.mime_type, c.mime) << c.file_name;
        EXPECT_EQ(r.status, models::ReceiptStatus::Pending);
        EXPECT_EQ(r.file_size, static_cast<std::int64_t>(c.bytes));
        EXPECT_EQ(fs::file_size(folder() / r.file_name), c.bytes) << c.file_name;
        // A picked file is logged as an upload is, with the name it came with.
        const std::string logged = audit(id);
        // rfind with start 0 can match only at the very beginning, so this is a "starts with"
        // test. The "-" says that an insert has no old values.
        EXPECT_EQ(logged.rfind("INSERT - {", 0), 0u) << logged;
        EXPECT_NE(logged.find("\"original_name\":" + json::write(json::Value(std::string(c.file_name)))), std::string::npos)
            << logged;
    }
}

TEST_F(ReceiptCommandsTest, UploadedBytesAreNamedSafelyAndAudited) {
    struct UploadCase {
        const char* name;
        const char* extra;
        const char* suffix;
        std::optional<std::string> mime;
    };
    // Uploads take whatever follows the last dot, and the whole name if there is none, so "photo"
    // becomes ".photo". A piece holding a slash is dropped: "x./../../y" leaves "/y" and so gets
    // no suffix. The media type expected here is the one sent with the request, and none where it
    // is null or left out.
    const std::vector<UploadCase> cases = {
        {"photo", "", ".photo", std::nullopt},
        {"IMG_2041", ",\"mimeType\":null", ".IMG_2041", std::nullopt},
        {"../../x/evil.png", ",\"mimeType\":\"image/png\"", ".png", "image/png"},
        {"a/b", "", "", std::nullopt},
        {"x./../../y", "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto id = ok_id(upload_bytes(c.name, c.extra));
        const models::Receipt r = row(id);
        EXPECT_EQ(r.file_name.substr(36), c.suffix) << c.name;
        EXPECT_EQ(r.mime_type, c.mime) << c.name;
        EXPECT_TRUE(fs::is_regular_file(folder() / r.file_name)) << c.name;
        EXPECT_EQ(fs::path(r.file_path).parent_path(), folder()) << c.name;
        // The audit row keeps the name as it was sent, slashes included, since there it is only
        // text. The stored file name is the one that must not carry them.
        EXPECT_EQ(audit(id), "INSERT - {\"original_name\":" + json::write(json::Value(std::string(c.name))) + "};");
    }
    // One entry per case means that no two uploads shared a name and that nothing else was left in
    // the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(cases.size()));
    EXPECT_FALSE(fs::exists(company.dir().path() / "x"));
}

TEST_F(ReceiptCommandsTest, FilesOver25MegabytesAreRefused) {
    const fs::path big = outside / "big.png";
    std::ofstream(big).close();
    // Stretching an empty file to one byte over the limit tests the exact boundary without
    // building the content first.
    fs::resize_file(big, receipts::kMaxReceiptBytes + 1);
    json::Value args = json::Value::object();
    args.set("filePath", json::Value(big.string()));
    auto by_path = call("upload_receipt_from_path", json::write(args));
    EXPECT_FALSE(by_path.ok);
    EXPECT_EQ(by_path.body, "Failed to read file: the file is larger than 25 MB");

    // The service is called directly here, because sending this many bytes through the dispatch
    // would mean writing them out as a JSON array of numbers.
    const std::vector<std::uint8_t> bytes(receipts::kMaxReceiptBytes + 1);
    auto by_bytes = receipts::save_uploaded_receipt(company.db(), company.dir().path(), "big.png", bytes, std::nullopt);
    ASSERT_FALSE(by_bytes);
    EXPECT_EQ(by_bytes.error(), "Failed to save receipt: the file is larger than 25 MB");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM receipts"), 0);

    // A stored file that grew past the limit is not handed out either.
    const auto id = ok_id(upload_bytes("small.png"));
    // The file grows on disk after its row was written, so the refusal has to come from measuring
    // the file and not from the size stored at upload.
    fs::resize_file(folder() / row(id).file_name, receipts::kMaxReceiptBytes + 1);
    auto image = call("get_receipt_image", "{\"id\":" + std::to_string(id) + "}");
    EXPECT_FALSE(image.ok);
    EXPECT_EQ(image.body, "Failed to read receipt file: the file is larger than 25 MB");
}

// Four ways out of the folder: a parent path to a file that does not exist, a relative path to one
// that does, a link that lies inside the folder but points outside, and the parent folder itself.
// All get the same "not found" reply, whether or not the target exists.
TEST_F(ReceiptCommandsTest, RowsNamingFilesOutsideTheReceiptsFolderAreRefused) {
    std::ofstream(outside / "x") << "keep me";
    // No upload has run yet in this test, so the folder is made here for the link to be placed in.
    fs::create_directories(folder());
    fs::create_symlink(outside / "x", folder() / "link.png");
    const fs::path rel = fs::relative(outside / "x", folder());
    for (const std::string& name : std::vector<std::string>{"../x", rel.string(), "link.png", ".."}) {
        const auto id = foreign_row(name);
        const std::string args = "{\"id\":" + std::to_string(id) + "}";
        for (const char* command : {"get_receipt_image", "scan_receipt", "delete_receipt"}) {
            auto r = call(command, args);
            EXPECT_FALSE(r.ok) << command << " " << name;
            EXPECT_EQ(r.body, "Not found: Receipt file not found: " + name) << command;
        }
        // The refused deletion must leave the row as well as the file.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM receipts WHERE id = " + std::to_string(id)), 1);
    }
    std::ifstream in(outside / "x");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
}

TEST_F(ReceiptCommandsTest, ListFiltersByStatusVendorAndDateNewestFirst) {
    // The creation times run b, c, a, which differs from the id order, so sorting by id would be
    // noticed. Row c has a capitalised status, to be read back in lower case, and no receipt date.
    company.exec(
        "INSERT INTO receipts (file_name, original_name, file_path, file_size, status, vendor_name, receipt_date, "
        "created_at) VALUES "
        "('a', 'a.png', '/a', 1, 'pending', 'Main Office Supply', '2026-01-10', '2026-01-10 09:00:00'),"
        "('b', 'b.png', '/b', 2, 'reviewed', 'Corner Cafe', '2026-01-11', '2026-01-12 09:00:00'),"
        "('c', 'c.png', '/c', 3, 'Discarded', 'OFFICE_DEPOT', NULL, '2026-01-11 09:00:00')");
    struct ListCase {
        const char* filter;
        const char* names;
    };
    // The vendor filter finds text anywhere in the name and ignores case. An empty status matches
    // nothing instead of switching the filter off. Date bounds include their own day, so
    // 2026-01-11 to 2026-01-11 finds b, and c drops out under any bound because it has no date.
    const std::vector<ListCase> cases = {
        {"", "b.png c.png a.png"},
        {",\"filter\":null", "b.png c.png a.png"},
        {",\"filter\":{\"vendor_name\":\"office\"}", "c.png a.png"},
        {",\"filter\":{\"vendor_name\":\"office_d\"}", "c.png"},  // "_" stands for any one character
        {",\"filter\":{\"status\":\"\"}", ""},
        {",\"filter\":{\"status\":\"pending\",\"date_from\":\"2026-01-10\"}", "a.png"},
        {",\"filter\":{\"date_from\":\"2026-01-11\",\"date_to\":\"2026-01-11\"}", "b.png"},
        {",\"filter\":{\"date_to\":\"2026-12-31\"}", "b.png a.png"},
    };
    for (const auto& c : cases) {
        // The dummy member "x" comes first so that every filter text can start with a comma and
        // the empty one still leaves valid JSON.
        auto r = call("get_receipts", std::string("{\"x\":0") + c.filter + "}");
        ASSERT_TRUE(r.ok) << r.body;
        auto list = json::read_text<std::vector<models::ReceiptRow>>(r.body);
        ASSERT_TRUE(list) << r.body;
        std::string names;
        for (const auto& item : *list) names += (names.empty() ? "" : " ") + item.original_name;
        EXPECT_EQ(names, c.names) << c.filter;
    }
    // Called without arguments the command lists everything. The raw text is compared to pin the
    // order of the fields and the nulls written for missing values; the row version is left open.
    auto all = call("get_receipts");
    EXPECT_NE(all.body.find("{\"id\":3,\"original_name\":\"c.png\",\"file_size\":3,\"mime_type\":null,"
                            "\"status\":\"discarded\",\"vendor_name\":\"OFFICE_DEPOT\",\"amount\":null,"
                            "\"receipt_date\":null,\"bill_id\":null,\"created_at\":\"2026-01-11 09:00:00\",\"row_version\":"),
              std::string::npos)
        << all.body;
    EXPECT_EQ(call("get_pending_receipts_count").body, "1");
}

TEST_F(ReceiptCommandsTest, DeleteRemovesRowAndFileAndWarnsWhenTheFileIsGone) {
    const auto kept = ok_id(upload_bytes("kept.png"));
    const auto gone = ok_id(upload_bytes("gone.png"));
    // The file is taken away behind the command's back. Its row stays, so the deletion below meets
    // a row without a file.
    fs::remove(folder() / row(gone).file_name);
    // Read before the deletion, because afterwards there is no row left to ask for the name.
    const std::string kept_file = row(kept).file_name;

    auto first = call("delete_receipt", "{\"id\":" + std::to_string(kept) + "}");
    EXPECT_TRUE(first.ok && first.body == "null") << first.body;
    EXPECT_FALSE(fs::exists(folder() / kept_file));

    testing::internal::CaptureStderr();
    auto second = call("delete_receipt", "{\"id\":" + std::to_string(gone) + "}");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(second.ok && second.body == "null") << second.body;
    // Only the start of the warning is compared, so what follows the system's error text may vary.
    EXPECT_EQ(err.rfind("Warning: Failed to delete receipt file: No such file or directory", 0), 0u) << err;
    EXPECT_EQ(audit(gone), "INSERT - {\"original_name\":\"gone.png\"};DELETE {\"original_name\":\"gone.png\"} -;");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM receipts"), 0);

    auto unknown = call("delete_receipt", "{\"id\":4242}");
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.body, "Not found: Receipt 4242 not found");
    // A deletion that finds no row must not leave an audit entry either.
    EXPECT_EQ(audit(4242), "");
}

TEST_F(ReceiptCommandsTest, ImageBytesStatusChangesAndAScanOfAPicture) {
    const fs::path png = outside / "receipt.png";
    ASSERT_TRUE(test::write_receipt_png(png, {"ACME MARKET", "TOTAL 12.34", "03/15/2024"}));
    const auto id = upload_path(png);
    const std::string args = "{\"id\":" + std::to_string(id) + "}";
    auto image = call("get_receipt_image", args);
    ASSERT_TRUE(image.ok) << image.body;
    EXPECT_EQ(image.body.rfind("[137,80,78,71,", 0), 0u);  // the PNG signature, byte by byte

    EXPECT_EQ(call("get_receipt", "{\"id\":999}").body, "Not found: Receipt 999 not found");
    EXPECT_EQ(call("update_receipt", "{\"receipt\":{\"file_name\":\"f\",\"original_name\":\"o\",\"file_path\":\"p\","
                                     "\"file_size\":1,\"status\":\"reviewed\"}}")
                  .body,
              "Validation error: Receipt ID required");
    EXPECT_EQ(call("discard_receipt", "{\"id\":999}").body, "Not found: Receipt 999 not found");
    EXPECT_EQ(call("discard_receipt", args).body, "null");
    EXPECT_EQ(row(id).status, models::ReceiptStatus::Discarded);

    // The skip stands after the checks that need no text recognition, so those still run on a
    // machine without tesseract.
    if (!receipts::tesseract_available()) GTEST_SKIP() << "tesseract is not installed";
    EXPECT_EQ(call("check_ocr_available").body, "true");
    auto scan = call("scan_receipt", args);
    ASSERT_TRUE(scan.ok) << scan.body;
    auto v = json::read_text<models::ReceiptScanResult>(scan.body);
    ASSERT_TRUE(v) << scan.body;
    EXPECT_NE(v->raw_text.find("ACME MARKET"), std::string::npos) << scan.body;
    EXPECT_EQ(v->vendor_name, "ACME MARKET");
    // The exact comparison works because 12.34 read from text and the literal here round to the
    // same double.
    EXPECT_EQ(v->amount, 12.34);
    // The picture shows 03/15/2024, month first, and the scan gives it back as year, month, day.
    EXPECT_EQ(v->date, "2024-03-15");
    EXPECT_TRUE(v->is_available);
    EXPECT_EQ(row(id).vendor_name, std::nullopt) << "a scan stores nothing";
}

}  // namespace
}  // namespace qv::commands
