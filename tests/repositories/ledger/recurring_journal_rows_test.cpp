// The recurring journal entry template and rows, read from a real company file.
#include <gtest/gtest.h>

#include "app_error.hpp"
#include "repositories/ledger/recurring_journal_rows.hpp"
#include "support/company_file.hpp"

namespace qv::repo {
namespace {

using models::RecurringFrequency;

// The decoder accepts an object with "lines", the same wrapped as a one-element array, and a bare
// array of lines. A line may itself be an object or an array of exactly 11 values.
TEST(JournalTemplate, ShapesThatReadAndShapesThatDoNot) {
    struct Case {
        const char* text;
        int lines;  // -1: unreadable
    };
    // Unknown keys are skipped, but a known key given twice is refused, so no value silently wins.
    // A missing amount is allowed while an explicit null is not. Numbers are strict too: 5.0 is
    // not an integer for line_order, and 2147483648 is one more than a 32-bit int holds. An empty
    // array is a bare list of no lines, whereas two empty arrays inside one fit none of the
    // shapes.
    const Case cases[] = {
        {R"({"lines":[]})", 0},
        {R"( {"lines":[{"account_id":3}]} )", 1},
        {R"({"other":{"x":[1,null]},"lines":[{"account_id":3,"extra":true}],"more":null})", 1},
        {R"([[{"account_id":3},{"account_id":4}]])", 2},          // the one-element array form
        {R"([{"account_id":3},{"account_id":4}])", 2},            // a bare array of lines
        {R"({"lines":[[null,null,3,null,1.5,0,0,null,null,null,null]]})", 1},  // a line as its 11 values
        {"[]", 0},
        {"not json", -1},
        {"", -1},
        {R"({"lines":[{"description":"no account"}]})", -1},
        {R"({"lines":[{"account_id":"3"}]})", -1},
        {R"({"lines":[{"account_id":3,"line_order":5.0}]})", -1},
        {R"({"lines":[{"account_id":3,"line_order":2147483648}]})", -1},
        {R"({"lines":[{"account_id":3,"debit_amount":null}]})", -1},
        {R"({"lines":[{"account_id":3,"account_id":4}]})", -1},   // a key given twice
        {R"({"lines":[],"lines":[]})", -1},
        {R"({"lines":null})", -1},
        {R"({"other":1})", -1},
        {R"({"lines":[]} x)", -1},
        {R"([[],[]])", -1},
        {R"({"lines":[[null,null,3,null,1.5,0,0,null,null,null]]})", -1},  // 10 values
    };
    for (const Case& c : cases) {
        auto lines = decode_journal_template(c.text);
        // A refusal must carry a reason, since an empty error text would tell the user nothing.
        // The inner check keeps error() from being called on a result that holds a value.
        if (c.lines < 0) {
            EXPECT_FALSE(lines.has_value()) << c.text;
            if (!lines) {
                EXPECT_FALSE(lines.error().empty());
            }
        } else {
            ASSERT_TRUE(lines.has_value()) << c.text << ": " << lines.error();
            EXPECT_EQ(static_cast<int>(lines->size()), c.lines) << c.text;
        }
    }
}

// Stored templates are compared as exact text, so renaming or reordering a key, or leaving out a
// null, changes the stored format and fails here.
TEST(JournalTemplate, StoredTextKeepsItsShapeAndReadsBack) {
    models::JournalEntryLine a;
    a.account_id = 12;
    // 10.125 is exact in binary, so it is a true half cent: 1012.5 cents rounds away from zero to
    // 1013 and is written as 10.13.
    a.debit_amount = 10.125;
    a.description = "Rent \"May\"";
    a.class_id = 3;
    models::JournalEntryLine b;
    b.account_id = 14;
    b.credit_amount = 10.125;
    b.line_order = 1;
    // Amounts are kept in cents (the schedule's store rounds its lines first).
    const std::string text = journal_template_text({a, b});
    // The keys stand in the same order as the 11 values of the array form, with account_id third,
    // debit_amount fifth and line_order seventh. The two forms need to stay in step when a field
    // is added.
    EXPECT_EQ(text,
              R"({"lines":[{"id":null,"journal_entry_id":null,"account_id":12,"description":"Rent \"May\"",)"
              R"("debit_amount":10.13,"credit_amount":0.0,"line_order":0,"class_id":3,"location_id":null,)"
              R"("account_number":null,"account_name":null},{"id":null,"journal_entry_id":null,"account_id":14,)"
              R"("description":null,"debit_amount":0.0,"credit_amount":10.13,"line_order":1,"class_id":null,)"
              R"("location_id":null,"account_number":null,"account_name":null}]})");
    auto back = decode_journal_template(text);
    ASSERT_TRUE(back.has_value()) << back.error();
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[0].description, "Rent \"May\"");
    EXPECT_EQ((*back)[0].class_id, 3);
    EXPECT_EQ((*back)[1].line_order, 1);
    // Writing the decoded lines again must give the same text. The amounts are already whole
    // cents, so saving a schedule repeatedly does not make them drift.
    EXPECT_EQ(journal_template_text(*back), text);

    // Only account_id is required. Amounts and order left out become zero, and the optional links
    // stay empty.
    auto defaults = decode_journal_template(R"({"lines":[{"account_id":5}]})");
    ASSERT_TRUE(defaults.has_value());
    EXPECT_EQ((*defaults)[0].debit_amount, 0.0);
    EXPECT_EQ((*defaults)[0].credit_amount, 0.0);
    EXPECT_EQ((*defaults)[0].line_order, 0);
    EXPECT_FALSE((*defaults)[0].class_id.has_value());
}

// The values are pasted into the statement as SQL, so they need their own parentheses and quotes,
// and several rows may be passed at once. They must follow the column order given here. created_at
// is not among them and is left to the table.
void insert(test::CompanyFile& file, const std::string& values) {
    file.exec("INSERT INTO recurring_journal_entries (id, name, frequency, interval_count, next_run_date, end_date, "
              "last_run_date, memo, is_adjusting, template_data, is_active) VALUES " + values);
}

// The four rows cover a full record, an unreadable template, a retired schedule with credits only,
// and a template that is valid but empty.
TEST(RecurringJournalRows, RowsReadWithTheirTemplateTotalAndFrequency) {
    test::CompanyFile file;
    insert(file,
           R"sql((1, 'Rent', 'quarterly', 2, '2026-03-01', '2026-12-31', '2025-12-01', 'Monthly rent', 2,
                 '{"lines":[{"account_id":1,"debit_amount":10.125},{"account_id":2,"debit_amount":20},{"account_id":3,"credit_amount":30.125}]}', 1),
                (2, 'Broken', 'Monthly', 1, '2026-01-01', NULL, NULL, NULL, 0, 'not json', 1),
                (3, 'Credits', 'daily', 1, '2026-01-01', NULL, NULL, NULL, 0,
                 '{"lines":[{"account_id":3,"credit_amount":30}]}', 0),
                (4, 'Empty', 'weekly ', 1, '2026-02-01', NULL, NULL, NULL, 0, '{"lines":[]}', 1))sql");
    auto list = list_recurring_journal_entries(file.conn());
    ASSERT_TRUE(list.has_value()) << format_app_error(list.error());
    ASSERT_EQ(list->size(), 4u);
    // Active first, then next_run_date, then name; retired last.
    EXPECT_EQ((*list)[0].name, "Broken");
    EXPECT_EQ((*list)[1].name, "Empty");
    EXPECT_EQ((*list)[2].name, "Rent");
    // Credits is due on 2026-01-01, before Empty and Rent, yet comes last because it is inactive;
    // the active flag outranks the date.
    EXPECT_EQ((*list)[3].name, "Credits");

    const auto& rent = (*list)[2];
    EXPECT_EQ(rent.id, 1);
    EXPECT_EQ(rent.frequency, RecurringFrequency::Quarterly);
    EXPECT_EQ(rent.interval_count, 2);
    EXPECT_EQ(rent.end_date, "2026-12-31");
    EXPECT_EQ(rent.last_run_date, "2025-12-01");
    EXPECT_EQ(rent.memo, "Monthly rent");
    EXPECT_TRUE(rent.is_adjusting);  // 2 is true: any non-zero value
    EXPECT_TRUE(rent.is_active);
    EXPECT_EQ(rent.lines.size(), 3u);
    // The debits are summed before rounding: 10.125 + 20 = 30.125, which becomes 30.13. The
    // matching credit of 30.125 is not added, or the total would be doubled.
    EXPECT_EQ(rent.total, 30.13);  // 30.125 rounded half away from zero
    EXPECT_FALSE(rent.template_error.has_value());
    EXPECT_TRUE(rent.created_at.has_value());

    // Unreadable template text does not fail the list. The row stays visible with no lines and a
    // total of 0, and template_error is what tells it apart from the Empty row below, whose lines
    // and total look the same.
    const auto& broken = (*list)[0];
    EXPECT_TRUE(broken.lines.empty());
    EXPECT_EQ(broken.total, 0.0);
    ASSERT_TRUE(broken.template_error.has_value());  // unreadable, not "no lines"
    EXPECT_EQ(broken.frequency, RecurringFrequency::Monthly);

    const auto& empty = (*list)[1];
    EXPECT_TRUE(empty.lines.empty());
    EXPECT_FALSE(empty.template_error.has_value());
    // Frequency text must match exactly. Unrecognised text falls back to Monthly without an error,
    // so a trailing space is enough to change the schedule.
    EXPECT_EQ(empty.frequency, RecurringFrequency::Monthly);  // "weekly " is not "weekly"

    EXPECT_EQ((*list)[3].total, 0.0);  // credits never count
    EXPECT_FALSE((*list)[3].is_active);
}

// A wrong column type fails the read, unlike template text that does not parse, which is only
// noted on the row.
TEST(RecurringJournalRows, ColumnFailuresFailTheRowAndMissingIsNotFound) {
    struct Case {
        const char* update;
        const char* message;
    };
    // 3000000000 exceeds the 32-bit maximum of 2147483647 and is refused rather than cut down. A
    // blob template is refused for its storage type, whatever its bytes hold, before the text is
    // decoded. The last case damages two columns at once to fix the order in which they are read.
    const Case cases[] = {
        {"UPDATE recurring_journal_entries SET is_active = 'yes'",
         "Database error: Invalid column type Text at index: 10, name: is_active"},
        {"UPDATE recurring_journal_entries SET interval_count = 3000000000",
         "Database error: Integer 3000000000 out of range at index 3"},
        {"UPDATE recurring_journal_entries SET template_data = x'7b7d'",
         "Database error: Invalid column type Blob at index: 9, name: template_data"},
        // The template is read first: its failure wins over a later column's.
        {"UPDATE recurring_journal_entries SET template_data = x'00', is_active = 'yes'",
         "Database error: Invalid column type Blob at index: 9, name: template_data"},
    };
    // The updates have no WHERE because each file holds a single row. List and single load must
    // report the same message, so both have to read the columns in the same positions and order.
    for (const Case& c : cases) {
        test::CompanyFile file;
        insert(file, R"sql((5, 'Fees', 'monthly', 1, '2026-01-01', NULL, NULL, NULL, 0, '{"lines":[]}', 1))sql");
        file.exec(c.update);
        auto list = list_recurring_journal_entries(file.conn());
        ASSERT_FALSE(list.has_value()) << c.update;
        EXPECT_EQ(format_app_error(list.error()), c.message);
        auto one = load_recurring_journal_entry(file.conn(), 5);
        ASSERT_FALSE(one.has_value());
        EXPECT_EQ(format_app_error(one.error()), c.message);
    }

    test::CompanyFile file;
    insert(file, R"sql((5, 'Fees', 'yearly', 1, '2026-01-01', NULL, NULL, NULL, 0, '{"lines":[]}', 1))sql");
    auto fees = load_recurring_journal_entry(file.conn(), 5);
    ASSERT_TRUE(fees.has_value());
    EXPECT_EQ(fees->frequency, RecurringFrequency::Yearly);
    // Here a missing id is a NotFound error, unlike find_journal_entry, which returns a successful
    // empty result.
    auto missing = load_recurring_journal_entry(file.conn(), 6);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Recurring entry 6 not found");

    // Id 5 exists in the intact file, so the damage must be reported as such and not be mistaken
    // for a missing entry.
    auto damaged = file.damaged_copy();
    auto broken = load_recurring_journal_entry(*damaged, 5);
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().kind(), AppError::Kind::DamagedFile);
}

}  // namespace
}  // namespace qv::repo
