// The kept texts read in slices by entry id on connections of their own:
// the same texts as one read, whatever the number of slices and however
// the account's entries lie among other accounts'; nothing kept when a
// write comes between the slices' reads or a slice's connection cannot be
// opened (the pages then ask SQLite, and are the one pass's); and the pages
// that read a few unheld lines only are the pass's before any is held.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/banking/register_query.hpp"
#include "services/banking/register_keys_refresh.hpp"
#include "services/banking/register_unheld_texts.hpp"
#include "services/banking/register_view.hpp"
#include "support/register_books.hpp"
#include "support/register_keys_limits.hpp"
#include "support/register_random_books.hpp"

using namespace qv;

namespace {

// Books whose checking account is held in steps, none of it held yet, its
// entries among runs of the savings account's (so not contiguous in id),
// with payees, memos and check numbers repeated back to back.
struct SlicedBooks {
    test::RegisterKeysLimitsFor limits;
    test::RegisterBooks b;
    std::string path;

    // `first_window`: the first read of a newest page's unheld entries.
    explicit SlicedBooks(std::int64_t first_window = 2048) : limits({40, 7, 0, 12, first_window}) {
        test::shuffled_books(b, 31);
        test::edge_entries(b);
        for (int run = 0; run < 4; ++run) {
            for (int i = 0; i < 9; ++i) {
                auto e = b.entry(i % 2 ? "deposit" : "check", 10.0 + i, b.rent, "2024-0" + std::to_string(run + 1) + "-1" + std::to_string(i));
                e.bank_account_id = b.bank_b;
                e.payee = "Savings payee " + std::to_string(run);
                b.create(e);
            }
            for (int i = 0; i < 5; ++i) {
                auto e = b.entry("check", 19.99 + run, b.rent, "2024-0" + std::to_string(run + 1) + "-2" + std::to_string(i));
                e.payee = i < 3 ? "Same payee" : "\u00DCnal " + std::to_string(i);
                e.memo = "same memo";
                e.reference = std::to_string(8000 + run * 10 + i);
                b.create(e);
            }
        }
        path = b.db().unlocked_connection().filename().value_or("");
    }

    // Starts the holding (the first searched page), none of it held yet.
    void start_holding() {
        models::RegisterQuery q;
        q.search = "no such text";
        ASSERT_TRUE(banking::list_bank_register_matching(b.db(), b.bank_a, q, 5, 0));
    }
    std::int64_t held_through() {
        return b.scalar_int("SELECT COALESCE(held_through, -1) FROM qv_perf_regkeys_accounts WHERE account_id = " +
                            std::to_string(b.checking));
    }
    std::unique_ptr<db::Connection> open_reader() {
        auto c = db::open_reading_connection(path, "");
        return c ? std::move(*c) : nullptr;
    }
};

// Each kept entry as the texts tell it, their numbering aside: its id, day,
// lines, kind, texts (lowered, searched in part, may hold anything) and payee.
using SliceLine = std::tuple<std::int64_t, double, double>;
using SliceText = std::tuple<std::string, bool, bool>;
using SliceEntry = std::tuple<std::int64_t, std::int32_t, std::uint32_t, std::uint8_t, std::vector<SliceLine>,
                              std::vector<SliceText>, std::optional<std::string>>;
std::vector<SliceEntry> slice_entries(const banking::UnheldTexts& t) {
    std::vector<SliceEntry> out;
    for (std::size_t k = 0; k < t.size(); ++k) {
        std::vector<SliceLine> lines;
        for (auto i = t.line_at[k]; i < t.line_at[k + 1]; ++i) lines.emplace_back(t.line_id[i], t.debit[i], t.credit[i]);
        std::vector<SliceText> texts;
        for (auto i = t.text_at[k]; i < t.text_at[k + 1]; ++i) {
            // A text that may hold anything is tested as such, whatever its bytes.
            const auto n = t.text_ref[i] / 2;
            const bool any = t.text_any[n] != 0;
            texts.emplace_back(any ? std::string() : std::string(t.text(n)), (t.text_ref[i] & 1) != 0, any);
        }
        std::optional<std::string> payee;
        if (t.payee_of[k] != banking::UnheldTexts::kNone) payee = std::string(t.payee(t.payee_of[k]));
        out.emplace_back(t.ids[k], t.day[k], t.split_lines[k], t.split_kind[k], std::move(lines), std::move(texts),
                         std::move(payee));
    }
    return out;
}
std::vector<std::int64_t> slice_days(const banking::UnheldTexts& t) {
    std::vector<std::int64_t> out;
    for (const auto k : t.by_day) out.push_back(t.ids[k]);
    return out;
}

std::string slices_page_text(const Result<std::vector<models::BankRegisterLine>>& page) {
    return page ? json::write(*page) : "failed: " + format_app_error(page.error());
}

// Every page of the needles below, in the orders below, is the one pass's.
void slices_pages_are_the_pass(test::RegisterBooks& b, const std::string& at) {
    for (const std::string needle : {"\u00FCnal", "same payee", "8012", "$20.99", "no such text", ""})
        for (const auto& [sort, dir] : {std::pair<const char*, const char*>{"date", "desc"}, {"payee", "asc"},
                                        {"payee", "desc"}, {"payment", "desc"}, {"deposit", "asc"}, {"memo", "asc"}}) {
            models::RegisterQuery q;
            q.search = needle;
            q.sort = sort;
            q.dir = dir;
            SCOPED_TRACE(at + ": '" + needle + "' by " + sort + " " + dir);
            const auto keyed = banking::list_bank_register_matching(b.db(), b.bank_a, q, 6, 0);
            const auto pass = banking::list_bank_register_matching_by_pass(b.db(), b.bank_a, q, 6, 0);
            ASSERT_EQ(slices_page_text(keyed), slices_page_text(pass));
        }
}

}  // namespace

// In 1 to 8 slices, before any entry is held and once some are, the texts
// read in slices are one read's, entry by entry and by day.
TEST(RegisterUnheldSlices, SlicesReadWhatOneReadReads) {
    SlicedBooks s;
    auto g = db::lock_connection(s.b.db());
    s.start_holding();
    for (const int steps : {0, 2}) {
        for (int i = 0; i < steps; ++i) ASSERT_TRUE(banking::step_register_keys(g.conn()));
        const std::int64_t through = s.held_through();
        ASSERT_GE(through, 0);
        auto one = banking::read_unheld_texts(g.conn(), s.b.checking, through);
        ASSERT_TRUE(one && *one);
        ASSERT_GT((*one)->size(), 100u);
        for (const int slices : {1, 2, 3, 5, 8}) {
            SCOPED_TRACE(std::to_string(slices) + " slices after " + std::to_string(through));
            std::vector<std::unique_ptr<db::Connection>> conns(static_cast<std::size_t>(slices));
            banking::UnheldTextsSlices how;
            for (auto& c : conns) how.conns.push_back(&c);
            how.open = [&] { return s.open_reader(); };
            auto sliced = banking::read_unheld_texts_in_slices(s.b.checking, how);
            ASSERT_TRUE(sliced) << format_app_error(sliced.error());
            ASSERT_TRUE(*sliced);
            EXPECT_EQ((*sliced)->after, through);
            EXPECT_EQ((*sliced)->ledger, s.b.checking);
            EXPECT_EQ(slice_entries(**sliced), slice_entries(**one));
            EXPECT_EQ(slice_days(**sliced), slice_days(**one));
            for (const auto& c : conns) EXPECT_TRUE(c) << "each slice's connection opened and kept";
        }
    }
}

// A write that commits after the first slice's read began and before the
// others' leaves nothing read; so does a connection that cannot be opened.
TEST(RegisterUnheldSlices, AWriteBetweenTheSlicesOrOneUnopenedReadsNothing) {
    SlicedBooks s;
    auto g = db::lock_connection(s.b.db());
    s.start_holding();
    ASSERT_TRUE(banking::step_register_keys(g.conn()));
    const std::vector<std::pair<std::string, std::function<void()>>> writes = {
        {"a posting",
         [&] {
             auto e = s.b.entry("check", 5.5, s.b.rent, "2024-05-02");
             e.payee = "posted between";
             s.b.create(e);
         }},
        {"a payee renamed",
         [&] {
             s.b.exec("UPDATE bank_register_details SET payee = 'renamed' WHERE journal_entry_id = (SELECT "
                      "MAX(journal_entry_id) FROM bank_register_details)");
         }},
        {"a write from another connection",
         [&] {
             auto other = db::open_configured_connection(s.path);
             ASSERT_TRUE(other);
             ASSERT_TRUE((*other)->execute("UPDATE bank_register_details SET memo = 'by another' WHERE "
                                           "journal_entry_id = (SELECT MIN(journal_entry_id) FROM "
                                           "bank_register_details WHERE memo = 'same memo')"));
         }},
    };
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        // The keys brought up to date first: the read then may begin.
        ASSERT_TRUE(banking::refresh_register_keys_through(g.conn(), s.b.checking));
        std::vector<std::unique_ptr<db::Connection>> conns(3);
        banking::UnheldTextsSlices how;
        for (auto& c : conns) how.conns.push_back(&c);
        how.open = [&] { return s.open_reader(); };
        bool wrote = false;
        how.first_began = [&] {
            write();
            wrote = true;
        };
        auto sliced = banking::read_unheld_texts_in_slices(s.b.checking, how);
        ASSERT_TRUE(wrote);
        ASSERT_TRUE(sliced) << format_app_error(sliced.error());
        EXPECT_FALSE(*sliced);
    }
    ASSERT_TRUE(banking::refresh_register_keys_through(g.conn(), s.b.checking));
    int opened = 0;
    std::vector<std::unique_ptr<db::Connection>> conns(4);
    banking::UnheldTextsSlices how;
    for (auto& c : conns) how.conns.push_back(&c);
    how.open = [&]() -> std::unique_ptr<db::Connection> { return ++opened == 3 ? nullptr : s.open_reader(); };
    auto sliced = banking::read_unheld_texts_in_slices(s.b.checking, how);
    ASSERT_TRUE(sliced) << format_app_error(sliced.error());
    EXPECT_FALSE(*sliced);
    EXPECT_EQ(opened, 4);
}

// Through the company's store: while a slice's connection cannot be opened
// nothing is kept and the pages are the pass's (from SQLite); once it can,
// the texts are read in slices and the pages through them are the pass's.
// (The newest pages' windows are small here: a searched one that needs more
// than a few gives up its own read, waits for the texts, and reads again.)
// Before any entry is held, the pages that read a few unheld lines (a
// text order ascending, an amount order alone) are the pass's too.
TEST(RegisterUnheldSlices, PagesAreThePassWhetherTheSlicesOpenOrNot) {
    SlicedBooks s(2);
    auto g = db::lock_connection(s.b.db());
    auto& store = s.b.db().shared_state<banking::UnheldTextsStore>();
    std::mutex opens;
    bool refuse = true;
    int refused = 0;
    {
        std::lock_guard<std::mutex> hold(store.mutex);
        store.slices = 3;
        store.open_slice = [&]() -> std::unique_ptr<db::Connection> {
            std::lock_guard<std::mutex> count(opens);
            if (refuse && ++refused >= 2) return nullptr;  // the first opens, no other
            return s.open_reader();
        };
    }
    const auto kept_now = [&]() -> std::shared_ptr<const banking::UnheldTexts> {
        std::lock_guard<std::mutex> hold(store.mutex);
        return store.kept;
    };
    s.start_holding();
    ASSERT_EQ(s.held_through(), 0);
    slices_pages_are_the_pass(s.b, "none held, a slice unopened");
    banking::wait_for_unheld_texts(store);
    EXPECT_FALSE(kept_now());
    EXPECT_GE(refused, 2);
    {
        std::lock_guard<std::mutex> count(opens);
        refuse = false;
    }
    slices_pages_are_the_pass(s.b, "none held, read again");
    banking::wait_for_unheld_texts(store);
    ASSERT_TRUE(kept_now());
    EXPECT_EQ(kept_now()->after, 0);
    EXPECT_EQ(s.held_through(), 0);
    slices_pages_are_the_pass(s.b, "none held, through the texts");
    ASSERT_TRUE(banking::step_register_keys(g.conn()));
    ASSERT_GT(s.held_through(), 0);
    slices_pages_are_the_pass(s.b, "some held, through the texts");
    EXPECT_EQ(store.slice_conns.size(), 2u);
}
