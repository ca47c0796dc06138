/*
 * Sends a SOAP request as an HTTP POST through libcurl and turns the outcome into the answer body
 * or a readable message. The builder starts the library, then puts one curl handle into shared
 * state that every copy of the client and every transport made from it use. A post locks that
 * state, sets its options anew, lets the write callback gather the answer, then judges size,
 * transfer result and status in that order.
 */
#include "services/import/web_connector_transport.hpp"

#include "util/curl_library.hpp"

#include <mutex>

namespace qv::imports {

// Freed when the last client or transport holding it goes; the pointer is still null if the
// builder gave up at easy_init.
struct QbwcHttpClient::Handle {
    CURL* curl = nullptr;
    std::optional<std::string> ca_file;
    std::mutex mutex;
    ~Handle() {
        if (curl) curl::easy_cleanup(curl);
    }
};

namespace {

struct QbwcAnswerSink {
    std::string body;
    bool too_large = false;
};

std::size_t qbwc_transport_write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<QbwcAnswerSink*>(user);
    const std::size_t n = size * count;
    // Tested before appending, so the body never grows past the limit: exactly kQbwcMaxAnswerBytes
    // passes, one byte more stops the transfer.
    if (sink->body.size() + n > kQbwcMaxAnswerBytes) {
        sink->too_large = true;
        return 0;  // aborts the transfer
    }
    sink->body.append(data, n);
    return n;
}

}  // namespace

std::string_view qbwc_http_reason(long status) {
    switch (status) {
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 413: return "Payload Too Large";
        case 415: return "Unsupported Media Type";
        case 429: return "Too Many Requests";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: return {};
    }
}

std::expected<QbwcHttpClient, std::string> build_qbwc_http_client(std::optional<std::string> ca_file) {
    if (auto started = curl::start(); !started) return std::unexpected(started.error());
    auto handle = std::make_shared<QbwcHttpClient::Handle>();
    handle->curl = curl::easy_init();
    if (!handle->curl) return std::unexpected(std::string("The HTTP library could not start a client."));
    handle->ca_file = std::move(ca_file);
    return QbwcHttpClient(std::move(handle));
}

std::expected<std::string, std::string> QbwcHttpClient::post(std::string_view address, std::string_view action,
                                                             std::string_view body) const {
    std::lock_guard lock(handle_->mutex);
    CURL* c = handle_->curl;
    // Drops the options of the previous post, which pointed at that call's locals, but keeps open
    // connections for reuse.
    curl::easy_reset(c);
    const std::string url(address);
    const std::string soap_action = "SOAPAction: \"" + std::string(action) + "\"";
    curl_slist* headers = nullptr;
    headers = curl::slist_append(headers, "Content-Type: text/xml; charset=utf-8");
    headers = curl::slist_append(headers, soap_action.c_str());
    // A header name with no value stops libcurl from sending its own "Expect: 100-continue" and
    // waiting for the reply to it.
    headers = curl::slist_append(headers, "Expect:");
    QbwcAnswerSink sink;
    char error[CURL_ERROR_SIZE] = {};
    const std::string agent(kQbwcUserAgent);

    curl::easy_setopt(c, CURLOPT_URL, url.c_str());
    curl::easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for timeouts, which do not mix with threads.
    curl::easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl::easy_setopt(c, CURLOPT_POST, 1L);
    // libcurl does not copy these bytes, so `body` must stay alive until easy_perform returns; the
    // explicit size is needed because a view may lack a terminating null.
    curl::easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl::easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl::easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl::easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
    curl::easy_setopt(c, CURLOPT_TIMEOUT_MS, kQbwcTotalTimeoutMs);
    curl::easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, kQbwcConnectTimeoutMs);
    curl::easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl::easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl::easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (handle_->ca_file) curl::easy_setopt(c, CURLOPT_CAINFO, handle_->ca_file->c_str());
    curl::easy_setopt(c, CURLOPT_WRITEFUNCTION, &qbwc_transport_write);
    curl::easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl::easy_setopt(c, CURLOPT_ERRORBUFFER, error);

    const CURLcode rc = curl::easy_perform(c);
    long status = 0;
    curl::easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // The handle outlives this call, so it must let go of the header list before that is freed and
    // of the local error buffer.
    curl::easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl::easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    curl::slist_free_all(headers);

    // Comes before the check of `rc`, because the aborted transfer also sets an error there, with
    // a less telling text.
    if (sink.too_large) return std::unexpected("Couldn't reach " + url + ": the answer was larger than 64 MB.");
    if (rc != CURLE_OK) {
        const std::string what = error[0] ? std::string(error) : std::string(curl::easy_strerror(rc));
        return std::unexpected("Couldn't reach " + url + ": " + what);
    }
    // SOAP 1.1 sends its faults with status 500, so that body goes to the caller as an answer.
    if ((status >= 200 && status <= 299) || status == 500) return std::move(sink.body);
    std::string answered = url + " answered " + std::to_string(status);
    if (auto reason = qbwc_http_reason(status); !reason.empty()) answered += " " + std::string(reason);
    return std::unexpected(std::move(answered));
}

QbwcTransport QbwcHttpClient::transport() const {
    // The copy inside the lambda shares the handle, so the transport keeps working after this
    // client object is gone.
    QbwcHttpClient self = *this;
    return QbwcTransport{[self](std::string_view address, std::string_view action, std::string_view body) {
        return self.post(address, action, body);
    }};
}

}  // namespace qv::imports
