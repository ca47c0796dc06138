// The sales-order document commands through the real dispatch: the bytes,
// saving through a temporary file renamed onto the target, and the preview
// named after the order, opened by a recording stand-in for the desktop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/preview_env.hpp"
#include "support/sales_company.hpp"
#include "support/temp_dir.hpp"

namespace qv::commands {
namespace {

std::string so_pdf_file_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SalesOrderPdfCommandsTest : public test::SalesCommandsTest {
protected:
    std::int64_t order = 0;
    void SetUp() override {
        SalesCommandsTest::SetUp();
        const auto acme = customer("Acme");
        ok("create_sales_order", R"({"order":{"order_number":"A/B 7","customer_id":)" + std::to_string(acme) +
                                     R"(,"order_date":"2026-03-02","line_items":[{"description":"Widget","quantity":10,"unit_price":5}]}})");
        order = company.scalar_int("SELECT MAX(id) FROM sales_orders");
    }
    std::string order_arg() const { return "\"orderId\":" + std::to_string(order); }
    std::string save_args(const std::filesystem::path& p) const {
        return "{" + order_arg() + ",\"filePath\":\"" + p.string() + "\"}";
    }
};

TEST_F(SalesOrderPdfCommandsTest, UnknownOrdersAreRefusedByEveryDocumentCommand) {
    test::TempDir dir;
    test::PreviewEnv env(dir.path().string());
    const std::string target = (dir.path() / "x.pdf").string();
    struct SoPdfRefusal {
        const char* command;
        std::string args;
    };
    for (const SoPdfRefusal& c : {SoPdfRefusal{"generate_sales_order_pdf", R"({"orderId":99})"},
                                  SoPdfRefusal{"save_sales_order_pdf", R"({"orderId":99,"filePath":")" + target + "\"}"},
                                  SoPdfRefusal{"preview_sales_order_pdf", R"({"orderId":99})"}}) {
        EXPECT_EQ(refused(c.command, c.args), "Not found: Sales order 99 not found") << c.command;
    }
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(env.opened().empty());
}

TEST_F(SalesOrderPdfCommandsTest, GenerateAnswersThePdfAsByteValues) {
    const std::string body = ok("generate_sales_order_pdf", "{" + order_arg() + "}");
    EXPECT_EQ(body.substr(0, 13), "[37,80,68,70,");
    EXPECT_EQ(body.back(), ']');
}

TEST_F(SalesOrderPdfCommandsTest, SaveReplacesTheTargetAndAFailedWriteLeavesItAsItWas) {
    test::TempDir dir;
    const auto saved = dir.path() / "SalesOrder-A.pdf";
    { std::ofstream(saved) << "older copy"; }
    EXPECT_EQ(ok("save_sales_order_pdf", save_args(saved)), "null");
    EXPECT_EQ(so_pdf_file_text(saved).substr(0, 5), "%PDF-");

    // A folder that does not exist: the operating system's text, no kind prefix.
    const std::string missing = refused("save_sales_order_pdf", save_args(dir.path() / "no-such-folder" / "so.pdf"));
    EXPECT_EQ(missing, "Failed to save PDF: That file or folder is not there: it may have been moved, renamed or removed. Choose it again.");

    // A target the rename cannot replace (a folder holding a file): it stays,
    // and no temporary file is left beside it.
    const auto held = dir.path() / "held.pdf";
    std::filesystem::create_directory(held);
    { std::ofstream(held / "inside.txt") << "kept"; }
    const std::string r = refused("save_sales_order_pdf", save_args(held));
    EXPECT_EQ(r.rfind("Failed to save PDF: ", 0), 0u) << r;
    EXPECT_EQ(so_pdf_file_text(held / "inside.txt"), "kept");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 2);  // SalesOrder-A.pdf and held.pdf, nothing else
}

TEST_F(SalesOrderPdfCommandsTest, PreviewHandsTheOrderStemToTheHelperAndPassesItsFailuresOn) {
    test::TempDir dir;
    test::PreviewEnv env(dir.path().string());
    EXPECT_EQ(ok("preview_sales_order_pdf", "{" + order_arg() + "}"), "null");
    const auto opened = env.opened();
    ASSERT_EQ(opened.size(), 1u);
    const std::filesystem::path shown(opened.front());
    EXPECT_EQ(shown.filename().string(), "quorvane-so-A-B-7.pdf");
    EXPECT_EQ(so_pdf_file_text(shown).substr(0, 5), "%PDF-");

    env.failure = "no viewer";
    // The file is written; what is missing is a program to show it, said with where the file is.
    EXPECT_EQ(refused("preview_sales_order_pdf", "{" + order_arg() + "}"),
              "The PDF was saved as " + shown.string() +
                  ", but no PDF viewer could be opened on this computer to show it. Open the file from there with any "
                  "PDF program.");
    EXPECT_TRUE(std::filesystem::exists(shown));
}

}  // namespace
}  // namespace qv::commands
