/*
 * Sorts addresses by scheme alone and hands one to the desktop through GTK. The opening function
 * does not repeat the scheme check, so a caller makes it first.
 */
#include "shell/desktop.hpp"

#include <gtk/gtk.h>

namespace qv::shell {

bool opens_outside(const char* uri) {
    if (uri == nullptr) return false;
    char* scheme = g_uri_parse_scheme(uri);
    const bool yes = scheme != nullptr && (g_ascii_strcasecmp(scheme, "http") == 0 ||
                                           g_ascii_strcasecmp(scheme, "https") == 0 ||
                                           g_ascii_strcasecmp(scheme, "mailto") == 0 ||
                                           g_ascii_strcasecmp(scheme, "tel") == 0);
    g_free(scheme);
    return yes;
}

bool open_with_desktop(GtkWindow* parent, const char* uri) {
    GError* error = nullptr;
    if (!gtk_show_uri_on_window(parent, uri, GDK_CURRENT_TIME, &error)) {
        g_printerr("Could not open %s: %s\n", uri, error != nullptr ? error->message : "unknown error");
        g_clear_error(&error);
        return false;
    }
    return true;
}

}  // namespace qv::shell
