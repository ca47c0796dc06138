#include "util/curl_library.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace qv::curl {
namespace {

// The shared library's name with its interface version (the soname a link
// against -lcurl records), so an incompatible libcurl is never taken.
constexpr const char* kLibraryName = "libcurl.so.4";

struct Loaded {
    Library library{};
    std::string error;  // empty when started
};

template <class Fn>
bool bind(void* handle, const char* name, Fn& slot, std::string& error) {
    void* symbol = ::dlsym(handle, name);
    if (symbol == nullptr) {
        if (error.empty()) error = name;
        return false;
    }
    slot = reinterpret_cast<Fn>(symbol);
    return true;
}

Loaded load() {
    Loaded out;
    void* handle = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        out.error = std::string("The internet and e-mail library (") + kLibraryName +
                    ") could not be loaded: " + (why != nullptr ? why : "not found") +
                    ". Install libcurl (the libcurl4 package) and start Quorvane again.";
        return out;
    }
    Library& l = out.library;
    std::string missing;
    bool ok = true;
    ok &= bind(handle, "curl_global_init", l.global_init, missing);
    ok &= bind(handle, "curl_easy_init", l.easy_init, missing);
    ok &= bind(handle, "curl_easy_setopt", l.easy_setopt, missing);
    ok &= bind(handle, "curl_easy_perform", l.easy_perform, missing);
    ok &= bind(handle, "curl_easy_getinfo", l.easy_getinfo, missing);
    ok &= bind(handle, "curl_easy_reset", l.easy_reset, missing);
    ok &= bind(handle, "curl_easy_cleanup", l.easy_cleanup, missing);
    ok &= bind(handle, "curl_easy_strerror", l.easy_strerror, missing);
    ok &= bind(handle, "curl_free", l.free, missing);
    ok &= bind(handle, "curl_slist_append", l.slist_append, missing);
    ok &= bind(handle, "curl_slist_free_all", l.slist_free_all, missing);
    ok &= bind(handle, "curl_mime_init", l.mime_init, missing);
    ok &= bind(handle, "curl_mime_addpart", l.mime_addpart, missing);
    ok &= bind(handle, "curl_mime_data", l.mime_data, missing);
    ok &= bind(handle, "curl_mime_type", l.mime_type, missing);
    ok &= bind(handle, "curl_mime_encoder", l.mime_encoder, missing);
    ok &= bind(handle, "curl_mime_headers", l.mime_headers, missing);
    ok &= bind(handle, "curl_mime_subparts", l.mime_subparts, missing);
    ok &= bind(handle, "curl_mime_free", l.mime_free, missing);
    ok &= bind(handle, "curl_url", l.url, missing);
    ok &= bind(handle, "curl_url_set", l.url_set, missing);
    ok &= bind(handle, "curl_url_get", l.url_get, missing);
    ok &= bind(handle, "curl_url_cleanup", l.url_cleanup, missing);
    ok &= bind(handle, "curl_url_strerror", l.url_strerror, missing);
    if (!ok) {
        // The handle stays open: a library without these is not used, and
        // closing one that started threads of its own is not safe.
        out.error = std::string("The internet and e-mail library (") + kLibraryName + ") is too old: it has no " +
                    missing + ". Install a newer libcurl (7.78 or later) and start Quorvane again.";
        return out;
    }
    if (const CURLcode rc = l.global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK)
        out.error = std::string("The internet and e-mail library could not start: ") + l.easy_strerror(rc);
    return out;
}

// Loaded once; never unloaded (handles made with it may live to the end).
const Loaded& loaded() {
    static const Loaded once = load();
    return once;
}

}  // namespace

std::expected<void, std::string> start() {
    const Loaded& l = loaded();
    if (!l.error.empty()) return std::unexpected(l.error);
    return {};
}

const Library& library() {
    const Loaded& l = loaded();
    if (!l.error.empty()) {
        // A caller that skipped start(): a mistake, never a user's doing.
        std::fprintf(stderr, "internal error: curl used without a successful start: %s\n", l.error.c_str());
        std::abort();
    }
    return l.library;
}

}  // namespace qv::curl
