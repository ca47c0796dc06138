// A scripted HTTPS server on 127.0.0.1 for tests of the outside-service
// clients. The test makes a throw-away CA and a server certificate for
// 127.0.0.1 (OpenSSL), points the program's HTTPS client at that CA through
// its test-only trust hook, and runs a small Python server (http.server with
// ssl, one thread per request) that answers from a route table and records
// every request. The server stops when this object goes (its stdin closes).
// Free of the test framework, so the benchmarks use it too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"

namespace qv::test {

struct StandInRoute {
    StandInRoute(std::string m, std::string p, int st = 200, std::string b = "",
                 std::string type = "application/json", int delay = 0, std::string loc = "")
        : method(std::move(m)), path(std::move(p)), status(st), body(std::move(b)), content_type(std::move(type)),
          delay_ms(delay), location(std::move(loc)) {}
    std::string method;  // "GET" / "POST"
    std::string path;    // matched against the path with its query first, then without it
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    int delay_ms = 0;      // wait before answering (time-out tests)
    std::string location;  // a Location header when not empty (redirects)
};

struct StandInRequest {
    std::string method;
    std::string path;  // with the query
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

class HttpsStandIn {
public:
    HttpsStandIn();
    ~HttpsStandIn();
    HttpsStandIn(const HttpsStandIn&) = delete;
    HttpsStandIn& operator=(const HttpsStandIn&) = delete;

    bool running() const { return port_ != 0; }
    // Why it is not running (empty while it runs).
    const std::string& error() const { return error_; }
    // "https://127.0.0.1:{port}"
    std::string base() const;
    // Replaces the whole route table (takes effect for the next request).
    void set_routes(const std::vector<StandInRoute>& routes);
    // Every request answered so far, in arrival order.
    std::vector<StandInRequest> requests() const;
    std::size_t request_count() const { return requests().size(); }
    const std::filesystem::path& ca_file() const { return ca_file_; }

private:
    TempDir dir_;
    std::filesystem::path ca_file_;
    int port_ = 0;
    int pid_ = -1;
    int stdin_fd_ = -1;
    std::string error_;
};

}  // namespace qv::test
