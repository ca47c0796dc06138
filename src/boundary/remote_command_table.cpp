/*
 * Joins the static tables into one registry and attaches the handlers to it. The first lookup
 * copies each row with a null handler, then lets the families fill the handlers in by name; later
 * lookups scan the finished list. A wrong or repeated binding ends the program during that first
 * lookup.
 */
#include "boundary/remote_command_table.hpp"

#include <cstdio>
#include <cstdlib>

namespace qv::boundary {

namespace {

[[noreturn]] void remote_binding_error(const char* what, std::string_view name) {
    // The precision limits the print to the view's length, as a string_view need not end in a
    // null.
    std::fprintf(stderr, "remote command table: %s `%.*s`\n", what, static_cast<int>(name.size()), name.data());
    std::abort();
}

std::vector<RemoteCommand> build_remote_registry() {
    std::vector<RemoteCommand> entries;
    entries.reserve(kRemoteCommandCount);
    for (const RemoteCommandGroup& g : remote_command_groups()) {
        for (const RemoteCommandSpec& s : g.rows) entries.push_back(RemoteCommand{s.name, nullptr, s.kind, s.area});
    }
    // The rows must all exist by now, because bind fills a row but never adds one.
    RemoteHandlerBinder binder(entries);
    register_all_remote_handlers(binder);
    return entries;
}

// Lengths first, then bytes; the first equal name wins.
const RemoteCommand* scan_remote_commands(const std::vector<RemoteCommand>& entries, std::string_view name) {
    for (const RemoteCommand& c : entries) {
        if (c.name.size() == name.size() && c.name == name) return &c;
    }
    return nullptr;
}

}  // namespace

const std::vector<RemoteCommand>& remote_command_registry() {
    static const std::vector<RemoteCommand> entries = build_remote_registry();  // one-time guard
    return entries;
}

const RemoteCommand* find_remote_command(std::string_view name) { return scan_remote_commands(remote_command_registry(), name); }

void RemoteHandlerBinder::bind(std::string_view name, RemoteHandler* handler) {
    for (RemoteCommand& c : entries_) {
        if (c.name != name) continue;
        if (c.handler) remote_binding_error("handler bound twice for", name);
        c.handler = handler;
        return;
    }
    remote_binding_error("no row named", name);
}

}  // namespace qv::boundary
