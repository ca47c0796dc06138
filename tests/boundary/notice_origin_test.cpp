// Every notice names who wrote it and from which session: the writer this
// thread's scope names, whatever lease the writer held, and the catch_up
// answer names the caller's own tag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundary/news_log.hpp"
#include "boundary/notices.hpp"
#include "json/json.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

// Rows 1 to 7 are announced under different scopes into one log; the row id tells a failing check
// which announcement it belongs to.
TEST(NoticeOrigin, APushNamesTheWriterOfTheInnermostScopeAndNoneOutsideOne) {
    NewsLog log;
    announce_row_change(log, "customers", 1);
    {
        const NoticeWriterScope outer(NoticeWriter{"Ann", "lan-1"});
        announce_row_change(log, "customers", 2);
        {
            const NoticeWriterScope inner(NoticeWriter{"dev on the host computer", "host"});
            announce_row_change(log, "customers", 3);
        }
        // The inner scope has ended, so Ann is named again: leaving a scope brings back the writer
        // around it instead of clearing it.
        announce_row_change(log, "customers", 4);
        // A notice that brings its own writer and origin keeps them, although Ann's scope is still
        // open on this thread.
        log.push(Notice{0, NoticeKind::RowChanged, "customers", 5, std::nullopt, "Bob", "lan-2"});
        // Declared in the same block as outer, this scope takes over until the closing brace. Its
        // empty tag comes out as no origin, not as an empty text, while the name is kept.
        const NoticeWriterScope nameless(NoticeWriter{"Cy", ""});
        announce_row_change(log, "customers", 6);
    }
    announce_row_change(log, "customers", 7);
    struct Want {
        std::optional<std::string> writer, origin;
    };
    const std::vector<Want> want = {{std::nullopt, std::nullopt},
                                    {"Ann", "lan-1"},
                                    {"dev on the host computer", "host"},
                                    {"Ann", "lan-1"},
                                    {"Bob", "lan-2"},
                                    {"Cy", std::nullopt},
                                    {std::nullopt, std::nullopt}};
    const auto got = log.since(0).after;
    // The loop indexes got by want's positions, so a different count has to stop the test here.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].writer, want[i].writer) << "notice of row " << got[i].id;
        EXPECT_EQ(got[i].origin, want[i].origin) << "notice of row " << got[i].id;
    }
}

// Whole JSON texts are compared, so the alphabetical order of the keys counts too. An unset
// holder, by or origin is left out, not written as null.
TEST(NoticeOrigin, TheJsonKeepsEveryMemberAndAddsByAndOriginWhenNamed) {
    struct Case {
        Notice notice;
        const char* json;
    };
    const std::vector<Case> cases = {
        {{3, NoticeKind::RowChanged, "customers", 7, std::nullopt},
         R"({"id":7,"kind":"row_changed","seq":3,"table":"customers"})"},
        {{3, NoticeKind::RowChanged, "customers", 7, std::nullopt, "Bob", "lan-2"},
         R"({"by":"Bob","id":7,"kind":"row_changed","origin":"lan-2","seq":3,"table":"customers"})"},
        {{4, NoticeKind::RecordBusy, "invoices", 2, "Ann", "Ann", "lan-1"},
         R"({"by":"Ann","holder":"Ann","id":2,"kind":"record_busy","origin":"lan-1","seq":4,"table":"invoices"})"},
        {{5, NoticeKind::RecordFreed, "invoices", 2, std::nullopt, "Ann", std::nullopt},
         R"({"by":"Ann","id":2,"kind":"record_freed","seq":5,"table":"invoices"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(json::write(notice_json(c.notice)), c.json) << c.json;
}

TEST(NoticeOrigin, ALanUsersChangesNameThemWhateverLeaseTheyHeldAndEachCallerLearnsItsTag) {
    RemoteHarness h;
    SessionActor ann = RemoteHarness::admin("Ann", 1);
    // The tag is what the notices of this session carry as origin and what catch_up gives back to
    // its caller.
    ann.session_tag = "lan-1";
    SessionActor bob = RemoteHarness::admin("Bob", 3);
    bob.session_tag = "lan-2";
    const json::Value made = h.ok(ann, "create_customer",
                                  R"({"customer":{"company_name":"Acme","shipping_same_as_billing":true,"tax_exempt":false,"is_active":true}})");
    // The reply to the create is the bare id, so its JSON text can be spliced straight into the
    // arguments below.
    const std::string id = json::write(made);
    // Ann held the record's lease last; Bob's plain update (no lease of his) names him.
    h.ok(ann, "acquire_lease", R"({"table":"customers","id":)" + id + "}");
    h.ok(ann, "release_lease", R"({"table":"customers","id":)" + id + "}");
    h.ok(bob, "update_customer",
         R"({"customer":{"id":)" + id +
             R"(,"company_name":"Acme","email":"a@b.co","shipping_same_as_billing":true,"tax_exempt":false,"is_active":true}})");
    // Having seen 0, Ann is given the feed from its first notice, her own changes and Bob's alike.
    const json::Value answer = h.ok(ann, "catch_up", R"({"seen":0})");
    const json::Value* origin = answer.find("origin");
    // Stops the test before a missing origin is dereferenced, and prints the whole answer instead.
    ASSERT_TRUE(origin && origin->is_string()) << json::write(answer);
    EXPECT_EQ(json::write(*origin), R"("lan-1")");
    std::vector<std::string> seen;
    for (const auto& n : *answer.find("notices")->array_if()) {
        const json::Value* by = n.find("by");
        const json::Value* from = n.find("origin");
        // A dash stands for a missing member. The values stay in JSON form, which is why the
        // expected texts carry quotes.
        seen.push_back(json::write(*n.find("kind")) + " " + (by ? json::write(*by) : "-") + " " +
                       (from ? json::write(*from) : "-"));
    }
    // Four calls give four notices in call order: the create is row_changed, taking the lease
    // record_busy, giving it back record_freed, and Bob's update row_changed. Ann's earlier lease
    // leaves no trace on the last one.
    EXPECT_EQ(seen, (std::vector<std::string>{R"("row_changed" "Ann" "lan-1")", R"("record_busy" "Ann" "lan-1")",
                                              R"("record_freed" "Ann" "lan-1")", R"("row_changed" "Bob" "lan-2")"}));
}

}  // namespace
}  // namespace qv::boundary
