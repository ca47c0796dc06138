// The host's own TLS identity: a self-signed certificate (ECDSA P-256,
// SHA-256, SAN DNS "quorvane-host") and its PKCS#8 private key, kept as
// "host-cert.der" and "host-key.der" in the company's folder so a host keeps
// its identity across restarts. Clients pin the certificate by fingerprint.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace qv::net {

inline constexpr const char* kHostCertFile = "host-cert.der";
inline constexpr const char* kHostKeyFile = "host-key.der";

struct HostIdentity {
    std::vector<std::uint8_t> cert_der;  // exactly as stored
    std::vector<std::uint8_t> key_der;   // PKCS#8, unencrypted, exactly as stored
};

// Both files present: read and returned unchecked (a damaged file shows up
// when TLS is configured). Either missing: a new pair is made ("could not
// create the host certificate: {error}" when generation fails), the folder
// created, and the certificate then the key written, each through a
// temporary file in the same folder that is fsynced and renamed over the old
// one. The key file is created mode 0600. A read, folder or write failure is
// told in the file's words (`link_file_words`: which file, why, that hosting
// was not started, what to do).
std::expected<HostIdentity, std::string> load_or_create_host_identity(const std::filesystem::path& folder);

// SHA-256 of the certificate bytes as 16 groups of 4 lower-case hex digits
// joined by single spaces (79 characters). Never fails.
std::string format_host_fingerprint(std::span<const std::uint8_t> cert_der);

}  // namespace qv::net
