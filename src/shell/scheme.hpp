// The custom URI scheme that serves the embedded front end.
#pragma once

typedef struct _WebKitWebContext WebKitWebContext;

namespace qv::shell {

// Registers kAssetScheme on `ctx` as a secure, CORS-enabled scheme answered
// from the embedded asset table (see assets.hpp). Requests for another host
// than "localhost" fail.
void register_asset_scheme(WebKitWebContext* ctx);

}  // namespace qv::shell
