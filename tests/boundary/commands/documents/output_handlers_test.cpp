// The printed-document handlers through the remote frame: the argument forms
// of a single check, the register-check batch as one unit, the check
// settings, and the statements' base64 documents.
#include <gtest/gtest.h>

#include <string>

#include "models/banking/bank_register.hpp"
#include "services/banking/register_entries.hpp"
#include "services/documents/pdf_faces.hpp"
#include "support/remote_harness.hpp"
#include "util/base64.hpp"

namespace qv {
namespace {

using boundary::kAllAreas;
using test::RemoteHarness;

// Runs a query that yields one integer and returns its first column. A query that gives no value
// comes back as -1, which no COUNT can produce, so a broken statement fails the comparison instead
// of passing as zero rows. The connection lock ends with the function, so callers can send the
// next request at once.
std::int64_t output_count(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto n = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
    return n ? *n : -1;
}

// A value that is not a JSON string gives a null pointer and so false, without a crash. Searching
// backwards from position 0 makes this a prefix test. Seven base64 characters carry 42 bits: the
// 40 bits of the five signature bytes and the top two bits of the next byte, which are 00 when a
// version digit follows.
bool is_pdf_text(const json::Value& v) {
    const auto* s = v.string_if();
    return s && s->rfind("JVBERi0", 0) == 0;  // "%PDF-" in base64
}

// A bank account on 1010 and one check of 42.50 to print; (account, entry).
std::pair<std::int64_t, std::int64_t> queued_register_check(RemoteHarness& h) {
    // Accounts 1010 and 6200 are not created here, so the harness's company has to hold them
    // already. If a lookup gives no value, -1 goes into the new row as the account id.
    const auto ledger = output_count(h, "SELECT id FROM accounts WHERE account_number = '1010'");
    h.exec("INSERT INTO bank_accounts (name, account_type, ledger_account_id, current_balance) VALUES ('Operating', "
           "'checking', " + std::to_string(ledger) + ", 0)");
    const auto bank = output_count(h, "SELECT MAX(id) FROM bank_accounts");
    models::BankRegisterEntry e;
    e.bank_account_id = bank;
    e.entry_type = "check";
    e.date = "2026-03-05";
    e.amount = 42.5;
    e.category_account_id = output_count(h, "SELECT id FROM accounts WHERE account_number = '6200'");
    e.payee = "Dana Lopez";
    // This flag puts the entry among the checks waiting to be printed. No check number is set, so
    // the batch under test has to give it one.
    e.to_print = true;
    auto id = banking::create_register_entry(h.db(), e);
    EXPECT_TRUE(id) << (id ? "" : format_app_error(id.error()));
    // A failed creation is reported with EXPECT, because gtest's ASSERT macros cannot be used in a
    // function that returns a value. The caller then goes on with entry id 0.
    return {bank, id ? *id : 0};
}

TEST(OutputHandlers, SingleCheckArgumentsByObjectAndByArray) {
    RemoteHarness h;
    const auto clerk = RemoteHarness::user(kAllAreas, kAllAreas, false, "Pat", 4);
    struct Case {
        std::string args;
        bool ok;
    };
    // The array form is read by position: payee, address, amount, date, then two values that may
    // be left out. Three values are therefore too few and seven too many, while null is accepted
    // in the address position. The object form refuses `memo` when it is null.
    const Case cases[] = {
        {R"({"payee":"Dana","amount":12.5,"date":"2026-03-05"})", true},
        {R"(["Dana",null,12.5,"2026-03-05"])", true},
        {R"(["Dana","1 Main St",12.5,"2026-03-05","rent"])", true},
        {R"(["Dana",null,12.5,"2026-03-05","rent","1001"])", true},
        {R"(["Dana",null,12.5])", false},
        {R"(["Dana",null,12.5,"2026-03-05","rent","1001",1])", false},
        {R"({"payee":"Dana","amount":12.5,"date":"2026-03-05","memo":null})", false},
    };
    for (const auto& c : cases) {
        auto r = h.reply(clerk, "render_check_pdf", c.args);
        if (c.ok) {
            // This must stop the test on failure, since std::get on the other alternative would
            // throw.
            ASSERT_TRUE(std::holds_alternative<json::Value>(r.outcome)) << c.args;
            EXPECT_TRUE(is_pdf_text(std::get<json::Value>(r.outcome))) << c.args;
        } else {
            ASSERT_TRUE(std::holds_alternative<boundary::BoundaryError>(r.outcome)) << c.args;
            EXPECT_EQ(std::get<boundary::BoundaryError>(r.outcome).code, "invalid_args") << c.args;
        }
    }
    // An amount of 0 is well formed, so this refusal comes from the check's own rules, with a
    // sentence meant for the user, and not from reading the arguments.
    EXPECT_EQ(h.err(clerk, "render_check_pdf", R"({"payee":"Dana","amount":0,"date":"2026-03-05"})").message,
              "The check amount must be more than zero and less than one trillion dollars.");
    EXPECT_TRUE(is_pdf_text(h.ok(clerk, "render_check_alignment_test_pdf", "[1]")));
}

TEST(OutputHandlers, RegisterChecksAreNumberedMarkedAndLaidOutAsOneUnit) {
    RemoteHarness h;
    const auto clerk = RemoteHarness::user(kAllAreas, kAllAreas, false, "Pat", 4);
    const auto [bank, entry] = queued_register_check(h);
    // The first number travels as text so that its leading zero survives. The key `record_printed`
    // is left out here, and the loop below shows that a request without it records the checks.
    const std::string request = R"({"request":{"bank_account_id":)" + std::to_string(bank) +
                                R"(,"journal_entry_ids":[)" + std::to_string(entry) + R"(],"first_number":"0998"}})";
    // The two queries watch separate marks on the same entry: whether it still waits for printing,
    // and whether it has a number. An entry can only count as untouched when the first gives 1 and
    // the second 0. NULL and an empty text both count as no number.
    const auto waiting = "SELECT COUNT(*) FROM bank_register_details WHERE journal_entry_id = " + std::to_string(entry) +
                         " AND to_print = 1 AND printed_at IS NULL";
    const auto numbered = "SELECT COUNT(*) FROM bank_register_details WHERE journal_entry_id = " + std::to_string(entry) +
                          " AND COALESCE(check_number, '') <> ''";

    // The layout fails (the company's settings cannot be read) after the
    // numbering and the marks were written: all of it is undone.
    h.exec("ALTER TABLE company_settings RENAME TO company_settings_away");
    const auto failed = h.err(clerk, "render_register_checks_pdf", request);
    EXPECT_EQ(failed.code, "internal") << failed.message;
    // The table has to be back under its own name before the later renders, which need the
    // company's settings to lay out a check.
    h.exec("ALTER TABLE company_settings_away RENAME TO company_settings");
    EXPECT_EQ(output_count(h, waiting), 1);
    EXPECT_EQ(output_count(h, numbered), 0);

    // For a printer (record_printed false): laid out with the number it will
    // have, and nothing kept until a second call records it.
    const std::string open_request = request.substr(0, request.size() - 1);
    // The character cut off above is the outer closing brace, so the added key lands beside
    // `request` and not inside it. The text "no" is refused instead of being read as either true
    // or false.
    EXPECT_EQ(h.err(clerk, "render_register_checks_pdf", open_request + R"(,"record_printed":"no"})").code,
              "invalid_args");
    // The order matters. The pass with false leaves the entry waiting and without a number, so the
    // second pass can still print it as 0998. Recording first would leave nothing for the other
    // pass to print.
    for (const bool record : {false, true}) {
        const auto done = h.ok(clerk, "render_register_checks_pdf",
                               record ? request : open_request + R"(,"record_printed":false})");
        EXPECT_TRUE(is_pdf_text(*done.find("pdf")));
        EXPECT_EQ(json::write(*done.find("printed")),
                  R"([{"check_number":"0998","journal_entry_id":)" + std::to_string(entry) + "}]");
        // After the pass with false the counts are 1 waiting and 0 numbered; after the recording
        // pass they are 0 and 1.
        EXPECT_EQ(output_count(h, waiting), record ? 0 : 1);
        EXPECT_EQ(output_count(h, numbered), record ? 1 : 0);
    }
    // The recorded 0998 is what moves the sequence on. The answer is a JSON string, hence the
    // inner quotes, and keeps its width of four digits: 0999, not 999.
    EXPECT_EQ(json::write(h.ok(clerk, "get_next_check_number", R"({"bank_account_id":)" + std::to_string(bank) + "}")),
              "\"0999\"");
    EXPECT_EQ(h.err(clerk, "get_next_check_number", R"({"bank_account_id":"x"})").code, "invalid_args");
}

TEST(OutputHandlers, AlignmentAndStatementDocuments) {
    RemoteHarness h;
    const auto clerk = RemoteHarness::user(kAllAreas, kAllAreas, false, "Pat", 4);
    // A company that has saved nothing gets zero offsets and no labels. The comparison is on the
    // written text, so it also fixes the key order and the fraction in 0.0.
    EXPECT_EQ(json::write(h.ok(clerk, "get_check_alignment")),
              R"({"offset_down":0.0,"offset_right":0.0,"print_labels":false})");
    const auto saved =
        h.ok(clerk, "save_check_alignment", R"({"alignment":{"offset_right":0.25,"offset_down":-0.5,"print_labels":true}})");
    EXPECT_EQ(json::write(saved), R"({"offset_down":-0.5,"offset_right":0.25,"print_labels":true})");
    // An offset of 9 can be read as a number but lies outside the accepted range, so the code is
    // `validation` and not `invalid_args`.
    EXPECT_EQ(h.err(clerk, "save_check_alignment", R"({"alignment":{"offset_right":9,"offset_down":0}})").code,
              "validation");
    // The first argument of `user` holds the areas that may be viewed, the second those that may
    // be changed. Both offsets are acceptable here, so the refusal comes from the missing right to
    // change.
    EXPECT_EQ(h.err(RemoteHarness::user(kAllAreas, 0), "save_check_alignment",
                    R"({"alignment":{"offset_right":0,"offset_down":0}})")
                  .message,
              "You can look at banking, but not change it.");

    h.exec("INSERT INTO customers (company_name) VALUES ('Acme')");
    const auto customer = std::to_string(output_count(h, "SELECT MAX(id) FROM customers"));
    EXPECT_TRUE(is_pdf_text(h.ok(clerk, "render_customer_statement_pdf",
                                 R"({"customer_id":)" + customer + R"(,"start_date":"2026-01-01","end_date":"2026-03-31"})")));
    // In the array form the first position is itself a list of customer ids, which explains the
    // double bracket.
    EXPECT_TRUE(is_pdf_text(h.ok(clerk, "render_customer_statements_pdf",
                                 "[[" + customer + R"(],"2026-01-01","2026-03-31"])")));
    // A period without gifts is an error with its own sentence, not an empty document, and the
    // dates in it are written out for the reader.
    EXPECT_EQ(h.err(clerk, "render_giving_batch_pdf", R"({"start_date":"2026-01-01","end_date":"2026-03-31"})").message,
              "Nobody gave between Jan 1, 2026 and Mar 31, 2026.");
    EXPECT_EQ(h.err(clerk, "render_credit_memo_pdf", R"({"credit_id":999})").code, "not_found");
    EXPECT_EQ(h.err(clerk, "render_deposit_slip_pdf", R"({"id":999})").code, "not_found");
    // Unlike the giving batch, an empty list of checks still answers with a document.
    EXPECT_TRUE(is_pdf_text(h.ok(clerk, "render_vendor_checks_pdf", R"({"ids":[]})")));
}

// A document rendered for a LAN client carries in its reply the letters no
// font of the host can draw, as the desktop's answer does: a private-use
// letter is named, a Thai name (an installed font has it) names nothing, and
// a reply without a document names nothing.
TEST(OutputHandlers, RepliesNameTheLettersNoInstalledFontCanDraw) {
    // The expected letters depend on the fonts of the machine running the test, so without the
    // embedded faces the test is skipped, not failed.
    if (!documents::pdf_faces_embedded()) GTEST_SKIP() << "Liberation Sans is not installed";
    RemoteHarness h;
    const auto clerk = RemoteHarness::user(kAllAreas, kAllAreas, false, "Pat", 4);
    const auto [bank, entry] = queued_register_check(h);
    h.exec("INSERT INTO customers (company_name) VALUES ('Acme')");
    const auto customer = std::to_string(output_count(h, "SELECT MAX(id) FROM customers"));
    // The host form of the byte-returning generate_estimate_pdf.
    h.exec("INSERT INTO estimates (estimate_number, customer_id, estimate_date, expiry_date, status, total) VALUES "
           "('EST-9', " + customer + ", '2026-03-01', '2999-01-01', 'draft', 80)");
    const auto estimate = std::to_string(output_count(h, "SELECT MAX(id) FROM estimates"));
    struct Case {
        const char* name;
        std::string missing;
    };
    for (const auto& c : {Case{"Acme \xEE\x80\x80 Ltd", "\xEE\x80\x80"}, Case{"\xE0\xB8\x9A\xE0\xB8\xA3\xE0\xB8\xB4 Siam", ""}}) {
        // The same name is needed in two spellings: as a JSON string for request arguments and in
        // single quotes for the SQL statements.
        const std::string name = json::write(json::Value(std::string(c.name)));
        const std::string text = "'" + std::string(c.name) + "'";  // the names hold no quote
        h.exec("UPDATE company_settings SET company_name = " + text + " WHERE id = 1");
        // The first pass records the entry as printed under 0998. Clearing the number and the
        // printed time puts it back in the queue, so the second pass can print it under the same
        // number.
        h.exec("UPDATE bank_register_details SET payee = " + text + ", to_print = 1, printed_at = NULL, "
               "check_number = NULL WHERE journal_entry_id = " + std::to_string(entry));
        h.exec("UPDATE customers SET company_name = " + text + " WHERE id = " + customer);
        // The alignment test gets no name in its arguments but must report the letter all the
        // same. It can only come from stored data, which is why the name is also written to the
        // company settings above.
        const std::pair<const char*, std::string> renders[] = {
            {"render_check_pdf", R"({"payee":)" + name + R"(,"amount":12.5,"date":"2026-03-05"})"},
            {"render_check_alignment_test_pdf", "null"},
            {"render_register_checks_pdf", R"({"request":{"bank_account_id":)" + std::to_string(bank) +
                                               R"(,"journal_entry_ids":[)" + std::to_string(entry) +
                                               R"(],"first_number":"0998"}})"},
            {"render_customer_statement_pdf",
             R"({"customer_id":)" + customer + R"(,"start_date":"2026-01-01","end_date":"2026-03-31"})"},
            {"render_estimate_pdf", R"({"estimate_id":)" + estimate + "}"},
        };
        for (const auto& [command, args] : renders) {
            const auto reply = h.reply(clerk, command, args);
            ASSERT_TRUE(std::holds_alternative<json::Value>(reply.outcome)) << command << " " << c.name;
            // The letters are compared in a field of the reply that stands beside the outcome, so
            // the document value itself keeps its plain base64 form.
            EXPECT_EQ(reply.missing_letters, c.missing) << command << " " << c.name;
        }
        // Asked after the renders on the same harness, this would show letters left over from an
        // earlier reply.
        EXPECT_EQ(h.reply(clerk, "get_check_alignment").missing_letters, "");
    }
}

TEST(OutputHandlers, FormCopiesOfTheYearNeedPurchasingAndARecipient) {
    RemoteHarness h;
    // This clerk may view everything and change nothing, yet the request gets as far as looking
    // for recipients. Rendering the forms therefore needs the right to view purchasing, not to
    // change it; the last check, with no areas at all, is stopped earlier.
    const auto clerk = RemoteHarness::user(kAllAreas, 0, false, "Pat", 4);
    const auto err = h.err(clerk, "render_1099nec_pdf", R"({"year":2026})");
    EXPECT_EQ(err.code, "not_found");
    EXPECT_EQ(err.message, "No 1099-NEC recipients for 2026");
    EXPECT_EQ(h.err(clerk, "render_1099nec_pdf", R"({})").code, "invalid_args");
    EXPECT_EQ(h.err(RemoteHarness::user(0, 0, false, "Lee", 5), "render_1099nec_pdf", R"({"year":2026})").message,
              "You don't have access to purchasing.");
}

}  // namespace
}  // namespace qv
