/*
 * Runs an HTTPS server in a Python child process and makes the CA and server certificate it needs.
 * The constructor writes certificates and script to files, starts the child and reads its port
 * from a pipe; the HTTPS client is told to trust the CA once that has worked. After that the two
 * sides talk through the `state` directory: set_routes() replaces the table the child reads for
 * each request, and requests() reads the log the child appends to. The child runs until its stdin
 * closes, which is how the destructor ends it.
 */
#include "support/https_stand_in.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "json/json.hpp"
#include "util/https_client.hpp"

extern char** environ;

namespace qv::test {

namespace {

constexpr const char* kStandInScript = R"PY(
import json, os, ssl, sys, threading, time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

cert, key, state = sys.argv[1], sys.argv[2], sys.argv[3]
lock = threading.Lock()

def routes():
    try:
        with open(os.path.join(state, "routes.json"), "rb") as f:
            return json.loads(f.read().decode("utf-8"))
    except FileNotFoundError:
        return []

class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a):
        pass
    def answer(self):
        n = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(n) if n else b""
        rec = {"method": self.command, "path": self.path,
               "headers": {k.lower(): v for k, v in self.headers.items()},
               "body": body.decode("utf-8", "replace")}
        with lock:
            with open(os.path.join(state, "requests.jsonl"), "a", encoding="utf-8") as f:
                f.write(json.dumps(rec) + "\n")
        bare = self.path.split("?", 1)[0]
        table = routes()
        hit = next((r for r in table if r["method"] == self.command and r["path"] == self.path), None)
        if hit is None:
            hit = next((r for r in table if r["method"] == self.command and r["path"] == bare), None)
        if hit is None:
            hit = {"status": 404, "body": "{\"error\":{\"message\":\"no route\"}}", "content_type": "application/json", "delay_ms": 0}
        if hit.get("delay_ms"):
            time.sleep(hit["delay_ms"] / 1000.0)
        out = hit["body"].encode("utf-8", "surrogateescape")
        self.send_response(hit["status"])
        self.send_header("Content-Type", hit["content_type"])
        if hit.get("location"):
            self.send_header("Location", hit["location"])
        self.send_header("Content-Length", str(len(out)))
        self.end_headers()
        self.wfile.write(out)
    do_GET = answer
    do_POST = answer

server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, key)
server.socket = ctx.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
sys.stdin.read()
)PY";

// One deleter with an overload per OpenSSL type serves both unique_ptr aliases below.
struct StandInFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    void operator()(X509* x) const { X509_free(x); }
};
using StandInKey = std::unique_ptr<EVP_PKEY, StandInFree>;
using StandInCert = std::unique_ptr<X509, StandInFree>;

// The context carries issuer and subject because some values are computed from them, such as
// "hash" from the subject's public key; that key must be set before.
void stand_in_ext(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext) {
        // Adds a copy, so `ext` is freed here.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
}

// A null `issuer` makes a self-signed certificate, and `issuer_key` must then be the private half
// of `subject_key`. Otherwise `issuer_key` belongs to `issuer`.
StandInCert stand_in_cert(EVP_PKEY* subject_key, const char* cn, X509* issuer, EVP_PKEY* issuer_key, bool ca,
                          long serial) {
    StandInCert cert(X509_new());
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour ago, for small clock differences, until two days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400L * 2);
    X509_set_pubkey(cert.get(), subject_key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    X509* iss = issuer ? issuer : cert.get();
    // The CA may sign certificates but carries no host name; the leaf can't sign and is limited to
    // server use.
    if (ca) {
        stand_in_ext(cert.get(), iss, NID_basic_constraints, "critical,CA:TRUE");
        stand_in_ext(cert.get(), iss, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        stand_in_ext(cert.get(), iss, NID_basic_constraints, "critical,CA:FALSE");
        // The client connects by address, so this entry, not the common name, is what the host
        // check compares.
        stand_in_ext(cert.get(), iss, NID_subject_alt_name, "IP:127.0.0.1");
        stand_in_ext(cert.get(), iss, NID_ext_key_usage, "serverAuth");
    }
    stand_in_ext(cert.get(), iss, NID_subject_key_identifier, "hash");
    // Signed last, because the signature covers all that was set before.
    X509_sign(cert.get(), issuer_key, EVP_sha256());
    return cert;
}

// Writes `cert` when it is given and otherwise `key`, so callers pass null for the other. False
// when the file can't be opened or the PEM can't be written.
bool stand_in_write_pem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = cert ? PEM_write_X509(f, cert) == 1 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(f);
    return ok;
}

}  // namespace

// A failed step leaves its reason in `error_` and returns instead of throwing, so the object
// exists and its destructor still runs.
HttpsStandIn::HttpsStandIn() {
    StandInKey ca_key(EVP_EC_gen("P-256"));
    StandInKey server_key(EVP_EC_gen("P-256"));
    if (!ca_key || !server_key) {
        error_ = "could not make test keys";
        return;
    }
    StandInCert ca = stand_in_cert(ca_key.get(), "Quorvane test CA", nullptr, ca_key.get(), true, 1);
    // Both certificates name the CA as issuer, so their serials must differ: issuer and serial
    // together identify a certificate.
    StandInCert leaf = stand_in_cert(server_key.get(), "127.0.0.1", ca.get(), ca_key.get(), false, 2);
    ca_file_ = dir_ / "ca.pem";
    const auto cert_file = dir_ / "server.pem";
    const auto key_file = dir_ / "server-key.pem";
    const auto script = dir_ / "stand_in.py";
    // The temporary stream closes at the end of the statement, so the script is complete before
    // python3 reads it.
    std::ofstream(script) << kStandInScript;
    if (!stand_in_write_pem(ca_file_, ca.get(), nullptr) || !stand_in_write_pem(cert_file, leaf.get(), nullptr) ||
        !stand_in_write_pem(key_file, nullptr, server_key.get())) {
        error_ = "could not write the test certificates";
        return;
    }
    std::filesystem::create_directories(dir_ / "state");

    int in_pipe[2];
    int out_pipe[2];
    // Close-on-exec keeps the parent's pipe ends out of the child. If the child inherited the
    // write end of its own stdin, it would never see EOF there. The dup2 actions below give it
    // copies at 0 and 1 without that flag.
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) {
        error_ = "pipe failed";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    const std::string py = "python3";
    const std::string s = script.string(), c = cert_file.string(), k = key_file.string(),
                      st = (dir_ / "state").string();
    char* argv[] = {const_cast<char*>(py.c_str()), const_cast<char*>(s.c_str()), const_cast<char*>(c.c_str()),
                    const_cast<char*>(k.c_str()), const_cast<char*>(st.c_str()), nullptr};
    pid_t pid = -1;
    // Returns an error number instead of setting errno; 0 means the child was started.
    const int rc = posix_spawnp(&pid, "python3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies now. Were out_pipe[1] left open here, the read below would
    // never reach EOF when the script fails early.
    close(in_pipe[0]);
    close(out_pipe[1]);
    stdin_fd_ = in_pipe[1];
    if (rc != 0) {
        close(out_pipe[0]);
        error_ = "could not start python3";
        return;
    }
    pid_ = pid;
    // The server prints its port once it listens (EOF when it failed).
    std::string line;
    // Reads up to the newline and not to EOF, since the running child keeps its stdout open.
    char ch = 0;
    while (read(out_pipe[0], &ch, 1) == 1 && ch != '\n') line += ch;
    close(out_pipe[0]);
    // No output, or a first line that doesn't begin with a number, gives 0 and is reported as a
    // failed start.
    port_ = line.empty() ? 0 : std::atoi(line.c_str());
    if (port_ == 0) {
        error_ = "the HTTPS stand-in did not start";
        return;
    }
    util::set_https_test_trust_file(ca_file_.string());
}

// Closing stdin must come before waitpid: it is what makes the script return from its read and
// exit, so waiting first would block forever.
HttpsStandIn::~HttpsStandIn() {
    util::set_https_test_trust_file(std::nullopt);
    if (stdin_fd_ >= 0) close(stdin_fd_);
    if (pid_ > 0) {
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

std::string HttpsStandIn::base() const { return "https://127.0.0.1:" + std::to_string(port_); }

// Replaces the whole table; an empty list makes the child answer 404 to each request. An empty
// `location` or a `delay_ms` of 0 is falsy in the script and has no effect.
void HttpsStandIn::set_routes(const std::vector<StandInRoute>& routes) {
    json::Value list = json::Value::array();
    for (const auto& r : routes) {
        json::Value v = json::Value::object();
        v.set("method", json::Value(r.method));
        v.set("path", json::Value(r.path));
        v.set("status", json::Value(r.status));
        v.set("body", json::Value(r.body));
        v.set("content_type", json::Value(r.content_type));
        v.set("delay_ms", json::Value(r.delay_ms));
        v.set("location", json::Value(r.location));
        list.push_back(std::move(v));
    }
    // Written beside the real file and renamed over it, so a request handled meanwhile reads
    // either the old table or the new one, not half of one.
    const auto tmp = dir_ / "state" / "routes.json.tmp";
    std::ofstream(tmp, std::ios::binary) << json::write(list);
    std::filesystem::rename(tmp, dir_ / "state" / "routes.json");
}

// Reads the log from the start on each call, so the result holds all requests so far in the order
// they were logged. Before the first request there is no file and the list is empty.
std::vector<StandInRequest> HttpsStandIn::requests() const {
    std::vector<StandInRequest> out;
    std::ifstream in(dir_ / "state" / "requests.jsonl", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        auto v = json::parse(line);
        // Passes over a line that isn't complete JSON, such as one the child is still writing.
        if (!v) continue;
        StandInRequest r;
        auto text = [&](const char* key) {
            // A field that is absent or not a string becomes an empty string.
            const json::Value* f = v->find(key);
            return f && f->string_if() ? *f->string_if() : std::string();
        };
        r.method = text("method");
        r.path = text("path");
        r.body = text("body");
        // The script lowercases header names before logging them, so look them up as
        // "content-type".
        if (const json::Value* h = v->find("headers"); h && h->object_if())
            for (const auto& m : *h->object_if())
                if (m.value.string_if()) r.headers[m.key] = *m.value.string_if();
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace qv::test
