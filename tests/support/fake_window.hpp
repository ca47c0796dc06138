// A stand-in for the program's window in command tests: a fixed X11 id and
// title, and a render that either writes a small PDF and reports success,
// reports a failure, or never reports (to test the caller's deadline).
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "lib/window_host.hpp"

namespace qv::test {

class FakeWindow : public lib::WindowHost {
public:
    enum class Render { Writes, Fails, NeverReports };
    std::optional<std::uint64_t> x11 = 0x3a00007;
    std::string window_title = "Quorvane - Test Company";
    Render render = Render::Writes;
    lib::WindowHost::RenderDone kept;  // a render that never reports keeps its callback here
    std::string last_uri;

    std::optional<std::uint64_t> x11_window_id() const override { return x11; }
    std::string title() const override { return window_title; }
    std::expected<void, std::string> render_view_to_pdf(const std::string& output_uri, RenderDone done) override {
        last_uri = output_uri;
        if (render == Render::Fails) {
            done(std::string("Printer unavailable"));
        } else if (render == Render::Writes) {
            std::ofstream(uri_path(output_uri)) << "%PDF-1.4 rendered";
            done(std::nullopt);
        } else {
            kept = std::move(done);
        }
        return {};
    }
    // The path of a file URI with its percent escapes decoded.
    static std::string uri_path(const std::string& uri) {
        std::string out;
        for (std::size_t i = 7; i < uri.size(); ++i) {
            if (uri[i] == '%' && i + 2 < uri.size()) {
                out += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += uri[i];
            }
        }
        return out;
    }
};

// Installs a FakeWindow for a test's length.
struct FakeWindowScope {
    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
    FakeWindowScope() { lib::install_window_host(window); }
    ~FakeWindowScope() { lib::install_window_host(nullptr); }
};

}  // namespace qv::test
