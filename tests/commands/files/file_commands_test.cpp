// The two file commands: bounded reads of regular files as Base64, and PDF
// bytes shown through the private preview folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lib/app_state.hpp"
#include "support/company_db.hpp"
#include "services/documents/pdf_files.hpp"
#include "support/dispatch_call.hpp"
#include "support/preview_env.hpp"
#include "support/temp_dir.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string quoted_path(const fs::path& p) { return "\"" + p.string() + "\""; }

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// The commands touch no company, but the dispatch runs nothing while no
// company is open (the app password's gate), so one is.
struct FileCommands : test::CompanyCommandsTest {
    test::TempDir tmp;
    test::PreviewEnv preview{tmp.path().string()};
};

TEST_F(FileCommands, ReadsOnlyRegularFilesWithinTheLimit) {
    std::ofstream(tmp / "empty.bin").flush();
    std::ofstream(tmp / "abc.txt") << "abc";
    ASSERT_EQ(::mkfifo((tmp / "pipe").c_str(), 0600), 0);
    { std::ofstream(tmp / "big.bin").flush(); }
    fs::resize_file(tmp / "big.bin", 25ull * 1024 * 1024 + 1);  // sparse: nothing is written
    { std::ofstream(tmp / "limit.bin").flush(); }
    fs::resize_file(tmp / "limit.bin", 25ull * 1024 * 1024);

    struct ReadFileCase {
        fs::path path;
        bool ok;
        std::string body;  // the reply, or its start for the limit file
    };
    const ReadFileCase cases[] = {
        {tmp / "empty.bin", true, "\"\""},
        {tmp / "abc.txt", true, "\"YWJj\""},
        {tmp / "missing.txt", false, "Failed to read file: That file or folder is not there: it may have been moved, renamed or removed. Choose it again."},
        {tmp / "pipe", false, "Failed to read file: not a regular file"},
        {tmp.path(), false, "Failed to read file: not a regular file"},
        {"/dev/zero", false, "Failed to read file: not a regular file"},
        {tmp / "big.bin", false, "Failed to read file: the file is larger than 25 MB"},
        {tmp / "limit.bin", true, "\"AAAA"},
    };
    for (const auto& c : cases) {
        auto r = call("read_file_base64", "{\"path\":" + quoted_path(c.path) + "}");
        EXPECT_EQ(r.ok, c.ok) << c.path;
        EXPECT_EQ(r.body.substr(0, c.body.size()), c.body) << c.path;
    }
}

TEST_F(FileCommands, PdfBytesGoToThePrivateFolder) {
    auto shown = call("open_pdf_bytes", R"({"name":"Invoice INV-1001.pdf","dataBase64":"JVBERg=="})");
    ASSERT_TRUE(shown.ok) << shown.body;
    EXPECT_EQ(shown.body, "null");
    ASSERT_EQ(preview.opened().size(), 1u);
    const fs::path file = preview.opened()[0];
    const fs::path folder = file.parent_path();
    EXPECT_EQ(file.filename(), "quorvane-Invoice-INV-1001-pdf.pdf");
    EXPECT_EQ(folder.parent_path(), tmp.path());  // a new folder, not the shared folder itself
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(mode_of(file), 0600u);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "%PDF");

    ASSERT_TRUE(call("open_pdf_bytes", R"({"name":"","dataBase64":""})").ok);
    EXPECT_TRUE(fs::exists(folder / "quorvane-.pdf"));

    // A link planted at a preview's name is replaced, never written through.
    std::ofstream(tmp / "victim.txt") << "keep me";
    fs::create_symlink(tmp / "victim.txt", folder / "quorvane-slip.pdf");
    ASSERT_TRUE(call("open_pdf_bytes", R"({"name":"slip","dataBase64":"JVBERg=="})").ok);
    EXPECT_FALSE(fs::is_symlink(folder / "quorvane-slip.pdf"));
    std::ifstream victim(tmp / "victim.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "keep me");

    const auto files_before = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    for (const char* bad : {"JVBERg", "JVBERg=", "not base64!", "JVBE Rg=="}) {
        auto r = call("open_pdf_bytes", std::string(R"({"name":"bad","dataBase64":")") + bad + "\"}");
        EXPECT_FALSE(r.ok) << bad;
        EXPECT_EQ(r.body.rfind("Invalid data: ", 0), 0u) << bad << ": " << r.body;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), files_before);
    EXPECT_EQ(preview.opened().size(), 3u);

    preview.failure = "no desktop";
    const auto unshown = call("open_pdf_bytes", R"({"name":"x","dataBase64":""})").body;
    EXPECT_EQ(unshown.rfind("The PDF was saved as " + folder.string() + "/quorvane-x.pdf, but no PDF viewer could be opened", 0),
              0u) << unshown;
    EXPECT_EQ(unshown.find("no desktop"), std::string::npos) << unshown;

    documents::remove_preview_folder();  // what the end of the program does
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(tmp / "victim.txt"));
}

// A folder that was replaced by someone else's (here: opened to others) is
// not used again; a new private one is made.
TEST_F(FileCommands, ReplacedFolderIsNotReused) {
    auto first = documents::preview_folder();
    ASSERT_TRUE(first) << first.error();
    fs::permissions(*first, fs::perms::all);
    auto second = documents::preview_folder();
    ASSERT_TRUE(second) << second.error();
    EXPECT_NE(*first, *second);
    EXPECT_EQ(mode_of(*second), 0700u);
    fs::permissions(*first, fs::perms::owner_all);
}

}  // namespace
}  // namespace qv
