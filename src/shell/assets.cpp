/*
 * Answers request paths from the embedded asset table. resolve_asset turns a path into a table
 * entry, asset_bytes unpacks that entry's Brotli data, and content_type_for names its type from
 * the extension. The policy for HTML pages is built separately from the fixed policy and the
 * script digests. Nothing is cached: each asset_bytes call decompresses afresh.
 */
#include "shell/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>

#include "shell/asset_table.hpp"

namespace qv::shell {
namespace {

// The binary search relies on the table being sorted by path in byte order. lower_bound gives the
// first path not below the key, so equality must still be tested.
const EmbeddedAsset* find_exact(std::string_view key) {
    const auto table = embedded_assets();
    const auto it = std::lower_bound(table.begin(), table.end(), key,
                                     [](const EmbeddedAsset& a, std::string_view k) { return a.path < k; });
    return it != table.end() && it->path == key ? &*it : nullptr;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes %XX escapes; a malformed escape is kept as it is.
std::string percent_decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Both digits must lie inside the text, so a cut-off escape such as "%4" at the end is
        // copied literally.
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = hex_value(s[i + 1]);
            const int lo = hex_value(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // "%20" gives 2 * 16 + 0 = 32, a space. The index moves two further here and one
                // more in the loop, past the whole escape.
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

}  // namespace

const EmbeddedAsset* resolve_asset(std::string_view request_path) {
    // Stripped before decoding, so a trailing "%2F" is not taken for the closing slash.
    if (request_path.ends_with('/')) request_path.remove_suffix(1);
    std::string path = percent_decode(request_path);
    if (path.starts_with('/')) path.erase(0, 1);
    if (path.empty()) path = "index.html";
    const std::string key = "/" + path;
    // The order is the priority. "/about" is tried as "/about", "/about.html" and
    // "/about/index.html" before the entry page answers.
    for (const std::string& candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
        if (const EmbeddedAsset* a = find_exact(candidate)) return a;
    }
    return nullptr;
}

Result<std::string> asset_bytes(const EmbeddedAsset& asset) {
    const auto compressed = embedded_bytes(asset);
    std::string out(asset.size, '\0');
    // Goes in as the room available and comes back as the bytes written, so it must be compared
    // with the table's size afterwards.
    std::size_t decoded = out.size();
    const BrotliDecoderResult r =
        BrotliDecoderDecompress(compressed.size(), compressed.data(), &decoded, reinterpret_cast<std::uint8_t*>(out.data()));
    if (r != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size) {
        return fail(AppError::damaged_file("The embedded asset " + std::string(asset.path) + " could not be decompressed"));
    }
    return out;
}

std::string_view content_type_for(std::string_view path) {
    struct Type {
        std::string_view ext, type;
    };
    static constexpr Type kTypes[] = {
        {".html", "text/html"}, {".js", "text/javascript"}, {".mjs", "text/javascript"}, {".css", "text/css"},
        {".png", "image/png"},  {".svg", "image/svg+xml"},   {".json", "application/json"},
        {".ico", "image/x-icon"}, {".woff2", "font/woff2"},
    };
    // Extensions are compared case-sensitively, so ".PNG" falls through to the general type.
    for (const Type& t : kTypes) {
        if (path.ends_with(t.ext)) return t.type;
    }
    return "application/octet-stream";
}

std::string html_content_security_policy() {
    std::string csp(kContentSecurityPolicy);
    std::string digests;
    for (std::string_view d : embedded_script_digests()) {
        // The space goes before each digest, so the list can follow 'self' directly and the
        // semicolon after it stays in place.
        digests += ' ';
        digests += d;
    }
    static constexpr std::string_view kScriptSrc = "script-src 'self'";
    const auto at = csp.find(kScriptSrc);
    if (at != std::string::npos) csp.insert(at + kScriptSrc.size(), digests);
    return csp;
}

}  // namespace qv::shell
