// qv_lan_test_host: the LAN host alone, for tests that end a host as a real
// one ends (support/lan_host_process.hpp starts it). Built for the tests
// only, never installed.
//
//   qv_lan_test_host FOLDER DB_PATH PORT [KILL_POINT | long-customer-save]
//
// Opens DB_PATH with the program's own opening and hosts it on 0.0.0.0:PORT
// with the identity kept in FOLDER. With KILL_POINT (before-run,
// before-commit, record-written, after-commit, answer-kept,
// reply-partly-sent) the process kills itself (SIGKILL) whenever a
// create_invoice reaches that point of its save. With long-customer-save a
// create_customer's save runs, before its commit, a statement of minutes
// that only an interrupt ends (as a long report or write that does not look
// for the stop), then gives up: the save rolls back. A stop signal
// (SIGTERM, SIGINT, SIGHUP) ends the process as the desktop program ends
// (lib/program_end.hpp, then the states). Exit status: 0 stopped with every
// thread ended, 2 bad arguments, 3 the books or the host did not open,
// 128 + the signal when threads still ran at the end.
#include <poll.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "lib/program_end.hpp"
#include "lib/stop_signals.hpp"
#include "net/host/host_session.hpp"
#include "net/host/lan_host.hpp"
#include "services/crypto/session_key.hpp"

namespace {

std::optional<qv::net::RequestStop> g_kill_at;
bool g_long_customer_save = false;
qv::db::Database* g_db = nullptr;

bool kill_at_point(qv::net::RequestStop point, std::string_view command) {
    if (command == "create_invoice" && g_kill_at && *g_kill_at == point) ::raise(SIGKILL);
    if (command == "create_customer" && g_long_customer_save && point == qv::net::RequestStop::BeforeCommit) {
        // On the save's own thread, inside its transaction.
        (void)sqlite3_exec(g_db->unlocked_connection().raw(),
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000000000) "
                           "SELECT COUNT(*) FROM n",
                           nullptr, nullptr, nullptr);
        return true;
    }
    return false;
}

std::optional<qv::net::RequestStop> point_named(std::string_view name) {
    using qv::net::RequestStop;
    struct Named {
        const char* name;
        RequestStop point;
    };
    static constexpr Named kPoints[] = {
        {"before-run", RequestStop::BeforeRun},         {"before-commit", RequestStop::BeforeCommit},
        {"record-written", RequestStop::RecordWritten}, {"after-commit", RequestStop::AfterCommit},
        {"answer-kept", RequestStop::AnswerKept},       {"reply-partly-sent", RequestStop::ReplyPartlySent},
    };
    for (const Named& n : kPoints)
        if (name == n.name) return n.point;
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: qv_lan_test_host FOLDER DB_PATH PORT [KILL_POINT]\n");
        return 2;
    }
    if (argc == 5) {
        g_long_customer_save = std::string_view(argv[4]) == "long-customer-save";
        g_kill_at = point_named(argv[4]);
        if (!g_kill_at && !g_long_customer_save) {
            std::fprintf(stderr, "qv_lan_test_host: no kill point named %s\n", argv[4]);
            return 2;
        }
    }
    if (!qv::lib::install_stop_signals()) return 3;
    qv::net::set_request_stop_hook_for_tests(&kill_at_point);
    auto db = qv::db::open_company_database(argv[2]);
    if (!db) {
        std::fprintf(stderr, "qv_lan_test_host: the books did not open: %s\n", db.error().message.c_str());
        return 3;
    }
    g_db = db->get();
    qv::lib::AppState state;
    state.database = *db;
    db->reset();
    qv::net::HostStartOptions o;
    o.folder = argv[1];
    o.port = static_cast<std::uint16_t>(std::atoi(argv[3]));
    o.db = state.database;
    o.session_key = &state.session_key;  // no password held on this host
    o.timings.accept_pause = std::chrono::milliseconds(20);
    auto host = qv::net::start_lan_host(std::move(o));
    if (!host) {
        std::fprintf(stderr, "qv_lan_test_host: hosting did not start: %s\n", host.error().c_str());
        return 3;
    }
    state.host.exchange(std::move(*host));
    for (;;) {
        pollfd p{qv::lib::stop_signal_fd(), POLLIN, 0};
        if (::poll(&p, 1, 1000) > 0) break;
    }
    qv::lib::end_commands_or_leave(state, qv::lib::stop_signal());
    return 0;
}
