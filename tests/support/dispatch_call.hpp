// Runs front-end commands through the program's dispatch (lock gate and
// registered bodies included) and waits for each reply. A reply slower than
// 60 s (a sanitizer build on a loaded machine stays well under it) fails the
// test, which then still waits: the command's worker uses the test's state, so
// returning early would free it under the worker. A command that never answers
// is ended by the test runner's own time limit.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string_view>

#include "lib/app_state.hpp"
#include "lib/dispatch.hpp"
#include "support/company_db.hpp"

namespace qv::test {

inline lib::CommandReply dispatch_and_wait(lib::AppState& state, std::string_view name, std::string_view args = "{}") {
    auto promise = std::make_shared<std::promise<lib::CommandReply>>();
    auto future = promise->get_future();
    lib::dispatch_command(state, name, args, [promise](lib::CommandReply r) { promise->set_value(std::move(r)); });
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
        ADD_FAILURE() << name << " did not answer within 60 s";
    return future.get();
}

// A new company file under management, with its commands one call away.
class CompanyCommandsTest : public ::testing::Test {
protected:
    CompanyDb company;
    lib::AppState state;

    void SetUp() override { state.database = company.shared(); }
    lib::CommandReply call(std::string_view name, std::string_view args = "{}") {
        return dispatch_and_wait(state, name, args);
    }
};

}  // namespace qv::test
