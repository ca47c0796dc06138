/*
 * Tests for locating the data directory, reading and writing the company registry, choosing or
 * creating the active company's folder, probing company files, moving and copying folders, and
 * normalizing pairing codes. The tests that touch disk build a small layout in their own temporary
 * directory, call one or two functions on it, then check both the result and what is left on disk.
 * Several read the outcome back through a second route, such as loading the registry after opening
 * the active company, so a correct return value alone does not pass.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "db/company_files.hpp"
#include "db/company_registry.hpp"
#include "db/connection.hpp"
#include "support/temp_dir.hpp"

using namespace qv;
using namespace qv::db;
namespace fs = std::filesystem;

namespace {

// Reads in binary so comparisons are byte for byte. A file that cannot be opened gives an empty
// string, so comparing with non-empty text also proves that the file exists.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream b;
    b << in.rdbuf();
    return b.str();
}

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// bytes are written before the caller's next line runs.
void spit(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Sets or clears an environment variable for one scope.
class EnvVar {
public:
    // A null value unsets the variable. The old value is copied into a string before the change,
    // because setenv or unsetenv may invalidate the pointer that getenv returned.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // A variable that did not exist before is removed again rather than left set, so later tests
    // see the environment they would have seen without this object.
    ~EnvVar() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Lower-case version 4 UUID: the third group must start with 4 and the fourth with 8, 9, a or b.
const std::regex kUuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

}  // namespace

TEST(DataDir, FollowsXdgThenHomeThenTmp) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/x/data", "/home/u", "/x/data/quorvane"},
        {"", "/home/u", "/home/u/.local/share/quorvane"},
        {nullptr, "/home/u", "/home/u/.local/share/quorvane"},
        {nullptr, nullptr, "/tmp/quorvane"},
        {"relative", nullptr, "relative/quorvane"},
        {"\xff\xfe", "/home/u", "/home/u/.local/share/quorvane"},  // not UTF-8: counts as unset
    };
    for (const auto& c : cases) {
        // Both guards live for one iteration, so each case starts from the real environment and
        // not from the previous case's values.
        EnvVar x("XDG_DATA_HOME", c.xdg);
        EnvVar h("HOME", c.home);
        EXPECT_EQ(resolve_data_dir(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
    }
}

// Compares whole strings, so indentation, member order, the escaping of quotes and newlines, and
// the lack of a final newline are all part of the format.
TEST(Registry, WritesTheFileFormatExactly) {
    CompanyRegistry reg{"abc", {CompanyEntry{"abc", "Acme \"North\"\n", "2026-01-31T14:05:09"}}};
    EXPECT_EQ(serialize_company_registry(reg),
              "{\n  \"active_id\": \"abc\",\n  \"companies\": [\n    {\n      \"id\": \"abc\",\n"
              "      \"name\": \"Acme \\\"North\\\"\\n\",\n      \"created_at\": \"2026-01-31T14:05:09\"\n    }\n  ]\n}");
    EXPECT_EQ(serialize_company_registry(CompanyRegistry{"x", {}}), "{\n  \"active_id\": \"x\",\n  \"companies\": []\n}");
    // The name holds quotes and a newline, so this round trip also shows that the parser undoes
    // the escapes the writer makes.
    EXPECT_EQ(parse_company_registry(serialize_company_registry(reg)), reg);
}

TEST(Registry, ReadsLenientlyButRefusesBrokenFiles) {
    // A complete entry for the readable case; one of the refused cases below is the same entry
    // without created_at.
    const std::string entry = R"({"id":"a","name":"A","created_at":"2026-01-01T00:00:00"})";
    struct Case {
        std::string text;
        bool readable;
    } cases[] = {
        {R"({"companies":[)" + entry + R"(],"active_id":"a","extra":{"x":[1]}})", true},  // any order, extras
        {"  \n{\"active_id\":\"a\",\"companies\":[]}\n\t", true},
        {R"({"active_id":"a"})", false},                                                     // missing member
        {R"({"active_id":"a","companies":[{"id":"a","name":"A"}]})", false},                 // entry lacks created_at
        {R"({"active_id":1,"companies":[]})", false},                                       // wrong type
        {R"({"active_id":"a","active_id":"b","companies":[]})", false},                      // member twice
        {R"({"active_id":"a","companies":[]} x)", false},                                   // trailing text
        {"{\"active_id\":\"\xff\",\"companies\":[]}", false},                                // not UTF-8
        {R"(["a",[]])", false},                                                              // not an object
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_company_registry(c.text).has_value(), c.readable) << c.text;
}

TEST(ActiveCompany, FirstStartCreatesOneCompanyAndAReadableRegistryIsUsedAsIs) {
    qv::test::TempDir dir;
    // The directory has neither a registry nor an accounting.db, so there is nothing to read or
    // move and a new company must be made.
    auto first = open_active_company_dir(dir.path());
    ASSERT_TRUE(first) << format_app_error(first.error());
    EXPECT_TRUE(fs::is_directory(*first));
    // The folder's last path component is the company id, which is compared below with the
    // registry's active_id.
    const std::string id = first->filename().string();
    EXPECT_TRUE(std::regex_match(id, kUuid)) << id;
    auto reg = load_company_registry(dir.path());
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->active_id, id);
    ASSERT_EQ(reg->companies.size(), 1u);
    EXPECT_EQ(reg->companies[0].name, "My Company");
    EXPECT_TRUE(std::regex_match(reg->companies[0].created_at, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")));

    // A registry naming an unlisted id: that folder is made, the file untouched.
    const std::string text = R"({"active_id":"gone","companies":[]})";
    // Overwrites the registry that the first call wrote. The first company's folder is still on
    // disk, so the second call must follow active_id and not pick up an existing folder.
    spit(dir / "companies.json", text);
    auto second = open_active_company_dir(dir.path());
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, dir.path() / "companies" / "gone");
    EXPECT_TRUE(fs::is_directory(*second));
    EXPECT_EQ(slurp(dir / "companies.json"), text);
}

TEST(ActiveCompany, UnreadableRegistryIsKeptAside) {
    qv::test::TempDir dir;
    spit(dir / "companies.json", "{ not json");
    auto r = open_active_company_dir(dir.path());
    ASSERT_TRUE(r);
    // Loading succeeds here only because a new, readable registry has taken the place of the
    // broken one.
    ASSERT_TRUE(load_company_registry(dir.path()));
    int kept = 0;
    // The kept copy's name has a varying ending, so the directory is searched by prefix. Exactly
    // one match is expected, with the original bytes intact.
    for (auto& e : fs::directory_iterator(dir.path())) {
        if (e.path().filename().string().starts_with("companies.json.unreadable-")) {
            ++kept;
            EXPECT_EQ(slurp(e.path()), "{ not json");
        }
    }
    EXPECT_EQ(kept, 1);
}

TEST(ActiveCompany, MovesTheSingleCompanyLayoutAndRewritesStoredPaths) {
    qv::test::TempDir dir;
    const fs::path d = dir.path();
    {
        auto c = Connection::open((d / "accounting.db").string(), Connection::default_flags());
        ASSERT_TRUE(c);
        // WAL mode makes SQLite keep side files next to the database while a connection is open,
        // and the move has to deal with those as well.
        ASSERT_TRUE((*c)->exec_batch("PRAGMA journal_mode=WAL;"
                                     "CREATE TABLE company_settings(id INTEGER PRIMARY KEY, company_name TEXT);"
                                     "INSERT INTO company_settings VALUES (1, 'Blue Heron Books');"
                                     "CREATE TABLE attachments(id INTEGER PRIMARY KEY, file_path TEXT);"));
        // One path lies inside the data directory and one outside it; only the first should change
        // when the files move.
        ASSERT_TRUE((*c)->execute("INSERT INTO attachments(file_path) VALUES (?1), (?2)",
                                  (d / "attachments" / "a.pdf").string(), std::string("/elsewhere/b.pdf")));
        fs::create_directories(d / "attachments" / "sub");
        spit(d / "attachments" / "a.pdf", "pdf");
        spit(d / "attachments" / "sub" / "c.txt", "c");
        // Keep the connection open so "-wal" and "-shm" exist while moving.
        auto r = open_active_company_dir(d);
        ASSERT_TRUE(r) << format_app_error(r.error());
    }
    auto reg = load_company_registry(d);
    ASSERT_TRUE(reg);
    const fs::path folder = company_dir(d, reg->active_id);
    EXPECT_EQ(reg->companies.at(0).name, "Blue Heron Books");
    EXPECT_FALSE(fs::exists(d / "accounting.db"));
    // The log must not stay behind: it can hold committed rows that are not yet in the main file,
    // and SQLite looks for it beside the database.
    EXPECT_FALSE(fs::exists(d / "accounting.db-wal"));
    EXPECT_FALSE(fs::exists(d / "attachments"));
    EXPECT_TRUE(fs::exists(folder / "accounting.db"));
    EXPECT_EQ(slurp(folder / "attachments" / "sub" / "c.txt"), "c");
    EXPECT_FALSE(fs::exists(folder / "receipts"));  // missing items are skipped

    // The first connection closed with its block, so this one reads the database afresh from its
    // new folder.
    auto c = Connection::open((folder / "accounting.db").string(), Connection::default_flags());
    ASSERT_TRUE(c);
    auto paths = (*c)->query_all("SELECT file_path FROM attachments ORDER BY id", [](Stmt& s) { return s.get_text(0); });
    ASSERT_TRUE(paths);
    // The a.pdf row now points into the company folder, while /elsewhere/b.pdf is unchanged.
    // Ordering by id keeps the two rows in insertion order.
    EXPECT_EQ(*paths, (std::vector<std::string>{(folder / "attachments" / "a.pdf").string(), "/elsewhere/b.pdf"}));
}

// Two ways to have no usable name: a stored name of only spaces and a tab, and a database without
// the company_settings table. Neither may make the move fail.
TEST(ActiveCompany, BlankOrMissingStoredNameGivesMyCompany) {
    for (const char* setup : {"CREATE TABLE company_settings(id INTEGER PRIMARY KEY, company_name TEXT);"
                              "INSERT INTO company_settings VALUES (1, '  \t');",
                              "CREATE TABLE other(x);"}) {
        qv::test::TempDir dir;
        {
            auto c = Connection::open((dir / "accounting.db").string(), Connection::default_flags());
            ASSERT_TRUE(c && (*c)->exec_batch(setup));
        }
        ASSERT_TRUE(open_active_company_dir(dir.path()));
        EXPECT_EQ(load_company_registry(dir.path())->companies.at(0).name, "My Company");
    }
}

TEST(CompanyProbes, NeverCreateFiles) {
    qv::test::TempDir dir;
    const fs::path missing = dir / "none.db";
    EXPECT_FALSE(read_company_name(missing));
    EXPECT_FALSE(is_accountant_copy(missing));
    // Checked after both probes, since opening a missing path with SQLite's create flag would
    // leave a new file behind.
    EXPECT_FALSE(fs::exists(missing));

    const fs::path db = dir / "a.db";
    {
        auto c = Connection::open(db.string(), Connection::default_flags());
        ASSERT_TRUE(c && (*c)->exec_batch("CREATE TABLE accountant_copy(id INTEGER PRIMARY KEY);"
                                          "INSERT INTO accountant_copy VALUES (1);"
                                          "CREATE TABLE company_settings(id INTEGER PRIMARY KEY, company_name TEXT);"
                                          "INSERT INTO company_settings VALUES (1, ' Acme ');"));
    }
    EXPECT_TRUE(is_accountant_copy(db));
    EXPECT_EQ(read_company_name(db), " Acme ");  // as stored, not trimmed
}

// The list's one read of a company file says what the two probes say, for
// each kind of file, and creates none.
TEST(CompanyProbes, FactsAgreeWithTheProbes) {
    qv::test::TempDir dir;
    struct Case {
        const char* file;
        const char* setup;  // nullptr: no file at all
    };
    const Case cases[] = {
        {"missing.db", nullptr},
        {"copy.db",
         "CREATE TABLE accountant_copy(id INTEGER PRIMARY KEY); INSERT INTO accountant_copy VALUES (1);"
         "CREATE TABLE company_settings(id INTEGER PRIMARY KEY, company_name TEXT);"
         "INSERT INTO company_settings VALUES (1, 'Acme');"},
        {"blank-name.db",
         "CREATE TABLE accountant_copy(id INTEGER PRIMARY KEY);"
         "CREATE TABLE company_settings(id INTEGER PRIMARY KEY, company_name TEXT);"
         "INSERT INTO company_settings VALUES (1, '  ');"},
        {"no-tables.db", "CREATE TABLE other(x);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path db = dir / c.file;
        if (c.setup != nullptr) {
            auto conn = Connection::open(db.string(), Connection::default_flags());
            ASSERT_TRUE(conn && (*conn)->exec_batch(c.setup));
        }
        const CompanyFileFacts facts = read_company_facts(db);
        // Both sides may be empty, as for the missing file, and two empty results count as equal.
        EXPECT_EQ(facts.name, read_company_name(db));
        EXPECT_EQ(facts.accountant_copy, is_accountant_copy(db));
        // Runs after all the reads of this file, so a file created by any of them would show up in
        // the missing.db case.
        EXPECT_EQ(fs::exists(db), c.setup != nullptr);
    }
    // Agreement alone would also hold if both routes were wrong in the same way, so these lines
    // pin the actual values for two of the files.
    EXPECT_EQ(read_company_facts(dir / "copy.db").name, "Acme");
    EXPECT_TRUE(read_company_facts(dir / "copy.db").accountant_copy);
    // A name of only spaces is reported as no name, although a name with other characters keeps
    // its outer spaces, as the ' Acme ' case above shows.
    EXPECT_FALSE(read_company_facts(dir / "blank-name.db").name);
}

TEST(CompanyFiles, MoveAndCopyFolders) {
    qv::test::TempDir dir;
    fs::create_directories(dir / "src" / "deep");
    spit(dir / "src" / "deep" / "f", "x");
    fs::create_directories(dir / "dest");
    ASSERT_TRUE(move_into_folder(dir / "src", dir / "dest"));
    // The move puts the source folder itself under the destination, giving dest/src/deep/f and not
    // dest/deep/f.
    EXPECT_EQ(slurp(dir / "dest" / "src" / "deep" / "f"), "x");
    EXPECT_TRUE(move_into_folder(dir / "absent", dir / "dest"));  // missing source is fine
    ASSERT_TRUE(copy_dir_recursive(dir / "dest", dir / "copy"));
    // The copy works the other way: the contents of dest land directly in copy, with no dest level
    // between. The target folder did not exist beforehand.
    EXPECT_EQ(slurp(dir / "copy" / "src" / "deep" / "f"), "x");
    // Unlike the move, a copy from a missing source is an error.
    EXPECT_FALSE(copy_dir_recursive(dir / "absent", dir / "copy2"));
}

TEST(PairingCode, KeepsAsciiLettersAndDigitsUpperCased) {
    EXPECT_EQ(normalize_pairing_code(" ab-12 cd "), "AB12CD");
    EXPECT_EQ(normalize_pairing_code("k7-p2 x9"), "K7P2X9");
    EXPECT_EQ(normalize_pairing_code(""), "");
    // The two bytes of the accented letter are outside ASCII and are dropped, not converted to a
    // plain letter; only the z remains and is upper-cased.
    EXPECT_EQ(normalize_pairing_code("\xC3\xA9z"), "Z");
}
