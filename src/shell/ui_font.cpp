#include "shell/ui_font.hpp"

#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

namespace qv::shell {
namespace {

// The family names the configuration gives "system-ui" that a font may carry
// for the engine to take it: every name up to the last one bound strongly
// (the request itself is; the defaults the configuration appends after it
// are weak and are not accepted as the family).
std::vector<std::string> accepted_names(FcConfig* config) {
    std::vector<std::string> names;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return names;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("system-ui"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    std::size_t last_strong = 0;
    FcValue value;
    FcValueBinding binding;
    for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
        if (value.type != FcTypeString) continue;
        names.emplace_back(reinterpret_cast<const char*>(value.u.s));
        if (binding == FcValueBindingStrong) last_strong = names.size();
    }
    FcPatternDestroy(pattern);
    names.resize(last_strong);
    return names;
}

// Whether an installed font has the family `name` (fontconfig's comparison:
// case and spaces ignored, which errs towards "installed").
bool family_installed(FcConfig* config, const std::string& name) {
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    bool found = false;
    if (pattern != nullptr && objects != nullptr) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcFontSet* fonts = FcFontList(config, pattern, objects);
        found = fonts != nullptr && fonts->nfont > 0;
        if (fonts != nullptr) FcFontSetDestroy(fonts);
    }
    if (objects != nullptr) FcObjectSetDestroy(objects);
    if (pattern != nullptr) FcPatternDestroy(pattern);
    return found;
}

// What the page is given when "system-ui" has no font: the family list of
// its text without that name (base.css reads the property).
constexpr const char* kNarrowedFont = ":root { --qv-ui-font: sans-serif; }";

}  // namespace

bool system_ui_font_installed() {
    FcConfig* config = FcConfigReference(nullptr);
    // Without a configuration nothing is known: keep the family as the page names it.
    if (config == nullptr) return true;
    bool found = false;
    for (const std::string& name : accepted_names(config)) {
        if (family_installed(config, name)) {
            found = true;
            break;
        }
    }
    FcConfigDestroy(config);
    return found;
}

void narrow_ui_font_soon(WebKitUserContentManager* ucm) {
    GTask* task = g_task_new(
        ucm, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            if (g_task_propagate_boolean(G_TASK(result), nullptr)) return;
            WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(
                kNarrowedFont, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_STYLE_LEVEL_AUTHOR, nullptr, nullptr);
            webkit_user_content_manager_add_style_sheet(WEBKIT_USER_CONTENT_MANAGER(source), sheet);
            webkit_user_style_sheet_unref(sheet);
        },
        nullptr);
    g_task_run_in_thread(task, [](GTask* t, gpointer, gpointer, GCancellable*) {
        g_task_return_boolean(t, system_ui_font_installed() ? TRUE : FALSE);
    });
    g_object_unref(task);
}

}  // namespace qv::shell
