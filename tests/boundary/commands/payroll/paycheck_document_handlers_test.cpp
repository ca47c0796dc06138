// Printed paychecks over the remote frame: one transaction for the batch
// (numbers, marks, copies and the PDF, or none of them), the stored copy kept
// once under two first calls at once, pay stubs and reissues.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "boundary/news_log.hpp"
#include "boundary/notices.hpp"
#include "services/documents/pdf_faces.hpp"
#include "util/base64.hpp"
#include "payroll_remote_books.hpp"

namespace qv::boundary {
namespace {

using test::kPayrollReader;
using test::kPayrollWriter;

// Works by pairs: a command goes through the remote frame, then the helpers read the books to see
// what it left behind. A refused or preview call must leave those readings as they were, so the
// tests compare stored columns, row counts and notices, not just the reply.
class PaycheckDocumentHandlers : public ::testing::Test, public test::PayrollRemoteBooks {
protected:
    // The ids keep the caller's order, because that order decides who gets which number. The
    // account comes from the bank field, so a test must fill that field before calling this. The
    // text ends in two closing braces, and one caller cuts off the last to add a key beside
    // "request". Nothing is escaped, so first must hold plain text.
    std::string print_args(std::int64_t run, const std::vector<std::int64_t>& ids, const std::string& first,
                           bool renumber) {
        std::string list;
        // The comma goes in front of each id but the first: {3, 1} gives "3,1", and an empty list
        // gives "employee_ids":[].
        for (auto id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
        return R"({"request":{"pay_run_id":)" + std::to_string(run) + R"(,"bank_account_id":)" + std::to_string(bank) +
               R"(,"first_check_number":")" + first + R"(","employee_ids":[)" + list + "],\"renumber\":" +
               (renumber ? "true" : "false") + "}}";
    }
    // Gives one value per employee as a comma-separated string. The inner query sorts by
    // employee_id because the joined text follows the order of its input rows. COALESCE is needed
    // since group_concat skips nulls: without it, three unnumbered paychecks would not read
    // "NULL,NULL,NULL". The column name goes into the SQL as it stands, so pass a literal.
    std::string paycheck_column(std::int64_t run, const std::string& column) {
        return text("SELECT group_concat(COALESCE(" + column + ", 'NULL'), ',') FROM (SELECT " + column +
                    " FROM payroll_items WHERE pay_run_id = " + std::to_string(run) + " ORDER BY employee_id)");
    }
    // Counts notices from the start of the log, so a test that expects a change takes a reading
    // before and after.
    std::size_t run_notices(std::int64_t run) {
        std::size_t n = 0;
        // The key runs on past the id into "kind", so run 1 does not match a notice for run 12. It
        // depends on id, kind and seq being written next to each other in this order; a change to
        // the notice's layout would make the count drop to zero.
        const std::string key = R"("id":)" + std::to_string(run) + R"(,"kind":"row_changed","seq")";
        for (const auto& notice : news_log(h.db()).since(0).after)
            if (json::write(notice_json(notice)).find(key) != std::string::npos &&
                json::write(notice_json(notice)).find("pay_runs") != std::string::npos)
                ++n;
        return n;
    }

    // Zero until a test assigns payroll_bank(); print_args copies whatever is here into the
    // request.
    std::int64_t bank = 0;
};

// The three employees are hired in the order ann, bob, cy, and the expected column strings below
// list them in that order. The test goes from a refused draft to a preview, a recorded batch, the
// stored copies and a reissue, each step building on the one before.
TEST_F(PaycheckDocumentHandlers, BatchIsNumberedMarkedAndCopiedTogetherOrNotAtAll) {
    const auto ann = hire("Ann", "Lee");
    const auto bob = hire("Bob", "Stone");
    const auto cy = hire("Cy", "Nash");
    bank = payroll_bank();

    const auto draft = draft_run("2026-03-06");
    // A draft run can't be printed. The checks after this look at numbers, print marks, copies and
    // notices in turn, since a refusal that came halfway through the batch would leave one of them
    // changed.
    const auto refused = h.err(kPayrollWriter, "render_paychecks_pdf", print_args(draft, {ann, bob}, "1001", true));
    EXPECT_EQ(refused.code, "business_rule") << refused.message;
    EXPECT_EQ(paycheck_column(draft, "check_number"), "NULL,NULL,NULL");
    EXPECT_EQ(paycheck_column(draft, "check_printed_at"), "NULL,NULL,NULL");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM paycheck_copies"), 0);
    EXPECT_EQ(run_notices(draft), 0u);

    const auto run = processed_run("2026-03-13");
    // Making and processing the run may have announced changes already, so the count is compared
    // with this reading and not with zero.
    const auto before = run_notices(run);
    // For a printer: the pages with the numbers they will have, and nothing
    // numbered, marked, stored or announced until a second call records them.
    const std::string args = print_args(run, {cy, ann, bob}, "1001", true);
    // Dropping the last brace reopens the outer object, so record_printed lands beside "request"
    // and not inside it.
    const auto for_printer = h.ok(kPayrollWriter, "render_paychecks_pdf",
                                  args.substr(0, args.size() - 1) + R"(,"record_printed":false})");
    EXPECT_EQ(paycheck_column(run, "check_number"), "NULL,NULL,NULL");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM paycheck_copies"), 0);
    EXPECT_EQ(run_notices(run), before);
    const auto printed = h.ok(kPayrollWriter, "render_paychecks_pdf", args);
    // The recorded batch must give the same checks as the preview, or the paper from the printer
    // would not match the books.
    EXPECT_EQ(json::write(*printed.find("checks")), json::write(*for_printer.find("checks")));
    std::vector<std::string> numbers;
    for (const auto& c : test::arr(printed.find("checks"))) numbers.push_back(test::str(c.find("check_number")));
    // Numbers count up from the first one in the order of the request: cy 1001, ann 1002, bob
    // 1003.
    EXPECT_EQ(numbers, (std::vector<std::string>{"1001", "1002", "1003"}));
    EXPECT_EQ(test::num(test::arr(printed.find("checks")).at(0).find("employee_id")), static_cast<double>(cy));
    auto pdf = util::base64_decode(test::str(printed.find("pdf")));
    ASSERT_TRUE(pdf);
    EXPECT_EQ(std::string(pdf->begin(), pdf->begin() + 5), "%PDF-");
    // The same numbers read in employee order: ann 1002, bob 1003, cy 1001. A batch numbered by
    // employee id would read "1001,1002,1003" here.
    EXPECT_EQ(paycheck_column(run, "check_number"), "1002,1003,1001");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM payroll_items WHERE check_printed_at IS NOT NULL AND pay_run_id = " +
                     std::to_string(run)),
              3);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM paycheck_copies"), 3);
    // The batch of three checks adds one notice for the run, not one per paycheck.
    EXPECT_EQ(run_notices(run), before + 1);

    // The stored copy answers; arrays and missing keys are refused.
    const std::string keys = R"({"pay_run_id":)" + std::to_string(run) + R"(,"employee_id":)" + std::to_string(ann) + "}";
    // Both values are present here, but by position; the command takes its keys by name.
    EXPECT_EQ(h.err(kPayrollReader, "render_paycheck_pdf", "[" + std::to_string(run) + "," + std::to_string(ann) + "]")
                  .code,
              "invalid_args");
    EXPECT_EQ(h.err(kPayrollReader, "render_paycheck_pdf", R"({"pay_run_id":1})").code, "invalid_args");
    const auto first = h.ok(kPayrollReader, "render_paycheck_pdf", keys);
    EXPECT_EQ(first, h.ok(kPayrollReader, "render_paycheck_pdf", keys));
    // Ann is in the draft run too, but no check was printed for her there, so the reply explains
    // that and doesn't render one.
    EXPECT_EQ(h.err(kPayrollReader, "render_paycheck_pdf",
                    R"({"pay_run_id":)" + std::to_string(draft) + R"(,"employee_id":)" + std::to_string(ann) + "}")
                  .message,
              "This paycheck hasn't been printed, so there's no check to show.");
    EXPECT_EQ(h.err(kPayrollReader, "render_pay_stub_pdf",
                    R"({"pay_run_id":)" + std::to_string(run) + R"(,"employee_id":999})")
                  .message,
              "No paycheck for that employee in this pay run");
    EXPECT_TRUE(h.ok(kPayrollReader, "render_pay_stub_pdf", keys).string_if());

    // A reissue under a new number, listed for the run.
    const auto reissued = h.ok(kPayrollWriter, "reissue_paycheck",
                               R"({"request":{"pay_run_id":)" + std::to_string(run) + R"(,"employee_id":)" +
                                   std::to_string(ann) + R"(,"new_check_number":"2001","date":"2026-03-20"}})");
    EXPECT_EQ(test::str(reissued.find("check_number")), "2001");
    const auto reissues = h.ok(kPayrollReader, "get_paycheck_reissues", R"({"pay_run_id":)" + std::to_string(run) + "}");
    ASSERT_EQ(reissues.size(), 1u);
    // 1002 is the number ann got in the batch above, so the reissue keeps the number it replaces.
    EXPECT_EQ(test::str(test::arr(&reissues).at(0).find("old_check_number")), "1002");
}

// Paychecks printed for a LAN client, and their stored copy shown again after
// the name changed, carry in the reply the letters no font of the host has;
// a Thai name carries none.
TEST_F(PaycheckDocumentHandlers, PrintsAndStoredCopiesNameTheLettersNoInstalledFontCanDraw) {
    // Which letters count as missing depends on the embedded faces, so a host without them skips
    // the test and doesn't fail it.
    if (!documents::pdf_faces_embedded()) GTEST_SKIP() << "Liberation Sans is not installed";
    const auto ann = hire("Acme \xEE\x80\x80", "Lee");
    const auto bob = hire("\xE0\xB8\x9A\xE0\xB8\xA3\xE0\xB8\xB4", "Stone");
    bank = payroll_bank();
    const auto run = processed_run("2026-03-13");
    // One employee per call, so each reply speaks for one name. The letter comes back alone,
    // without the rest of the name.
    EXPECT_EQ(h.reply(kPayrollWriter, "render_paychecks_pdf", print_args(run, {ann}, "1001", true)).missing_letters,
              "\xEE\x80\x80");
    EXPECT_EQ(h.reply(kPayrollWriter, "render_paychecks_pdf", print_args(run, {bob}, "1002", true)).missing_letters,
              "");
    // Changed after printing on purpose: a list worked out from the name as it is now would be
    // empty for ann.
    h.exec("UPDATE employees SET first_name = 'Ann' WHERE id = " + std::to_string(ann));
    // Returns the whole reply and not just the answer, because missing_letters is a field beside
    // the outcome.
    const auto copy = [&](std::int64_t employee) {
        return h.reply(kPayrollReader, "render_paycheck_pdf",
                       R"({"pay_run_id":)" + std::to_string(run) + R"(,"employee_id":)" + std::to_string(employee) + "}");
    };
    EXPECT_EQ(copy(ann).missing_letters, "\xEE\x80\x80");
    EXPECT_EQ(copy(bob).missing_letters, "");
}

// Shows that the row stays single when both calls find no copy, and that the caller who loses the
// race gets the stored bytes and not a rendering of its own.
TEST_F(PaycheckDocumentHandlers, TwoFirstCallsForACopyStoreOneAndAnswerTheSameBytes) {
    const auto ann = hire("Ann", "Lee");
    bank = payroll_bank();
    const auto run = processed_run("2026-03-13");
    h.ok(kPayrollWriter, "render_paychecks_pdf", print_args(run, {ann}, "501", false));
    // The paycheck keeps its number and print mark, so the next reading must render the copy and
    // store it.
    h.exec("DELETE FROM paycheck_copies");  // printed before copies were kept
    const std::string keys = R"({"pay_run_id":)" + std::to_string(run) + R"(,"employee_id":)" + std::to_string(ann) + "}";
    // Sized before the threads start: each writes its own element, so the vector never grows under
    // them and needs no lock.
    std::vector<json::Value> answers(2);
    std::vector<std::thread> threads;
    // The index is captured by value, since the loop moves on while the threads run.
    for (std::size_t i = 0; i < 2; ++i)
        threads.emplace_back([&, i] { answers[i] = h.ok(kPayrollReader, "render_paycheck_pdf", keys); });
    // The answers may be read only after both joins.
    for (auto& t : threads) t.join();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM paycheck_copies"), 1);
    // Comes before the comparison, since two empty answers would also be equal.
    ASSERT_TRUE(answers[0].string_if());
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ(answers[0], h.ok(kPayrollReader, "render_paycheck_pdf", keys));
}

}  // namespace
}  // namespace qv::boundary
