/*
 * Builds the host window's local actor; with an empty login name it is shown as "The user on the
 * host computer".
 */
#include "boundary/host_window.hpp"

#include "services/company_files/books_holder.hpp"

namespace qv::boundary {

SessionActor host_window_actor() {
    SessionActor own;
    own.is_local = true;
    const std::string login = company_files::this_login_name();
    own.display_name = (login.empty() ? std::string("The user") : login) + " on the host computer";
    own.session_tag = std::string(kHostWindowTag);
    return own;
}

}  // namespace qv::boundary
