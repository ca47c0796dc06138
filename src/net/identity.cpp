/*
 * Supplies the host's certificate and private key as DER bytes, and a readable fingerprint of the
 * certificate. load_or_create_host_identity reads the pair from the folder when both files exist;
 * otherwise it generates a new pair in memory, writes certificate and key, and syncs the folder
 * once. Failures travel up as finished sentences in std::expected, with errno or OpenSSL's error
 * queue turned into text where the failure happens.
 */
#include "net/identity.hpp"
#include "util/replace_file.hpp"

#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "net/link_words.hpp"
#include "util/random_bytes.hpp"

namespace qv::net {

namespace {

// 36,500 days, or 3,153,600,000 seconds. That is beyond a 32-bit integer, hence the L, which makes
// the whole product a long.
constexpr long kIdentityValiditySeconds = 100L * 365 * 24 * 60 * 60;  // about 100 years
// Goes into both the common name and the DNS subject alternative name; clients that check host
// names by the current rules look at the latter.
constexpr const char* kIdentityDnsName = "quorvane-host";

// This deleter and the three after it let std::unique_ptr own OpenSSL objects, so the many early
// returns in generate_identity free whatever was built so far.
struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct X509Free {
    void operator()(X509* p) const { X509_free(p); }
};
struct ExtFree {
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
};
struct BnFree {
    void operator()(BIGNUM* p) const { BN_free(p); }
};

// The latest OpenSSL error text, or `fallback`.
std::string openssl_error(const char* fallback) {
    // OpenSSL queues errors per thread. Clearing what remains keeps a later, unrelated failure
    // from reporting an entry left over from this one.
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (e == 0) return fallback;
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return buf;
}

constexpr std::string_view kNotStarted = "Hosting was not started.";

// "the host's certificate file" / "the host's key file" for the two paths.
std::string_view what_of(const std::filesystem::path& p) {
    // Decided by file name alone: any path not named kHostKeyFile is described as the certificate.
    return p.filename() == kHostKeyFile ? "the host's key file" : "the host's certificate file";
}

std::string file_failure(int err, FileStep step, const std::filesystem::path& p) {
    return link_file_words(err, step, what_of(p), p, kNotStarted);
}

// A new P-256 key and its self-signed certificate, both DER.
std::expected<HostIdentity, std::string> generate_identity() {
    std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_EC_gen("P-256"));
    if (!key) return std::unexpected(openssl_error("key generation failed"));
    std::unique_ptr<X509, X509Free> cert(X509_new());
    if (!cert) return std::unexpected(openssl_error("out of memory"));
    // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions
    // such as the alternative name added below.
    if (X509_set_version(cert.get(), 2) != 1) return std::unexpected(openssl_error("version"));

    unsigned char serial[16];
    if (auto r = util::random_bytes(serial, sizeof serial); !r) return std::unexpected(r.error());
    // ASN.1 integers are signed. Clearing the top bit turns a first byte of 0xFF into 0x7F and
    // leaves 127 random bits.
    serial[0] &= 0x7F;  // a positive serial
    std::unique_ptr<BIGNUM, BnFree> bn(BN_bin2bn(serial, sizeof serial, nullptr));
    if (!bn || !BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(cert.get()))) {
        return std::unexpected(openssl_error("serial number"));
    }
    if (!X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0) ||
        !X509_gmtime_adj(X509_getm_notAfter(cert.get()), kIdentityValiditySeconds)) {
        return std::unexpected(openssl_error("validity"));
    }
    // Points into the certificate, which keeps ownership: it must not be freed, and adding an
    // entry changes the subject in place. Using the same name as issuer is half of what makes the
    // certificate self-signed; signing with its own key is the other half.
    X509_NAME* name = X509_get_subject_name(cert.get());
    if (X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(kIdentityDnsName), -1, -1, 0) != 1 ||
        X509_set_issuer_name(cert.get(), name) != 1) {
        return std::unexpected(openssl_error("subject name"));
    }
    if (X509_set_pubkey(cert.get(), key.get()) != 1) return std::unexpected(openssl_error("public key"));
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is given as both issuer and subject, in keeping with its being self-signed.
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    const std::string san = std::string("DNS:") + kIdentityDnsName;
    std::unique_ptr<X509_EXTENSION, ExtFree> ext(
        X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, san.c_str()));
    // X509_add_ext stores a copy, so ext still owns its own object and frees it at the end of the
    // function.
    if (!ext || X509_add_ext(cert.get(), ext.get(), -1) != 1) {
        return std::unexpected(openssl_error("subject alternative name"));
    }
    // Signing has to come last, as the signature covers the fields set above; changing one
    // afterwards would invalidate it. The call returns the signature's length, so success is any
    // positive number, not just 1.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) return std::unexpected(openssl_error("signature"));

    HostIdentity id;
    // A null pointer makes i2d_X509 allocate the buffer itself. With a non-null one it would write
    // there and move the pointer past the data.
    unsigned char* out = nullptr;
    int n = i2d_X509(cert.get(), &out);
    if (n <= 0) return std::unexpected(openssl_error("certificate encoding"));
    id.cert_der.assign(out, out + n);
    OPENSSL_free(out);
    // Reset before the second encoding, which would otherwise write into the buffer just freed.
    out = nullptr;
    // Wraps the key in the PKCS#8 structure, without encryption. The file's mode is what restricts
    // who can read it.
    PKCS8_PRIV_KEY_INFO* p8 = EVP_PKEY2PKCS8(key.get());
    if (!p8) return std::unexpected(openssl_error("key encoding"));
    n = i2d_PKCS8_PRIV_KEY_INFO(p8, &out);
    PKCS8_PRIV_KEY_INFO_free(p8);
    if (n <= 0) return std::unexpected(openssl_error("key encoding"));
    id.key_der.assign(out, out + n);
    // Wipes the encoded private key before the buffer goes back to the heap. OPENSSL_cleanse is
    // used because a plain memset just before a free may be optimised away.
    OPENSSL_cleanse(out, static_cast<std::size_t>(n));
    OPENSSL_free(out);
    return id;
}

// Reads until end of file in blocks of 4096 bytes, retrying when a signal interrupts. An empty
// file gives an empty vector, not an error.
std::expected<std::vector<std::uint8_t>, std::string> read_identity_file(const std::filesystem::path& p) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(file_failure(errno, FileStep::Read, p));
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first, because close may change errno before the message is built.
            const int err = errno;
            ::close(fd);
            return std::unexpected(file_failure(err, FileStep::Read, p));
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    return bytes;
}

// Writes `bytes` to a temporary file beside `target` (created with `mode`),
// fsyncs it and renames it over `target`; the temporary file is removed on
// failure. A reader never sees a half-written file.
std::expected<void, std::string> write_identity_file(const std::filesystem::path& target,
                                                     std::span<const std::uint8_t> bytes, mode_t mode) {
    util::ReplaceFileOptions options;
    options.mode = mode;
    options.exact_mode = true;
    auto written = util::replace_file(target, bytes, options);
    if (!written) return std::unexpected(file_failure(written.error(), FileStep::Write, target));
    return {};
}

// Makes the rename durable: fsync of the folder (best effort).
void sync_identity_folder(const std::filesystem::path& folder) {
    // A rename is an entry in the folder, so syncing the files alone does not cover it. Errors are
    // ignored: the files are already in place, and just their surviving a power loss is less
    // certain.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

// Clients that compare fingerprints depend on the same certificate coming back at each start, so
// an existing pair is returned as read from disk.
std::expected<HostIdentity, std::string> load_or_create_host_identity(const std::filesystem::path& folder) {
    const auto cert_path = folder / kHostCertFile;
    const auto key_path = folder / kHostKeyFile;
    struct stat st{};
    // Both files must be present. With one missing, a new pair is generated and both are written,
    // since a certificate is of use just with the key it was made for. The fingerprint then
    // changes as well.
    if (::stat(cert_path.c_str(), &st) == 0 && ::stat(key_path.c_str(), &st) == 0) {
        HostIdentity id;
        auto cert = read_identity_file(cert_path);
        if (!cert) return std::unexpected(cert.error());
        auto key = read_identity_file(key_path);
        if (!key) return std::unexpected(key.error());
        id.cert_der = std::move(*cert);
        id.key_der = std::move(*key);
        return id;
    }
    auto id = generate_identity();
    if (!id) return std::unexpected("could not create the host certificate: " + id.error());
    std::error_code ec;
    // Reports no error when the folder already exists; missing parent folders are created too.
    std::filesystem::create_directories(folder, ec);
    if (ec) return std::unexpected(link_file_words(ec.value(), FileStep::MakeFolder, "the folder", folder, kNotStarted));
    // The certificate is public and readable by everyone (0644); the key is for its owner alone
    // (0600).
    if (auto r = write_identity_file(cert_path, id->cert_der, 0644); !r) return std::unexpected(r.error());
    if (auto r = write_identity_file(key_path, id->key_der, 0600); !r) return std::unexpected(r.error());
    // One sync after both renames covers both entries, as the files share the folder.
    sync_identity_folder(folder);
    return id;
}

// Hashes the whole DER certificate with SHA-256, so a regenerated certificate gives another
// fingerprint even under the same name.
std::string format_host_fingerprint(std::span<const std::uint8_t> cert_der) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(cert_der.data(), cert_der.size(), digest);
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string out;
    // 32 bytes give 64 hex digits in 16 groups of four, with 15 spaces between them: 79
    // characters.
    out.reserve(79);
    for (int i = 0; i < SHA256_DIGEST_LENGTH; ++i) {
        // A space goes before every second byte except the first, so bytes a3 0f 7c 01 come out as
        // "a30f 7c01", with no space at either end.
        if (i > 0 && i % 2 == 0) out.push_back(' ');
        out.push_back(kHexDigits[digest[i] >> 4]);
        out.push_back(kHexDigits[digest[i] & 0x0F]);
    }
    return out;
}

}  // namespace qv::net
