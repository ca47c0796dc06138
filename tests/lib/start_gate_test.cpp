// The page's calls made before the start has finished: kept in order while
// the gate is closed, run once it opens; and the second copy of the program
// that is asked whether to look at books another copy holds answers its
// page's first calls (the lock state, the start's notices) on those books,
// read-only, however early the page asked.
#include "lib/start_gate.hpp"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "lib/app_state.hpp"
#include "lib/dispatch.hpp"
#include "lib/setup_hook.hpp"
#include "support/temp_dir.hpp"

namespace qv::lib {
namespace {

namespace fs = std::filesystem;

TEST(StartGate, KeepsCallsInOrderUntilItOpensAndLetsLaterOnesThrough) {
    StartGate gate;
    std::vector<std::string> ran;
    gate.pass([&] { ran.push_back("before closing"); });
    gate.close();
    gate.pass([&] { ran.push_back("first"); });
    gate.pass([&] {
        ran.push_back("second");
        // A call made while the kept ones run waits its turn behind them.
        gate.pass([&] { ran.push_back("made by the second"); });
    });
    gate.pass([&] { ran.push_back("third"); });
    EXPECT_EQ(ran, std::vector<std::string>{"before closing"});
    EXPECT_TRUE(gate.closed());
    gate.open();
    EXPECT_FALSE(gate.closed());
    gate.pass([&] { ran.push_back("after opening"); });
    EXPECT_EQ(ran, (std::vector<std::string>{"before closing", "first", "second", "third", "made by the second",
                                             "after opening"}));
}

std::expected<void, StartRefusal> start_quietly(AppState& state, const fs::path& dir, BooksAccess access) {
    testing::internal::CaptureStderr();
    auto r = setup_hook(state, dir, dir / "data", access);
    (void)testing::internal::GetCapturedStderr();
    if (r) state.active_dir = ActiveCompanyDir{dir};
    return r;
}

// Dispatches a call now; its reply is read later.
std::shared_future<CommandReply> call_now(AppState& state, const std::string& name) {
    auto promise = std::make_shared<std::promise<CommandReply>>();
    std::shared_future<CommandReply> reply = promise->get_future().share();
    dispatch_command(state, name, "{}", [promise](CommandReply r) { promise->set_value(std::move(r)); });
    return reply;
}

bool answered(const std::shared_future<CommandReply>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

CommandReply reply_of(const std::shared_future<CommandReply>& f) {
    if (f.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "no answer within 60 s";
        return {};
    }
    return f.get();
}

TEST(StartGate, ASecondCopyThatOpensTheBooksReadOnlyAnswersItsPagesFirstCallsOnThem) {
    test::TempDir dir;
    AppState first;
    ASSERT_TRUE(start_quietly(first, dir.path(), BooksAccess::Change));

    // The second copy: the page loads while the start asks its question.
    AppState second;
    second.start_gate.close();
    auto refused = start_quietly(second, dir.path(), BooksAccess::Change);
    ASSERT_FALSE(refused);
    ASSERT_EQ(refused.error().offers.size(), 1u);
    EXPECT_EQ(refused.error().offers[0].kind, StartOffer::Kind::OpenReadOnly);
    const auto status = call_now(second, "get_auth_status");
    const auto settings = call_now(second, "get_company_settings");
    const auto notices = call_now(second, "take_restore_notice");
    EXPECT_FALSE(answered(status));
    EXPECT_FALSE(answered(notices));

    // "Open read-only".
    ASSERT_TRUE(start_quietly(second, dir.path(), BooksAccess::LookOnly));
    second.start_gate.open();
    const CommandReply s = reply_of(status);
    ASSERT_TRUE(s.ok) << s.body;
    EXPECT_NE(s.body.find("\"is_enabled\":false"), std::string::npos) << s.body;
    EXPECT_EQ(s.body.find("not open"), std::string::npos) << s.body;
    const CommandReply c = reply_of(settings);
    EXPECT_TRUE(c.ok) << c.body;
    const CommandReply n = reply_of(notices);
    ASSERT_TRUE(n.ok) << n.body;
    EXPECT_NE(n.body.find("\"kind\":\"read_only\""), std::string::npos) << n.body;
    EXPECT_NE(n.body.find("so this copy shows them read-only"), std::string::npos) << n.body;
}

}  // namespace
}  // namespace qv::lib
