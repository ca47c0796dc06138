// Calling commands from a benchmark the way the window does: through the real
// dispatch, waiting for the reply (synchronous and worker commands alike).
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <future>
#include <string>
#include <utility>

#include "lib/app_state.hpp"
#include "lib/dispatch.hpp"

namespace qv::bench {

// One command through the dispatch; blocks until its reply arrives.
inline lib::CommandReply call_command(lib::AppState& app, const std::string& name, const std::string& args = "{}") {
    std::promise<lib::CommandReply> done;
    auto fut = done.get_future();
    lib::dispatch_command(app, name, args, [&done](lib::CommandReply r) { done.set_value(std::move(r)); });
    return fut.get();
}

// Times the same call once per iteration; a refusal ends the benchmark with
// its text. The last reply's size is reported as "reply_bytes".
inline void time_command(benchmark::State& state, lib::AppState& app, const std::string& name,
                         const std::string& args) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto r = call_command(app, name, args);
        if (!r.ok) {
            state.SkipWithError(r.body.c_str());
            return;
        }
        bytes = r.body.size();
    }
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}

}  // namespace qv::bench
