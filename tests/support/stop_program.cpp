// qv_stop_test_program: one command of the program on its worker pool, ended
// by a stop signal as the desktop program ends, for the tests that send the
// signal at random moments of a long command (support/stop_program.hpp
// starts it). Built for the tests only, never installed.
//
//   qv_stop_test_program COMPANY_DIR COMMAND ARGS_JSON
//
// Opens COMPANY_DIR/accounting.db with the program's own opening, dispatches
// COMMAND with ARGS_JSON as the window's bridge does and writes "running" on
// standard output. A stop signal (SIGTERM, SIGINT, SIGHUP) then ends the
// process as the desktop program's close does after its main loop
// (lib/program_end.hpp, then the states, then main returns and the
// process's static data is destroyed); the command's reply, when it came
// first, is written as "ok ..." or "refused ...". Exit status: 0 ended by
// the signal or after the reply, 2 bad arguments, 3 the books did not open,
// 128 + the signal when a command still ran at the end.
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "lib/dispatch.hpp"
#include "lib/program_end.hpp"
#include "lib/stop_signals.hpp"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: qv_stop_test_program COMPANY_DIR COMMAND ARGS_JSON\n");
        return 2;
    }
    if (!qv::lib::install_stop_signals()) return 3;
    const std::filesystem::path dir = argv[1];
    auto db = qv::db::open_company_database((dir / "accounting.db").string());
    if (!db) {
        std::fprintf(stderr, "qv_stop_test_program: the books did not open: %s\n", db.error().message.c_str());
        return 3;
    }
    qv::lib::AppState state;
    state.database = std::move(*db);
    state.active_dir = qv::lib::ActiveCompanyDir{dir};
    state.data_root = qv::lib::DataRoot{dir.parent_path()};
    int replied[2];
    if (::pipe(replied) != 0) return 3;
    qv::lib::dispatch_command(state, argv[2], argv[3], [&](qv::lib::CommandReply reply) {
        std::printf("%s %s\n", reply.ok ? "ok" : "refused", reply.body.c_str());
        std::fflush(stdout);
        const char byte = 1;
        (void)!::write(replied[1], &byte, 1);
    });
    std::printf("running\n");
    std::fflush(stdout);
    pollfd p[2] = {{qv::lib::stop_signal_fd(), POLLIN, 0}, {replied[0], POLLIN, 0}};
    while (::poll(p, 2, -1) <= 0) {
    }
    // After the reply too: the same end, with nothing left running.
    qv::lib::end_commands_or_leave(state, qv::lib::stop_signal());
    return 0;
}
