/*
 * Collects one body per command-table row in `slots_`, indexed like the table itself. `add`
 * resolves a name to its row and turns each rejected registration into a problem text, so a single
 * start reports all of them together before `command_registry()` aborts. Readers then fetch body
 * and arguments by the row that `find_command` gives.
 */
#include "lib/command_registry.hpp"

#include <cstdio>
#include <cstdlib>

#include "lib/command_table.hpp"

namespace qv::lib {

CommandRegistry::CommandRegistry() : slots_(kCommandCount) {}
CommandRegistry::~CommandRegistry() = default;
CommandRegistry::CommandRegistry(CommandRegistry&&) noexcept = default;
CommandRegistry& CommandRegistry::operator=(CommandRegistry&&) noexcept = default;

void CommandRegistry::add(std::string_view name, CommandBody body, const void* identity,
                          std::vector<ArgumentInfo> arguments) {
    const auto row = find_command(name);
    if (!row) {
        problems_.push_back("command `" + std::string(name) + "` is not in the command table");
        return;
    }
    if (!body) {
        problems_.push_back("command `" + std::string(name) + "` was registered without a body");
        return;
    }
    if (slots_[*row].body) {
        problems_.push_back("command `" + std::string(name) + "` was registered twice");
        return;
    }
    // A null identity skips the scan, because empty slots also hold null and would match it.
    if (identity) {
        const auto rows = command_table();
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].identity == identity) {
                problems_.push_back("command `" + std::string(name) + "` shares its body with `" +
                                    std::string(rows[i].name) + "`");
                return;
            }
        }
    }
    // Reached only after every check has passed, so a rejected call leaves both slot and count
    // unchanged.
    slots_[*row] = Slot{std::move(body), identity, std::move(arguments)};
    ++registered_;
}

const CommandBody* CommandRegistry::body(std::size_t row) const {
    if (row >= slots_.size() || !slots_[row].body) return nullptr;
    return &slots_[row].body;
}

const std::vector<ArgumentInfo>& CommandRegistry::arguments(std::size_t row) const {
    static const std::vector<ArgumentInfo> none;
    if (row >= slots_.size()) return none;
    return slots_[row].arguments;
}

std::size_t CommandRegistry::registered_count() const { return registered_; }

const std::vector<std::string>& CommandRegistry::problems() const { return problems_; }

const CommandRegistry& command_registry() {
    // The function-local static runs the lambda once, even when several threads make the first
    // call; later calls get the finished registry.
    static const CommandRegistry registry = [] {
        CommandRegistry r;
        register_all_commands(r);
        if (!r.problems().empty()) {
            for (const auto& p : r.problems()) std::fprintf(stderr, "Command registration: %s\n", p.c_str());
            std::abort();
        }
        return r;
    }();
    return registry;
}

}  // namespace qv::lib
