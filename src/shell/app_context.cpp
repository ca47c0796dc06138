/*
 * Puts the HTML policy, asset table and script digests into the context; package and window keep
 * their defaults.
 */
#include "shell/app_context.hpp"

#include "shell/asset_table.hpp"
#include "shell/assets.hpp"

namespace qv::shell {

AppContext generate_context() {
    AppContext ctx;
    ctx.content_security_policy = html_content_security_policy();
    ctx.assets = embedded_assets();
    ctx.script_digests = embedded_script_digests();
    return ctx;
}

}  // namespace qv::shell
