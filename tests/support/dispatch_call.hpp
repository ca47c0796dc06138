// Runs front-end commands through the program's dispatch (lock gate and
// registered bodies included) and waits for each reply, at most 10 seconds.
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
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << name << " did not answer within 10 s";
        return {false, "no answer"};
    }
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
