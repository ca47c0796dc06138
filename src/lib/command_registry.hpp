// The bodies of the command table's rows. Each area registers its bodies once
// at start (lib/register_all.cpp calls every area's registration function);
// a row without a body answers like an unknown name.
//
// Areas normally register through the typed binding layer
// (lib/command_binding.hpp: `add_command(registry, "name", function)`); `add`
// below is the untyped form it builds on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/dispatch.hpp"

namespace qv::lib {

// One call as a body sees it. `args_json` is the arguments' JSON text as the
// front end sent it (may be empty when it sent none).
struct CommandCall {
    AppState& state;
    std::string_view name;
    std::string_view args_json;
};

// Runs the command to its end on the calling thread and returns its answer.
// Synchronous rows run on the main thread, asynchronous rows on a worker; the
// dispatch settles the reply.
using CommandBody = std::function<CommandReply(const CommandCall&)>;

// One JSON argument a body reads, as the typed binding declares it: its key,
// whether it may be absent, and a maker of a value of its type in JSON text
// (deterministic pseudo-random contents for `seed`, see json/sample.hpp). The
// bad-input test builds its malformed calls from these.
struct ArgumentInfo {
    std::string_view key;
    bool optional = false;
    std::string (*sample_json)(std::uint64_t seed) = nullptr;
};

class CommandRegistry {
public:
    CommandRegistry();
    ~CommandRegistry();
    CommandRegistry(CommandRegistry&&) noexcept;
    CommandRegistry& operator=(CommandRegistry&&) noexcept;

    // Registers the body of the table row `name`. `identity` names the
    // function behind the body (null: not checked). Programming errors are
    // recorded in `problems()` and the body is not registered: a name not in
    // the table, a row that already has a body, an identity already
    // registered under another name, an empty body.
    void add(std::string_view name, CommandBody body, const void* identity = nullptr,
             std::vector<ArgumentInfo> arguments = {});

    // The body of table row `row`, or null when none is registered.
    const CommandBody* body(std::size_t row) const;
    // The JSON arguments of the body of row `row`, in the order it reads them
    // (empty for a row without body or a body without JSON arguments).
    const std::vector<ArgumentInfo>& arguments(std::size_t row) const;
    std::size_t registered_count() const;
    const std::vector<std::string>& problems() const;

private:
    struct Slot {
        CommandBody body;
        const void* identity = nullptr;
        std::vector<ArgumentInfo> arguments;
    };
    std::vector<Slot> slots_;  // one per table row
    std::vector<std::string> problems_;
    std::size_t registered_ = 0;
};

// Registers the bodies of every area (lib/register_all.cpp).
void register_all_commands(CommandRegistry& registry);

// The process's registry: built by register_all_commands on first use. A
// registration problem is a build mistake: it is written to standard error
// and the program aborts.
const CommandRegistry& command_registry();

// `dispatch_command` against a given registry (tests use their own).
void dispatch_with(const CommandRegistry& registry, AppState& state, std::string_view name,
                   std::string_view args_json, ReplySink settle);

}  // namespace qv::lib
