/*
 * Runs the invoice and credit memo PDF commands by name through the dispatch and checks both the
 * reply body and what is then on disk. The fixture points TMPDIR at a folder of its own and swaps
 * the file opener for one that records paths, so previews land where a test can look at them and
 * no viewer starts. Tests add rows to the company behind the state, call commands with hand-built
 * JSON and read the files back. The process environment, the installed opener and the preview
 * folder are shared by the whole process, so SetUp and TearDown must stay matched. The last two
 * tests call the name and file helpers directly, without the fixture.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "services/documents/pdf_faces.hpp"
#include "services/documents/pdf_files.hpp"
#include "services/documents/print_files.hpp"
#include "support/dispatch_call.hpp"
#include "support/document_company.hpp"
#include "support/temp_dir.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Gives an empty string when the file cannot be opened, so a missing file fails a "%PDF" check
// instead of throwing.
std::string read_doc_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DocumentCommands : public ::testing::Test {
protected:
    test::DocumentCompany books;
    lib::AppState state;
    test::TempDir tmp;
    // Taken inside the opener only. Tests touch opened and opener_failure without it, before a
    // call starts or after call() has returned.
    std::mutex opened_mutex;
    std::vector<std::string> opened;
    // Empty means opening succeeds. Other text becomes the opener's error, and then the path is
    // not added to opened.
    std::string opener_failure;
    std::string old_tmpdir;
    // Tells an unset TMPDIR from one set to an empty string, since old_tmpdir is empty in both
    // cases.
    bool had_tmpdir = false;
    std::optional<std::string> old_runtime;

    void SetUp() override {
        // The commands work on the same database as books, so rows a test inserts with SQL are
        // there for the next call.
        state.database = books.company.shared();
        if (const char* t = std::getenv("TMPDIR")) {
            had_tmpdir = true;
            // Copied into a string before setenv runs, because the pointer from getenv may not
            // stay valid after the variable changes.
            old_tmpdir = t;
        }
        ::setenv("TMPDIR", tmp.path().c_str(), 1);
        if (const char* r = std::getenv("XDG_RUNTIME_DIR")) old_runtime = r;
        ::unsetenv("XDG_RUNTIME_DIR");  // the private preview folder is made under TMPDIR
        // Drops a folder made earlier in this process, so that the next one is created under this
        // test's TMPDIR.
        documents::remove_preview_folder();
        // The lambda holds this, so it must not stay installed once the fixture is destroyed;
        // TearDown replaces it before anything else.
        documents::install_file_opener([this](const std::string& path) -> std::expected<void, std::string> {
            std::lock_guard lock(opened_mutex);
            if (!opener_failure.empty()) return std::unexpected(opener_failure);
            opened.push_back(path);
            return {};
        });
    }
    void TearDown() override {
        documents::install_file_opener({});
        documents::remove_preview_folder();
        // Needs no else branch: SetUp left the variable unset, which is already right when it was
        // absent before.
        if (old_runtime) ::setenv("XDG_RUNTIME_DIR", old_runtime->c_str(), 1);
        if (had_tmpdir) ::setenv("TMPDIR", old_tmpdir.c_str(), 1);
        else ::unsetenv("TMPDIR");
    }
    lib::CommandReply call(std::string_view name, const std::string& args) {
        return test::dispatch_and_wait(state, name, args);
    }
    // Adds quotes but escapes nothing, so it suits only paths without quotes, backslashes or
    // control characters.
    static std::string path_arg(const fs::path& p) { return "\"" + p.string() + "\""; }
};

// Saves the same invoice to three places: over an existing file, into a folder that does not
// exist, and into one that cannot be written.
TEST_F(DocumentCommands, GenerateAndSaveInvoice) {
    const auto id = books.invoice("INV-7", books.acme);
    auto generated = call("generate_invoice_pdf", "{\"invoiceId\":" + std::to_string(id) + "}");
    ASSERT_TRUE(generated.ok) << generated.body;
    // The bytes come back as a JSON array of numbers, and 37,80,68,70 is "%PDF" in decimal.
    // Calling rfind with position 0 can match at the start only, so it works as a "starts with"
    // test.
    EXPECT_EQ(generated.body.rfind("[37,80,68,70,", 0), 0u) << generated.body.substr(0, 40);

    const auto target = tmp / "out.pdf";
    // The unnamed stream closes at the end of this statement, so the old content is on disk before
    // the command runs.
    std::ofstream(target) << "an older, longer file that must be replaced completely";
    auto saved = call("save_invoice_pdf",
                      "{\"invoiceId\":" + std::to_string(id) + ",\"filePath\":" + path_arg(target) + "}");
    ASSERT_TRUE(saved.ok) << saved.body;
    EXPECT_EQ(saved.body, "null");
    EXPECT_EQ(read_doc_file(target).rfind("%PDF", 0), 0u);
    // A default-made directory_iterator is the end iterator, so this only says the folder is not
    // empty; the count below pins it to one file.
    EXPECT_EQ(fs::directory_iterator(tmp.path()) == fs::directory_iterator(), false);
    std::size_t files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(tmp.path())) ++files;
    EXPECT_EQ(files, 1u) << "no temporary file is left beside the target";

    // The parent folder is absent. The command must report that and must not create the folder on
    // the way.
    auto nowhere = call("save_invoice_pdf", "{\"invoiceId\":" + std::to_string(id) + ",\"filePath\":" +
                                                path_arg(tmp / "missing" / "out.pdf") + "}");
    EXPECT_FALSE(nowhere.ok);
    EXPECT_EQ(nowhere.body, "Failed to save PDF: That file or folder is not there: it may have been moved, renamed or removed. Choose it again.");
    EXPECT_FALSE(fs::exists(tmp / "missing"));

    if (::geteuid() != 0) {  // permissions do not bind the superuser
        const auto locked = tmp / "locked";
        fs::create_directory(locked);
        std::ofstream(locked / "keep.pdf") << "old content";
        // Without write permission no entry can be added, renamed or removed here, while keep.pdf
        // can still be found and read.
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        auto refused = call("save_invoice_pdf", "{\"invoiceId\":" + std::to_string(id) + ",\"filePath\":" +
                                                    path_arg(locked / "keep.pdf") + "}");
        // Write permission comes back before the checks, so the folder can be emptied when the
        // test is over.
        fs::permissions(locked, fs::perms::owner_all);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.body.rfind("Failed to save PDF: ", 0), 0u) << refused.body;
        EXPECT_EQ(read_doc_file(locked / "keep.pdf"), "old content");
    }
}

// Print of a document page writes the document's own PDF (the one Download
// writes, a few kilobytes a page) into a fresh print file that the print
// command takes; it is never a picture of the page.
TEST_F(DocumentCommands, PrintWritesTheDownloadPdfIntoAPrintFile) {
    const auto id = books.invoice("INV-8", books.acme);
    const std::string args = "\"invoiceId\":" + std::to_string(id);
    const fs::path download = tmp / "INV-8.pdf";
    ASSERT_TRUE(call("save_invoice_pdf", "{" + args + ",\"filePath\":" + path_arg(download) + "}").ok);
    auto reserved = call("temp_print_path", "{\"name\":\"INV-8.pdf\"}");
    ASSERT_TRUE(reserved.ok) << reserved.body;
    // The reply is a JSON string, quotes included, so it has to be parsed before it can serve as a
    // path.
    const auto print_path = json::read_text<std::string>(reserved.body);
    ASSERT_TRUE(print_path);
    auto written = call("save_invoice_pdf", "{" + args + ",\"filePath\":" + path_arg(*print_path) + "}");
    ASSERT_TRUE(written.ok) << written.body;
    // Checked after the save, because replacing the reserved file's content must not stop it from
    // counting as a print file.
    EXPECT_TRUE(documents::is_print_file(*print_path)) << "print_pdf_file takes it";
    const auto downloaded = read_doc_file(download);
    const auto printed = read_doc_file(*print_path);
    ASSERT_TRUE(downloaded.starts_with("%PDF-"));
    EXPECT_LT(downloaded.size(), 80'000u) << "a one-page invoice is a few kilobytes";
    // With the next line this keeps the printed size above three quarters and below four thirds of
    // the download. For 8000 bytes downloaded, 6001 to 10666 pass. The equality check at the end
    // is stricter; these two show the sizes when they differ.
    EXPECT_GT(printed.size() * 4, downloaded.size() * 3);
    EXPECT_LT(printed.size() * 3, downloaded.size() * 4) << printed.size() << " printed vs " << downloaded.size();
    EXPECT_EQ(printed, downloaded) << "one computation";
}

TEST_F(DocumentCommands, UnknownDocumentsAnswerNotFoundAndWriteNothing) {
    struct MissingCase {
        std::string name, args, answer;
    };
    const auto file = path_arg(tmp / "x.pdf");
    for (const auto& c : std::vector<MissingCase>{
             {"generate_invoice_pdf", "{\"invoiceId\":999}", "Not found: Invoice 999 not found"},
             {"save_invoice_pdf", "{\"invoiceId\":999,\"filePath\":" + file + "}", "Not found: Invoice 999 not found"},
             {"preview_invoice_pdf", "{\"invoiceId\":999}", "Not found: Invoice 999 not found"},
             {"preview_credit_memo_pdf", "{\"creditId\":999}", "Not found: credit 999 not found"},
             {"save_credit_memo_pdf", "{\"creditId\":999,\"filePath\":" + file + "}", "Not found: credit 999 not found"},
         }) {
        auto r = call(c.name, c.args);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.body, c.answer) << c.name;
    }
    // TMPDIR is this folder too, so being empty shows that neither a target file nor a preview
    // folder was made before the lookup failed.
    EXPECT_TRUE(fs::is_empty(tmp.path()));
    EXPECT_TRUE(opened.empty());
}

TEST_F(DocumentCommands, PreviewsUseOneSanitisedNameInThePrivateFolder) {
    const auto id = books.invoice("INV/2026 #7", books.acme);
    const auto args = "{\"invoiceId\":" + std::to_string(id) + "}";
    // Asked for before the first preview, so that a link can be planted at the exact name the
    // command is going to use.
    const auto folder = documents::preview_folder();
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_EQ(fs::path(*folder).parent_path(), tmp.path());
    // The slash, the space and the "#" each become one dash, which is why "INV/2026 #7" ends in
    // two dashes and a 7.
    const auto expected = fs::path(*folder) / "quorvane-invoice-INV-2026--7.pdf";

    // A link placed at the preview's name is replaced, never written through.
    std::ofstream(tmp / "victim.txt") << "keep me";
    fs::create_symlink(tmp / "victim.txt", expected);
    ASSERT_TRUE(call("preview_invoice_pdf", args).ok);
    // The second preview meets the regular file left by the first and must reuse its name, not
    // pick a new one.
    ASSERT_TRUE(call("preview_invoice_pdf", args).ok);
    EXPECT_EQ(opened, (std::vector<std::string>{expected.string(), expected.string()}));
    EXPECT_FALSE(fs::is_symlink(expected));
    EXPECT_EQ(read_doc_file(expected).rfind("%PDF", 0), 0u);
    EXPECT_EQ(read_doc_file(tmp / "victim.txt"), "keep me");

    books.exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount) "
               "VALUES ('CC-12/7', 1, '2026-04-02', 5)");
    const auto credit = books.last_id("customer_credits");
    ASSERT_TRUE(call("preview_credit_memo_pdf", "{\"creditId\":" + std::to_string(credit) + "}").ok);
    EXPECT_TRUE(fs::exists(fs::path(*folder) / "quorvane-credit-memo-CC-12-7.pdf"));
    auto saved = call("save_credit_memo_pdf", "{\"creditId\":" + std::to_string(credit) +
                                                  ",\"filePath\":" + path_arg(tmp / "memo.pdf") + "}");
    EXPECT_TRUE(saved.ok) << saved.body;
    EXPECT_EQ(read_doc_file(tmp / "memo.pdf").rfind("%PDF", 0), 0u);

    // From here the opener fails after the file is written, so the reply is an error that still
    // says where the PDF was saved.
    opener_failure = "no desktop";
    auto refused = call("preview_invoice_pdf", args);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.body.rfind("The PDF was saved as ", 0), 0u) << refused.body;
    EXPECT_NE(refused.body.find("no PDF viewer could be opened on this computer"), std::string::npos) << refused.body;

    documents::remove_preview_folder();  // the next preview makes a new folder, under a TMPDIR that is gone
    ::setenv("TMPDIR", (tmp / "gone").c_str(), 1);
    // With the opener working again, the failure below can come only from writing the file.
    opener_failure.clear();
    auto unwritable = call("preview_invoice_pdf", args);
    EXPECT_EQ(unwritable.body, "Could not write the preview file: That file or folder is not there: it may have been moved, renamed or removed. Choose it again.");
}

// A document with letters no installed font can draw says which when it is
// saved or previewed; one whose letters all have a font answers null.
TEST_F(DocumentCommands, NamesTheLettersNoInstalledFontCanDraw) {
    if (!documents::pdf_faces_embedded()) GTEST_SKIP() << "Liberation Sans is not installed";
    struct Case {
        std::string name, answer;
    };
    // Gives each pass its own invoice number, INV-L1 and then INV-L2.
    int made = 0;
    // The Thai name expects null. The two private-use letters of the other name come back in order
    // with one space between them.
    for (const auto& c : std::vector<Case>{
             {"\xE0\xB8\x9A\xE0\xB8\xA3\xE0\xB8\xB4\xE0\xB8\xA9\xE0\xB8\xB1\xE0\xB8\x97 Siam", "null"},
             {"Acme \xEE\x80\x80\xEE\x80\x81", "{\"missing_letters\":\"\xEE\x80\x80 \xEE\x80\x81\"}"},
         }) {
        // The name goes into the SQL unescaped, which works because neither case contains a single
        // quote.
        books.exec("UPDATE customers SET company_name = '" + c.name + "' WHERE id = 1");
        const auto id = std::to_string(books.invoice("INV-L" + std::to_string(++made), books.acme));
        const auto saved = call("save_invoice_pdf", "{\"invoiceId\":" + id + ",\"filePath\":" + path_arg(tmp / "l.pdf") + "}");
        ASSERT_TRUE(saved.ok) << saved.body;
        EXPECT_EQ(saved.body, c.answer) << c.name;
        EXPECT_EQ(read_doc_file(tmp / "l.pdf").rfind("%PDF", 0), 0u);
        const auto shown = call("preview_invoice_pdf", "{\"invoiceId\":" + id + "}");
        ASSERT_TRUE(shown.ok) << shown.body;
        EXPECT_EQ(shown.body, c.answer) << c.name;
    }
    // One opening for each of the two previews; saving opens nothing.
    EXPECT_EQ(opened.size(), 2u);
}

TEST(PreviewFileName, KeepsLettersAndDigitsOfEveryScript) {
    EXPECT_EQ(documents::sanitize_preview_name("estimate-EST-1004"), "estimate-EST-1004");
    EXPECT_EQ(documents::sanitize_preview_name("estimate-Q 7/2026"), "estimate-Q-7-2026");
    // The literal is split because a hex escape takes in every hex digit after it, and the "e"
    // would become part of \x9F.
    EXPECT_EQ(documents::sanitize_preview_name("Stra\xC3\x9F" "e 5"), "Stra\xC3\x9F" "e-5");
    // The last two characters take two and three bytes but give one dash each, so replacement goes
    // by character and not by byte. The underscore stays, the dot does not.
    EXPECT_EQ(documents::sanitize_preview_name("a_b.c\xC2\xA9\xE2\x82\xAC"), "a_b-c--");
    EXPECT_EQ(documents::sanitize_preview_name("\xD0\x9A\xD0\xB8\xD1\x97\xD0\xB2\xD9\xA3"), "\xD0\x9A\xD0\xB8\xD1\x97\xD0\xB2\xD9\xA3");
    EXPECT_EQ(documents::sanitize_preview_name(""), "");
    // Dots and slashes both become dashes, so a name cannot lead out of the preview folder.
    EXPECT_EQ(documents::sanitize_preview_name("../x"), "---x");
}

// A write that fails at its last step (the rename) leaves what was at the
// path and no temporary file.
TEST(PreviewFileName, FailedReplaceLeavesTheOldEntry) {
    test::TempDir dir;
    // A folder with something in it cannot be replaced by renaming a file onto it, so the write
    // gets as far as its last step and fails there, even for the superuser.
    fs::create_directory(dir / "taken");
    std::ofstream(dir / "taken" / "inside.txt") << "old";
    const std::vector<std::uint8_t> bytes{'%', 'P', 'D', 'F'};
    auto r = documents::write_file_replacing((dir / "taken").string(), bytes);
    EXPECT_FALSE(r);
    EXPECT_EQ(read_doc_file(dir / "taken" / "inside.txt"), "old");
    std::size_t entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path())) ++entries;
    // Only "taken" may remain; a second entry would be a temporary file left behind.
    EXPECT_EQ(entries, 1u);
}

}  // namespace
}  // namespace qv
