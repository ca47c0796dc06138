// The form template commands through the dispatch: the resource folder the
// program was given, plain-text refusals without a kind prefix, and the
// bridge's argument errors.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/app_state.hpp"
#include "support/dispatch_call.hpp"
#include "support/temp_dir.hpp"
#include "util/base64.hpp"

using namespace qv;

class FormTemplateCommands : public test::CompanyCommandsTest {};

// The resource folder has to be set on the state before the first read, since the commands look
// for the forms there. The written file goes to a second folder, so it cannot be mistaken for a
// template.
TEST_F(FormTemplateCommands, ReadAndWriteLocalFiles) {
    test::TempDir resources, out;
    std::filesystem::create_directories(resources.path() / "forms");
    std::ofstream(resources / "forms/f1096.pdf", std::ios::binary) << "%PDF-1.7 blank";
    state.resource_dir = lib::ResourceDir{resources.path()};
    const std::string blank = "%PDF-1.7 blank";

    auto read = test::dispatch_and_wait(state, "read_form_template", R"({"name":"f1096"})");
    ASSERT_TRUE(read.ok) << read.body;
    // The reply is a JSON string, hence the quotes around the Base64 text.
    EXPECT_EQ(read.body, "\"" + util::base64_encode(std::vector<std::uint8_t>(blank.begin(), blank.end())) + "\"");
    // A name with a path in it is refused as invalid, with a different text from the unknown but
    // well-formed name f940 below.
    auto bad = test::dispatch_and_wait(state, "read_form_template", R"({"name":"../f1096"})");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.body, "Invalid template name");
    auto missing = test::dispatch_and_wait(state, "read_form_template", R"({"name":"f940"})");
    EXPECT_EQ(missing.body, "Form template 'f940' not found. It should be bundled under src/shell/forms/f940.pdf.");
    EXPECT_FALSE(test::dispatch_and_wait(state, "read_form_template", R"({"name":7})").ok);
    // The folder the notices name is the one looked in first.
    auto folder = test::dispatch_and_wait(state, "form_templates_folder", "{}");
    ASSERT_TRUE(folder.ok) << folder.body;
    EXPECT_EQ(folder.body, "\"" + (resources.path() / "forms").string() + "\"");

    const std::string path = (out / "filled.pdf").string();
    // "UERG" is Base64 for the three bytes of "PDF", which are read back from the file.
    auto written = test::dispatch_and_wait(state, "write_file_bytes", R"({"path":")" + path + R"(","dataBase64":"UERG"})");
    ASSERT_TRUE(written.ok) << written.body;
    EXPECT_EQ(written.body, "null");
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "PDF");
    // "UER" has three characters where Base64 with padding needs a multiple of four, so it is
    // refused as invalid data. Leaving the key out, as at the end, is refused too.
    auto invalid = test::dispatch_and_wait(state, "write_file_bytes", R"({"path":")" + path + R"(","dataBase64":"UER"})");
    EXPECT_FALSE(invalid.ok);
    EXPECT_EQ(invalid.body.rfind("Invalid data: ", 0), 0u) << invalid.body;
    EXPECT_FALSE(test::dispatch_and_wait(state, "write_file_bytes", R"({"path":")" + path + R"("})").ok);
}
