/*
 * Answers page requests for the program's own scheme out of the embedded assets. A request passes
 * a host check, then the asset lookup, then the reading of its bytes; a failure at one of these
 * ends it with the same "not found" error. What is found goes back as a memory stream with its
 * type and security headers.
 */
#include "shell/scheme.hpp"

#include <webkit2/webkit2.h>

#include <string>

#include "shell/asset_table.hpp"
#include "shell/assets.hpp"

namespace qv::shell {
namespace {

void fail_request(WebKitURISchemeRequest* request, const char* text) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

// Each path through here finishes the request once, either through fail_request or with the
// response at the end.
void serve(WebKitURISchemeRequest* request, gpointer) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    // The flag leaves percent escapes in the path undecoded, so the lookup sees them as they were
    // written.
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
    const bool ours = parsed != nullptr && g_strcmp0(g_uri_get_host(parsed), "localhost") == 0;
    // Copied, because the text belongs to the GUri released on the next line. An address that does
    // not parse leaves the path empty and is turned away by the host check.
    const std::string path = parsed != nullptr ? g_uri_get_path(parsed) : "";
    if (parsed != nullptr) g_uri_unref(parsed);
    if (!ours) {
        fail_request(request, "asset not found");
        return;
    }

    const EmbeddedAsset* asset = resolve_asset(path);
    if (asset == nullptr) {
        fail_request(request, "asset not found");
        return;
    }
    auto bytes = asset_bytes(*asset);
    if (!bytes) {
        // The page learns only "asset not found"; the real reason goes to standard error.
        g_printerr("%s\n", format_app_error(bytes.error()).c_str());
        fail_request(request, "asset not found");
        return;
    }

    // Read before the move below, which leaves the source string's contents unspecified.
    const gsize size = bytes->size();
    // The body is not copied again: the string moves to the heap, the GBytes points into it, and
    // its free function deletes the string when the last reference goes. The stream and the
    // response then hold the chain, so the local references can be dropped at once.
    auto* owned = new std::string(std::move(*bytes));
    GBytes* body = g_bytes_new_with_free_func(owned->data(), size, [](gpointer p) { delete static_cast<std::string*>(p); },
                                              owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    g_bytes_unref(body);

    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    g_object_unref(stream);
    const std::string type(content_type_for(asset->path));
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    const bool html = asset->path.ends_with(".html");
    const std::string csp = html ? html_content_security_policy() : std::string(kContentSecurityPolicy);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    soup_message_headers_append(headers, "Content-Security-Policy", csp.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    // The page always comes from the binary; never serve a stale copy of it.
    if (html) soup_message_headers_append(headers, "Cache-Control", "no-cache");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* ctx) {
    webkit_web_context_register_uri_scheme(ctx, kAssetScheme, serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(ctx);
    webkit_security_manager_register_uri_scheme_as_secure(security, kAssetScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAssetScheme);
}

}  // namespace qv::shell
