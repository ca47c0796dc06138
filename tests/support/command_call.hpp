// Calls one command through the dispatch, as the front end does, and waits
// (at most 10 s) for its reply; asynchronous rows run on the worker pool.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <string_view>

#include <gtest/gtest.h>

#include "lib/app_state.hpp"
#include "lib/command_registry.hpp"

namespace qv::test {

inline lib::CommandReply call_command(const lib::CommandRegistry& registry, lib::AppState& state,
                                      std::string_view name, std::string_view args) {
    auto promise = std::make_shared<std::promise<lib::CommandReply>>();
    auto future = promise->get_future();
    lib::dispatch_with(registry, state, name, args, [promise](lib::CommandReply r) { promise->set_value(std::move(r)); });
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "no reply from " << name;
        return {};
    }
    return future.get();
}

}  // namespace qv::test
