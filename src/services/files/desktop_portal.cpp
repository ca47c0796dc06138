/*
 * Sends requests to the desktop portal and blocks the calling thread until the answer comes back
 * as a signal. portal_request takes a reference to the cached bus connection, subscribes at a path
 * built from the connection's name and the token, makes the call, then runs a private main context
 * until on_portal_response fills the PortalWait on its stack. The caller needs the token first,
 * since the same one has to be in the parameters. The cached connection and its address are shared
 * by all threads under one mutex.
 */
#include "services/files/desktop_portal.hpp"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "util/random_bytes.hpp"
#include "util/utf8.hpp"

namespace qv::files {

namespace {

constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalObject = "/org/freedesktop/portal/desktop";

std::mutex g_portal_mutex;
GDBusConnection* g_portal_connection = nullptr;  // guarded by g_portal_mutex; one reference held
// The address the cached connection was opened with; a different current address means the session
// bus has changed.
std::string g_portal_address;

// Takes over and frees the error, so callers must not touch it afterwards. Null gives the general
// text.
std::string portal_error_text(GError* err) {
    std::string text = err && err->message ? err->message : "unknown D-Bus failure";
    if (err) g_error_free(err);
    return text;
}

// A reference to the process's session-bus connection (the caller unrefs).
std::expected<GDBusConnection*, std::string> portal_connection() {
    GError* err = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &err);
    if (!address) return std::unexpected(portal_error_text(err));
    const std::string addr(address);
    g_free(address);
    // Held while connecting as well, so two threads that come first together open one connection,
    // not two.
    std::lock_guard lock(g_portal_mutex);
    if (g_portal_connection && g_portal_address == addr && !g_dbus_connection_is_closed(g_portal_connection))
        return static_cast<GDBusConnection*>(g_object_ref(g_portal_connection));
    // The message-bus flag makes GLib say Hello to the bus, which is how the connection gets the
    // unique name portal_request_path needs.
    GDBusConnection* c = g_dbus_connection_new_for_address_sync(
        addr.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &err);
    if (!c) return std::unexpected(portal_error_text(err));
    // With exit-on-close GLib would end the process when the bus goes away; here the next call
    // just opens a new connection.
    g_dbus_connection_set_exit_on_close(c, FALSE);
    // Drops only the cache's reference; a request still running on the old connection holds its
    // own.
    if (g_portal_connection) g_object_unref(g_portal_connection);
    g_portal_connection = c;
    g_portal_address = addr;
    return static_cast<GDBusConnection*>(g_object_ref(c));
}

// Lives on the stack of portal_request and is filled by the callback while that same thread runs
// its context.
struct PortalWait {
    bool done = false;
    std::uint32_t code = 2;
    GVariant* results = nullptr;
};

void on_portal_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
                        gpointer data) {
    auto* w = static_cast<PortalWait*>(data);
    // Only the first answer counts; a second would overwrite `results` and lose its reference.
    if (w->done) return;
    if (g_variant_is_of_type(params, G_VARIANT_TYPE("(ua{sv})"))) {
        guint32 code = 2;
        GVariant* results = nullptr;
        // "@a{sv}" hands out a new reference, which the PortalWait now owns.
        g_variant_get(params, "(u@a{sv})", &code, &results);
        w->code = code;
        w->results = results;
    } else {
        w->code = 2;
    }
    // Set for an unreadable answer too, or the wait would go on. `results` then stays null, which
    // portal_request reports as a failure.
    w->done = true;
}

// Foretells the request object's path: sender ":1.42" with token "qvab" gives
// "/org/freedesktop/portal/desktop/request/1_42/qvab". Dots are not allowed in an object path,
// hence the underscores.
std::string portal_request_path(GDBusConnection* c, const std::string& token) {
    std::string sender = g_dbus_connection_get_unique_name(c) ? g_dbus_connection_get_unique_name(c) : "";
    if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
    for (char& ch : sender) {
        if (ch == '.') ch = '_';
    }
    return std::string(kPortalObject) + "/request/" + sender + "/" + token;
}

// The callback runs in the context that is the thread's default at this moment, so that context
// must be pushed first. `w` has to outlive the subscription.
guint portal_subscribe(GDBusConnection* c, const std::string& path, PortalWait* w) {
    return g_dbus_connection_signal_subscribe(c, nullptr, "org.freedesktop.portal.Request", "Response", path.c_str(),
                                              nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &on_portal_response, w, nullptr);
}

}  // namespace

PortalResponse::~PortalResponse() {
    if (results) g_variant_unref(results);
}

std::string portal_parent_window(std::optional<std::uint64_t> x11_id) {
    if (!x11_id) return {};
    std::array<char, 32> buf{};
    // Window 60817415 gives "x11:0x3a00007". Sixteen digits, the longest case, still fit the
    // buffer.
    std::snprintf(buf.data(), buf.size(), "x11:0x%llx", static_cast<unsigned long long>(*x11_id));
    return buf.data();
}

std::string portal_handle_token() {
    std::array<unsigned char, 8> bytes{};
    if (!util::random_bytes(bytes.data(), bytes.size())) {
        static std::atomic<unsigned> counter{0};
        bytes[0] = static_cast<unsigned char>(counter++);
    }
    std::string out = "qv";
    for (unsigned char b : bytes) {
        std::array<char, 3> hex{};
        std::snprintf(hex.data(), hex.size(), "%02x", b);
        out += hex.data();
    }
    return out;
}

std::expected<PortalResponse, std::string> portal_request(std::string_view interface, std::string_view method,
                                                          GVariant* parameters, const std::string& token, int fd) {
    // Turns the floating reference into one held here, so the call below does not consume it and
    // each way out must release it.
    g_variant_ref_sink(parameters);
    auto conn = portal_connection();
    if (!conn) {
        g_variant_unref(parameters);
        return std::unexpected(conn.error());
    }
    GDBusConnection* c = *conn;
    GMainContext* ctx = g_main_context_new();
    g_main_context_push_thread_default(ctx);

    PortalWait wait;
    std::string path = portal_request_path(c, token);
    guint sub = portal_subscribe(c, path, &wait);  // before the call: the answer may come at once

    GUnixFDList* fds = nullptr;
    GError* err = nullptr;
    if (fd >= 0) {
        fds = g_unix_fd_list_new();
        // The list duplicates the descriptor, so the caller still owns and closes `fd`. It has
        // index 0, which is what a handle in the parameters must name.
        if (g_unix_fd_list_append(fds, fd, &err) < 0) {
            g_object_unref(fds);
            fds = nullptr;
        }
    }
    std::optional<std::string> failure;
    if (err) {
        failure = portal_error_text(err);
        err = nullptr;
    } else {
        const std::string iface(interface), name(method);
        // The -1 is GLib's default time-out and covers only the reply carrying the request's
        // handle. A Response that arrives meanwhile is queued in `ctx` until the loop below runs
        // it.
        GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
            c, kPortalService, kPortalObject, iface.c_str(), name.c_str(), parameters, G_VARIANT_TYPE("(o)"),
            G_DBUS_CALL_FLAGS_NONE, -1, fds, nullptr, nullptr, &err);
        if (!reply) {
            failure = portal_error_text(err);
        } else {
            const gchar* handle = nullptr;
            // "&o" borrows the string from `reply`, so it must be copied into `path` before the
            // reply is released.
            g_variant_get(reply, "(&o)", &handle);
            if (handle && path != handle && !wait.done) {  // an older portal names the request itself
                g_dbus_connection_signal_unsubscribe(c, sub);
                path = handle;
                sub = portal_subscribe(c, path, &wait);
            }
            g_variant_unref(reply);
            while (!wait.done) g_main_context_iteration(ctx, TRUE);
        }
    }
    // Comes before `wait` goes out of scope, since the subscription holds a pointer to it.
    g_dbus_connection_signal_unsubscribe(c, sub);
    if (fds) g_object_unref(fds);
    g_variant_unref(parameters);
    g_main_context_pop_thread_default(ctx);
    g_main_context_unref(ctx);
    g_object_unref(c);
    if (failure) {
        if (wait.results) g_variant_unref(wait.results);
        return std::unexpected(*failure);
    }
    PortalResponse r;
    r.code = wait.code;
    // The reference passes to `r`, whose destructor releases it. A cancelled request (code 1) is
    // also returned as a value, so callers have to check the code.
    r.results = wait.results;
    if (!r.results) return std::unexpected(std::string("the portal's answer could not be read"));
    return r;
}

std::expected<void, std::string> portal_reachable(std::chrono::milliseconds limit) {
    auto conn = portal_connection();
    if (!conn) return std::unexpected(conn.error());
    GError* err = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(*conn, kPortalService, kPortalObject, "org.freedesktop.DBus.Peer",
                                                  "Ping", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                  static_cast<gint>(limit.count()), nullptr, &err);
    g_object_unref(*conn);
    if (!reply) return std::unexpected(portal_error_text(err));
    g_variant_unref(reply);
    return {};
}

std::optional<std::string> file_uri_to_path(std::string_view uri) {
    const std::string text(uri);
    gchar* host = nullptr;
    // Gives null for anything that is not a valid absolute file URI; the reason is not asked for,
    // as the caller only learns that there is no path.
    gchar* path = g_filename_from_uri(text.c_str(), &host, nullptr);
    if (!path) return std::nullopt;
    const bool local = !host || std::string_view(host).empty() || std::string_view(host) == "localhost";
    std::optional<std::string> out;
    if (local) out = util::utf8_lossy(path);
    g_free(path);
    g_free(host);
    return out;
}

}  // namespace qv::files
