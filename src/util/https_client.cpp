/*
 * Sends one blocking HTTP request through libcurl and returns the response or an error text, with
 * helpers that encode form bodies, split addresses and recognise loopback hosts. A deadline scope
 * placed on a thread is found by https_send through a thread-local pointer, shortens the time-outs
 * of requests made on that thread, and remembers when it has run out. The optional trust file is
 * the one setting shared between threads and is guarded by a mutex. Each request uses a fresh
 * libcurl handle, so no options carry over from one to the next.
 */
#include "util/https_client.hpp"

#include "util/curl_library.hpp"

#include <algorithm>
#include <memory>
#include <mutex>

namespace qv::util {

namespace {

std::mutex& https_trust_mutex() {
    static std::mutex m;
    return m;
}
std::optional<std::string>& https_trust_file() {
    static std::optional<std::string> f;
    return f;
}

// libcurl may call this many times for one response, so the bytes are appended. Returning a count
// other than the one received would make libcurl abort the transfer with a write error.
std::size_t https_collect_body(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// One deleter serves each kind of libcurl object held here; the pointer type picks the matching
// release call.
struct HttpsCurlFree {
    void operator()(CURL* c) const { curl::easy_cleanup(c); }
    void operator()(curl_slist* l) const { curl::slist_free_all(l); }
    void operator()(CURLU* u) const { curl::url_cleanup(u); }
    void operator()(char* s) const { curl::free(s); }
};

// The innermost scope on this thread, or null. Each scope keeps the one before it and puts it back
// when destroyed, so scopes must end on their own thread in the reverse order of their creation.
thread_local HttpsDeadlineScope* t_https_deadline = nullptr;

std::optional<std::string> https_url_part(CURLU* u, CURLUPart part) {
    char* raw = nullptr;
    // No decoding flag is passed, so percent escapes stay as written. A part the address lacks
    // makes url_get fail and gives none, which callers can tell from an empty part.
    if (curl::url_get(u, part, &raw, 0) != CURLUE_OK || raw == nullptr) return std::nullopt;
    std::unique_ptr<char, HttpsCurlFree> owned(raw);
    return std::string(raw);
}

std::string https_lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

// Gives https_send its way to a scope's deadline and its reached mark. The mark is only set here,
// not cleared, so a scope that has run out stays that way.
struct HttpsDeadlineAccess {
    static std::chrono::steady_clock::time_point deadline(const HttpsDeadlineScope& s) { return s.deadline_; }
    static void mark_reached(HttpsDeadlineScope& s) { s.reached_ = true; }
};

HttpsDeadlineScope::HttpsDeadlineScope(std::chrono::steady_clock::time_point deadline)
    : deadline_(deadline), previous_(t_https_deadline) {
    t_https_deadline = this;
}

HttpsDeadlineScope::~HttpsDeadlineScope() { t_https_deadline = previous_; }

std::expected<HttpsResponse, std::string> https_send(const HttpsRequest& request) {
    // The thread's deadline, when one is in force, bounds both time-outs.
    std::int64_t connect_ms = request.connect_timeout_ms;
    std::int64_t total_ms = request.total_timeout_ms;
    bool cut_by_deadline = false;
    if (HttpsDeadlineScope* scope = t_https_deadline) {
        // The cast drops fractions, so 0.9 ms left becomes 0 and counts as run out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              HttpsDeadlineAccess::deadline(*scope) - std::chrono::steady_clock::now())
                              .count();
        // A scope a request has already run out (the client's own timer may
        // end a few milliseconds before this clock says the deadline is
        // there) sends nothing more either.
        if (left <= 0 || scope->reached()) {
            HttpsDeadlineAccess::mark_reached(*scope);
            return std::unexpected(std::string("Timeout was reached"));
        }
        // With a total limit of 30000 ms, a connect limit of 10000 ms and 12000 ms left, only the
        // total is cut; with 4000 ms left both become 4000. A tie counts as cut by the deadline.
        if (left <= total_ms) {
            total_ms = left;
            cut_by_deadline = true;
        }
        if (left <= connect_ms) {
            connect_ms = left;
            cut_by_deadline = true;
        }
    }
    if (auto started = curl::start(); !started) return std::unexpected(started.error());
    std::unique_ptr<CURL, HttpsCurlFree> curl(curl::easy_init());
    if (!curl) return std::unexpected(std::string("the HTTP client could not be started"));
    CURL* c = curl.get();
    char error_text[CURL_ERROR_SIZE] = {};
    curl::easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
    curl::easy_setopt(c, CURLOPT_URL, request.url.c_str());
    // Keeps libcurl from using signals for its time-outs, which would be unsuitable in a program
    // with several threads.
    curl::easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl::easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https,http");
    // A redirect keeps the scheme of the request.
    const bool plain = request.url.size() >= 7 && https_lower(request.url.substr(0, 7)) == "http://";
    // Without this an https request could be redirected to plain http. The rule holds the other
    // way too: an http request does not follow a redirect to https.
    curl::easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, plain ? "http" : "https");
    curl::easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl::easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // Zero does not mean "at once" to libcurl: it selects the default connect time-out here and no
    // limit at all for the total below, hence the floor of 1 ms.
    curl::easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(connect_ms, 1)));
    curl::easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(total_ms, 1)));
    curl::easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl::easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Ask for the body as sent; no compressed encodings to undo.
    curl::easy_setopt(c, CURLOPT_ACCEPT_ENCODING, nullptr);
    std::optional<std::string> trust;
    {
        // The path is copied under the lock and the lock released before the transfer, so a slow
        // request does not hold up other threads.
        std::lock_guard<std::mutex> g(https_trust_mutex());
        trust = https_trust_file();
    }
    if (trust) curl::easy_setopt(c, CURLOPT_CAINFO, trust->c_str());

    std::unique_ptr<curl_slist, HttpsCurlFree> headers;
    for (const auto& [name, value] : request.headers) {
        const std::string line = name + ": " + value;
        // On failure slist_append returns null and leaves the old list intact, still owned by
        // `headers`. On success the old nodes belong to the returned list, so ownership is
        // released before the reset; otherwise the reset would free nodes still in use.
        curl_slist* next = curl::slist_append(headers.get(), line.c_str());
        if (!next) return std::unexpected(std::string("out of memory"));
        (void)headers.release();
        headers.reset(next);
    }
    // No "Expect: 100-continue" round trip.
    if (curl_slist* next = curl::slist_append(headers.get(), "Expect:")) {
        (void)headers.release();
        headers.reset(next);
    }
    // libcurl keeps this pointer without copying the list, so `headers` must live until
    // easy_perform has returned.
    curl::easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    if (request.method == "POST") {
        const std::string& body = request.body ? *request.body : std::string();
        curl::easy_setopt(c, CURLOPT_POST, 1L);
        // The size must be set before COPYPOSTFIELDS, which then copies that many bytes. In the
        // other order libcurl would measure the body as a C string and stop at a NUL byte. The
        // copy also lets `body` end with this block, before the transfer starts.
        curl::easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl::easy_setopt(c, CURLOPT_COPYPOSTFIELDS, body.c_str());
    } else if (request.method != "GET") {
        curl::easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    HttpsResponse out;
    curl::easy_setopt(c, CURLOPT_WRITEFUNCTION, &https_collect_body);
    curl::easy_setopt(c, CURLOPT_WRITEDATA, &out.body);
    const CURLcode rc = curl::easy_perform(c);
    // Only transport failures land here. A status such as 404 or 500 is a completed request and is
    // returned in `out.status`.
    if (rc != CURLE_OK) {
        // A time-out under limits the deadline did not shorten leaves the scope open for further
        // requests.
        if (cut_by_deadline && rc == CURLE_OPERATION_TIMEDOUT && t_https_deadline)
            HttpsDeadlineAccess::mark_reached(*t_https_deadline);
        // The buffer holds libcurl's detailed message when it wrote one; if it is still empty, the
        // general text for the code is used.
        std::string text = error_text[0] != '\0' ? std::string(error_text) : std::string(curl::easy_strerror(rc));
        return std::unexpected(std::move(text));
    }
    curl::easy_getinfo(c, CURLINFO_RESPONSE_CODE, &out.status);
    return out;
}

std::string form_url_encode(const std::vector<std::pair<std::string, std::string>>& pairs) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    auto put = [&out](std::string_view text) {
        // Bytes are taken as unsigned so that the shift below gives an index of 0 to 15 for those
        // above 7F. "é" becomes "%C3%A9" and "a b&c" becomes "a+b%26c".
        for (unsigned char ch : text) {
            const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                               ch == '*' || ch == '-' || ch == '.' || ch == '_';
            if (plain) out += static_cast<char>(ch);
            else if (ch == ' ') out += '+';
            else {
                out += '%';
                out += kHex[ch >> 4];
                out += kHex[ch & 0x0F];
            }
        }
    };
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i) out += '&';
        put(pairs[i].first);
        out += '=';
        put(pairs[i].second);
    }
    return out;
}

std::expected<UrlParts, std::string> parse_url(std::string_view url) {
    std::unique_ptr<CURLU, HttpsCurlFree> u(curl::url());
    if (!u) return std::unexpected(std::string("out of memory"));
    const std::string text(url);
    // The flag lets schemes libcurl cannot transfer be parsed too, leaving the caller to judge
    // `scheme`. No default scheme is supplied, so an address without one is refused.
    if (CURLUcode rc = curl::url_set(u.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME); rc != CURLUE_OK)
        return std::unexpected(std::string(curl::url_strerror(rc)));
    UrlParts parts;
    parts.scheme = https_lower(https_url_part(u.get(), CURLUPART_SCHEME).value_or(""));
    parts.host = https_url_part(u.get(), CURLUPART_HOST).value_or("");
    // An IPv6 host comes back in brackets; "[::1]" is stored as "::1", the form is_loopback_host
    // compares with.
    if (parts.host.size() >= 2 && parts.host.front() == '[' && parts.host.back() == ']')
        parts.host = parts.host.substr(1, parts.host.size() - 2);
    // `has_user` keeps an empty user name apart from none at all.
    if (auto user = https_url_part(u.get(), CURLUPART_USER)) {
        parts.user = *user;
        parts.has_user = true;
    }
    parts.password = https_url_part(u.get(), CURLUPART_PASSWORD).value_or("");
    (void)curl::url_set(u.get(), CURLUPART_USER, nullptr, 0);
    (void)curl::url_set(u.get(), CURLUPART_PASSWORD, nullptr, 0);
    // The address is written out again only after user and password have been read and then
    // removed from the handle; asking earlier would leave them in the text.
    auto bare = https_url_part(u.get(), CURLUPART_URL);
    if (!bare) return std::unexpected(std::string("the address cannot be written without its credentials"));
    parts.without_credentials = *bare;
    return parts;
}

bool is_loopback_host(std::string_view host) {
    if (host == "localhost" || host == "::1") return true;
    // A name such as "127.example.org" passes this prefix test but fails at its first letter
    // below, and the short form "127.1" fails for having one dot instead of three.
    if (host.substr(0, 4) != "127.") return false;
    int dots = 0;
    for (char ch : host) {
        if (ch == '.') ++dots;
        else if (ch < '0' || ch > '9') return false;
    }
    return dots == 3;
}

// None brings back libcurl's default trust settings. A request that has already copied the path
// keeps using it; later ones see the change.
void set_https_test_trust_file(std::optional<std::string> pem_file) {
    std::lock_guard<std::mutex> g(https_trust_mutex());
    https_trust_file() = std::move(pem_file);
}

}  // namespace qv::util
