/*
 * Drives dispatch_with from a command's name and argument text to its reply, using small bodies
 * registered under real table names. The row's kind decides the path: a Sync command must have
 * replied by the time dispatch returns, while an Async one may reply later, through the
 * main-thread poster when one is set. A successful reply carries JSON text, a failed one plain
 * message text. Where replies can arrive on other threads, the tests guard their locals with a
 * mutex and wait with a time limit, so a lost reply fails the test instead of hanging it.
 */
#include "lib/dispatch.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "lib/command_binding.hpp"
#include "lib/command_registry.hpp"
#include "lib/command_table.hpp"
#include "lib/runtime.hpp"

namespace qv::lib {
namespace {

using namespace std::chrono_literals;

// Test-only bodies under real names of the table.
Result<std::int64_t> sales_order_by_id(db::Database&, Arg<"id", std::int64_t> id) { return *id; }

// The factor 1000 shows which argument landed where: survivor 1 and merged 2 give 1002, and
// swapped values would give 2001.
Result<std::int64_t> merge(db::Database&, Arg<"survivorId", std::int64_t> survivor,
                           Arg<"mergedId", std::int64_t> merged) {
    return *survivor * 1000 + *merged;
}

// A missing key, a null and arguments that are not an object all arrive as an empty optional and
// answer "none".
Result<std::string> customers(db::Database&, Arg<"filter", std::optional<std::string>> filter) {
    return filter->value_or("none");
}

// Fails for every id, to show how a service error becomes reply text: id 5 yields "Not found:
// Sales order 5 not found", whose leading "Not found: " is not written here.
Status failing_delete(db::Database&, Arg<"id", std::int64_t> id) {
    return fail(AppError::not_found("Sales order " + std::to_string(*id) + " not found"));
}

std::string state_certificate(db::Database&, Arg<"state", std::string> state) { return "certificate " + *state; }

// The parameter is not an Arg, so it is filled from AppState and a JSON key called "state" has no
// effect on it.
bool client_status(net::ClientState& state) { return state.connected(); }

// The error here is a plain string rather than an AppError, and it reaches the reply unchanged.
std::expected<void, std::string> update_check() { return std::unexpected("Update server unreachable"); }

Result<std::string> accounts(db::Database&) { return std::string("accounts"); }

// A reply and whether it had arrived when dispatch returned.
struct Outcome {
    CommandReply reply;
    // Stays false after a timeout as well, so it counts only together with the reply.
    bool settled_before_return = false;
};

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An in-memory database lives as long as its connection, so each test starts with an empty
        // one of its own.
        auto conn = db::open_configured_connection(":memory:");
        ASSERT_TRUE(conn);
        state_.database = std::make_shared<db::Database>(std::move(*conn));

        // Whether a call is synchronous comes from the table's row, not from the body's signature;
        // the notes at the line ends repeat what the table says.
        add_command(registry_, "get_sales_order", &sales_order_by_id);            // synchronous
        add_command(registry_, "merge_customers", &merge);                       // synchronous
        add_command(registry_, "delete_sales_order", &failing_delete);           // synchronous
        add_command(registry_, "client_status", &client_status);                 // synchronous
        add_command(registry_, "get_customers", &customers);                     // asynchronous
        add_command(registry_, "get_state_certificate", &state_certificate);     // asynchronous
        add_command(registry_, "check_for_update", &update_check);               // asynchronous
        add_command(registry_, "get_accounts", &accounts);                       // asynchronous
        ASSERT_TRUE(registry_.problems().empty()) << registry_.problems().front();
    }

    // Dispatches one call and waits (at most 10 s) for its reply.
    Outcome call(AppState& st, std::string_view name, std::string_view args) {
        // Shared with the callback, so the promise still exists if the reply comes after this
        // function has given up waiting.
        auto promise = std::make_shared<std::promise<CommandReply>>();
        auto future = promise->get_future();
        dispatch_with(registry_, st, name, args, [promise](CommandReply r) { promise->set_value(std::move(r)); });
        Outcome out;
        // A zero wait only asks whether the reply is already there. It must come before the long
        // wait below, after which early and late replies look the same.
        out.settled_before_return = future.wait_for(0s) == std::future_status::ready;
        if (future.wait_for(10s) != std::future_status::ready) {
            ADD_FAILURE() << "no reply from " << name;
            return out;
        }
        out.reply = future.get();
        return out;
    }
    Outcome call(std::string_view name, std::string_view args) { return call(state_, name, args); }

    AppState state_;
    CommandRegistry registry_;
};

TEST_F(DispatchTest, EdgeCases) {
    struct Case {
        const char* name;
        const char* args;
        bool ok;
        const char* body;
    };
    // These strings must outlive the cases, which keep only their c_str() pointers.
    const std::string missing_id =
        "invalid args `id` for command `get_sales_order`: command get_sales_order missing required key id";
    const std::string missing_survivor =
        "invalid args `survivorId` for command `merge_customers`: command merge_customers missing required key "
        "survivorId";
    const Case cases[] = {
        // Names match byte for byte only.
        {"Get_sales_order", R"({"id":1})", false, "Command Get_sales_order not found"},
        {"get_sales_order ", R"({"id":1})", false, "Command get_sales_order  not found"},
        {" get_sales_order", R"({"id":1})", false, "Command  get_sales_order not found"},
        {"", "{}", false, "Command  not found"},
        {"check_for_updates", "{}", false, "Command check_for_updates not found"},
        // A row of the table whose body is not registered answers the same.
        {"get_bill", "{}", false, "Command get_bill not found"},
        // Extra keys and a key named like a managed state are ignored.
        {"get_sales_order", R"({"id":7,"extra":[1,2],"db":"other.db"})", true, "7"},
        // Arguments that are not an object, or none at all.
        {"get_sales_order", "[7]", false, missing_id.c_str()},
        {"get_sales_order", "7", false, missing_id.c_str()},
        {"get_sales_order", "", false, missing_id.c_str()},
        {"get_sales_order", "{}", false, missing_id.c_str()},
        // Parameters are read in declaration order; snake_case keys are not the camelCase ones.
        {"merge_customers", "{}", false, missing_survivor.c_str()},
        {"merge_customers", R"({"mergedId":2})", false, missing_survivor.c_str()},
        {"merge_customers", R"({"survivor_id":1,"merged_id":2})", false, missing_survivor.c_str()},
        {"merge_customers", R"({"mergedId":2,"survivorId":1})", true, "1002"},
        // Optional arguments: null, missing and non-object arguments read as absent.
        {"get_customers", R"({"filter":null})", true, R"("none")"},
        {"get_customers", "{}", true, R"("none")"},
        {"get_customers", "[1,2]", true, R"("none")"},
        {"get_customers", R"({"filter":"active"})", true, R"("active")"},
        // A body's service error reaches the front end as its display text.
        {"delete_sales_order", R"({"id":5})", false, "Not found: Sales order 5 not found"},
        {"check_for_update", "{}", false, "Update server unreachable"},
        // "state" is a JSON argument for one command and a managed state for another.
        {"get_state_certificate", R"({"state":"CA"})", true, R"("certificate CA")"},
        {"client_status", R"({"state":"CA"})", true, "false"},
        // A command taking only managed states accepts any arguments.
        {"get_accounts", "{}", true, R"("accounts")"},
        {"get_accounts", "", true, R"("accounts")"},
        {"get_accounts", R"({"unrelated":true})", true, R"("accounts")"},
        {"get_accounts", "not json", true, R"("accounts")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.args);
        auto out = call(c.name, c.args);
        EXPECT_EQ(out.reply.ok, c.ok);
        EXPECT_EQ(out.reply.body, c.body);
        // Unknown names have no row and skip the timing check. get_bill has a Sync row but no
        // body, so even its refusal must arrive before dispatch returns. Nothing is asked of Async
        // rows, whose reply may or may not have come by then.
        const auto row = find_command(c.name);
        if (row && command_table()[*row].kind == CommandKind::Sync) {
            EXPECT_TRUE(out.settled_before_return);
        }
    }

    // A value of the wrong type names the key and the reader's reason.
    auto wrong = call("get_sales_order", R"({"id":"7"})");
    EXPECT_FALSE(wrong.reply.ok);
    EXPECT_EQ(wrong.reply.body.rfind("invalid args `id` for command `get_sales_order`: ", 0), 0u) << wrong.reply.body;
    // Something must follow the prefix, but the reader's exact wording is left open.
    EXPECT_GT(wrong.reply.body.size(), std::string("invalid args `id` for command `get_sales_order`: ").size());

    // Without an open database a command that needs one is refused, not crashed.
    AppState empty;
    // The registry is the fixture's, so the body is found and the refusal comes from the state
    // having no database.
    auto closed = call(empty, "get_accounts", "{}");
    EXPECT_FALSE(closed.reply.ok);
    EXPECT_EQ(closed.reply.body, kDatabaseNotOpen);
}

TEST_F(DispatchTest, AsyncRepliesArriveAfterDispatchReturnsAndInAnyOrder) {
    std::mutex m;
    std::condition_variable cv;
    bool open_first = false;
    std::vector<std::string> order;

    // The first command waits until the second has answered.
    add_command(registry_, "get_invoice", [&](db::Database&) -> Result<std::string> {
        std::unique_lock lock(m);
        // Waiting releases m, which lets the second reply's sink take it and set open_first. The
        // limit turns commands that run strictly one after another into a failed check instead of
        // a deadlock.
        cv.wait_for(lock, 10s, [&] { return open_first; });
        return std::string("first");
    });
    add_command(registry_, "get_invoices", [](db::Database&) -> Result<std::string> { return std::string("second"); });
    ASSERT_TRUE(registry_.problems().empty());

    auto sink = [&](CommandReply r) {
        std::lock_guard lock(m);
        order.push_back(r.body);
        // The body is JSON text, so the quotes belong to the comparison.
        if (r.body == "\"second\"") open_first = true;
        cv.notify_all();
    };
    dispatch_with(registry_, state_, "get_invoice", "{}", sink);
    {
        std::lock_guard lock(m);
        // This does not depend on timing: the second command has not been dispatched yet, so the
        // first is still held in its wait.
        EXPECT_TRUE(order.empty());  // dispatch returned before the reply
    }
    dispatch_with(registry_, state_, "get_invoices", "{}", sink);

    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"\"second\"", "\"first\""}));
}

TEST_F(DispatchTest, AsyncRepliesSettleThroughTheMainThreadPoster) {
    std::mutex m;
    std::condition_variable cv;
    std::vector<MainThreadTask> main_loop;
    // Stands in for the main loop by queueing tasks without running them, so the test chooses when
    // and on which thread the reply settles.
    set_main_thread_poster([&](MainThreadTask fn) {
        std::lock_guard lock(m);
        main_loop.push_back(std::move(fn));
        cv.notify_all();
    });

    std::optional<std::thread::id> settled_on;
    dispatch_with(registry_, state_, "get_accounts", "{}",
                  [&](CommandReply r) {
                      EXPECT_EQ(r.body, "\"accounts\"");
                      settled_on = std::this_thread::get_id();
                  });
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return !main_loop.empty(); }));
    }
    // The poster refers to this test's locals, so it is removed before they go out of scope.
    set_main_thread_poster(nullptr);
    // The task is queued but has not run, so the callback must not have been called yet.
    EXPECT_FALSE(settled_on.has_value());
    main_loop.front()();
    EXPECT_EQ(settled_on, std::this_thread::get_id());
}

TEST(DispatchTable, EveryNameReachesItsOwnBody) {
    CommandRegistry registry;
    for (const auto& spec : command_table()) {
        // The body reports failure if the call carries another name and also returns the name it
        // was registered with, so a mix-up shows either way. No identity pointer is passed, so
        // using one lambda for all rows is not recorded as a shared body.
        registry.add(spec.name, [name = std::string(spec.name)](const CommandCall& c) {
            return CommandReply{c.name == name, name};
        });
    }
    ASSERT_TRUE(registry.problems().empty());
    ASSERT_EQ(registry.registered_count(), kCommandCount);

    // No database is opened; these bodies use nothing but the call's name.
    AppState state;
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> wrong;
    std::vector<bool> done(kCommandCount, false);
    std::size_t answered = 0;
    const auto rows = command_table();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The index is captured by value because the loop moves on before an Async reply arrives.
        dispatch_with(registry, state, rows[i].name, "{}", [&, i](CommandReply r) {
            // Besides the counter and the list, the lock protects done: vector<bool> packs its
            // flags together, so writing two different elements from two threads would be a data
            // race.
            std::lock_guard lock(m);
            if (!r.ok || r.body != rows[i].name) wrong.push_back(std::string(rows[i].name));
            done[i] = true;
            ++answered;
            cv.notify_all();
        });
        if (rows[i].kind == CommandKind::Sync) {
            // Async replies from earlier rows may be writing to done at this moment, so even this
            // read needs the lock.
            std::lock_guard lock(m);
            EXPECT_TRUE(done[i]) << rows[i].name << " did not answer before dispatch returned";
        }
    }
    std::unique_lock lock(m);
    // Waits for all replies before wrong is read, and before the locals the callbacks refer to go
    // away.
    ASSERT_TRUE(cv.wait_for(lock, 20s, [&] { return answered == kCommandCount; }));
    EXPECT_TRUE(wrong.empty()) << wrong.front();
}

}  // namespace
}  // namespace qv::lib
