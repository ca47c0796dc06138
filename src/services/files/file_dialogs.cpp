/*
 * Asks the desktop's file chooser for a save path, files to open or a folder. Each request makes
 * one handle token, builds an option dictionary around it and passes both to run_file_chooser,
 * which waits on portal_request and gives back URIs or a ChooserRefusal. The public functions
 * write a refusal to standard error and turn URIs into local paths. The two choice functions
 * report a dialog that was never shown as an error; save_file_dialog and open_files_dialog wrap
 * them and flatten that error to an empty result.
 */
#include "services/files/file_dialogs.hpp"

#include <gio/gio.h>

#include <cstdio>
#include <expected>

#include "services/files/desktop_portal.hpp"

namespace qv::files {

namespace {

constexpr const char* kFileChooser = "org.freedesktop.portal.FileChooser";

void dialog_warning(const char* what, const std::string& why) { std::fprintf(stderr, "%s: %s\n", what, why.c_str()); }

// Reached for non-zero codes only; 1 is the portal's code for a cancel by the user.
std::string dialog_code_text(std::uint32_t code) {
    return code == 1 ? "the dialog was cancelled" : "the dialog ended without a choice";
}

// The chosen URIs of a finished dialog. A dialog that answered without a
// choice is `NoChoice`, one that was never shown `NotShown`;
// both with the text of the standard-error line.
struct ChooserRefusal {
    // NotShown covers every error from portal_request, NoChoice every answer with a non-zero code.
    // The choice functions branch on this kind, not on the text.
    enum class Kind { NoChoice, NotShown } kind;
    std::string text;
};

std::expected<std::vector<std::string>, ChooserRefusal> run_file_chooser(const char* method, const std::string& parent,
                                                                         const char* title, GVariantBuilder* options,
                                                                         const std::string& token) {
    // The a{sv} part ends the builder and takes its contents but not the heap builder itself, so
    // callers still unref `options` afterwards and must add nothing more to it.
    GVariant* params = g_variant_new("(ssa{sv})", parent.c_str(), title, options);
    // The token has to be the one already stored under handle_token in `options`, because the
    // portal names its request object after it.
    auto response = portal_request(kFileChooser, method, params, token);
    if (!response) return std::unexpected(ChooserRefusal{ChooserRefusal::Kind::NotShown, response.error()});
    if (response->code != 0)
        return std::unexpected(ChooserRefusal{ChooserRefusal::Kind::NoChoice, dialog_code_text(response->code)});
    std::vector<std::string> uris;
    // Null when the key is absent or holds another type; the result is then an empty list, not a
    // refusal.
    GVariant* list = g_variant_lookup_value(response->results, "uris", G_VARIANT_TYPE("as"));
    if (list) {
        gsize n = 0;
        // Only the array is newly allocated. The strings belong to `list`, so they are copied
        // before it is released.
        const gchar** items = g_variant_get_strv(list, &n);
        for (gsize i = 0; i < n; ++i) uris.emplace_back(items[i]);
        g_free(items);
        g_variant_unref(list);
    }
    return uris;
}

// The options every chooser request starts with: handle_token and modal.
GVariantBuilder* dialog_options(const std::string& token) {
    // Heap-allocated and owned by the caller, who releases it with g_variant_builder_unref. The
    // builder sinks the floating values added to it, so they need no unref.
    GVariantBuilder* b = g_variant_builder_new(G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(b, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(b, "{sv}", "modal", g_variant_new_boolean(TRUE));
    return b;
}

std::optional<std::string> first_uri_path(const std::vector<std::string>& uris) {
    if (uris.empty()) return std::nullopt;
    return file_uri_to_path(uris.front());
}

}  // namespace

std::string portal_glob_pattern(std::string_view extension) {
    std::string out = "*.";
    for (char c : extension) {
        // Plain ASCII ranges, independent of the locale: digits and the bytes of a UTF-8 letter go
        // through unchanged, so "mp3" gives "*.[mM][pP]3".
        const bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
        if (!lower && !upper) {
            out += c;
            continue;
        }
        const char lo = lower ? c : static_cast<char>(c - 'A' + 'a');
        out += '[';
        out += lo;
        out += static_cast<char>(lo - 'a' + 'A');
        out += ']';
    }
    return out;
}

GVariant* portal_file_filters(const std::vector<models::DialogFilter>& filters) {
    GVariantBuilder list;
    // The full element type is given so that an empty filter list still ends as a valid, empty
    // array.
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa(us))"));
    for (const auto& f : filters) {
        GVariantBuilder patterns;
        g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
        for (const auto& ext : f.extensions)
            g_variant_builder_add(&patterns, "(us)", 0u, portal_glob_pattern(ext).c_str());
        // Adding `patterns` also ends it, which is why this stack builder has no end or clear call
        // of its own.
        g_variant_builder_add(&list, "(sa(us))", f.name.c_str(), &patterns);
    }
    return g_variant_builder_end(&list);
}

std::expected<std::optional<std::string>, std::string> save_file_choice(
    const std::string& parent_window, const std::optional<std::string>& default_name,
    const std::vector<models::DialogFilter>& filters) {
    const std::string token = portal_handle_token();
    GVariantBuilder* options = dialog_options(token);
    if (default_name) g_variant_builder_add(options, "{sv}", "current_name", g_variant_new_string(default_name->c_str()));
    g_variant_builder_add(options, "{sv}", "filters", portal_file_filters(filters));
    auto uris = run_file_chooser("SaveFile", parent_window, "Save file", options, token);
    g_variant_builder_unref(options);
    if (!uris) {
        dialog_warning("save file dialog", uris.error().text);
        // Both kinds are logged, but only a dialog that was never shown becomes an error. A cancel
        // is a successful call without a path.
        if (uris.error().kind == ChooserRefusal::Kind::NotShown) return std::unexpected(uris.error().text);
        return std::nullopt;
    }
    return first_uri_path(*uris);
}

std::optional<std::string> save_file_dialog(const std::string& parent_window,
                                            const std::optional<std::string>& default_name,
                                            const std::vector<models::DialogFilter>& filters) {
    return save_file_choice(parent_window, default_name, filters).value_or(std::nullopt);
}

std::vector<std::string> open_files_dialog(const std::string& parent_window,
                                           const std::vector<models::DialogFilter>& filters, bool multiple) {
    return open_files_choice(parent_window, filters, multiple).value_or(std::vector<std::string>{});
}

std::expected<std::vector<std::string>, std::string> open_files_choice(
    const std::string& parent_window, const std::vector<models::DialogFilter>& filters, bool multiple) {
    const std::string token = portal_handle_token();
    GVariantBuilder* options = dialog_options(token);
    g_variant_builder_add(options, "{sv}", "multiple", g_variant_new_boolean(multiple ? TRUE : FALSE));
    g_variant_builder_add(options, "{sv}", "filters", portal_file_filters(filters));
    auto uris = run_file_chooser("OpenFile", parent_window, "Select a file", options, token);
    g_variant_builder_unref(options);
    std::vector<std::string> paths;
    if (!uris) {
        dialog_warning("open file dialog", uris.error().text);
        if (uris.error().kind == ChooserRefusal::Kind::NotShown) return std::unexpected(uris.error().text);
        return paths;
    }
    for (const auto& uri : *uris) {
        // A URI that does not convert is dropped without a message, so three URIs with one such
        // among them give two paths.
        if (auto p = file_uri_to_path(uri)) paths.push_back(std::move(*p));
    }
    return paths;
}

std::optional<std::string> pick_folder_dialog(const std::string& parent_window) {
    const std::string token = portal_handle_token();
    GVariantBuilder* options = dialog_options(token);
    // The portal has no separate folder method; this option turns OpenFile into a folder chooser.
    g_variant_builder_add(options, "{sv}", "directory", g_variant_new_boolean(TRUE));
    auto uris = run_file_chooser("OpenFile", parent_window, "Choose a folder", options, token);
    g_variant_builder_unref(options);
    if (!uris) {
        dialog_warning("folder dialog", uris.error().text);
        // Both kinds of refusal end as none here, so a caller can't tell a cancel from a chooser
        // that was never shown.
        return std::nullopt;
    }
    return first_uri_path(*uris);
}

}  // namespace qv::files
