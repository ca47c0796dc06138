// A run's import keys answered from memory (IifKnownKeys) count each block
// once, as asking the books block by block does: keys of an earlier run, a
// block twice in one file, and a batch lost to a problem whose blocks are
// written again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "services/import/iif_import.hpp"
#include "support/company_db.hpp"

namespace qv::imports {
namespace {

// A general journal block by its DOCNUM; "bad" makes one that does not balance.
std::string known_keys_block(const std::string& doc) {
    if (doc == "bad") return "TRNS\tGENERAL JOURNAL\t3/4/2024\tTools Expense\t\t10\t\tAlone\nENDTRNS\n";
    return "TRNS\tGENERAL JOURNAL\t3/4/2024\tTools Expense\t\t25\t" + doc + "\tTools\n"
           "SPL\tGENERAL JOURNAL\t3/4/2024\tChecking Account\t\t-25\n"
           "ENDTRNS\n";
}

std::string known_keys_file(const std::vector<std::string>& docs) {
    std::string t =
        "!ACCNT\tNAME\tACCNTTYPE\n"
        "ACCNT\tTools Expense\tEXP\n"
        "!TRNS\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tDOCNUM\tMEMO\n"
        "!SPL\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tMEMO\n"
        "!ENDTRNS\n";
    for (const auto& d : docs) t += known_keys_block(d);
    return t;
}

models::IifImportOptions known_keys_options() {
    models::IifImportOptions o;
    o.create_missing_accounts = true;
    return o;
}

std::string known_keys_entries(db::Database& db) {
    auto g = db::lock_connection(db);
    auto r = g->query_row(
        "SELECT COALESCE(group_concat(external_ref, ','), '') FROM (SELECT external_ref FROM journal_entries "
        "WHERE external_ref IS NOT NULL ORDER BY id)",
        [](db::Stmt& st) { return st.get_text(0); });
    EXPECT_TRUE(r);
    return r ? *r : std::string();
}

}  // namespace

TEST(IifKnownKeys, EachBlockIsCountedOnceAsTheBooksWouldSay) {
    struct Case {
        const char* name;
        std::vector<std::string> before;  // imported by an earlier run
        std::vector<std::string> docs;
        std::uint64_t imported, already;
        std::size_t errors;
        std::string entries;  // the keys in the books afterwards, in id order
    };
    const Case cases[] = {
        {"a problem midway loses its batch: the blocks before it are written again",
         {}, {"1", "2", "bad", "3"}, 3, 0, 1,
         "iif:GENERAL JOURNAL:1,iif:GENERAL JOURNAL:2,iif:GENERAL JOURNAL:3"},
        {"a block twice in one file", {}, {"1", "1", "2"}, 2, 1, 0, "iif:GENERAL JOURNAL:1,iif:GENERAL JOURNAL:2"},
        {"a block twice around a problem", {}, {"1", "bad", "1"}, 1, 1, 1, "iif:GENERAL JOURNAL:1"},
        {"keys of an earlier run", {"1", "2"}, {"2", "3", "1"}, 1, 2, 0,
         "iif:GENERAL JOURNAL:1,iif:GENERAL JOURNAL:2,iif:GENERAL JOURNAL:3"},
        {"keys of an earlier run around a problem", {"2"}, {"1", "2", "bad", "3", "2"}, 2, 2, 1,
         "iif:GENERAL JOURNAL:2,iif:GENERAL JOURNAL:1,iif:GENERAL JOURNAL:3"},
    };
    for (const Case& c : cases) {
        test::CompanyDb co;
        if (!c.before.empty()) {
            auto first = import_iif_text(co.db(), known_keys_file(c.before), known_keys_options());
            ASSERT_TRUE(first) << c.name;
            ASSERT_EQ(first->imported, c.before.size()) << c.name;
        }
        auto r = import_iif_text(co.db(), known_keys_file(c.docs), known_keys_options());
        ASSERT_TRUE(r) << c.name << ": " << format_app_error(r.error());
        EXPECT_EQ(r->imported, c.imported) << c.name;
        EXPECT_EQ(r->already_imported, c.already) << c.name;
        EXPECT_EQ(r->errors.size(), c.errors) << c.name;
        EXPECT_EQ(known_keys_entries(co.db()), c.entries) << c.name;
    }
}

}  // namespace qv::imports
