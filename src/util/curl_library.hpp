// libcurl (HTTPS to outside services, SMTP for e-mail, web addresses), loaded
// the first time one of those is used rather than when the program starts:
// with the libraries it pulls in (TLS, SSH, LDAP, RTMP, ...) it was a fifth of
// the dynamic linking every start paid before the window could open. The
// header gives curl's types and constants; the calls below go through the
// library once it is loaded.
//
// Use: start() first, where curl_global_init would be called; when it fails,
// nothing of curl may be called (the text says what to install). The other
// functions are curl's own of the same name, each requiring a start() that
// succeeded (they end the program otherwise, a mistake in the caller).
#pragma once

#include <curl/curl.h>

#include <expected>
#include <string>

namespace qv::curl {

struct Library {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_free) free;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_mime_init) mime_init;
    decltype(&::curl_mime_addpart) mime_addpart;
    decltype(&::curl_mime_data) mime_data;
    decltype(&::curl_mime_type) mime_type;
    decltype(&::curl_mime_encoder) mime_encoder;
    decltype(&::curl_mime_headers) mime_headers;
    decltype(&::curl_mime_subparts) mime_subparts;
    decltype(&::curl_mime_free) mime_free;
    decltype(&::curl_url) url;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_url_strerror) url_strerror;
};

// Loads libcurl and runs its global set-up, once for the whole program (any
// thread; later calls give the first answer at once). Fails with a sentence
// naming what could not be loaded or started and what to install.
std::expected<void, std::string> start();

// The loaded library; start() must have succeeded.
const Library& library();

inline CURL* easy_init() { return library().easy_init(); }
template <class Value>
CURLcode easy_setopt(CURL* handle, CURLoption option, Value value) {
    return library().easy_setopt(handle, option, value);
}
inline CURLcode easy_perform(CURL* handle) { return library().easy_perform(handle); }
template <class Out>
CURLcode easy_getinfo(CURL* handle, CURLINFO info, Out out) {
    return library().easy_getinfo(handle, info, out);
}
inline void easy_reset(CURL* handle) { library().easy_reset(handle); }
inline void easy_cleanup(CURL* handle) { library().easy_cleanup(handle); }
inline const char* easy_strerror(CURLcode code) { return library().easy_strerror(code); }
inline void free(void* p) { library().free(p); }
inline curl_slist* slist_append(curl_slist* list, const char* text) { return library().slist_append(list, text); }
inline void slist_free_all(curl_slist* list) { library().slist_free_all(list); }
inline curl_mime* mime_init(CURL* handle) { return library().mime_init(handle); }
inline curl_mimepart* mime_addpart(curl_mime* mime) { return library().mime_addpart(mime); }
inline CURLcode mime_data(curl_mimepart* part, const char* data, size_t size) {
    return library().mime_data(part, data, size);
}
inline CURLcode mime_type(curl_mimepart* part, const char* type) { return library().mime_type(part, type); }
inline CURLcode mime_encoder(curl_mimepart* part, const char* encoding) {
    return library().mime_encoder(part, encoding);
}
inline CURLcode mime_headers(curl_mimepart* part, curl_slist* headers, int take_ownership) {
    return library().mime_headers(part, headers, take_ownership);
}
inline CURLcode mime_subparts(curl_mimepart* part, curl_mime* subparts) {
    return library().mime_subparts(part, subparts);
}
inline void mime_free(curl_mime* mime) { library().mime_free(mime); }
inline CURLU* url() { return library().url(); }
inline CURLUcode url_set(CURLU* u, CURLUPart part, const char* content, unsigned int flags) {
    return library().url_set(u, part, content, flags);
}
inline CURLUcode url_get(CURLU* u, CURLUPart part, char** out, unsigned int flags) {
    return library().url_get(u, part, out, flags);
}
inline void url_cleanup(CURLU* u) { library().url_cleanup(u); }
inline const char* url_strerror(CURLUcode code) { return library().url_strerror(code); }

}  // namespace qv::curl
