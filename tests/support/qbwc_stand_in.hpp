// A local stand-in for a remote Web Connector web service: starts
// tests/support/qbwc_stand_in.py on 127.0.0.1 (ephemeral port) with a script
// of answers, records every request it gets (SOAPAction header, user agent,
// body byte for byte), and stops it when the object goes. Optionally HTTPS
// with a self-signed certificate for 127.0.0.1 made here with openssl.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/support_dir.hpp"
#include "support/temp_dir.hpp"

namespace qv::test {

class QbwcStandIn {
public:
    struct Answer {
        std::string method;  // "*" answers any method without lines of its own
        int status = 200;
        std::string body;  // one line; for a 3xx the Location
    };
    struct Request {
        std::string action;
        std::string agent;
        std::string body;
        // The method named by the SOAPAction header.
        std::string method() const {
            std::string a = action;
            if (!a.empty() && a.front() == '"') a.erase(0, 1);
            if (!a.empty() && a.back() == '"') a.pop_back();
            return a.substr(a.rfind('/') + 1);
        }
    };

    explicit QbwcStandIn(const std::vector<Answer>& answers, bool https = false) {
        std::filesystem::create_directories(dir_ / "log");
        {
            std::ofstream script(dir_ / "script.txt", std::ios::binary);
            for (const auto& a : answers) script << a.method << '\t' << a.status << '\t' << a.body << '\n';
        }
        std::string command = "exec python3 '" + qv::test::support_dir() + "/qbwc_stand_in.py' '" +
                              (dir_ / "script.txt").string() + "' '" + (dir_ / "log").string() + "'";
        if (https) {
            const std::string make_cert =
                "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
                "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                (dir_ / "key.pem").string() + "' -out '" + (dir_ / "cert.pem").string() + "' >/dev/null 2>&1";
            if (std::system(make_cert.c_str()) != 0) ADD_FAILURE() << "openssl could not make a certificate";
            command += " '" + (dir_ / "cert.pem").string() + "' '" + (dir_ / "key.pem").string() + "'";
        }
        pipe_ = popen(command.c_str(), "r");
        if (!pipe_) {
            ADD_FAILURE() << "could not start the stand-in";
            return;
        }
        char line[64] = {};
        if (!std::fgets(line, sizeof line, pipe_) || std::sscanf(line, "%d %d", &port_, &pid_) != 2)
            ADD_FAILURE() << "the stand-in did not start";
        scheme_ = https ? "https" : "http";
    }
    ~QbwcStandIn() {
        if (pid_ > 0) kill(static_cast<pid_t>(pid_), SIGTERM);
        if (pipe_) pclose(pipe_);
    }
    QbwcStandIn(const QbwcStandIn&) = delete;
    QbwcStandIn& operator=(const QbwcStandIn&) = delete;

    std::string url(const std::string& path = "/qbwc") const {
        return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    int port() const { return port_; }
    std::string ca_file() const { return (dir_ / "cert.pem").string(); }

    // Every request so far, in arrival order.
    std::vector<Request> requests() const {
        std::vector<Request> out;
        for (int i = 1;; ++i) {
            char stem[16];
            std::snprintf(stem, sizeof stem, "%04d", i);
            const auto base = dir_ / "log" / stem;
            if (!std::filesystem::exists(base.string() + ".body")) break;
            out.push_back(Request{read(base.string() + ".action"), read(base.string() + ".agent"),
                                  read(base.string() + ".body")});
        }
        return out;
    }
    // The methods called so far, in order.
    std::vector<std::string> methods() const {
        std::vector<std::string> out;
        for (const auto& r : requests()) out.push_back(r.method());
        return out;
    }

    // A SOAP answer whose {method}Result holds `inner` (XML, unescaped).
    static std::string result(const std::string& method, const std::string& inner) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" +
               method + "Response xmlns=\"http://developer.intuit.com/\"><" + method + "Result>" + inner + "</" +
               method + "Result></" + method + "Response></soap:Body></soap:Envelope>";
    }
    // A result holding `text` as character data (escaped).
    static std::string text_result(const std::string& method, const std::string& text) {
        std::string e;
        for (char c : text) {
            if (c == '<') e += "&lt;";
            else if (c == '&') e += "&amp;";
            else if (c == '>') e += "&gt;";
            else e += c;
        }
        return result(method, e);
    }
    // authenticateResult with one <string> per text.
    static std::string strings_result(const std::vector<std::string>& texts) {
        std::string inner;
        for (const auto& t : texts) inner += "<string>" + t + "</string>";
        return result("authenticate", inner);
    }
    static std::string fault(const std::optional<std::string>& faultstring) {
        return "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<soap:Body><soap:Fault><faultcode>soap:Server</faultcode>" +
               (faultstring ? "<faultstring>" + *faultstring + "</faultstring>" : std::string()) +
               "</soap:Fault></soap:Body></soap:Envelope>";
    }

private:
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TempDir dir_;
    FILE* pipe_ = nullptr;
    int port_ = 0;
    int pid_ = 0;
    std::string scheme_ = "http";
};

}  // namespace qv::test
