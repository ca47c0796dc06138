// Calls ledger commands through the program's dispatch on a fresh company.
#pragma once

#include <future>
#include <string>

#include "lib/app_state.hpp"
#include "lib/dispatch.hpp"
#include "support/ledger_company.hpp"

namespace qv::test {

class LedgerCommands : public LedgerCompany {
public:
    LedgerCommands() { state_.database = shared(); }

    // Runs `name` with `args` and waits for its reply.
    lib::CommandReply call(const std::string& name, const std::string& args = "{}") {
        std::promise<lib::CommandReply> done;
        auto fut = done.get_future();
        lib::dispatch_command(state_, name, args, [&done](lib::CommandReply r) { done.set_value(std::move(r)); });
        return fut.get();
    }
    // The reply body of a call that must succeed.
    std::string ok(const std::string& name, const std::string& args = "{}") {
        auto r = call(name, args);
        EXPECT_TRUE(r.ok) << name << ": " << r.body;
        return r.body;
    }
    // The rejection text of a call that must fail.
    std::string refused(const std::string& name, const std::string& args = "{}") {
        auto r = call(name, args);
        EXPECT_FALSE(r.ok) << name << " succeeded: " << r.body;
        return r.body;
    }

private:
    lib::AppState state_;
};

}  // namespace qv::test
