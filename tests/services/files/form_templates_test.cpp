// Form templates read from the resource folder (or a development tree), the
// name check before any file is touched, and writing the filled bytes so
// that a failure never damages the file already there.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "services/files/form_templates.hpp"
#include "support/temp_dir.hpp"
#include "util/base64.hpp"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// Checks reading form templates and writing filled forms against real files in temporary folders.
// `read_form_template` checks the name, looks in the resource folder and then under the working
// folder, and returns the file as base64; `write_file_bytes` takes base64 and replaces the target.
// The helpers here put, read and count files without using the code under test. `TmplInFolder` has
// to be in place before a lookup that relies on the working folder.
void tmpl_put_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be read right after it.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string tmpl_file_text(const fs::path& path) {
    // Binary mode, as in the writer above, so that the bytes are compared without any newline
    // conversion.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts the direct entries only, folders included, and does not look inside them.
std::size_t tmpl_entries_in(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// The current folder is switched for one test and put back afterwards.
class TmplInFolder {
public:
    // The old folder is saved in the initialiser list, before the body switches to the new one.
    explicit TmplInFolder(const fs::path& dir) : previous_(fs::current_path()) { fs::current_path(dir); }
    // Also runs when an ASSERT leaves the test early. Declared after the temporary folders, the
    // object is destroyed before them, so the process has left the folder by the time it is
    // removed.
    ~TmplInFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

const std::string kTmplFixturePdf = std::string("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\nendobj\n\0\xFF", 32);

TEST(FormTemplates, ReadsTheResourceFolderThenTheWorkingFolder) {
    TempDir resources, work;
    tmpl_put_file(resources / "forms/f941.pdf", kTmplFixturePdf);
    tmpl_put_file(resources / "forms/FW2.pdf", "upper");
    tmpl_put_file(work / "forms/f940.pdf", "from the working folder");
    tmpl_put_file(work / "src/shell/forms/f943.pdf", "from the shell folder");
    // The same name in both places: the content check for f941 below shows that the resource
    // folder wins.
    tmpl_put_file(work / "forms/f941.pdf", "not this one");
    // Something with the right name that is not a file must not end the search; the f944 in the
    // working folder is still found.
    fs::create_directories(resources.path() / "forms/f944.pdf");  // a folder is passed over
    tmpl_put_file(work / "forms/f944.pdf", "after the folder");
    TmplInFolder in(work.path());

    auto f941 = files::read_form_template("f941", resources.path());
    ASSERT_TRUE(f941) << f941.error();
    auto decoded = util::base64_decode(*f941);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), kTmplFixturePdf);

    const struct {
        const char* name;
        const char* text;
    } found[] = {{"FW2", "upper"}, {"f940", "from the working folder"}, {"f943", "from the shell folder"},
                 {"f944", "after the folder"}};
    for (const auto& c : found) {
        auto r = files::read_form_template(c.name, resources.path());
        ASSERT_TRUE(r) << c.name << ": " << r.error();
        auto bytes = util::base64_decode(*r);
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.text) << c.name;
    }
    // FW2.pdf exists, so a lookup that changed the case of the name would find it. The message
    // names the path where the file belongs.
    auto lower = files::read_form_template("fw2", resources.path());  // the case is kept
    ASSERT_FALSE(lower);
    EXPECT_EQ(lower.error(), "Form template 'fw2' not found. It should be bundled under src/shell/forms/fw2.pdf.");
    EXPECT_TRUE(files::read_form_template("f940", fs::path()));  // no resource folder: the working folder only
}

TEST(FormTemplates, NamesOutsideLettersDigitsAndUnderscoreReachNoFile) {
    TempDir resources;
    // Each refused name would find one of these files if it were looked up.
    tmpl_put_file(resources / "forms/a b.pdf", "x");
    tmpl_put_file(resources / "forms/a.b.pdf", "x");
    tmpl_put_file(resources / "secret.pdf", "x");
    tmpl_put_file(resources / "forms/\xC3\xBC.pdf", "x");
    tmpl_put_file(resources / "forms/.pdf", "x");
    tmpl_put_file(resources / "forms/a-b.pdf", "x");
    // Covers a space, a dot, a way out of the folder, a letter outside ASCII, the empty name, a
    // hyphen and a trailing newline, which a loose check of the end of the name could let through.
    for (const char* name : {"a b", "a.b", "../secret", "forms/../secret", "\xC3\xBC", "", "a-b", "f941\n"}) {
        auto r = files::read_form_template(name, resources.path());
        ASSERT_FALSE(r) << name;
        // The text differs from the "not found" one, which shows that the name was turned down and
        // not merely searched for in vain.
        EXPECT_EQ(r.error(), "Invalid template name") << name;
    }
    EXPECT_TRUE(files::is_valid_template_name("f1099nec"));
    EXPECT_TRUE(files::is_valid_template_name("F_1099_NEC"));
}

TEST(FormTemplates, WritingReplacesTheFileOrLeavesItAsItWas) {
    TempDir dir;
    const fs::path target = dir / "w2.pdf";
    tmpl_put_file(target, "the previous file");

    ASSERT_TRUE(files::write_file_bytes(target.string(), util::base64_encode(std::vector<std::uint8_t>{0, 1, 2, 255})));
    // The length is given because the expected bytes start with a zero, at which a plain literal
    // would end. Four bytes in all also shows that nothing of the longer old file is left.
    EXPECT_EQ(tmpl_file_text(target), std::string("\0\1\2\xFF", 4));
    // Empty text is valid base64 for no bytes, so it empties the file and is not an error.
    ASSERT_TRUE(files::write_file_bytes(target.string(), ""));
    EXPECT_EQ(fs::file_size(target), 0u);
    ASSERT_TRUE(files::write_file_bytes((dir / "new.pdf").string(), "AA=="));
    EXPECT_EQ(fs::file_size(dir / "new.pdf"), 1u);

    tmpl_put_file(target, "the previous file");
    // Missing padding, short padding, a single digit that holds only 6 bits, leftover bits that
    // are not zero (B is 1, and its low four bits belong to no byte), and a character outside the
    // alphabet.
    for (const char* bad : {"AAA", "AA=", "A===", "AB==", "AA!="}) {
        auto r = files::write_file_bytes(target.string(), bad);
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error().rfind("Invalid data: ", 0), 0u) << r.error();
        // Decoding has to succeed before the target is touched.
        EXPECT_EQ(tmpl_file_text(target), "the previous file") << bad;
    }

    auto missing = files::write_file_bytes((dir / "no-such-folder/w2.pdf").string(), "AA==");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Failed to write file: No such file or directory");
    // A missing folder is reported and not created, so a mistyped path leaves nothing behind.
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));

    // The disk fills up half-way through the new bytes.
    util::ReplaceFileOptions full;
    // Makes the write fail as a full disk would, without having to fill one.
    full.inject_write_error = ENOSPC;
    const std::string big(100000, 'n');
    auto failed = files::write_file_bytes(
        target.string(), util::base64_encode(std::vector<std::uint8_t>(big.begin(), big.end())), full);
    ASSERT_FALSE(failed);
    // The message names the folder that holds the file and not the file itself, and replaces the
    // system's own error text.
    EXPECT_EQ(failed.error(), "The disk that holds " + dir.path().string() +
                                  " is full. The file was not written and your books are as they were; free some "
                                  "space and try again.");
    EXPECT_EQ(tmpl_file_text(target), "the previous file");
    // The two are w2.pdf and the new.pdf written earlier in this test; a partly written temporary
    // file would be a third.
    EXPECT_EQ(tmpl_entries_in(dir.path()), 2u);  // no temporary file left beside it
}

}  // namespace
}  // namespace qv::test
