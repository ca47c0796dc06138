// The fixed table of every command the front end can call: 707 names, each
// synchronous (run on the calling, main thread before the dispatch returns) or
// asynchronous (run on the worker pool, answered later). The table is fixed at
// build time; bodies are registered into it by the areas (command_registry.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qv::lib {

enum class CommandKind : std::uint8_t { Sync, Async };

struct CommandSpec {
    std::string_view name;   // lower-case snake_case, unique, compared byte for byte
    CommandKind kind;
    std::string_view group;  // the area group the command belongs to, e.g. "Customers"
};

inline constexpr std::size_t kCommandCount = 707;
inline constexpr std::size_t kSyncCommandCount = 147;

// All rows, in table order (the order carries no meaning).
std::span<const CommandSpec> command_table();

// The row index of `name` (exact bytes: no case folding, no trimming), or none.
// Allocates nothing; the first call builds the sorted index once (thread-safe).
std::optional<std::size_t> find_command(std::string_view name);

}  // namespace qv::lib
