// The asset server's lookups: which embedded file answers a request path, its
// content type, its bytes and the content-security policy of HTML pages.
#pragma once

#include <string>
#include <string_view>

#include "app_error.hpp"

namespace qv::shell {

struct EmbeddedAsset;

// The scheme the front end is served from: "quorvane://localhost/...".
inline constexpr const char* kAssetScheme = "quorvane";
inline constexpr const char* kStartUrl = "quorvane://localhost/";

// The policy every served page carries (script digests are added to HTML pages).
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
    "connect-src 'self' https:; font-src 'self' data:";

// Finds the asset for a request path as the URI carries it (percent-escapes
// not yet decoded). One trailing "/" is stripped, escapes are decoded, an empty
// path means "index.html"; a path not in the table is tried with ".html" and
// then "/index.html" appended, and finally answered with "/index.html", so every
// history-mode route loads the page. Null only if the table has no index.html.
const EmbeddedAsset* resolve_asset(std::string_view request_path);

// The decompressed bytes of `asset`.
Result<std::string> asset_bytes(const EmbeddedAsset& asset);

// "text/html", "text/javascript", "text/css", "image/png", "image/svg+xml" by
// extension; "application/octet-stream" for anything else.
std::string_view content_type_for(std::string_view path);

// The policy for HTML pages: kContentSecurityPolicy with the digest of every
// embedded script added to script-src.
std::string html_content_security_policy();

}  // namespace qv::shell
