#include "lib/cut_off_gate.hpp"

#include <algorithm>
#include <array>

#include "lib/app_state.hpp"
#include "net/client/client_service.hpp"

namespace qv::lib {

namespace {

constexpr std::array<std::string_view, 28> kOpenWhileCutOff{
    // working as a client of a host
    "client_profile", "client_pair", "client_forget", "client_sign_in", "client_disconnect", "client_status",
    "remote_invoke",
    // the app password
    "get_auth_status", "unlock_app", "lock_app", "enable_app_password", "disable_app_password",
    "change_app_password",
    // file dialogs and printing
    "pick_file_parented", "pick_files_parented", "pick_folder_parented", "save_file_parented",
    "save_file_or_documents_parented", "temp_print_path", "print_pdf_file", "print_view",
    // files the person chose, none of them the company's
    "open_pdf_bytes", "read_file_base64", "write_file_bytes", "write_text_file", "write_ods_file",
    "write_report_pdf",
    // the update check
    "check_for_update",
};

}  // namespace

bool runs_while_cut_off(std::string_view command) {
    return std::find(kOpenWhileCutOff.begin(), kOpenWhileCutOff.end(), command) != kOpenWhileCutOff.end();
}

std::optional<std::string> cut_off_gate_refusal(AppState& state, std::string_view command) {
    if (runs_while_cut_off(command)) return std::nullopt;
    return net::cut_off_refusal(state.client);
}

}  // namespace qv::lib
