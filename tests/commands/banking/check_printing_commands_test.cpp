// The check printing commands through the real dispatch: replies word for
// word, and the files they write.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/dispatch_call.hpp"
#include "support/register_books.hpp"
#include "support/temp_dir.hpp"

namespace {

// Sends the check printing commands through dispatch against a set of register books and compares
// the replies and the files written to a temporary folder. The fixture shares the books' database
// with its AppState, so checks queued directly in the books are the ones the commands find. Steps
// within a test build on each other: an alignment save replaces the one before, and a successful
// print empties the queue and moves the check numbering on.
class CheckPrintingCommands : public qv::test::RegisterBooks {
public:
    CheckPrintingCommands() { state_.database = shared(); }
    qv::lib::CommandReply call(const std::string& name, const std::string& args) {
        return qv::test::dispatch_and_wait(state_, name, args);
    }
    std::string ok(const std::string& name, const std::string& args = "{}") {
        auto r = call(name, args);
        EXPECT_TRUE(r.ok) << name << ": " << r.body;
        return r.body;
    }
    std::string refused(const std::string& name, const std::string& args) {
        auto r = call(name, args);
        EXPECT_FALSE(r.ok) << name << " succeeded: " << r.body;
        return r.body;
    }
    // Setting to_print is what puts the check on the list of checks to print. The new entry's id
    // comes back as text, ready to splice into JSON.
    std::string queued_check() {
        auto e = entry("check", 42.5, rent, "2026-03-05");
        e.payee = "Dana Lopez";
        e.to_print = true;
        return std::to_string(create(e));
    }
    // Only adds the quotes, so the path must not contain characters that JSON would need escaped.
    static std::string quoted(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

private:
    qv::lib::AppState state_;
};

TEST(CheckPrintingCommands, AlignmentReadAndSaved) {
    CheckPrintingCommands co;
    // With nothing saved yet, the reply is zero offsets and labels off.
    EXPECT_EQ(co.ok("get_check_alignment"), R"({"offset_right":0.0,"offset_down":0.0,"print_labels":false})");
    // Offsets are rounded to hundredths, so 0.125 comes back as 0.13, and a missing print_labels
    // reads as false.
    EXPECT_EQ(co.ok("save_check_alignment", R"({"alignment":{"offset_right":0.125,"offset_down":-0.5}})"),
              R"({"offset_right":0.13,"offset_down":-0.5,"print_labels":false})");
    // The array form gives the values by position: right, down, labels.
    EXPECT_EQ(co.ok("save_check_alignment", R"({"alignment":[0.2,0.1,true]})"),
              R"({"offset_right":0.2,"offset_down":0.1,"print_labels":true})");
    EXPECT_EQ(co.refused("save_check_alignment", R"({"alignment":{"offset_right":1.5,"offset_down":0}})"),
              "Validation error: Move the printing right by at most 1.00 inch either way.");
    // The refused 1.5 changed nothing; the previous save is still in force.
    EXPECT_EQ(co.ok("get_check_alignment"), R"({"offset_right":0.2,"offset_down":0.1,"print_labels":true})");
}

TEST(CheckPrintingCommands, FilesOfTheTestPageAndASingleCheck) {
    CheckPrintingCommands co;
    qv::test::TempDir dir;
    EXPECT_EQ(co.ok("save_check_alignment_test_pdf", "{\"filePath\":" + co.quoted(dir / "test.pdf") + "}"), "null");
    // The size is a cheap sign that the page has content, without tying the test to exact bytes.
    EXPECT_GT(std::filesystem::file_size(dir / "test.pdf"), 500u);
    // An unclosed fragment ending in a comma, so that each call can add its own filePath and the
    // braces.
    const std::string check = R"("payee":"Dana","amount":12.5,"date":"2026-03-05","memo":"","checkNumber":"7",)";
    EXPECT_EQ(co.ok("save_check_pdf", "{" + check + "\"filePath\":" + co.quoted(dir / "check.pdf") + "}"), "null");
    EXPECT_TRUE(std::filesystem::exists(dir / "check.pdf"));
    // The folder "none" does not exist, so writing fails. Only the start of the message is
    // compared; the rest is left open.
    EXPECT_EQ(co.refused("save_check_pdf", "{" + check + "\"filePath\":" + co.quoted(dir / "none" / "c.pdf") + "}")
                  .rfind("Failed to save check PDF: ", 0),
              0u);
    EXPECT_EQ(co.refused("save_check_alignment_test_pdf", "{\"filePath\":" + co.quoted(dir / "none" / "t.pdf") + "}")
                  .rfind("Failed to save the test page: ", 0),
              0u);
    // A zero amount is answered with the validation message, not with the prefix for a failed
    // save.
    EXPECT_EQ(co.refused("save_check_pdf", R"({"payee":"Dana","amount":0,"date":"2026-03-05","memo":"",)"
                                           R"("checkNumber":"7","filePath":"x.pdf"})"),
              "Validation error: The check amount must be more than zero and less than one trillion dollars.");
}

TEST(CheckPrintingCommands, RegisterChecksListedAndPrinted) {
    CheckPrintingCommands co;
    qv::test::TempDir dir;
    const auto bank = std::to_string(co.bank_a);
    EXPECT_EQ(co.ok("get_register_checks_to_print", "{\"bankAccountId\":" + bank + "}"), "[]");
    const auto a = co.queued_check();
    const auto b = co.queued_check();
    EXPECT_EQ(co.ok("get_register_checks_to_print", "{\"bankAccountId\":" + bank + "}"), "[" + a + "," + b + "]");

    // The path has to arrive already quoted, while ids is a bare comma-separated list and may be
    // empty.
    const auto req = [&](const std::string& ids, const std::string& path) {
        return "{\"request\":{\"bank_account_id\":" + bank + ",\"journal_entry_ids\":[" + ids +
               "],\"first_number\":\"0998\"},\"filePath\":" + path + "}";
    };
    EXPECT_EQ(co.refused("print_register_checks", req("", co.quoted(dir / "c.pdf"))),
              "Validation error: Choose the checks to print.");
    EXPECT_EQ(co.refused("print_register_checks", req(a + "," + b, co.quoted(dir / "none" / "c.pdf")))
                  .rfind("Validation error: Failed to save PDF: ", 0),
              0u);
    // The failed save left both checks queued, which lets the next call print them from the same
    // first number.
    EXPECT_EQ(co.ok("get_register_checks_to_print", "{\"bankAccountId\":" + bank + "}"), "[" + a + "," + b + "]");
    // Numbers follow the order of the ids and keep their leading zero: 0998, then 0999.
    EXPECT_EQ(co.ok("print_register_checks", req(a + "," + b, co.quoted(dir / "c.pdf"))),
              "{\"printed\":[{\"journal_entry_id\":" + a + ",\"check_number\":\"0998\"},{\"journal_entry_id\":" + b +
                  ",\"check_number\":\"0999\"}],\"missing_letters\":null}");
    EXPECT_TRUE(std::filesystem::exists(dir / "c.pdf"));
    EXPECT_EQ(co.ok("get_register_checks_to_print", "{\"bankAccountId\":" + bank + "}"), "[]");
    // The array form of the request, without a first number.
    const auto c = co.queued_check();
    // Without a first number the print carries on from the last one used, so 0999 is followed by
    // 1000.
    EXPECT_EQ(co.ok("print_register_checks", "{\"request\":[" + bank + ",[" + c + "]],\"filePath\":" +
                                                 co.quoted(dir / "d.pdf") + "}"),
              "{\"printed\":[{\"journal_entry_id\":" + c + ",\"check_number\":\"1000\"}],\"missing_letters\":null}");
}

}  // namespace
