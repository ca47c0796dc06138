// The host's tax commands: the default return without arguments, storing a
// line, the summary's argument record, and the access each one needs.
#include <gtest/gtest.h>

#include <string>

#include "support/remote_harness.hpp"

namespace qv::test {
namespace {

using boundary::Area;
using boundary::area_bit;

// Walks one partnership's return from its empty form to a summary with a figure in it, using a
// user who may only read books and one who may also change them. The steps build on each other:
// the rent account is mapped to a line, then an entry is posted to that account, and the summary
// must carry its amount to the mapped line.
TEST(TaxHandlers, FormsLinesAndSummaryOverTheHost) {
    RemoteHarness h;
    const auto books = RemoteHarness::user(area_bit(Area::Books), area_bit(Area::Books));
    const auto reader = RemoteHarness::user(area_bit(Area::Books), boundary::kNoAreas);
    // The entity type decides the default return, so this must come before the first get_tax_form.
    h.exec("UPDATE company_settings SET entity_type = 'partnership'");

    // Null arguments, an empty object and a null form all mean that no form was chosen.
    for (const char* args : {"null", "{}", R"({"form":null})"}) {
        const json::Value form = h.ok(reader, "get_tax_form", args);
        EXPECT_EQ(*form.find("form")->string_if(), "1065") << args;
        EXPECT_EQ(form.find("lines")->size(), 17u);
    }
    EXPECT_EQ(h.err(reader, "get_tax_form", R"({"form":"SCHEDULE_C"})").code, "validation");

    EXPECT_GT(h.ok(reader, "get_tax_line_mappings", R"({"form":"1065"})").size(), 0u);
    // Reading the mappings was allowed just above; storing one takes the right to change books.
    EXPECT_EQ(h.err(reader, "set_account_tax_line", R"({"account_id":1,"form":"1065","line":"13"})").code,
              "not_permitted");
    std::string id;
    {
        // The block ends the lock on the connection before the next command is sent.
        auto g = db::lock_connection(h.db());
        const auto rent_id = g->query_row("SELECT id FROM accounts WHERE account_number = '6200'",
                                          [](db::Stmt& s) { return s.get_int64(0); });
        ASSERT_TRUE(rent_id);
        id = std::to_string(*rent_id);
    }
    // The spaces around 13 are deliberate: the line is accepted and the summary later reports it
    // as plain "13".
    EXPECT_TRUE(h.ok(books, "set_account_tax_line", R"({"account_id":)" + id + R"(,"form":"1065","line":" 13 "})")
                    .is_null());
    EXPECT_EQ(h.err(books, "set_account_tax_line", R"({"account_id":)" + id + R"(,"form":"1065","line":"99"})").message,
              "99 isn't a line of this return");
    EXPECT_EQ(h.err(books, "set_account_tax_line", R"({"form":"1065"})").code, "invalid_args");
    const json::Value accepted = h.ok(books, "accept_tax_line_suggestions", R"({"form":"1065"})");
    EXPECT_NE(accepted.unsigned_if(), nullptr);
    // The first call has already taken the suggestions, so a repeat finds nothing left to store.
    EXPECT_EQ(*h.ok(books, "accept_tax_line_suggestions", R"({"form":"1065"})").unsigned_if(), 0u);

    // The first line finds its entry through last_insert_rowid(), the second through MAX(id),
    // which adding a line doesn't move.
    h.exec("INSERT INTO journal_entries (entry_number, entry_date, is_posted) VALUES ('R-1', '2025-05-01', 1);"
           "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, line_order) "
           "VALUES (last_insert_rowid(), " + id + ", 300, 0, 0), ((SELECT MAX(id) FROM journal_entries), "
           "(SELECT id FROM accounts WHERE account_number = '1010'), 0, 300, 1)");
    const json::Value summary =
        h.ok(reader, "get_tax_summary", R"({"form":"1065","start_date":"2025-01-01","end_date":"2025-12-31"})");
    EXPECT_EQ(*summary.find("basis")->string_if(), "accrual");
    // The entry has two legs, but just the rent leg shows up; the cash leg adds no line.
    ASSERT_EQ(summary.find("lines")->size(), 1u);
    EXPECT_EQ(*(*summary.find("lines")->array_if())[0].find("code")->string_if(), "13");
    EXPECT_EQ(*summary.find("total_deductions")->double_if(), 300.0);
    EXPECT_EQ(h.err(reader, "get_tax_summary", R"({"form":"1065","start_date":"2025-01-01"})").code, "invalid_args");
}

}  // namespace
}  // namespace qv::test
