// The program's own save when the desktop has no file chooser: which folder,
// and a name that never lands on an existing file.
#include "services/files/documents_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace qv::files {
namespace {

TEST(DocumentsFolder, TheDesktopsDocumentsDirectoryElseDocumentsInTheHomeFolder) {
    struct FolderCase {
        const char* xdg;
        const char* want;
    };
    const std::vector<FolderCase> cases = {
        {"/home/u/Dokumente", "/home/u/Dokumente"},
        {nullptr, "/home/u/Documents"},
        {"", "/home/u/Documents"},
        {"/home/u", "/home/u/Documents"},  // a directory set to the home folder means none
        {"/home/u/", "/home/u/Documents"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(documents_folder_of(c.xdg, "/home/u"), std::filesystem::path(c.want)) << (c.xdg ? c.xdg : "null");
}

TEST(DocumentsFolder, MakesTheFolderAndNeverPicksATakenName) {
    test::TempDir dir;
    const auto folder = dir.path() / "home" / "Documents";
    auto first = unique_file_path(folder, "Invoice-INV-1001.pdf");
    ASSERT_TRUE(first.has_value()) << first.error();
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(*first, folder / "Invoice-INV-1001.pdf");
    std::ofstream(*first) << "first";
    std::filesystem::create_directory(folder / "Invoice-INV-1001 (2).pdf");                         // a folder
    std::filesystem::create_symlink(folder / "gone.pdf", folder / "Invoice-INV-1001 (3).pdf");  // a dangling link
    auto next = unique_file_path(folder, "Invoice-INV-1001.pdf");
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(*next, folder / "Invoice-INV-1001 (4).pdf");
    std::ifstream kept(*first);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "first") << "the existing file is untouched";
}

TEST(DocumentsFolder, ANameStaysInsideTheFolder) {
    test::TempDir dir;
    struct NameCase {
        const char* name;
        const char* want;
    };
    const std::vector<NameCase> cases = {
        {"../../etc/passwd", "..-..-etc-passwd"},
        {"INV/2026/7.pdf", "INV-2026-7.pdf"},
        {"..", "Document"},
        {"", "Document"},
    };
    for (const auto& c : cases) {
        auto path = unique_file_path(dir.path(), c.name);
        ASSERT_TRUE(path.has_value()) << c.name;
        EXPECT_EQ(*path, dir.path() / c.want) << c.name;
    }
    std::ofstream(dir.path() / "file") << "x";
    EXPECT_FALSE(unique_file_path(dir.path() / "file", "a.pdf").has_value()) << "a file where the folder should be";
}

// A name past the file system's 255 bytes is cut, at once and never inside a
// character, so that the file can be made and a counter still fits.
TEST(DocumentsFolder, ALongNameIsCutToFit) {
    test::TempDir dir;
    std::string accented;
    for (int i = 0; i < 200; ++i) accented += "\xc3\xa9";  // "é", two bytes each
    for (const std::string& name : {std::string(1 << 20, 'x') + ".pdf", accented + ".pdf", "a." + std::string(300, 'y')}) {
        auto first = unique_file_path(dir.path(), name);
        ASSERT_TRUE(first.has_value()) << first.error();
        const std::string file = first->filename().string();
        EXPECT_LE(file.size(), 255u - 7u);
        EXPECT_EQ(file.find('\xc3', file.size() - 1), std::string::npos) << "cut inside a character";
        std::ofstream(*first) << "x";
        ASSERT_TRUE(std::filesystem::exists(*first));
        auto second = unique_file_path(dir.path(), name);
        ASSERT_TRUE(second.has_value()) << second.error();
        EXPECT_NE(*second, *first);
        EXPECT_LE(second->filename().string().size(), 255u);
    }
}

}  // namespace
}  // namespace qv::files
