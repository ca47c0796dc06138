/*
 * Checks replacing a file's content on a real file system, each test in a directory of its own.
 * The tests write an old file, call replace_file, then read back the content, the permission bits
 * and the number of directory entries. Success leaves only the new file, and failure gives an
 * errno value and keeps the old one. Two tests set the process umask, so they restore it before
 * any assertion that could return early.
 */
#include "util/replace_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class ReplaceFile : public ::testing::Test {
protected:
    // The process id and the test name keep tests that run at the same time out of each other's
    // directory. Removing it first clears what a stopped run with the same id may have left, which
    // would upset the entry counts.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv-replace-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string read_text(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Counts whatever is in the directory, so with one target file the answer is 1, and a
    // temporary left beside it would make it 2.
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {})); }

    fs::path dir_;
};

TEST_F(ReplaceFile, ReplacesWholeFileAndLeavesNoTemporary) {
    const auto target = dir_ / "books.txt";
    std::ofstream(target) << "old text that is longer";
    ASSERT_TRUE(qv::util::replace_file(target, std::string_view("new text")));
    EXPECT_EQ(read_text(target), "new text");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(ReplaceFile, FailedWriteKeepsTheOldFile) {
    const auto target = dir_ / "books.txt";
    std::ofstream(target) << "old text";
    qv::util::ReplaceFileOptions options;
    // Makes the write fail as a full disk would, without needing one; the same errno value must
    // come back as the error.
    options.inject_write_error = ENOSPC;
    auto r = qv::util::replace_file(target, std::string_view("new text"), options);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), ENOSPC);
    EXPECT_EQ(read_text(target), "old text");
    EXPECT_EQ(entries(), 1u);

    // Missing parent folders are not created: the call fails with ENOENT.
    auto missing = qv::util::replace_file(dir_ / "no-such-folder" / "x", std::string_view("x"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), ENOENT);
}

// Replacing a file writes its content again: who may read it does not change.
TEST_F(ReplaceFile, ReplacedFileKeepsItsPermissions) {
    struct ModeCase {
        const char* name;
        bool exists;
        mode_t old_mode, expected;
    } const cases[] = {{"private.pdf", true, 0600, 0600},
                       {"shared.pdf", true, 0664, 0664},
                       {"new.pdf", false, 0, 0644}};
    // A fixed umask makes the modes predictable: a new file gets 0666 & ~022 = 0644. An existing
    // 0664 file must still end as 0664, though a plain creation under this mask could not give
    // group write.
    const mode_t old_mask = ::umask(022);
    for (const auto& c : cases) {
        const auto target = dir_ / c.name;
        if (c.exists) {
            std::ofstream(target) << "old";
            fs::permissions(target, static_cast<fs::perms>(c.old_mode));
        }
        // EXPECT rather than ASSERT, here and below, lets the loop run to its end so that the
        // umask is put back.
        EXPECT_TRUE(qv::util::replace_file(target, std::string_view("new"))) << c.name;
        EXPECT_EQ(read_text(target), "new") << c.name;
        struct stat st {};
        EXPECT_EQ(::stat(target.c_str(), &st), 0) << c.name;
        EXPECT_EQ(st.st_mode & 0777, c.expected) << c.name;
    }
    ::umask(old_mask);
}

TEST_F(ReplaceFile, ExactModeIgnoresUmaskAndGivenTemporaryIsNotFollowed) {
    const auto target = dir_ / "key.der";
    const auto decoy = dir_ / "decoy";
    std::ofstream(decoy) << "decoy";
    qv::util::ReplaceFileOptions options;
    options.mode = 0600;
    options.exact_mode = true;
    options.temp = dir_ / "key.der.partial";
    // The temporary's name is already taken by a link to another file. Writing through it would
    // put "secret" into the decoy, so the decoy's text is checked afterwards.
    fs::create_symlink(decoy, options.temp);  // left by someone else
    const mode_t old_mask = ::umask(0);
    auto r = qv::util::replace_file(target, std::string_view("secret"), options);
    ::umask(old_mask);
    ASSERT_TRUE(r);
    EXPECT_EQ(read_text(decoy), "decoy");
    // symlink_status looks at the link itself, so a link left behind would be seen even if its
    // target were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(options.temp)));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
