// The fixed description the window shell starts with: package identity, the
// main window, the content-security policy and the embedded asset table.
// Built once per run (on a thread with an 8 MiB stack) and immutable after.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "util/version.hpp"

namespace qv::shell {

struct EmbeddedAsset;

struct PackageInfo {
    std::string product_name = "Quorvane";
    std::string version = std::string(util::kAppVersion);
    std::string description = "A small business accounting application";
    std::string program_name = "quorvane";
    std::string identifier = "com.quorvane.app";
};

struct WindowConfig {
    std::string label = "main";
    std::string title = "Quorvane";
    std::string page = "index.html";
    int width = 1280;
    int height = 800;
    int min_width = 800;
    int min_height = 600;
    bool resizable = true;
    bool decorated = true;
    bool maximized = false;
    bool fullscreen = false;
};

struct AppContext {
    PackageInfo package;
    WindowConfig main_window;
    std::string content_security_policy;        // as served with HTML pages
    std::span<const EmbeddedAsset> assets;      // sorted by path; "/index.html" is the entry
    std::span<const std::string_view> script_digests;
};

AppContext generate_context();

}  // namespace qv::shell
