#include "lib/dispatch.hpp"

#include <optional>
#include <string>
#include <utility>

#include "db/plain_refusals.hpp"
#include "db/storage_faults.hpp"
#include "lib/app_state.hpp"
#include "lib/command_registry.hpp"
#include "lib/command_table.hpp"
#include "lib/cut_off_gate.hpp"
#include "lib/edit_version_gate.hpp"
#include "lib/host_news_gate.hpp"
#include "lib/lock_gate.hpp"
#include "lib/record_audit_gate.hpp"
#include "lib/runtime.hpp"
#include "services/company_files/books_holder.hpp"

namespace qv::lib {

namespace {

// A check that runs just before a body and may refuse the call with a text.
using Gate = std::optional<std::string> (*)(AppState&, std::string_view name);

// The database says a write to read-only books failed; when these are books
// opened only to look while another copy held them, the refusal says that
// cause (as the window's banner does), not that the file may not be written.
void word_looking_copy_refusal(AppState& state, CommandReply& reply) {
    if (reply.ok || !state.database) return;
    static const std::string not_writable =
        db::storage_fault_words(db::StorageFault::NotWritable, db::StorageWork::BooksChange);
    if (reply.body != not_writable) return;
    if (auto cause = company_files::looking_copy_refusal(*state.database)) reply.body = std::move(*cause);
}

// With the program's gate (the app password's lock), a body runs at the edit
// version its save names (lib/edit_version_gate.hpp), its record changes
// audited (lib/record_audit_gate.hpp) and, while the books are hosted,
// announced to the LAN clients (lib/host_news_gate.hpp); without it, as it is.
CommandReply run_body(const CommandBody& body, const CommandCall& call, Gate gate) {
    CommandReply reply;
    if (gate) {
        if (auto refusal = gate(call.state, call.name)) return CommandReply{false, std::move(*refusal)};
        reply = run_announcing_to_clients(call.state, call.name, [&] {
            return run_at_edit_version(call.state, call.name, call.args_json, [&] {
                return run_recording_changes(call.state, call.name, call.args_json, [&] { return body(call); });
            });
        });
    } else {
        reply = body(call);
    }
    word_looking_copy_refusal(call.state, reply);
    // Whatever path made a refusal, the person reads it in the program's words, once.
    if (!reply.ok) reply.body = db::plain_reply_text(std::move(reply.body));
    return reply;
}

// The gate runs where the body runs: on the calling thread for a synchronous
// row, on the worker for an asynchronous one (so the main thread never waits
// for the connection lock on the gate's behalf).
void dispatch_gated(const CommandRegistry& registry, AppState& state, std::string_view name,
                    std::string_view args_json, ReplySink settle, Gate gate) {
    const auto row = find_command(name);
    const CommandBody* body = row ? registry.body(*row) : nullptr;
    if (!body) {
        settle(CommandReply{false, "Command " + std::string(name) + " not found"});
        return;
    }
    const CommandSpec& spec = command_table()[*row];
    if (spec.kind == CommandKind::Sync) {
        settle(run_body(*body, CommandCall{state, spec.name, args_json}, gate));
        return;
    }
    // The task owns a copy of the arguments; the body and the name live in the
    // registry and the table for the whole run of the program.
    spawn([body, &state, gate, name = spec.name, args = std::string(args_json), settle = std::move(settle)]() mutable {
        post_to_main([reply = run_body(*body, CommandCall{state, name, args}, gate),
                      settle = std::move(settle)]() mutable {
            settle(std::move(reply));
        });
    });
}

// The program's gates, in turn: the app password's lock, then this computer
// cut off from the host it worked in (lib/cut_off_gate.hpp).
std::optional<std::string> program_gate_refusal(AppState& state, std::string_view name) {
    if (auto locked = lock_gate_refusal(state, name)) return locked;
    return cut_off_gate_refusal(state, name);
}

}  // namespace

void dispatch_with(const CommandRegistry& registry, AppState& state, std::string_view name,
                   std::string_view args_json, ReplySink settle) {
    dispatch_gated(registry, state, name, args_json, std::move(settle), nullptr);
}

void dispatch_command(AppState& state, std::string_view name, std::string_view args_json, ReplySink settle) {
    state.start_gate.pass([&state, name = std::string(name), args = std::string(args_json),
                           settle = std::move(settle)]() mutable {
        dispatch_gated(command_registry(), state, name, args, std::move(settle), &program_gate_refusal);
    });
}

}  // namespace qv::lib
