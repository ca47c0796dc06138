/*
 * Makes a host key and certificate in temporary folders, loads them again, and checks the stored
 * files and the certificate with OpenSSL. The folder is the state that links one call to the next:
 * tests remove, replace or re-mode a file between calls and see whether the pair is kept, made
 * anew or refused. Fingerprints and raw DER bytes serve to tell one pair from another.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <fstream>

#include "net/identity.hpp"
#include "support/temp_dir.hpp"

namespace qv::net {
namespace {

// Keeps the nine permission bits and drops the file type. If `stat` fails, the zeroed struct gives
// mode 0, which cannot be mistaken for 0600.
mode_t identity_file_mode(const std::filesystem::path& p) {
    struct stat st{};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
}

// A SHA-256 digest is 64 hex digits. In 16 groups of four with 15 spaces between them that makes
// 79 characters.
bool is_fingerprint_text(const std::string& f) {
    if (f.size() != 79) return false;
    for (std::size_t i = 0; i < f.size(); ++i) {
        // Groups repeat every five characters, so the spaces fall at indexes 4, 9 and so on to 74.
        // The last index, 78, leaves remainder 3 and is a digit, so no space may trail.
        const bool space_slot = i % 5 == 4;
        const char c = f[i];
        if (space_slot != (c == ' ')) return false;
        if (!space_slot && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

TEST(HostIdentity, MadeOnceInANewFolderThenReloadedByteForByte) {
    test::TempDir dir;
    const auto folder = dir.path() / "Harbor Books" / "company";  // missing parents are created
    auto first = load_or_create_host_identity(folder);
    ASSERT_TRUE(first) << first.error();
    auto second = load_or_create_host_identity(folder);
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(first->cert_der, second->cert_der);
    EXPECT_EQ(first->key_der, second->key_der);
    const std::string fp = format_host_fingerprint(first->cert_der);
    EXPECT_EQ(fp, format_host_fingerprint(second->cert_der));
    EXPECT_TRUE(is_fingerprint_text(fp)) << fp;
    EXPECT_EQ(std::count(fp.begin(), fp.end(), ' '), 15);
    EXPECT_EQ(identity_file_mode(folder / kHostKeyFile), 0600u);
    EXPECT_FALSE(std::filesystem::exists(folder / "host-key.der.tmp"));

    // The certificate: self-signed by its P-256 key, SAN DNS quorvane-host,
    // valid for far longer than any client runs; the key is PKCS#8.
    const unsigned char* p = first->cert_der.data();
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(first->cert_der.size()));
    ASSERT_NE(cert, nullptr);
    const unsigned char* k = first->key_der.data();
    PKCS8_PRIV_KEY_INFO* p8 = d2i_PKCS8_PRIV_KEY_INFO(nullptr, &k, static_cast<long>(first->key_der.size()));
    ASSERT_NE(p8, nullptr);
    EVP_PKEY* key = EVP_PKCS82PKEY(p8);
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(EVP_PKEY_is_a(key, "EC"));
    // Verifying the certificate with the stored key's public half shows two things at once: it is
    // self-signed, and the two files belong together.
    EXPECT_EQ(X509_verify(cert, key), 1);
    EXPECT_EQ(X509_check_host(cert, "quorvane-host", 0, 0, nullptr), 1);
    EXPECT_EQ(X509_get_signature_nid(cert), NID_ecdsa_with_SHA256);
    time_t in_fifty_years = time(nullptr) + 50L * 365 * 24 * 3600;
    // With a null time X509_cmp_time compares against now. It returns 0 on error, so the strict
    // comparisons here also fail on a date that cannot be read.
    EXPECT_LT(X509_cmp_time(X509_get0_notBefore(cert), nullptr), 0);
    EXPECT_GT(X509_cmp_time(X509_get0_notAfter(cert), &in_fifty_years), 0);
    EVP_PKEY_free(key);
    PKCS8_PRIV_KEY_INFO_free(p8);
    X509_free(cert);
}

TEST(HostIdentity, AMissingKeyGivesANewPairAndAnOpenOldKeyFileModeIsNotKept) {
    test::TempDir dir;
    auto first = load_or_create_host_identity(dir.path());
    ASSERT_TRUE(first) << first.error();
    // Only the key goes; the certificate is still there. A certificate without its key is of no
    // use, so both halves must be replaced together, and the third call shows that the new pair
    // was stored.
    std::filesystem::remove(dir.path() / kHostKeyFile);
    auto second = load_or_create_host_identity(dir.path());
    ASSERT_TRUE(second) << second.error();
    EXPECT_NE(format_host_fingerprint(first->cert_der), format_host_fingerprint(second->cert_der));
    auto reread = load_or_create_host_identity(dir.path());
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->cert_der, second->cert_der);  // the old certificate was overwritten

    // An old key file readable by everyone, certificate missing: the new key is 0600.
    ASSERT_EQ(::chmod((dir.path() / kHostKeyFile).c_str(), 0644), 0);
    std::filesystem::remove(dir.path() / kHostCertFile);
    ASSERT_TRUE(load_or_create_host_identity(dir.path()));
    EXPECT_EQ(identity_file_mode(dir.path() / kHostKeyFile), 0600u);
}

TEST(HostIdentity, AnUnreadableFileIsNamedInWords) {
    test::TempDir dir;
    ASSERT_TRUE(load_or_create_host_identity(dir.path()));
    // A folder where the certificate belongs exists but cannot be read as a file (also for root).
    std::filesystem::remove(dir.path() / kHostCertFile);
    // The path exists, so it must not be taken for a missing certificate and lead to a new pair.
    // The expected outcome is an error that names the path and tells the user what to do.
    std::filesystem::create_directory(dir.path() / kHostCertFile);
    auto r = load_or_create_host_identity(dir.path());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Could not read the host's certificate file " + (dir.path() / kHostCertFile).string() +
                             ": a folder has that name. Hosting was not started. Move that folder out of the way, "
                             "then try again.");
    // A file where the folder belongs: the folder is named, nothing is written.
    const auto file = dir.path() / "not-a-folder";
    { std::ofstream(file) << "x"; }
    auto under_file = load_or_create_host_identity(file / "company");
    ASSERT_FALSE(under_file);
    EXPECT_EQ(under_file.error(), "Could not create the folder " + (file / "company").string() +
                                      ": part of that path is a file, not a folder. Hosting was not started. Try "
                                      "again once that is put right.");
}

TEST(HostIdentity, FingerprintOfKnownBytes) {
    // SHA-256 of the empty input.
    EXPECT_EQ(format_host_fingerprint({}),
              "e3b0 c442 98fc 1c14 9afb f4c8 996f b924 27ae 41e4 649b 934c a495 991b 7852 b855");
}

}  // namespace
}  // namespace qv::net
