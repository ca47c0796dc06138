// The census of a new company file: every table with its columns in order,
// keys, references and defaults; every named index, trigger and the view;
// the seed rows; and a clean foreign-key and integrity check.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"
#include "db/migrations.hpp"
#include "db/schema_census_data.hpp"
#include "support/temp_dir.hpp"

namespace {

using qv::db::Connection;
using qv::db::Stmt;

std::vector<std::string> split(std::string_view text, char sep) {
    std::vector<std::string> out;
    // Pieces are trimmed of spaces and newlines at both ends, and empty ones are dropped, so runs
    // of separators count as one. Splitting "id  INTEGER" at a space finds "id", an empty piece
    // and "INTEGER", and returns two words. Tabs are not trimmed and would stay part of a word.
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t next = text.find(sep, pos);
        // The last piece has no separator after it, so it runs to the end of the text. Setting
        // next to the size also ends the loop, since pos then becomes size + 1. An empty text
        // makes one pass and returns an empty list.
        if (next == std::string_view::npos) next = text.size();
        // The piece is a view into the caller's text and is copied into a string only when it is
        // kept, so the result does not depend on how long that text lives.
        std::string_view part = text.substr(pos, next - pos);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\n')) part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\n')) part.remove_suffix(1);
        if (!part.empty()) out.emplace_back(part);
        pos = next + 1;
    }
    return out;
}

std::string lower(std::string s) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Numbers compare by value ("1.0" is "1"), everything else as written.
std::string canonical_default(const std::string& d) {
    // A column without a default has an empty text here, and it must stay empty, because render
    // leaves out the " = " part on that condition.
    if (d.empty()) return d;
    char* end = nullptr;
    // strtod leaves end at the first character it could not read. The text counts as a number only
    // if that is the terminator: "0.00" is read whole and prints as "0", while CURRENT_TIMESTAMP
    // stops at its first letter and is returned unchanged. A quoted '1' stops at the quote, so a
    // text default never equals the number 1.
    const double v = std::strtod(d.c_str(), &end);
    if (end && *end == '\0') {
        std::ostringstream os;
        os << v;
        return os.str();
    }
    return d;
}

// One column as the census renders it (the format of schema_census_data.hpp).
struct Column {
    std::string name, type;
    int pk = 0;  // 0 none; 1.. position in the key
    // These flags default to false and the strings below to empty, so a column prints nothing for
    // a property that neither side has set. composite_pk only decides how pk is printed; it has no
    // effect while pk is 0.
    bool composite_pk = false, autoincrement = false, check_id = false, not_null = false, unique = false;
    std::string ref, on_delete, dflt;

    std::string render() const {
        // The words come out in one fixed order, whatever order the census line used. A required
        // column invoice_id that points to invoices and is deleted with it becomes "invoice_id
        // INTEGER NN -> invoices CASCADE".
        std::string s = name + " " + type;
        // A key of one column prints as plain PK. In a key of several columns each prints its
        // position, PK1 and PK2, so swapping the order of the key columns is seen as a change.
        if (pk) s += composite_pk ? " PK" + std::to_string(pk) : " PK";
        if (autoincrement) s += " AI";
        if (check_id) s += " CK";
        if (not_null) s += " NN";
        if (unique) s += " UQ";
        // The delete action is printed only together with a reference. An empty on_delete stands
        // for SQLite's NO ACTION, which the census leaves unwritten.
        if (!ref.empty()) s += " -> " + ref + (on_delete.empty() ? "" : " " + on_delete);
        // The default comes last because it may contain spaces. render_expected relies on this
        // when it takes everything after " = " as the value.
        if (!dflt.empty()) s += " = " + canonical_default(dflt);
        return s;
    }
};

// Expected table text -> canonical lines (columns, then sorted UNIQUE lines).
std::string render_expected(std::string_view text) {
    // Columns keep the order of the text, since column order is part of what is checked. UNIQUE
    // lines are gathered apart and sorted, because the order in which a table lists its
    // constraints is not.
    std::vector<std::string> cols, uniques;
    for (const std::string& line : split(text, '\n')) {
        // Such a line names a constraint over several columns and is kept word for word. It must
        // therefore have the form that render_actual builds, "UNIQUE a,b", with the columns in
        // constraint order and no space after the comma.
        if (line.starts_with("UNIQUE ")) {
            uniques.push_back(line);
            continue;
        }
        Column c;
        std::vector<std::string> w = split(line, ' ');
        // Name and type are the two words every column line must have. at() throws on a shorter
        // line, which ends the test with a failure instead of reading past the vector.
        c.name = w.at(0);
        c.type = w.at(1);
        for (std::size_t i = 2; i < w.size(); ++i) {
            const std::string& t = w[i];
            // The default is taken from the whole line, not from the split words, so that spaces
            // inside it survive. For "status TEXT NN = 'not sent'" the value is "'not sent'". The
            // loop stops here, because the remaining words belong to the value and would otherwise
            // be reported as unknown.
            if (t == "=") {
                std::string rest = line.substr(line.find(" = ") + 3);
                c.dflt = rest;
                break;
            }
            // The exact word PK is tested before the prefix, so the next branch sees only words
            // with something after it. PK2 skips two characters, reads 2 as the position and marks
            // the key as composite. The arrow branch advances i itself, so the table name after it
            // is not read again as a flag. An unknown word fails the test but lets the rest of the
            // table be read.
            if (t == "PK") c.pk = 1;
            else if (t.starts_with("PK")) c.pk = std::atoi(t.c_str() + 2), c.composite_pk = true;
            else if (t == "AI") c.autoincrement = true;
            else if (t == "CK") c.check_id = true;
            else if (t == "NN") c.not_null = true;
            else if (t == "UQ") c.unique = true;
            else if (t == "->") c.ref = w.at(++i);
            else if (t == "CASCADE" || t == "SETNULL") c.on_delete = t;
            else ADD_FAILURE() << "unknown word " << t << " in census line: " << line;
        }
        cols.push_back(c.render());
    }
    // render_actual sorts its UNIQUE lines with the same comparison; both sides have to do so for
    // the joined texts to match.
    std::sort(uniques.begin(), uniques.end());
    std::string out;
    for (const auto& l : cols) out += l + "\n";
    for (const auto& l : uniques) out += l + "\n";
    return out;
}

// The lines of `want` (sorted) that `have` (sorted) lacks, one per line.
std::string missing_from(const std::vector<std::string>& want, const std::vector<std::string>& have) {
    // std::set_difference needs both lists sorted by the same byte order; on unsorted input its
    // result means nothing. With want holding a, b, c and have holding b, d, the result is
    // "a\nc\n". Repeated lines are counted, so one that occurs twice in want and once in have is
    // reported once.
    std::vector<std::string> diff;
    std::set_difference(want.begin(), want.end(), have.begin(), have.end(), std::back_inserter(diff));
    std::string out;
    // The result is one string, so tests compare it with an empty string and a failure prints the
    // offending names directly.
    for (const auto& l : diff) out += l + "\n";
    return out;
}

std::string strip_spaces(std::string s) {
    // Every kind of white space goes, including that between words, so "CHECK (id = 1)" becomes
    // "CHECK(id=1)" and line breaks in the stored SQL do not matter. remove_if only moves the kept
    // characters to the front; erase then cuts off the rest.
    s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
    return s;
}

// The file is built once for the whole suite, since running every schema step before each test
// would repeat the same work. This holds only while the tests leave the shared file unchanged: a
// test that writes or opens it in a way that adds objects would alter what the others count.
class SchemaCensus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new qv::test::TempDir();
        // This path opens a connection and then runs only the schema steps. open_company_database
        // would add the qv_perf_ and qv_side_ objects as well, and the counts of tables, columns
        // and triggers in this suite would no longer fit.
        auto c = qv::db::open_configured_connection((*dir_ / "accounting.db").string());
        ASSERT_TRUE(c) << c.error().message;
        // Ownership passes from the smart pointer to the static raw pointer, and TearDownTestSuite
        // deletes it. It is stored before the schema steps run, so the connection is still freed
        // if one of them fails.
        conn_ = c->release();
        auto m = qv::db::apply_migrations(*conn_);
        ASSERT_TRUE(m) << m.error();
    }
    static void TearDownTestSuite() {
        // The connection goes before the directory object, so the database is no longer held open
        // when its directory is disposed of. If opening failed, conn_ is still null and deleting
        // it does nothing.
        delete conn_;
        conn_ = nullptr;
        delete dir_;
        dir_ = nullptr;
    }

    // Runs a query and returns the first column of each row as text. The SQL is passed whole with
    // no bound values, so callers splice names into it; those names come from the schema itself or
    // from lists in the tests.
    static std::vector<std::string> texts(std::string_view sql) {
        // A NULL is turned into an empty string, so a row whose value is NULL still counts as a
        // row and shows up as a mismatch against the expected text.
        auto r = conn_->query_all(sql, [](Stmt& s) { return s.is_null(0) ? std::string() : s.get_text(0); });
        EXPECT_TRUE(r) << r.error().message << " in " << sql;
        // A failed query has already been recorded as a failure; the empty list lets the test
        // carry on and report its other checks too.
        return r ? *r : std::vector<std::string>{};
    }
    static std::int64_t count(std::string_view sql) {
        auto r = conn_->query_row(sql, [](Stmt& s) { return s.get_int64(0); });
        EXPECT_TRUE(r) << r.error().message << " in " << sql;
        // No row count can be negative, so after a failed query -1 also makes the caller's
        // comparison with a count fail.
        return r ? *r : -1;
    }
    static std::string table_sql(const std::string& table) {
        auto r = conn_->query_row("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1",
                                  [](Stmt& s) { return s.get_text(0); }, table);
        return r ? *r : std::string();
    }

    // The table as it is, rendered in the census format.
    static std::string render_actual(const std::string& table) {
        std::vector<Column> cols;
        auto info = conn_->query_all(
            "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1) ORDER BY cid",
            [](Stmt& s) {
                Column c;
                c.name = s.get_text(0);
                c.type = s.get_text(1);
                c.not_null = s.get_int64(2) != 0;
                c.dflt = s.is_null(3) ? "" : s.get_text(3);
                // SQLite reports 0 for a column outside the primary key and otherwise its position
                // in the key counted from 1, which is the meaning pk has in Column.
                c.pk = static_cast<int>(s.get_int64(4));
                return c;
            },
            table);
        EXPECT_TRUE(info);
        if (!info) return {};
        cols = std::move(*info);
        // The number of key columns must be known before any column is rendered, because it
        // decides between PK and PK1, PK2. The lambda returns the position itself, and every
        // position above 0 counts as true.
        const int pk_parts = static_cast<int>(std::count_if(cols.begin(), cols.end(), [](auto& c) { return c.pk; }));
        const std::string sql = strip_spaces(table_sql(table));
        for (Column& c : cols) {
            c.composite_pk = c.pk && pk_parts > 1;
            // Both properties are looked up in the text of the whole table and credited to its key
            // column, so they are set only where exactly one such column exists. In SQLite,
            // AUTOINCREMENT is allowed only on a single INTEGER PRIMARY KEY. The search is
            // case-sensitive, and white space has been removed beforehand.
            if (c.pk && pk_parts == 1) {
                c.autoincrement = sql.find("AUTOINCREMENT") != std::string::npos;
                c.check_id = sql.find("CHECK(id=1)") != std::string::npos;
            }
        }
        // SQLite reports NULL as the target column when a REFERENCES clause names only the table.
        // COALESCE reads that as id, so both ways of writing the reference give the same census
        // line. The names from, table and to are quoted because they are keywords.
        auto fks = conn_->query_all(
            "SELECT \"from\", \"table\", COALESCE(\"to\", 'id'), on_delete FROM pragma_foreign_key_list(?1)",
            [](Stmt& s) {
                return std::vector<std::string>{s.get_text(0), s.get_text(1), s.get_text(2), s.get_text(3)};
            },
            table);
        EXPECT_TRUE(fks);
        for (const auto& fk : fks ? *fks : std::vector<std::vector<std::string>>{}) {
            // The census line has room for the referenced table but not for its column. This check
            // covers what the line cannot show.
            EXPECT_EQ(fk[2], "id") << table << "." << fk[0] << " references a column other than id";
            for (Column& c : cols) {
                if (c.name != fk[0]) continue;
                c.ref = fk[1];
                // SET NULL is stored as one word because expected lines are split at spaces. NO
                // ACTION leaves the field empty, as an expected line without an action does.
                // Another action, such as RESTRICT, is copied as it stands and so makes the table
                // differ from the census, whose reader does not know the word.
                if (fk[3] == "CASCADE") c.on_delete = "CASCADE";
                else if (fk[3] == "SET NULL") c.on_delete = "SETNULL";
                else if (fk[3] != "NO ACTION") c.on_delete = fk[3];
            }
        }
        // Unique constraints (origin "u"): one column -> UQ, several -> a line.
        std::vector<std::string> uniques;
        // Origin u marks indexes that SQLite made for UNIQUE constraints. Indexes from CREATE
        // INDEX have origin c and belong to the NamedIndexes test; those behind primary keys have
        // origin pk and are already covered by the PK words.
        auto uq = conn_->query_all("SELECT name FROM pragma_index_list(?1) WHERE origin = 'u'",
                                   [](Stmt& s) { return s.get_text(0); }, table);
        EXPECT_TRUE(uq);
        for (const auto& index : uq ? *uq : std::vector<std::string>{}) {
            // The index name is spliced in because texts binds no values; SQLite generated it for
            // the constraint. seqno keeps the columns in the order of the constraint, so UNIQUE
            // a,b and UNIQUE b,a are different lines.
            auto names = texts("SELECT name FROM pragma_index_info('" + index + "') ORDER BY seqno");
            if (names.size() == 1) {
                for (Column& c : cols)
                    if (c.name == names[0]) c.unique = true;
            } else {
                std::string line = "UNIQUE ";
                // The comma goes before every column but the first, so columns a and b give
                // "UNIQUE a,b", the same form as in the census text.
                for (std::size_t i = 0; i < names.size(); ++i) line += (i ? "," : "") + names[i];
                uniques.push_back(line);
            }
        }
        std::sort(uniques.begin(), uniques.end());
        std::string out;
        for (const Column& c : cols) out += c.render() + "\n";
        for (const auto& l : uniques) out += l + "\n";
        return out;
    }

    static std::vector<qv::test::CensusTable> all_tables() {
        // Joins the five parts of the census into one list. A table entered in two parts appears
        // twice here; the test that uses the list looks for that.
        std::vector<qv::test::CensusTable> all;
        for (auto part : {qv::test::census_tables_a(), qv::test::census_tables_b(), qv::test::census_tables_c(),
                          qv::test::census_tables_d(), qv::test::census_tables_e()})
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    // Static members because SetUpTestSuite runs without a test object, and each test gets a new
    // object of its own. inline lets them be defined inside the class.
    static inline qv::test::TempDir* dir_ = nullptr;
    static inline Connection* conn_ = nullptr;
};

TEST_F(SchemaCensus, VersionAndChecks) {
    // The version in the file and the latest version known to the program are each compared with a
    // literal. A new schema step therefore has to be acknowledged here, and in the test of a
    // company opened the normal way, which expects the same number.
    EXPECT_EQ(count("PRAGMA user_version"), 163);
    EXPECT_EQ(qv::db::latest_schema_version(), 163);
    // SQLite answers a sound file with the single row "ok" and a damaged one with a row for each
    // problem, so the comparison covers the number of rows as well. The foreign-key check below
    // gives one row per broken reference, so zero rows means none.
    EXPECT_EQ(texts("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
}

TEST_F(SchemaCensus, EveryTableHasItsColumnsInOrder) {
    const auto expected = all_tables();
    // These two asserts are fatal because the rest of the test would only repeat the confusion.
    // The first counts entries and the second distinct names, so a table listed twice in place of
    // another passes the first and fails the second.
    ASSERT_EQ(expected.size(), 131u);
    std::set<std::string> expected_names;
    for (const auto& t : expected) expected_names.insert(std::string(t.name));
    ASSERT_EQ(expected_names.size(), 131u) << "a table is listed twice";

    // SQLite creates sqlite_sequence itself once a table uses AUTOINCREMENT, so it is left out.
    // ORDER BY sorts by bytes, as std::set does, which missing_from needs from both lists.
    auto actual = texts("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' "
                        "ORDER BY name");
    const std::vector<std::string> want(expected_names.begin(), expected_names.end());
    EXPECT_EQ(missing_from(want, actual), "") << "missing tables";
    EXPECT_EQ(missing_from(actual, want), "") << "tables that are not expected";

    // The comparison is not fatal, so one run reports all tables that differ. A table missing from
    // the file renders as an empty text and is shown again here with all its expected columns.
    for (const auto& t : expected) {
        const std::string name(t.name);
        EXPECT_EQ(render_actual(name), render_expected(t.columns)) << "table " << name;
    }

    // The single-row CHECK appears on the twelve single-row tables only.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                    "replace(replace(sql, ' ', ''), char(10), '') LIKE '%CHECK(id=1)%'"),
              12);
    // This counts tables with CHECK anywhere in their SQL, while the count before it asks for the
    // check on id after removing spaces and line breaks. Both must be twelve, so a CHECK of
    // another kind on a further table would raise this number and fail.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND sql GLOB '*CHECK*'"), 12);

    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master m, pragma_table_info(m.name) "
                    "WHERE m.type = 'table' AND m.name <> 'sqlite_sequence'"),
              1694);
    const std::map<std::string, std::int64_t> by_type{{"TEXT", 836}, {"INTEGER", 569}, {"REAL", 288}, {"BLOB", 1}};
    for (const auto& [type, n] : by_type) {
        EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master m, pragma_table_info(m.name) p "
                        "WHERE m.type = 'table' AND m.name <> 'sqlite_sequence' AND p.type = '" +
                        type + "'"),
                  n)
            << type;
    }
}

TEST_F(SchemaCensus, NamedIndexes) {
    // Splitting at newlines leaves each index as one line with its inner spaces intact. The lines
    // are sorted here because missing_from requires it, and the count guards against a line lost
    // or added in the census text.
    std::vector<std::string> expected = split(qv::test::census_indexes(), '\n');
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(expected.size(), 173u);

    std::vector<std::string> actual;
    // The catalogue has the name, table and SQL, while the unique and partial flags come only from
    // the index list of the table, hence the join. Indexes that SQLite creates for PRIMARY KEY and
    // UNIQUE constraints have no SQL text, so the last condition leaves only those made by CREATE
    // INDEX.
    auto rows = conn_->query_all(
        "SELECT m.name, m.tbl_name, l.\"unique\", l.partial, m.sql FROM sqlite_master m "
        "JOIN pragma_index_list(m.tbl_name) l ON l.name = m.name "
        "WHERE m.type = 'index' AND m.sql IS NOT NULL",
        [](Stmt& s) {
            // The flags are turned into text so that a row fits one vector of strings. The
            // positions are 0 name, 1 table, 2 unique, 3 partial and 4 SQL, and the loop below
            // reads them by these numbers.
            return std::vector<std::string>{s.get_text(0), s.get_text(1), std::to_string(s.get_int64(2)),
                                             std::to_string(s.get_int64(3)), s.get_text(4)};
        });
    ASSERT_TRUE(rows) << rows.error().message;
    for (const auto& r : *rows) {
        // The line is put together in the word order of the census: for the access log index,
        // "idx_access_log_at access_log " followed by "at:DESC". A change to the order or spacing
        // here would make every expected line differ.
        std::string line = r[0] + " " + r[1] + " ";
        auto cols = conn_->query_all(
            "SELECT name, \"desc\", coll FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno",
            [](Stmt& s) {
                std::string c = s.get_text(0);
                if (s.get_int64(1)) c += ":DESC";
                // BINARY is SQLite's default collation and is not written. Anything else is
                // appended, as in payee:NOCASE, and would follow :DESC if a column had both.
                if (s.get_text(2) != "BINARY") c += ":" + s.get_text(2);
                return c;
            },
            r[0]);
        ASSERT_TRUE(cols);
        for (std::size_t i = 0; i < cols->size(); ++i) line += (i ? "," : "") + (*cols)[i];
        if (r[2] == "1") line += " UNIQUE";
        if (r[3] == "1") {
            line += " PARTIAL";
            // Cuts off a suffix such as :DESC to get the bare column name. Without a colon, find
            // returns npos and substr keeps the whole name. For external_ref the index SQL, in
            // lower case, must contain "where external_ref is not null", with single spaces, since
            // white space is not removed here.
            const std::string first = (*cols)[0].substr(0, (*cols)[0].find(':'));
            EXPECT_NE(lower(r[4]).find("where " + first + " is not null"), std::string::npos) << r[4];
        }
        actual.push_back(line);
    }
    std::sort(actual.begin(), actual.end());
    // The two directions tell different stories. An index with other columns or flags appears in
    // both lists, once as expected and once as found; one that was only dropped or only added
    // appears in one of them.
    EXPECT_EQ(missing_from(expected, actual), "") << "expected indexes that differ or are missing";
    EXPECT_EQ(missing_from(actual, expected), "") << "indexes that are not expected";
}

// Every table with row_version has exactly one trigger of the one form; the
// invoices' names every column but the standing (which its two own triggers
// keep, raising no version), so that a column added later must be named
// there too. There is no other trigger.
TEST_F(SchemaCensus, RowVersionTriggers) {
    // Finds the tables by their column and not from a list, so a new table with row_version is
    // checked for its trigger without any change to the loop.
    auto tables = texts("SELECT m.name FROM sqlite_master m, pragma_table_info(m.name) p "
                        "WHERE m.type = 'table' AND p.name = 'row_version' ORDER BY m.name");
    // The last count in this test follows from this one: two tables fewer, with two columns each,
    // make (44 - 2) * 2 = 84. A new table of this kind raises both numbers unless it also lacks
    // created_by and updated_by.
    EXPECT_EQ(tables.size(), 44u);
    // One trigger for each of the 44 tables and the two for the standing of invoices make 46.
    // Together with the loop below, which finds the 44 by name, this leaves no room for another
    // trigger on any table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"), 46);
    EXPECT_EQ(texts("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'invoices' AND name <> "
                    "'trg_invoices_row_version' ORDER BY name"),
              (std::vector<std::string>{"trg_invoices_standing", "trg_invoices_standing_added"}));
    for (const auto& t : tables) {
        auto sql = texts("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = '" + t +
                         "' AND name = 'trg_" + t + "_row_version'");
        // Fatal, because the next lines read the first element. An empty list means the trigger is
        // missing or does not follow the naming pattern trg_, table, _row_version.
        ASSERT_EQ(sql.size(), 1u) << t;
        // Stored and wanted SQL are both stripped of white space and lowered, so only the wording
        // counts. Semicolons at the end are removed from the stored text because the wanted text
        // ends with END.
        std::string got = lower(strip_spaces(sql[0]));
        while (!got.empty() && got.back() == ';') got.pop_back();
        // For every table but invoices this stays empty, which gives a plain AFTER UPDATE that
        // fires whichever column is written. For invoices it becomes " OF " and the column names
        // in table order, separated by commas, so the trigger must list them in that same order.
        std::string columns;
        if (t == "invoices")
            for (const auto& c : texts("SELECT name FROM pragma_table_info('invoices') WHERE name <> 'standing' "
                                       "ORDER BY cid"))
                columns += (columns.empty() ? " OF " : ", ") + c;
        // The whole statement is compared, body included: the new version is the old one plus 1,
        // and only the row that was updated is touched. A trigger that counted from another value
        // or lacked the WHERE clause would not match.
        const std::string want = lower(strip_spaces("CREATE TRIGGER trg_" + t + "_row_version AFTER UPDATE" + columns +
                                                    " ON " + t + " FOR EACH ROW BEGIN UPDATE " + t +
                                                    " SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END"));
        EXPECT_EQ(got, want) << t;
    }
    // created_by / updated_by: the same tables less deposits and sales receipts.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master m, pragma_table_info(m.name) p "
                    "WHERE m.type = 'table' AND p.name IN ('created_by', 'updated_by')"),
              84);
}

// Opening a company adds read-only speed objects beside the schema steps:
// each is named "qv_perf_...", listed here apart from the census, and the
// schema version stays the latest. So are the side tables (qv_side_...), rows of
// the company's own that no schema step has a column for.
TEST_F(SchemaCensus, SpeedObjectsAddedAtOpenAreListedApart) {
    // A separate file, because opening it adds objects that the counts on the shared file do not
    // allow for. The directory is declared first and so destroyed last, after the lock and the
    // database.
    qv::test::TempDir dir;
    auto db = qv::db::open_company_database((dir / "accounting.db").string());
    ASSERT_TRUE(db) << db.error().message;
    // The lock is held until the end of the test, and all reads of this database go through it. It
    // is declared after db, so it is released before the database object is destroyed.
    auto g = qv::db::lock_connection(**db);
    // One lambda lists the objects of both files, so the two lists have the same form and order.
    // In LIKE an underscore matches any character, so it is escaped to mean itself; the pattern
    // then leaves out SQLite's own sqlite_ names. Sorting by the joined text puts all indexes
    // before tables, and tables before triggers.
    const auto objects = [](Connection& c) {
        auto r = c.query_all("SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE "
                             "'\\' ORDER BY 1",
                             [](Stmt& s) { return s.get_text(0); });
        EXPECT_TRUE(r);
        return r ? *r : std::vector<std::string>{};
    };
    // The shared file has been through the schema steps only, so it serves as the baseline. What
    // the opened file has beyond it must have come from opening.
    const auto steps = objects(*conn_);
    const auto opened = objects(g.conn());
    // Opening may add objects but not remove or rename one from the schema steps. Only type and
    // name are compared here, not how an object is built.
    EXPECT_EQ(missing_from(steps, opened), "") << "schema objects missing after open";
    // The expected text is one string in exactly the order the query sorts by, type first and then
    // name, with a newline after each entry. A new speed or side object has to be inserted at its
    // sorted place; added at the end, it would fail even though the name is right.
    EXPECT_EQ(missing_from(opened, steps),
              "index qv_perf_bank_txn_account_txnid\n"
              "index qv_perf_bank_txn_rule\n"
              "index qv_perf_bill_payments_bill_settled\n"
              "index qv_perf_bill_payments_check_number\n"
              "index qv_perf_bill_payments_date\n"
              "index qv_perf_bill_payments_vendor_payment\n"
              "index qv_perf_bill_payments_voids\n"
              "index qv_perf_bills_aging_rated\n"
              "index qv_perf_bills_created\n"
              "index qv_perf_bills_date_settled\n"
              "index qv_perf_bills_foreign\n"
              "index qv_perf_bills_half_cent\n"
              "index qv_perf_bills_journal_entry\n"
              "index qv_perf_bills_number_value\n"
              "index qv_perf_bills_open_home\n"
              "index qv_perf_bills_owing_date\n"
              "index qv_perf_bills_status_listed\n"
              "index qv_perf_bills_vendor_dated\n"
              "index qv_perf_bills_vendor_foreign\n"
              "index qv_perf_bills_vendor_open_rated\n"
              "index qv_perf_customer_credit_applications_credit_dated\n"
              "index qv_perf_customer_credit_applications_invoice_dated\n"
              "index qv_perf_customer_credit_tax_jurisdiction_date\n"
              "index qv_perf_customer_credits_customer_open\n"
              "index qv_perf_customers_active_listed\n"
              "index qv_perf_customers_company_named\n"
              "index qv_perf_customers_list_order\n"
              "index qv_perf_customers_listed_name\n"
              "index qv_perf_customers_person_full_name\n"
              "index qv_perf_customers_person_named\n"
              "index qv_perf_deposits_date\n"
              "index qv_perf_estimates_date\n"
              "index qv_perf_estimates_open_expiry\n"
              "index qv_perf_estimates_status_dated\n"
              "index qv_perf_invoices_aging_standing\n"
              "index qv_perf_invoices_created\n"
              "index qv_perf_invoices_foreign\n"
              "index qv_perf_invoices_number_key\n"
              "index qv_perf_invoices_number_unkeyed\n"
              "index qv_perf_invoices_owing_lag\n"
              "index qv_perf_invoices_receipt_amounts\n"
              "index qv_perf_invoices_sales_order\n"
              "index qv_perf_invoices_standing_as_of\n"
              "index qv_perf_invoices_standing_balance\n"
              "index qv_perf_invoices_standing_customer_due\n"
              "index qv_perf_invoices_standing_dated\n"
              "index qv_perf_invoices_standing_due\n"
              "index qv_perf_invoices_standing_home\n"
              "index qv_perf_invoices_standing_rule\n"
              "index qv_perf_invoices_standing_settled\n"
              "index qv_perf_invoices_total_standing\n"
              "index qv_perf_journal_entries_adjusting\n"
              "index qv_perf_journal_entries_date_source\n"
              "index qv_perf_journal_entries_drafts\n"
              "index qv_perf_journal_entries_posted_heads\n"
              "index qv_perf_journal_entries_reverses\n"
              "index qv_perf_journal_entries_source_date\n"
              "index qv_perf_journal_lines_account_order\n"
              "index qv_perf_journal_lines_entry_amounts\n"
              "index qv_perf_journal_lines_entry_order_class\n"
              "index qv_perf_noncash_entries_date\n"
              "index qv_perf_opencredit_rows_later\n"
              "index qv_perf_opencredit_rows_unsure\n"
              "index qv_perf_opendue_groups_by_status\n"
              "index qv_perf_orderleft_by_left\n"
              "index qv_perf_orderleft_customer_by_left\n"
              "index qv_perf_orderleft_open_by_left\n"
              "index qv_perf_paycheck_reissues_old_number\n"
              "index qv_perf_payments_date\n"
              "index qv_perf_payments_invoice_dated\n"
              "index qv_perf_payments_of_received_payment\n"
              "index qv_perf_payments_returns\n"
              "index qv_perf_payroll_items_check_number\n"
              "index qv_perf_products_name_key\n"
              "index qv_perf_products_sku_given\n"
              "index qv_perf_received_payments_credit\n"
              "index qv_perf_register_details_check_number\n"
              "index qv_perf_register_details_payee\n"
              "index qv_perf_register_entries_date\n"
              "index qv_perf_register_entries_vendor\n"
              "index qv_perf_regkeys_by_category\n"
              "index qv_perf_regkeys_by_deposit\n"
              "index qv_perf_regkeys_by_memo\n"
              "index qv_perf_regkeys_by_num\n"
              "index qv_perf_regkeys_by_payee\n"
              "index qv_perf_regkeys_by_payment\n"
              "index qv_perf_regkeys_words_by_text\n"
              "index qv_perf_sales_orders_date\n"
              "index qv_perf_sales_orders_number_key\n"
              "index qv_perf_sales_orders_number_odd\n"
              "index qv_perf_sales_orders_total\n"
              "index qv_perf_sales_receipt_tax_jurisdiction_date\n"
              "index qv_perf_sales_tax_collected_jurisdiction_date\n"
              "index qv_perf_services_code_given\n"
              "index qv_perf_services_name_key\n"
              "index qv_perf_stock_adjustments_reference\n"
              "index qv_perf_tax_rates_active_name\n"
              "index qv_perf_time_entries_project_totals\n"
              "index qv_perf_vendor_credit_applications_bill_dated\n"
              "index qv_perf_vendor_credit_applications_credit_dated\n"
              "index qv_perf_vendor_credit_applications_date\n"
              "index qv_perf_vendor_credits_vendor\n"
              "index qv_perf_vendor_payments_entry\n"
              "index qv_perf_vendors_active_named\n"
              "index qv_perf_vendors_name_key\n"
              "index qv_perf_vendors_number_value\n"
              "index qv_side_customer_names_key\n"
              "index qv_side_vendor_names_key\n"
              "table qv_perf_billpaid_amounts\n"
              "table qv_perf_billpaid_day_totals\n"
              "table qv_perf_billpaid_held\n"
              "table qv_perf_billpaid_month_totals\n"
              "table qv_perf_billpaid_pending\n"
              "table qv_perf_billpaid_scratch\n"
              "table qv_perf_billpaid_shares\n"
              "table qv_perf_billpaid_step\n"
              "table qv_perf_cash_day_totals\n"
              "table qv_perf_cash_month_totals\n"
              "table qv_perf_cash_scratch\n"
              "table qv_perf_cash_step_entry_added\n"
              "table qv_perf_cash_step_entry_arrived\n"
              "table qv_perf_cash_step_entry_leaving\n"
              "table qv_perf_cash_step_entry_removed\n"
              "table qv_perf_cash_step_line_added\n"
              "table qv_perf_cash_step_line_arrived\n"
              "table qv_perf_cash_step_line_leaving\n"
              "table qv_perf_cash_step_line_removed\n"
              "table qv_perf_cash_totals_pending\n"
              "table qv_perf_ledger_day_totals\n"
              "table qv_perf_ledger_entry_added_step\n"
              "table qv_perf_ledger_line_added_step\n"
              "table qv_perf_ledger_line_removed_step\n"
              "table qv_perf_ledger_location_day_totals\n"
              "table qv_perf_ledger_location_entry_step\n"
              "table qv_perf_ledger_location_line_step\n"
              "table qv_perf_ledger_location_month_totals\n"
              "table qv_perf_ledger_month_totals\n"
              "table qv_perf_ledger_totals_pending\n"
              "table qv_perf_ledger_year_totals\n"
              "table qv_perf_noncash_entries\n"
              "table qv_perf_noncash_pending\n"
              "table qv_perf_opencredit_pending\n"
              "table qv_perf_opencredit_rows\n"
              "table qv_perf_opencredit_totals\n"
              "table qv_perf_opencredit_vendor_pending\n"
              "table qv_perf_opendue_bill_pending\n"
              "table qv_perf_opendue_bulk\n"
              "table qv_perf_opendue_dated\n"
              "table qv_perf_opendue_docs\n"
              "table qv_perf_opendue_groups\n"
              "table qv_perf_opendue_pending\n"
              "table qv_perf_opendue_status_totals\n"
              "table qv_perf_orderleft_figures\n"
              "table qv_perf_orderleft_generation\n"
              "table qv_perf_orderleft_pending\n"
              "table qv_perf_orderleft_stale\n"
              "table qv_perf_overdue_pending\n"
              "table qv_perf_receipt_amounts\n"
              "table qv_perf_receipt_day_totals\n"
              "table qv_perf_receipt_month_totals\n"
              "table qv_perf_receipt_pending\n"
              "table qv_perf_receipt_scratch\n"
              "table qv_perf_receipt_shares\n"
              "table qv_perf_receipt_step\n"
              "table qv_perf_regkeys_accounts\n"
              "table qv_perf_regkeys_entries\n"
              "table qv_perf_regkeys_lines\n"
              "table qv_perf_regkeys_mark\n"
              "table qv_perf_regkeys_stale\n"
              "table qv_perf_regkeys_text\n"
              "table qv_perf_regkeys_text_config\n"
              "table qv_perf_regkeys_text_data\n"
              "table qv_perf_regkeys_text_idx\n"
              "table qv_perf_regkeys_words\n"
              "table qv_perf_vendbal_bulk\n"
              "table qv_perf_vendbal_docs\n"
              "table qv_perf_vendbal_dues\n"
              "table qv_perf_vendbal_pending\n"
              "table qv_perf_vendbal_totals\n"
              "table qv_side_customer_names\n"
              "table qv_side_request_outcomes\n"
              "table qv_side_vendor_names\n"
              "trigger qv_perf_billpaid_applied_added\n"
              "trigger qv_perf_billpaid_applied_arrived\n"
              "trigger qv_perf_billpaid_applied_leaving\n"
              "trigger qv_perf_billpaid_applied_removed\n"
              "trigger qv_perf_billpaid_applied_removing\n"
              "trigger qv_perf_billpaid_bill_added\n"
              "trigger qv_perf_billpaid_bill_arrived\n"
              "trigger qv_perf_billpaid_bill_leaving\n"
              "trigger qv_perf_billpaid_bill_removing\n"
              "trigger qv_perf_billpaid_credit_added\n"
              "trigger qv_perf_billpaid_credit_arrived\n"
              "trigger qv_perf_billpaid_credit_leaving\n"
              "trigger qv_perf_billpaid_credit_removed\n"
              "trigger qv_perf_billpaid_credit_removing\n"
              "trigger qv_perf_billpaid_line_added\n"
              "trigger qv_perf_billpaid_line_arrived\n"
              "trigger qv_perf_billpaid_line_leaving\n"
              "trigger qv_perf_billpaid_line_removed\n"
              "trigger qv_perf_billpaid_line_removing\n"
              "trigger qv_perf_billpaid_on_step\n"
              "trigger qv_perf_billpaid_payment_added\n"
              "trigger qv_perf_billpaid_payment_arrived\n"
              "trigger qv_perf_billpaid_payment_leaving\n"
              "trigger qv_perf_billpaid_payment_removed\n"
              "trigger qv_perf_billpaid_payment_removing\n"
              "trigger qv_perf_billpaid_posted_added\n"
              "trigger qv_perf_billpaid_posted_arrived\n"
              "trigger qv_perf_billpaid_posted_leaving\n"
              "trigger qv_perf_billpaid_posted_removed\n"
              "trigger qv_perf_billpaid_posted_removing\n"
              "trigger qv_perf_cash_account_added\n"
              "trigger qv_perf_cash_account_changed\n"
              "trigger qv_perf_cash_account_removed\n"
              "trigger qv_perf_cash_entry_added\n"
              "trigger qv_perf_cash_entry_arrived\n"
              "trigger qv_perf_cash_entry_leaving\n"
              "trigger qv_perf_cash_entry_removed\n"
              "trigger qv_perf_cash_entry_renumbered\n"
              "trigger qv_perf_cash_line_added\n"
              "trigger qv_perf_cash_line_arrived\n"
              "trigger qv_perf_cash_line_leaving\n"
              "trigger qv_perf_cash_line_removed\n"
              "trigger qv_perf_cash_on_entry_added\n"
              "trigger qv_perf_cash_on_entry_arrived\n"
              "trigger qv_perf_cash_on_entry_leaving\n"
              "trigger qv_perf_cash_on_entry_removed\n"
              "trigger qv_perf_cash_on_line_added\n"
              "trigger qv_perf_cash_on_line_arrived\n"
              "trigger qv_perf_cash_on_line_leaving\n"
              "trigger qv_perf_cash_on_line_removed\n"
              "trigger qv_perf_cash_type_added\n"
              "trigger qv_perf_cash_type_changed\n"
              "trigger qv_perf_cash_type_removed\n"
              "trigger qv_perf_ledger_entry_added\n"
              "trigger qv_perf_ledger_entry_moved\n"
              "trigger qv_perf_ledger_entry_removed\n"
              "trigger qv_perf_ledger_line_added\n"
              "trigger qv_perf_ledger_line_changed\n"
              "trigger qv_perf_ledger_line_removed\n"
              "trigger qv_perf_ledger_location_line_changed\n"
              "trigger qv_perf_ledger_location_on_entry_moved\n"
              "trigger qv_perf_ledger_location_on_line_added\n"
              "trigger qv_perf_ledger_location_on_line_removed\n"
              "trigger qv_perf_ledger_on_entry_added\n"
              "trigger qv_perf_ledger_on_line_added\n"
              "trigger qv_perf_ledger_on_line_removed\n"
              "trigger qv_perf_noncash_account_added\n"
              "trigger qv_perf_noncash_account_changed\n"
              "trigger qv_perf_noncash_account_removed\n"
              "trigger qv_perf_noncash_entry_added\n"
              "trigger qv_perf_noncash_entry_moved\n"
              "trigger qv_perf_noncash_entry_removed\n"
              "trigger qv_perf_noncash_line_added\n"
              "trigger qv_perf_noncash_line_moved\n"
              "trigger qv_perf_noncash_line_removed\n"
              "trigger qv_perf_opencredit_customer_applied_added\n"
              "trigger qv_perf_opencredit_customer_applied_changed\n"
              "trigger qv_perf_opencredit_customer_applied_removed\n"
              "trigger qv_perf_opencredit_customer_credit_added\n"
              "trigger qv_perf_opencredit_customer_credit_changed\n"
              "trigger qv_perf_opencredit_customer_credit_removed\n"
              "trigger qv_perf_opencredit_row_added\n"
              "trigger qv_perf_opencredit_row_removed\n"
              "trigger qv_perf_opencredit_vendor_applied_added\n"
              "trigger qv_perf_opencredit_vendor_applied_changed\n"
              "trigger qv_perf_opencredit_vendor_applied_removed\n"
              "trigger qv_perf_opencredit_vendor_credit_added\n"
              "trigger qv_perf_opencredit_vendor_credit_changed\n"
              "trigger qv_perf_opencredit_vendor_credit_removed\n"
              "trigger qv_perf_opendue_bill_added\n"
              "trigger qv_perf_opendue_bill_changed\n"
              "trigger qv_perf_opendue_bill_payment_added\n"
              "trigger qv_perf_opendue_bill_payment_changed\n"
              "trigger qv_perf_opendue_bill_payment_removed\n"
              "trigger qv_perf_opendue_bill_removed\n"
              "trigger qv_perf_opendue_doc_added\n"
              "trigger qv_perf_opendue_doc_removed\n"
              "trigger qv_perf_opendue_invoice_added\n"
              "trigger qv_perf_opendue_invoice_changed\n"
              "trigger qv_perf_opendue_invoice_payment_added\n"
              "trigger qv_perf_opendue_invoice_payment_changed\n"
              "trigger qv_perf_opendue_invoice_payment_removed\n"
              "trigger qv_perf_opendue_invoice_removed\n"
              "trigger qv_perf_orderleft_customer_added\n"
              "trigger qv_perf_orderleft_customer_changed\n"
              "trigger qv_perf_orderleft_customer_removed\n"
              "trigger qv_perf_orderleft_customer_renumbered\n"
              "trigger qv_perf_orderleft_invoice_added\n"
              "trigger qv_perf_orderleft_invoice_changed\n"
              "trigger qv_perf_orderleft_invoice_line_added\n"
              "trigger qv_perf_orderleft_invoice_line_changed\n"
              "trigger qv_perf_orderleft_invoice_line_removed\n"
              "trigger qv_perf_orderleft_invoice_removed\n"
              "trigger qv_perf_orderleft_line_added\n"
              "trigger qv_perf_orderleft_line_changed\n"
              "trigger qv_perf_orderleft_line_removed\n"
              "trigger qv_perf_orderleft_order_added\n"
              "trigger qv_perf_orderleft_order_changed\n"
              "trigger qv_perf_orderleft_order_removed\n"
              "trigger qv_perf_overdue_invoice_changed\n"
              "trigger qv_perf_receipt_invoice_added\n"
              "trigger qv_perf_receipt_invoice_arrived\n"
              "trigger qv_perf_receipt_invoice_leaving\n"
              "trigger qv_perf_receipt_invoice_removing\n"
              "trigger qv_perf_receipt_line_added\n"
              "trigger qv_perf_receipt_line_arrived\n"
              "trigger qv_perf_receipt_line_leaving\n"
              "trigger qv_perf_receipt_line_removed\n"
              "trigger qv_perf_receipt_line_removing\n"
              "trigger qv_perf_receipt_on_step\n"
              "trigger qv_perf_receipt_payment_added\n"
              "trigger qv_perf_receipt_payment_arrived\n"
              "trigger qv_perf_receipt_payment_leaving\n"
              "trigger qv_perf_receipt_payment_removed\n"
              "trigger qv_perf_receipt_payment_removing\n"
              "trigger qv_perf_regkeys_on_account_removed\n"
              "trigger qv_perf_regkeys_on_account_renamed\n"
              "trigger qv_perf_regkeys_on_bill_payment_added\n"
              "trigger qv_perf_regkeys_on_bill_payment_changed\n"
              "trigger qv_perf_regkeys_on_bill_payment_removed\n"
              "trigger qv_perf_regkeys_on_customer_removed\n"
              "trigger qv_perf_regkeys_on_customer_renamed\n"
              "trigger qv_perf_regkeys_on_details_added\n"
              "trigger qv_perf_regkeys_on_details_changed\n"
              "trigger qv_perf_regkeys_on_details_removed\n"
              "trigger qv_perf_regkeys_on_entry_changed\n"
              "trigger qv_perf_regkeys_on_entry_removed\n"
              "trigger qv_perf_regkeys_on_line_changed\n"
              "trigger qv_perf_regkeys_on_line_removed\n"
              "trigger qv_perf_regkeys_on_payment_added\n"
              "trigger qv_perf_regkeys_on_payment_changed\n"
              "trigger qv_perf_regkeys_on_payment_removed\n"
              "trigger qv_perf_regkeys_on_vendor_payment_added\n"
              "trigger qv_perf_regkeys_on_vendor_payment_changed\n"
              "trigger qv_perf_regkeys_on_vendor_payment_removed\n"
              "trigger qv_perf_regkeys_on_vendor_removed\n"
              "trigger qv_perf_regkeys_on_vendor_renamed\n"
              "trigger qv_perf_vendbal_bill_added\n"
              "trigger qv_perf_vendbal_bill_changed\n"
              "trigger qv_perf_vendbal_bill_removed\n"
              "trigger qv_perf_vendbal_doc_added\n"
              "trigger qv_perf_vendbal_doc_added_open\n"
              "trigger qv_perf_vendbal_doc_removed\n"
              "trigger qv_perf_vendbal_doc_removed_open\n");
    // Objects added at open must not count as a schema step, so the version is read from the
    // opened file itself and compared with the same number as for the shared one.
    auto version = g->query_row("PRAGMA user_version", [](Stmt& s) { return s.get_int64(0); });
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, 163);
}

TEST_F(SchemaCensus, SalesTaxActivityView) {
    // The query has no filter on the name, so this also shows that the schema has exactly one
    // view.
    EXPECT_EQ(texts("SELECT name FROM sqlite_master WHERE type = 'view'"),
              std::vector<std::string>{"sales_tax_activity"});
    EXPECT_EQ(texts("SELECT name FROM pragma_table_info('sales_tax_activity') ORDER BY cid"),
              (std::vector<std::string>{"invoice_id", "sales_receipt_id", "jurisdiction_id", "taxable_amount",
                                        "tax_amount", "sale_date"}));
}

TEST_F(SchemaCensus, SeedRows) {
    // Each of these tables has its row right after the schema steps, under id 1. The query counts
    // that id, so a row stored under another id would give 0 and fail.
    const char* single_rows[] = {"company_settings", "encryption_settings", "app_settings",  "email_settings",
                                 "payment_settings", "simplefin_connection", "auth_settings"};
    for (const char* t : single_rows)
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + t + " WHERE id = 1"), 1) << t;
    // These tables exist but start without a row, so code that reads them on a new file has to
    // cope with finding none.
    const char* saved_later[] = {"accountant_copy", "direct_deposit_settings", "check_print_settings",
                                 "form_1099_settings", "backup_schedule"};
    for (const char* t : saved_later) EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
    // Comparing with a list of one element checks the name and also that there is no second row.
    EXPECT_EQ(texts("SELECT company_name FROM company_settings"), std::vector<std::string>{"My Company"});
    // The optional features start switched off: the bank connection is inactive, and encryption
    // and sign-in below are not enabled. The flag is part of the count, so a seed that turned one
    // on would give 0 instead of 1.
    EXPECT_EQ(count("SELECT COUNT(*) FROM simplefin_connection WHERE access_url = '' AND is_active = 0"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM encryption_settings WHERE encryption_enabled = 0"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM auth_settings WHERE is_enabled = 0"), 1);

    // The ids are compared along with the names because the accounts below refer to these types by
    // number; "1000|Cash|1" is an account of type 1, Cash and Bank. Joining with || gives NULL as
    // soon as one part is NULL, and texts turns that into an empty string that matches nothing.
    // The account query therefore wraps system_role, which may be NULL, in COALESCE.
    EXPECT_EQ(texts("SELECT id || ' ' || name || ' ' || category || ' ' || normal_balance FROM account_types ORDER BY id"),
              (std::vector<std::string>{
                  "1 Cash and Bank asset debit",          "2 Accounts Receivable asset debit",
                  "3 Inventory asset debit",              "4 Fixed Assets asset debit",
                  "5 Other Current Assets asset debit",   "6 Accounts Payable liability credit",
                  "7 Credit Card liability credit",       "8 Current Liabilities liability credit",
                  "9 Long Term Liabilities liability credit", "10 Owner Equity equity credit",
                  "11 Retained Earnings equity credit",   "12 Sales Revenue revenue credit",
                  "13 Other Revenue revenue credit",      "14 Cost of Goods Sold expense debit",
                  "15 Operating Expenses expense debit",  "16 Payroll Expenses expense debit"}));

    // number|name|type|built-in|role, in id order.
    EXPECT_EQ(texts("SELECT account_number || '|' || name || '|' || account_type_id || '|' || is_system_account || '|' "
                    "|| COALESCE(system_role, '') FROM accounts ORDER BY id"),
              (std::vector<std::string>{
                  "1000|Cash|1|1|cash",
                  "1010|Checking Account|1|1|checking",
                  "1020|Savings Account|1|0|",
                  "1100|Accounts Receivable|2|1|accounts_receivable",
                  "1200|Inventory Asset|3|1|inventory_asset",
                  "1300|Prepaid Expenses|5|0|",
                  "1500|Equipment|4|0|",
                  "1510|Accumulated Depreciation|4|0|",
                  "2000|Accounts Payable|6|1|accounts_payable",
                  "2100|Credit Card|7|0|",
                  "2200|Sales Tax Payable|8|1|sales_tax_payable",
                  "2300|Payroll Liabilities|8|1|payroll_liabilities",
                  "2500|Long Term Loan|9|0|",
                  "3000|Owner Capital|10|1|owner_capital",
                  "3100|Owner Draws|10|0|",
                  "3200|Retained Earnings|11|1|retained_earnings",
                  "4000|Sales Revenue|12|1|sales_revenue",
                  "4100|Service Revenue|12|1|service_revenue",
                  "4200|Other Income|13|1|other_income",
                  "4300|Freight Income|12|1|freight_income",
                  "4900|Foreign Exchange Gain (Loss)|13|1|fx_gain_loss",
                  "5000|Cost of Goods Sold|14|1|cost_of_goods_sold",
                  "5100|Purchase Discounts|14|1|purchase_discounts",
                  "6000|Salaries & Wages|16|1|wages",
                  "6100|Payroll Taxes|16|1|payroll_taxes",
                  "6200|Rent Expense|15|0|",
                  "6300|Utilities Expense|15|0|",
                  "6400|Office Supplies|15|0|",
                  "6500|Insurance Expense|15|0|",
                  "6600|Depreciation Expense|15|0|",
                  "6700|Bank Fees|15|0|",
                  "6800|Professional Services|15|0|",
                  "6900|Employee Reimbursements|15|1|employee_reimbursements",
                  "1050|Undeposited Funds|1|1|undeposited_funds",
                  "6150|Employee Benefits|16|1|employee_benefits",
                  "1310|Employee Advances|5|1|employee_advances",
                  "6750|Bad Debts|15|1|bad_debts",
                  "3900|Opening Balance Equity|10|1|opening_balance_equity",
                  "4950|Gain (Loss) on Sale of Assets|13|1|asset_disposal_gain_loss",
              }));
    // The account list above does not include the description, so this confirms separately that
    // the seed leaves it NULL everywhere.
    EXPECT_EQ(count("SELECT COUNT(*) FROM accounts WHERE description IS NOT NULL"), 0);

    // Row order and the number of decimal places are part of the comparison: the yen and the won
    // have 0, the others 2. The symbol does not identify a currency, as JPY and CNY share the same
    // one; the code does.
    EXPECT_EQ(texts("SELECT code || '|' || name || '|' || symbol || '|' || decimal_places || '|' || is_active "
                    "FROM currencies ORDER BY id"),
              (std::vector<std::string>{
                  "USD|US Dollar|$|2|1", "EUR|Euro|€|2|1", "GBP|British Pound|£|2|1",
                  "CAD|Canadian Dollar|CA$|2|1", "AUD|Australian Dollar|A$|2|1", "JPY|Japanese Yen|¥|0|1",
                  "CNY|Chinese Yuan|¥|2|1", "INR|Indian Rupee|₹|2|1", "MXN|Mexican Peso|MX$|2|1",
                  "CHF|Swiss Franc|CHF|2|1", "BRL|Brazilian Real|R$|2|1", "KRW|South Korean Won|₩|0|1",
                  "SGD|Singapore Dollar|S$|2|1", "HKD|Hong Kong Dollar|HK$|2|1", "NZD|New Zealand Dollar|NZ$|2|1"}));

    // There is no ORDER BY because one row is expected, and a second would make the lists differ
    // in length. SQLite turns the rate into text for the join, so 0.7 is written here without a
    // trailing zero.
    EXPECT_EQ(texts("SELECT effective_date || '|' || rate_per_mile || '|' || rate_type || '|' || notes FROM mileage_rates"),
              std::vector<std::string>{"2026-01-01|0.7|standard|IRS standard mileage rate for 2026"});

    // The names in double braces are compared as stored, before anything is filled in. Renaming a
    // placeholder in a seeded subject would fail here.
    EXPECT_EQ(texts("SELECT template_type || '|' || subject || '|' || is_active FROM email_templates ORDER BY id"),
              (std::vector<std::string>{
                  "invoice|Invoice {{invoice_number}} from {{company_name}}|1",
                  "estimate|Estimate {{estimate_number}} from {{company_name}}|1",
                  "payment_receipt|Payment Receipt from {{company_name}}|1",
                  "payment_reminder|Payment Reminder: Invoice {{invoice_number}}|1",
                  "giving_statement|Your giving statement from {{company_name}}|1",
                  "credit_memo|Credit Memo {{credit_number}} from {{company_name}}|1"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM email_templates WHERE body_html = '' OR body_text IS NULL"), 0);

    // Tables that only start-up seeding or the user fill are empty.
    EXPECT_EQ(count("SELECT COUNT(*) FROM state_tax_tables"), 0);
    // A seed row added to this table or the next by a schema step would reach every new company
    // file, and these counts would catch it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM withholding_reclassifications"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM bank_register_details"), 0);
}

}  // namespace
