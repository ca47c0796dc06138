#pragma once

#include <webkit2/webkit2.h>

namespace qv::shell {

/**
 * Whether the engine can give the page's text a font for the family
 * "system-ui": true when an installed font carries one of the names the
 * desktop's font configuration binds to that family (the names up to its last
 * strong binding, where the engine accepts a match), false when none does, so
 * every lookup of the family fails and the text takes the page's next family.
 * Reads the font configuration; any thread.
 */
bool system_ui_font_installed();

/**
 * Looks on a worker thread whether "system-ui" has a font and, when it has
 * none, gives the page `--qv-ui-font: sans-serif` (the rest of its family list,
 * frontend/src/styles/base.css) through `ucm`, on the main loop. The text then
 * looks the same, and each font of a frame is looked up once instead of twice
 * (a failed lookup reads the whole configuration as a good one does). Main
 * thread.
 */
void narrow_ui_font_soon(WebKitUserContentManager* ucm);

}  // namespace qv::shell
