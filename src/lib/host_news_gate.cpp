#include "lib/host_news_gate.hpp"

#include <memory>
#include <optional>
#include <string_view>

#include "boundary/host_window.hpp"
#include "boundary/news_log.hpp"
#include "boundary/notice_readers.hpp"
#include "boundary/remote_command_table.hpp"
#include "db/row_write_note.hpp"
#include "lib/app_state.hpp"

namespace qv::lib {

namespace {

// A read may still write a row on its way (a mark kept up to date as of
// today); that is no change a client's screens need to read again.
bool is_a_read(std::string_view command) {
    if (command.starts_with("get_")) return true;
    const auto* remote = boundary::find_remote_command(command);
    return remote && remote->kind == boundary::AccessKind::Read;
}

}  // namespace

CommandReply run_announcing_to_clients(AppState& state, std::string_view command,
                                       const std::function<CommandReply()>& body) {
    const std::shared_ptr<db::Database> books = state.database;
    if (!books || !state.host.running() || is_a_read(command)) return body();
    const boundary::SessionActor own = boundary::host_window_actor();
    const boundary::NoticeWriterScope writer(boundary::NoticeWriter{own.display_name, own.session_tag});
    std::optional<db::RowWriteNote> note(std::in_place, *books);
    CommandReply reply = body();
    // A command that opened other books wrote nothing the clients of these see.
    if (!reply.ok || state.database != books) return reply;
    for (const auto& [table, id] : note->rows()) {
        if (boundary::notice_readers(table)) boundary::announce_row_change(*books, table, id);
    }
    for (const auto& table : note->tables_past_rows()) {
        if (boundary::notice_readers(table)) boundary::announce_row_change(*books, table, 0);
    }
    return reply;
}

}  // namespace qv::lib
