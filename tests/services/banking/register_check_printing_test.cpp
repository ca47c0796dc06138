// Printing batches of register checks: the refusals, the numbering and the
// marks, all kept only when the file was written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "models/banking/bank_register.hpp"
#include "models/banking/check_printing.hpp"
#include "services/banking/register_check_printing.hpp"
#include "support/pdf_pages.hpp"
#include "support/register_books.hpp"
#include "support/temp_dir.hpp"

namespace qv::banking {
namespace {

// Prints register checks to a PDF and reads back the numbers, marks and journal texts that
// printing stores. The helpers build checks and requests on one bank account, and number_of sums
// up a check's stored state in a short text. Tests of the file go through print, which wraps the
// work in a transaction; the others call render_register_checks directly.
class RegisterCheckPrinting : public ::testing::Test {
protected:
    test::RegisterBooks books;
    test::TempDir dir;

    // An empty number makes a check that still needs one, and a bank of 0 keeps the account that
    // the entry came with.
    std::int64_t check(std::optional<std::string> number, std::int64_t bank = 0, bool to_print = true) {
        auto e = books.entry("check", 25, books.rent, "2026-03-05");
        e.payee = "Dana Lopez";
        e.reference = std::move(number);
        e.to_print = to_print;
        if (bank) e.bank_account_id = bank;
        return books.create(e);
    }
    models::PrintRegisterChecks request(std::vector<std::int64_t> ids, std::optional<std::string> first = {}) {
        return {books.bank_a, std::move(ids), std::move(first)};
    }
    Result<std::vector<models::PrintedRegisterCheck>> print(const models::PrintRegisterChecks& r,
                                                            const std::string& path) {
        // Numbers and marks are stored in the same transaction as the file is written, so an error
        // returned from the write takes them back.
        return db::with_transaction(books.db(), [&]() { return print_register_checks_to_file(books.db(), r, path); });
    }
    // Reads as number, to_print, printed: "- 1 0" is an unnumbered check waiting to print, "0998 0
    // 1" a numbered one already printed. Without COALESCE a missing number would turn the whole
    // text null.
    std::string number_of(std::int64_t id) {
        return books.scalar_text("SELECT COALESCE(check_number, '-') || ' ' || to_print || ' ' || "
                                 "(printed_at IS NOT NULL) FROM bank_register_details WHERE journal_entry_id = " +
                                 std::to_string(id));
    }
};

TEST_F(RegisterCheckPrinting, NumbersInOrderKeepingTheWidth) {
    const auto a = check({});
    const auto b = check({});
    const auto c = check({});
    const auto path = (dir / "checks.pdf").string();
    // The start is trimmed but its leading zero counts: 0998 is followed by 0999 and then 1000,
    // four digits throughout.
    auto r = print(request({a, b, c}, " 0998 "), path);
    ASSERT_TRUE(r) << format_app_error(r.error());
    ASSERT_EQ(r->size(), 3u);
    EXPECT_EQ((*r)[0].check_number, "0998");
    EXPECT_EQ((*r)[1].check_number, "0999");
    EXPECT_EQ((*r)[2].check_number, "1000");
    EXPECT_EQ(number_of(a), "0998 0 1");
    EXPECT_EQ(number_of(c), "1000 0 1");
    // The number given while printing also has to reach the journal description, which was written
    // before the check had one.
    EXPECT_EQ(books.scalar_text("SELECT description FROM journal_entries WHERE id = " + std::to_string(b)),
              "Check #0999 — Dana Lopez");

    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto pdf = test::read_pdf(bytes, "register-check-batch");
    // One page is expected per check, in the order requested, so the third page carries the third
    // number.
    ASSERT_EQ(pdf.pages.size(), 3u);
    EXPECT_TRUE(pdf.pages[2].has("No. 1000") || pdf.pages[2].has("Check No. 1000"));

    // A reprint keeps its number and renews printed_at.
    books.exec("UPDATE bank_register_details SET printed_at = '2000-01-01 00:00:00' WHERE journal_entry_id = " +
               std::to_string(a));
    // The check already has a number, so the start of 5000 is not used. The old printed_at set
    // above makes the renewal visible even if both printings fall within the same second.
    auto again = render_register_checks(books.db(), request({a}, "5000"));
    ASSERT_TRUE(again) << format_app_error(again.error());
    EXPECT_EQ(again->at(0).entry.reference, "0998");
    ASSERT_TRUE(again->at(0).printed_at);
    EXPECT_NE(*again->at(0).printed_at, "2000-01-01 00:00:00");
    EXPECT_FALSE(again->at(0).entry.to_print);
}

TEST_F(RegisterCheckPrinting, StartsFromTheNextNumberOrTenOhOne) {
    const auto a = check({});
    // A start of blanks counts as none given, and with no numbered check on the account the count
    // begins at 1001.
    auto first = render_register_checks(books.db(), request({a}, "   "));
    ASSERT_TRUE(first) << format_app_error(first.error());
    EXPECT_EQ(first->at(0).entry.reference, "1001");
    const auto b = check({});
    auto second = render_register_checks(books.db(), request({b}));
    ASSERT_TRUE(second);
    // The number stored by the first rendering is what the second one counts on from.
    EXPECT_EQ(second->at(0).entry.reference, "1002");
}

TEST_F(RegisterCheckPrinting, RefusalsChangeNothing) {
    const auto numbered = check("1203");
    const auto blank = check({});
    auto deposit_entry = books.entry("deposit", 40, books.sales);
    const auto deposit = books.create(deposit_entry);
    const auto voided = check("1001");
    // A check counts as voided through another entry whose reverses_entry_id points at it; the
    // check's own row is unchanged.
    books.exec("INSERT INTO journal_entries (entry_number, entry_date, description, reverses_entry_id, is_posted) "
               "VALUES ('REV-1', '2026-03-06', 'VOID', " + std::to_string(voided) + ", 1)");
    const auto elsewhere = check({}, books.bank_b);
    auto huge_entry = books.entry("check", 1e12, books.rent);
    const auto huge = books.create(huge_entry);
    struct PrintRefusal {
        models::PrintRegisterChecks request;
        std::string message;
    };
    // In most mixed requests the good check comes first, so a number handed out too early would
    // show on it. In the 1203 case the numbered check keeps its number and the blank one would
    // need 1203 again. The amount of 1e12 sits exactly on the limit, which is itself refused.
    const std::vector<PrintRefusal> cases = {
        {request({}), "Choose the checks to print."},
        {request({numbered, blank}, "1203"),
         "Check #1203 has already been written on this account. Start from a different number."},
        {request({blank}, "12A"), "12A isn't a number to count on from."},
        {request({blank, deposit}), "Only checks print; this entry isn't a check."},
        {request({blank, voided}), "Check #1001 was voided, so it can't be printed."},
        {request({blank, elsewhere}), "A check was written on another account."},
        {request({blank, huge}), "A check must be for more than zero and less than one trillion dollars."},
    };
    for (const auto& c : cases) {
        // No outer transaction is opened here, so a partial change could not be hidden by the
        // caller's rollback.
        auto r = render_register_checks(books.db(), c.request);
        ASSERT_FALSE(r) << c.message;
        EXPECT_EQ(format_app_error(r.error()), "Validation error: " + c.message);
        EXPECT_EQ(number_of(numbered), "1203 1 0") << c.message;
        EXPECT_EQ(number_of(blank), "- 1 0") << c.message;
    }
}

TEST_F(RegisterCheckPrinting, AFailedWriteKeepsEveryNumberAndMark) {
    const auto a = check({});
    const auto b = check("2001");
    // The parent folder does not exist, so the request itself is valid and the failure comes from
    // saving the file.
    const auto missing = (dir / "no-such-folder" / "checks.pdf").string();
    auto r = print(request({a, b}, "3001"), missing);
    ASSERT_FALSE(r);
    EXPECT_EQ(format_app_error(r.error()).rfind("Validation error: Failed to save PDF: ", 0), 0u)
        << format_app_error(r.error());
    // The unnumbered check would have received a number from this run; it must be blank again, and
    // the numbered one must still be waiting to print.
    EXPECT_EQ(number_of(a), "- 1 0");
    EXPECT_EQ(number_of(b), "2001 1 0");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace qv::banking
