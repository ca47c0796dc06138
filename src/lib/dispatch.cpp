#include "lib/dispatch.hpp"

#include <string>
#include <utility>

#include "lib/command_registry.hpp"
#include "lib/command_table.hpp"
#include "lib/runtime.hpp"

namespace qv::lib {

void dispatch_with(const CommandRegistry& registry, AppState& state, std::string_view name,
                   std::string_view args_json, ReplySink settle) {
    const auto row = find_command(name);
    const CommandBody* body = row ? registry.body(*row) : nullptr;
    if (!body) {
        settle(CommandReply{false, "Command " + std::string(name) + " not found"});
        return;
    }
    const CommandSpec& spec = command_table()[*row];
    if (spec.kind == CommandKind::Sync) {
        settle((*body)(CommandCall{state, spec.name, args_json}));
        return;
    }
    // The task owns a copy of the arguments; the body and the name live in the
    // registry and the table for the whole run of the program.
    spawn([body, &state, name = spec.name, args = std::string(args_json), settle = std::move(settle)]() mutable {
        post_to_main([reply = (*body)(CommandCall{state, name, args}), settle = std::move(settle)]() mutable {
            settle(std::move(reply));
        });
    });
}

void dispatch_command(AppState& state, std::string_view name, std::string_view args_json, ReplySink settle) {
    dispatch_with(command_registry(), state, name, args_json, std::move(settle));
}

}  // namespace qv::lib
