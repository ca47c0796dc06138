// The managed states: the shared objects every command may take as a
// parameter. The setup hook fills them before the first command runs; they
// then live until the program ends and are shared by the main thread, the
// worker pool and the LAN host's session threads. Each state carries its own
// lock (see its type); AppState itself takes none.
//
// Commands receive them by type (lib/command_binding.hpp), under these
// parameter names, which the front end never sends:
//   db                          Database          the open company database
//   sessionKey                  SessionKey        the verified encryption password, if given
//   session                     AppSession        whether the app password was given
//   state (hosting commands)    HostState         the running LAN host, if any
//   state (client commands)     ClientState       the connection to a host, if any
//   activeDir/appDataDir/dataDir ActiveCompanyDir the open company's folder
//   root                        DataRoot          the data directory (company registry)
//   resourceDir                 ResourceDir       the program's resource folder (form templates)
#pragma once

#include <filesystem>
#include <memory>

#include "lib/start_gate.hpp"
#include "services/auth/app_session.hpp"
#include "net/client_state.hpp"
#include "net/host_state.hpp"
#include "net/session_key.hpp"

namespace qv::db {
class Database;
}

namespace qv::lib {

// The open company's folder (the one holding "accounting.db").
struct ActiveCompanyDir {
    std::filesystem::path path;
};

// The data directory that holds "companies.json" and the "companies" folder.
struct DataRoot {
    std::filesystem::path path;
};

// The program's resource folder (blank form templates under "forms"); empty
// when it could not be resolved.
struct ResourceDir {
    std::filesystem::path path;
};

class AppState {
public:
    AppState();
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // The open database; null until the setup hook (or a test) installs it.
    std::shared_ptr<db::Database> database;
    net::SessionKey session_key;
    auth::AppSession app_session;
    net::HostState host;
    net::ClientState client;
    ActiveCompanyDir active_dir;
    DataRoot data_root;
    ResourceDir resource_dir;
    // The front end's calls that came before the start finished (lib/start_gate.hpp).
    StartGate start_gate;
};

}  // namespace qv::lib
