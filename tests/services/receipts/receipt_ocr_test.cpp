// Text recognition end to end: a picture the test renders read by the real
// tesseract, a PDF's text layer, a picture-only PDF, the program missing in a
// fresh process, a failing and a hanging stand-in program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "services/receipts/receipt_ocr.hpp"
#include "support/receipt_images.hpp"
#include "support/temp_dir.hpp"

// Runs receipt reading from file to parsed fields, and the tesseract call on its own, against
// files built in a temporary folder. Which program runs is decided by PATH alone, so the tests
// steer it by pointing PATH at an empty folder or at one holding a shell script named tesseract.
// PATH belongs to the whole process, so a guard object puts the old value back when its scope
// ends. The last two tests form a pair: one starts this same binary again with a bare environment,
// and the other does its checks only inside that child.
extern char** environ;

namespace qv::receipts {
namespace {

namespace fs = std::filesystem;

// PATH set to one folder for the test's length.
class ReceiptOcrPath {
public:
    explicit ReceiptOcrPath(const fs::path& dir) {
        if (const char* p = std::getenv("PATH")) old_ = p;
        ::setenv("PATH", dir.c_str(), 1);
    }
    // Being a destructor, this also runs when a failed ASSERT returns early, so later tests still
    // see the old PATH.
    ~ReceiptOcrPath() { ::setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

void write_receipt_script(const fs::path& path, const std::string& body) {
    // The unnamed stream closes at the end of this statement, so the script is flushed and no
    // longer open for writing when it is run. An existing script at the same path is replaced.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
}

TEST(ReceiptOcr, PdfTextLayerIsParsedAndAPictureOnlyPdfReadsEmpty) {
    test::TempDir dir;
    test::write_bytes_file(dir / "r.pdf", test::make_text_pdf({{"|| Corner Cafe ||", "Tax 0.75",
                                                                 "TOTAL 9.75", "Date: 3/15/26"}}));
    auto text = run_receipt_ocr((dir / "r.pdf").string());
    ASSERT_TRUE(text) << format_app_error(text.error());
    EXPECT_NE(text->raw_text.find("Corner Cafe"), std::string::npos) << text->raw_text;
    EXPECT_EQ(text->vendor_name, "Corner Cafe");
    EXPECT_EQ(text->amount, 9.75);
    EXPECT_EQ(text->date, "2026-03-15");
    EXPECT_TRUE(text->is_available);

    ASSERT_TRUE(test::write_receipt_png(dir / "p.png", {"PICTURE ONLY"}));
    test::write_picture_pdf(dir / "scan.PDF", dir / "p.png");
    fs::copy_file(dir / "r.pdf", dir / "broken.pdf");
    // Cutting the copy to 40 bytes leaves a PDF without its body. Like the picture-only one, it
    // must give a successful, empty result rather than an error.
    fs::resize_file(dir / "broken.pdf", 40);
    for (const char* name : {"scan.PDF", "broken.pdf"}) {
        auto empty = run_receipt_ocr((dir / name).string());
        ASSERT_TRUE(empty) << name << ": " << format_app_error(empty.error());
        EXPECT_EQ(empty->raw_text, "") << name;
        // These test whether a value is present, so an amount of 0 would fail here too.
        EXPECT_FALSE(empty->vendor_name || empty->amount || empty->date) << name;
        EXPECT_TRUE(empty->is_available) << name;
    }

    auto missing = run_receipt_ocr((dir / "gone.png").string());
    ASSERT_FALSE(missing);
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Receipt file not found: " + (dir / "gone.png").string());
}

TEST(ReceiptOcr, RendersAReceiptPictureAndReadsItWithTesseract) {
    if (!tesseract_available()) GTEST_SKIP() << "tesseract is not installed";
    test::TempDir dir;
    ASSERT_TRUE(test::write_receipt_png(dir / "receipt.png", {"ACME MARKET", "TOTAL 12.34", "03/15/2024"}));
    auto r = run_receipt_ocr((dir / "receipt.png").string());
    ASSERT_TRUE(r) << format_app_error(r.error());
    for (const char* word : {"ACME", "MARKET", "TOTAL", "12.34", "03/15/2024"})
        EXPECT_NE(r->raw_text.find(word), std::string::npos) << word << " in " << r->raw_text;
    EXPECT_EQ(r->vendor_name, "ACME MARKET");
    EXPECT_EQ(r->amount, 12.34);
    EXPECT_EQ(r->date, "2024-03-15");
    EXPECT_TRUE(r->is_available);
}

TEST(ReceiptOcr, FailingStartingAndHangingProgramsAreReported) {
    test::TempDir dir;
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "none");
    {
        ReceiptOcrPath path(dir / "none");
        auto r = run_tesseract("x.png");
        ASSERT_FALSE(r);
        // rfind with position 0 matches only at the start, so this is a prefix check and the
        // message may go on after it.
        EXPECT_EQ(format_app_error(r.error()).rfind("Failed to run Tesseract: No such file or directory", 0), 0u)
            << format_app_error(r.error());
    }
    ReceiptOcrPath path(dir / "bin");
    // The script echoes its first argument, so the text expected below also proves that the
    // picture's path is passed first.
    write_receipt_script(dir / "bin" / "tesseract", "echo \"cannot read $1\" >&2\nexit 3");
    testing::internal::CaptureStderr();
    auto failed = run_tesseract("x.png");
    const std::string reader_said = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(failed);
    EXPECT_EQ(format_app_error(failed.error()), kUnreadableReceiptText);
    // One newline comes from echo, the second is added when the program's message is passed on.
    EXPECT_EQ(reader_said, "tesseract: cannot read x.png\n\n");

    // A program that never ends (and a child of it holding the outputs) is
    // killed at the limit.
    write_receipt_script(dir / "bin" / "tesseract", "exec /bin/sleep 60");
    const auto started = std::chrono::steady_clock::now();
    auto hung = run_tesseract("x.png", std::chrono::milliseconds(300));
    ASSERT_FALSE(hung);
    EXPECT_EQ(format_app_error(hung.error()).rfind("Tesseract OCR failed: it ran longer than", 0), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

// Runs in a fresh process started by the test below, with tesseract off PATH.
TEST(ReceiptOcrFreshProcess, WithoutTesseractImagesReadEmptyAndPdfsStillRead) {
    const char* dir = std::getenv("QV_RECEIPT_OCR_CHILD_DIR");
    // In an ordinary run the variable is unset and this test skips itself.
    if (!dir) GTEST_SKIP() << "runs only in the child process of ReceiptOcr.MissingProgramIsNoticedOncePerProcess";
    EXPECT_FALSE(tesseract_available());
    auto image = run_receipt_ocr(std::string(dir) + "/receipt.png");
    ASSERT_TRUE(image) << format_app_error(image.error());
    EXPECT_FALSE(image->is_available);
    EXPECT_EQ(image->raw_text, "");
    EXPECT_FALSE(image->vendor_name || image->amount || image->date);
    auto pdf = run_receipt_ocr(std::string(dir) + "/r.pdf");
    ASSERT_TRUE(pdf);
    EXPECT_TRUE(pdf->is_available);
    EXPECT_EQ(pdf->amount, 4.5);
}

TEST(ReceiptOcr, MissingProgramIsNoticedOncePerProcess) {
    test::TempDir dir;
    fs::create_directories(dir / "empty");
    ASSERT_TRUE(test::write_receipt_png(dir / "receipt.png", {"ACME"}));
    test::write_bytes_file(dir / "r.pdf", test::make_text_pdf({{"Total 4.50"}}));
    std::string filter = "--gtest_filter=ReceiptOcrFreshProcess.*";
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    // These two entries are the child's whole environment. envp points into these strings, so the
    // vector must not grow or go away before the spawn.
    std::vector<std::string> env_text = {"PATH=" + (dir / "empty").string(),
                                         "QV_RECEIPT_OCR_CHILD_DIR=" + dir.path().string()};
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {exe.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (dir / "child.log").string();
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the open: descriptor 2 copies what 1 refers to at that moment, so both streams
    // reach the log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno, and takes a full path, so the
    // empty PATH does not hinder it.
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    std::stringstream out;
    out << std::ifstream(log).rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out.str();
    // Exit status 0 is not enough, since a filter that matches nothing or a skipped test also
    // exits with 0. The log must show one test passed and none skipped.
    EXPECT_NE(out.str().find("[  PASSED  ] 1 test"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("SKIPPED"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace qv::receipts
