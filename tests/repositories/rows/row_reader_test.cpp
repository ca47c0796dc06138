// Column conversions, their failure texts, name lookup and the collect patterns,
// over values that SQLite itself produces.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/recurrence.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/rows/shared_readers.hpp"
#include "support/temp_dir.hpp"

namespace qv::rows {
namespace {

// Gives each test its own database file. conn_ is declared after dir_, so it is destroyed first
// and the connection is gone before the directory object that holds its file.
class RowReading : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test goes on to dereference
    // an empty conn_.
    void SetUp() override {
        auto c = db::open_configured_connection((dir_ / "rows.db").string());
        ASSERT_TRUE(c.has_value()) << c.error().message;
        conn_ = std::move(*c);
    }

    // Runs `select` (one row) and hands the row to `read`.
    template <class F>
    auto one(const std::string& select, F read) {
        // The row goes through a generic lambda so that read may return any DbResult type, which
        // then becomes the type of the result.
        auto r = conn_->query_row(select, [&](db::Stmt& st) { return read(st); });
        // An error raised by read is let through for the test to inspect. An empty result is not:
        // the callback would not have run, and the expectations inside it would pass unchecked.
        EXPECT_TRUE(r.has_value() || r.error().message != "Query returned no rows");
        return r;
    }

    // Gives the failure text of a read. A read that succeeds gives "(no error)", so it shows up as
    // a text mismatch in the caller instead of an error() call on a result that holds a value.
    std::string error_of(const std::string& select, std::function<DbResult<int>(db::Stmt&)> read) {
        auto r = conn_->query_row(select, read);
        return r ? std::string("(no error)") : r.error().message;
    }

    test::TempDir dir_;
    std::unique_ptr<db::Connection> conn_;
};

// Wraps a reader of any value type as a function returning DbResult<int>, so that text, real, flag
// and optional readers fit in one case table. The value read is dropped: 0 means success, and a
// failure passes its error on unchanged.
template <class T>
std::function<DbResult<int>(db::Stmt&)> fails_with(DbResult<T> (*read)(const db::Stmt&, Column), Column c) {
    // Both captures are copies, because the parameters are gone by the time the table calls the
    // function.
    return [read, c](db::Stmt& st) -> DbResult<int> {
        auto v = read(st, c);
        if (!v) return std::unexpected(v.error());
        return 0;
    };
}

TEST_F(RowReading, WrongStorageClassFailsWithTypeIndexAndName) {
    struct Case {
        const char* select;
        std::function<DbResult<int>(db::Stmt&)> read;
        const char* message;
    };
    // The storage class must match: 5.0 is refused as an integer and '12' is not parsed.
    // 2147483648 is one past the 32-bit maximum. A result column without an alias is reported by
    // its expression, as SUM(1) is. For bad UTF-8 the index is where the broken sequence starts:
    // in 41 FF 42 the first byte is a valid A, so it is 1. A lone C3 ends too early and is
    // incomplete, while E2 82 followed by z is an invalid sequence of 2 bytes.
    const Case cases[] = {
        {"SELECT 1 AS a, NULL AS b", fails_with(&read_text, 1), "Invalid column type Null at index: 1, name: b"},
        {"SELECT NULL AS v", fails_with(&read_integer, 0), "Invalid column type Null at index: 0, name: v"},
        {"SELECT NULL AS v", fails_with(&read_real, 0), "Invalid column type Null at index: 0, name: v"},
        {"SELECT NULL AS v", fails_with(&read_int32, 0), "Invalid column type Null at index: 0, name: v"},
        {"SELECT NULL AS v", fails_with(&read_nonzero_flag, 0), "Invalid column type Null at index: 0, name: v"},
        {"SELECT NULL AS v", fails_with(&read_int32_is_one, 0), "Invalid column type Null at index: 0, name: v"},
        {"SELECT 5.0 AS v", fails_with(&read_integer, 0), "Invalid column type Real at index: 0, name: v"},
        {"SELECT '12' AS v", fails_with(&read_integer, 0), "Invalid column type Text at index: 0, name: v"},
        {"SELECT 12 AS v", fails_with(&read_text, 0), "Invalid column type Integer at index: 0, name: v"},
        {"SELECT x'00' AS v", fails_with(&read_real, 0), "Invalid column type Blob at index: 0, name: v"},
        {"SELECT 1.5 AS v", fails_with(&read_opt_integer, 0), "Invalid column type Real at index: 0, name: v"},
        {"SELECT 'x' AS v", fails_with(&read_opt_nonzero_flag, 0), "Invalid column type Text at index: 0, name: v"},
        {"SELECT SUM(1)", fails_with(&read_text, 0), "Invalid column type Integer at index: 0, name: SUM(1)"},
        {"SELECT 2147483648", fails_with(&read_int32, 0), "Integer 2147483648 out of range at index 0"},
        {"SELECT 1, -2147483649", fails_with(&read_opt_int32, 1), "Integer -2147483649 out of range at index 1"},
        {"SELECT 1, 3000000000", fails_with(&read_int32_is_one, 1), "Integer 3000000000 out of range at index 1"},
        {"SELECT 1, 2", fails_with(&read_integer, 2), "Invalid column index: 2"},
        {"SELECT 1", fails_with(&read_opt_text, 5), "Invalid column index: 5"},
        {"SELECT CAST(x'C3' AS TEXT) AS v", fails_with(&read_text, 0),
         "Conversion error from type Text at index: 0, incomplete utf-8 byte sequence from index 0"},
        {"SELECT 'a', CAST(x'41FF42' AS TEXT)", fails_with(&read_opt_text, 1),
         "Conversion error from type Text at index: 1, invalid utf-8 sequence of 1 bytes from index 1"},
        {"SELECT CAST(x'E282' AS TEXT) || 'z'", fails_with(&read_text, 0),
         "Conversion error from type Text at index: 0, invalid utf-8 sequence of 2 bytes from index 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(c.select, c.read), c.message) << c.select;
}

// One row carries every value, so the column index in each read picks the case. The strict readers
// are dereferenced directly, which needs the read to succeed.
TEST_F(RowReading, AcceptedValuesConvert) {
    auto r = one("SELECT 5, 5.25, 2147483647, -2147483648, 2, 0, -1, 'caf\xC3\xA9', NULL, 9007199254740993",
                 [](db::Stmt& st) -> DbResult<int> {
                     // Column 0 is the integer 5, which the real reader widens to 5.0. The
                     // opposite direction, a real read as an integer, is refused.
                     EXPECT_EQ(*read_real(st, 0), 5.0);
                     EXPECT_EQ(*read_real(st, 1), 5.25);
                     // Both ends of the 32-bit range are still accepted; one step beyond either
                     // end is an out of range error.
                     EXPECT_EQ(*read_int32(st, 2), 2147483647);
                     EXPECT_EQ(*read_int32(st, 3), -2147483648);
                     // Column 4 holds 2, which tells the two flag rules apart: it is true as a
                     // nonzero flag and false where the value has to be exactly 1.
                     EXPECT_TRUE(*read_nonzero_flag(st, 4));
                     EXPECT_FALSE(*read_int32_is_one(st, 4));
                     EXPECT_FALSE(*read_int64_is_one(st, 4));
                     EXPECT_FALSE(*read_nonzero_flag(st, 5));
                     // A negative value counts as set under the nonzero rule, but -1 is not 1.
                     EXPECT_TRUE(*read_nonzero_flag(st, 6));
                     EXPECT_FALSE(*read_int32_is_one(st, 6));
                     EXPECT_EQ(*read_text(st, 7), "caf\xC3\xA9");
                     // Column 8 is NULL. The optional readers turn it into nullopt, where the
                     // plain readers fail with a type error.
                     EXPECT_EQ(*read_opt_text(st, 8), std::nullopt);
                     EXPECT_EQ(*read_opt_integer(st, 8), std::nullopt);
                     EXPECT_EQ(*read_opt_real(st, 8), std::nullopt);
                     EXPECT_EQ(*read_opt_int32(st, 8), std::nullopt);
                     EXPECT_EQ(*read_opt_nonzero_flag(st, 8), std::nullopt);
                     // This is 2^53 + 1, which a double cannot hold. A reader that passed the
                     // value through a double would give 9007199254740992.
                     EXPECT_EQ(*read_integer(st, 9), 9007199254740993);
                     EXPECT_EQ(*read_opt_nonzero_flag(st, 4), true);
                     return 0;
                 });
    ASSERT_TRUE(r.has_value()) << r.error().message;
    auto one_only = one("SELECT 1, 4294967297", [](db::Stmt& st) -> DbResult<int> {
        EXPECT_TRUE(*read_int32_is_one(st, 0));
        EXPECT_TRUE(*read_int64_is_one(st, 0));
        EXPECT_FALSE(*read_int64_is_one(st, 1));  // a 64-bit value whose low half is 1
        return 0;
    });
    EXPECT_TRUE(one_only.has_value());
}

TEST_F(RowReading, MoneyRoundsHalvesAwayFromZero) {
    auto r = one("SELECT 1.005, -1.005, 2.675, 10, 0.004", [](db::Stmt& st) -> DbResult<int> {
        // The double nearest to 1.005 lies slightly below it, and multiplying it by 100 gives just
        // under 100.5, so plain scaling and rounding would end at 1.00. The reader has to give
        // 1.01, and likewise 2.68 for 2.675.
        EXPECT_EQ(*read_money(st, 0), 1.01);
        EXPECT_EQ(*read_money(st, 1), -1.01);
        EXPECT_EQ(*read_money(st, 2), 2.68);
        // An integer column is accepted as money, as it is by the real reader.
        EXPECT_EQ(*read_money(st, 3), 10.0);
        // Less than half a cent rounds to zero.
        EXPECT_EQ(*read_money(st, 4), 0.0);
        return 0;
    });
    EXPECT_TRUE(r.has_value());
}

TEST_F(RowReading, LenientOptionalIntegerNeverFails) {
    // Column 0 is the single integer here; NULL, text, real and blob follow in columns 1 to 4.
    auto r = one("SELECT 7, NULL, 'x', 1.5, x'01'", [](db::Stmt& st) -> DbResult<int> {
        EXPECT_EQ(read_lenient_opt_integer(st, 0), 7);
        for (int c = 1; c <= 4; ++c) EXPECT_EQ(read_lenient_opt_integer(st, c), std::nullopt) << c;
        // The row has five columns, so index 9 lies outside it. The strict readers report an
        // invalid column index for that; this one gives nullopt.
        EXPECT_EQ(read_lenient_opt_integer(st, 9), std::nullopt);
        // Index -1 is what find_column gives for a name it cannot find, so a query without this
        // column reads as having no value.
        EXPECT_EQ(read_lenient_opt_integer(st, Column::named(-1, "class_id")), std::nullopt);
        return 0;
    });
    EXPECT_TRUE(r.has_value());
}

TEST_F(RowReading, NamesFoldOnlyAsciiCaseAndTakeTheFirstMatch) {
    // The bytes C3 A9 are é in UTF-8, so the third column of t is named été. Both tables have id
    // and name, which makes the joined names ambiguous.
    ASSERT_TRUE(conn_->exec_batch("CREATE TABLE t(id INTEGER, name TEXT, \"\xC3\xA9t\xC3\xA9\" TEXT);"
                                  "CREATE TABLE u(id INTEGER, name TEXT);"
                                  "INSERT INTO t VALUES (1, 'own', 'summer'); INSERT INTO u VALUES (1, 'joined');"));
    // The result columns are id, name and été from t at 0 to 2, then the joined name at 3 and
    // other at 4.
    auto r = one("SELECT t.*, u.name, u.name AS other FROM t JOIN u ON u.id = t.id", [](db::Stmt& st) -> DbResult<int> {
        EXPECT_EQ(find_column(st, "ID"), 0);
        EXPECT_EQ(find_column(st, "Name"), 1);  // the first `name`, not the joined one
        EXPECT_EQ(find_column(st, "\xC3\xA9T\xC3\xA9"), 2);  // ASCII T folds, é stays
        EXPECT_EQ(find_column(st, "\xC3\x89t\xC3\x89"), -1);  // É is not é
        // The whole name has to match; a prefix of "other" finds nothing.
        EXPECT_EQ(find_column(st, "othe"), -1);
        EXPECT_EQ(find_column(st, "OTHER"), 4);
        static constexpr std::string_view kNames[] = {"name", "missing", "other"};
        // A name is addressed by its position in kNames, not by its position in the row: cols[2]
        // means "other", which is result column 4.
        ColumnLookup cols(kNames);
        // Finds the names among this statement's columns. A missing name does not stop it; the
        // failure comes when a strict reader uses that entry, and the lenient reader gives nullopt
        // for it.
        cols.resolve(st);
        EXPECT_EQ(*read_text(st, cols[0]), "own");
        EXPECT_EQ(read_text(st, cols[1]).error().message, "Invalid column name: missing");
        EXPECT_EQ(read_lenient_opt_integer(st, cols[1]), std::nullopt);
        EXPECT_EQ(*read_text(st, cols[2]), "joined");
        return 0;
    });
    EXPECT_TRUE(r.has_value());
}

// RowReader remembers the first failure, so a row can be read field by field without a check after
// each one. Later reads hand back placeholder values, and finish returns the stored error in place
// of the finished object.
TEST_F(RowReading, CursorStopsAtTheFirstFailingColumn) {
    auto r = one("SELECT 1, NULL, 'x'", [](db::Stmt& st) -> DbResult<int> {
        RowReader rr(st);
        EXPECT_EQ(rr.integer(0), 1);
        (void)rr.text(1);                 // fails: NULL
        // Column 2 holds 'x', which would fail as an integer. The 0 is a placeholder for a skipped
        // read, not a value from the row.
        EXPECT_EQ(rr.integer(2), 0);      // skipped, its own failure never raised
        EXPECT_EQ(rr.integer(7), 0);      // skipped, no index failure
        return rr.finish(1);
    });
    ASSERT_FALSE(r.has_value());
    // The column has no alias, so its name is the expression text NULL. The index 1 shows that the
    // first failure was kept.
    EXPECT_EQ(r.error().message, "Invalid column type Null at index: 1, name: NULL");
    // The type error comes from the reader and not from the SQLite engine, and this flag keeps the
    // two apart.
    EXPECT_FALSE(r.error().reported_by_sqlite);
}

TEST_F(RowReading, ListFailsWholeWhenALaterRowFails) {
    // Column v has no declared type, so SQLite stores 'three' as text and the numbers as integers,
    // each unchanged.
    ASSERT_TRUE(conn_->exec_batch("CREATE TABLE ids(v); INSERT INTO ids VALUES (1), (2), ('three'), (4);"));
    // Rows 1 and 2 convert, yet the third makes the whole call fail. The caller gets the error and
    // no partial list.
    auto all = collect_id_rows(*conn_, "SELECT v FROM ids ORDER BY rowid");
    ASSERT_FALSE(all.has_value());
    EXPECT_EQ(all.error().message, "Invalid column type Text at index: 0, name: v");

    // With query_skipping the same failure drops just its own row, and reading goes on to the 4
    // behind it.
    auto skipped = query_skipping(*conn_, "SELECT v FROM ids ORDER BY rowid", [](db::Stmt& st) {
        return read_integer(st, 0);
    });
    ASSERT_TRUE(skipped.has_value());
    EXPECT_EQ(*skipped, (std::vector<std::int64_t>{1, 2, 4}));

    // Starts at 0 and hands the running value to the callback for each row: 1 + 2 + 4 = 7. The
    // text row is left out by its rowid because the callback returns its conversion error.
    auto sum = query_fold(
        *conn_, "SELECT v FROM ids WHERE rowid <> 3", std::int64_t{0},
        [](std::int64_t& acc, db::Stmt& st) -> DbResult<void> {
            auto v = read_integer(st, 0);
            if (!v) return std::unexpected(v.error());
            acc += *v;
            return {};
        });
    ASSERT_TRUE(sum.has_value());
    EXPECT_EQ(*sum, 7);
}

TEST_F(RowReading, SharedReadersReadTheirColumnsAndGiveEmptyListsForNoRows) {
    ASSERT_TRUE(conn_->exec_batch("CREATE TABLE a(num TEXT, id INTEGER);"
                                  "INSERT INTO a VALUES ('1000', 3), ('2000', 4);"));
    // The 3 is bound to ?1, and the comparison is strict, so id 3 is left out and 4 remains.
    auto ids = collect_id_rows(*conn_, "SELECT id FROM a WHERE id > ?1 ORDER BY id", 3);
    ASSERT_TRUE(ids.has_value());
    EXPECT_EQ(*ids, (std::vector<std::int64_t>{4}));
    auto texts = collect_opening_balance_rows(*conn_, "SELECT num FROM a ORDER BY num DESC");
    ASSERT_TRUE(texts.has_value());
    EXPECT_EQ(*texts, (std::vector<std::string>{"2000", "1000"}));
    auto pairs = collect_comparative_report_rows(*conn_, "SELECT num, id FROM a ORDER BY id");
    ASSERT_TRUE(pairs.has_value());
    ASSERT_EQ(pairs->size(), 2u);
    EXPECT_EQ((*pairs)[1], (std::pair<std::string, std::int64_t>{"2000", 4}));
    // The text is read before the integer: a row failing in both reports column 0.
    auto bad = collect_comparative_report_rows(*conn_, "SELECT id, num FROM a");
    // Here id, an integer, stands where the text is expected, and num, a text, where the integer
    // is expected, so both columns are wrong.
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message, "Invalid column type Integer at index: 0, name: id");

    // No rows is a success holding an empty list. An error result here would make the dereference
    // invalid.
    EXPECT_TRUE(collect_id_rows(*conn_, "SELECT id FROM a WHERE 0")->empty());
    EXPECT_TRUE(collect_opening_balance_rows(*conn_, "SELECT num FROM a WHERE 0")->empty());
    EXPECT_TRUE(collect_comparative_report_rows(*conn_, "SELECT num, id FROM a WHERE 0")->empty());
}

// Looking up one record has three outcomes that must stay apart: the query failed, the query ran
// and found nothing, or a column did not convert. Reporting a failure as "not found" would tell
// the user that an existing record is gone.
TEST(RowOutcome, DamagedFileIsNeverNotFound) {
    // Code 11 is SQLITE_CORRUPT, and the last field marks the error as coming from SQLite itself.
    const DbError corrupt{11, "database disk image is malformed", true};
    auto r = found_or<int>(std::unexpected(corrupt), "Fixed asset 3 not found");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind(), AppError::Kind::DamagedFile);

    // An empty optional means that the query worked and had no row. Of the cases here, this is the
    // one that gives the caller's not found text.
    auto missing = found_or<int>(std::optional<int>{}, "Fixed asset 3 not found");
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Fixed asset 3 not found");

    // A conversion failure carries false in the last field, so it becomes an ordinary database
    // error that keeps the column message, whether it goes through found_or or mapped.
    const DbError conversion{1, "Invalid column type Null at index: 8, name: cost", false};
    auto bad_row = found_or<int>(std::unexpected(conversion), "Fixed asset 3 not found");
    EXPECT_EQ(format_app_error(bad_row.error()), "Database error: Invalid column type Null at index: 8, name: cost");
    EXPECT_EQ(format_app_error(mapped<int>(std::unexpected(conversion)).error()),
              "Database error: Invalid column type Null at index: 8, name: cost");
}

TEST(Recurrence, UnknownWordsReadAsMonthly) {
    using F = models::RecurringFrequency;
    EXPECT_EQ(parse_recurrence_frequency("weekly"), F::Weekly);
    EXPECT_EQ(parse_recurrence_frequency("biweekly"), F::Biweekly);
    EXPECT_EQ(parse_recurrence_frequency("quarterly"), F::Quarterly);
    EXPECT_EQ(parse_recurrence_frequency("yearly"), F::Yearly);
    // The match is exact: a capital letter or a trailing space is enough to make a known word
    // unknown, so "Weekly" and "weekly " both read as Monthly.
    for (const char* w : {"monthly", "Monthly", "daily", "", "weekly ", "Weekly"}) {
        EXPECT_EQ(parse_recurrence_frequency(w), F::Monthly) << w;
    }
}

}  // namespace
}  // namespace qv::rows
