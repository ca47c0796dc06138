// The remote command table: the 555 commands a LAN client may ask the host
// for, each with the access kind it needs and the area it belongs to. The
// names, kinds and areas are fixed data (command_table_data.cpp, 17 tables in
// list order); handlers are bound to names by their families
// (register_remote_handlers.cpp). The list is built once, on first use, under
// a one-time guard, and only read afterwards (any thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "boundary/handler.hpp"
#include "boundary/session_actor.hpp"

namespace qv::boundary {

// What the session checks before a command runs (and whether the
// maintenance gate applies, boundary/remote_call.hpp).
enum class AccessKind : std::uint8_t {
    Read = 0,           // the area is in read_areas
    Write = 1,          // the area is in write_areas
    Administrator = 2,  // is_admin
    AnySignedIn = 3,    // always
};

struct RemoteCommandSpec {
    std::string_view name;
    AccessKind kind;
    Area area;  // Sales (0) for administrator and any-user rows
};

struct RemoteCommandGroup {
    std::string_view title;  // "Sales", "Shared lookups", ...
    std::span<const RemoteCommandSpec> rows;
};

inline constexpr std::size_t kRemoteCommandCount = 555;
inline constexpr std::size_t kRemoteTableCount = 17;

// The 17 static tables, in list order.
std::span<const RemoteCommandGroup> remote_command_groups();

struct RemoteCommand {
    std::string_view name;
    RemoteHandler* handler = nullptr;  // null until a family binds one
    AccessKind kind = AccessKind::Read;
    Area area = Area::Sales;
};

// Every entry, the tables joined in list order.
const std::vector<RemoteCommand>& remote_command_registry();

// The entry named exactly `name` (byte for byte, whole name), or null.
// An entry without a handler is answered like an unknown name.
const RemoteCommand* find_remote_command(std::string_view name);

// Binds handlers to listed names while the registry is built.
class RemoteHandlerBinder {
public:
    explicit RemoteHandlerBinder(std::vector<RemoteCommand>& entries) : entries_(entries) {}
    // A name outside the table, or bound twice, aborts the program: a
    // programming error caught by the first test that looks a command up.
    void bind(std::string_view name, RemoteHandler* handler);

private:
    std::vector<RemoteCommand>& entries_;
};

// Every family's binding (register_remote_handlers.cpp).
void register_all_remote_handlers(RemoteHandlerBinder& binder);

}  // namespace qv::boundary
