// The three printing commands: a fresh path in the print folder for a PDF to
// be printed (synchronous), printing such a file, and printing what the
// window's web view shows. Both printing commands need the program's window;
// they answer "portal" (the desktop's print dialog had the file, whatever the
// user did there) or "viewer" (the PDF was opened in the default viewer).
#include "commands/documents/print_commands.hpp"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "lib/command_binding.hpp"
#include "lib/command_registry.hpp"
#include "lib/window_host.hpp"
#include "services/documents/print_files.hpp"
#include "services/files/desktop_portal.hpp"
#include "util/uuid.hpp"

namespace qv::commands {

namespace print_detail {

namespace {

constexpr std::chrono::milliseconds kRenderDeadline{30'000};
std::atomic<std::int64_t> g_render_deadline_ms{kRenderDeadline.count()};

// The render's one report: success, a failure message, or dropped without one.
struct RenderReport {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    bool dropped = false;
    std::optional<std::string> failure;
};

// Held by the render callback: reports "dropped" when it goes unreported.
struct RenderReporter {
    std::shared_ptr<RenderReport> report;
    bool sent = false;
    void send(std::optional<std::string> failure, bool dropped) {
        if (sent) return;
        sent = true;
        std::lock_guard lock(report->mutex);
        report->done = true;
        report->dropped = dropped;
        report->failure = std::move(failure);
        report->changed.notify_all();
    }
    ~RenderReporter() { send(std::nullopt, true); }
};

std::expected<std::string, std::string> temp_print_path(lib::Arg<"name", std::string> name) {
    return documents::temp_print_path(*name);
}

std::expected<std::string, std::string> print_pdf_file(lib::Arg<"path", std::string> path) {
    auto window = lib::window_host();
    if (!window) return std::unexpected(std::string(lib::kNoWindowText));
    if (!documents::is_print_file(*path))
        return std::unexpected(std::string("Only a PDF made for printing can be printed this way."));
    return documents::print_pdf_via_portal(files::portal_parent_window(window->x11_window_id()), window->title(),
                                           *path);
}

std::expected<std::string, std::string> print_view() {
    auto window = lib::window_host();
    if (!window) return std::unexpected(std::string(lib::kNoWindowText));
    auto folder = documents::print_folder();
    if (!folder) return std::unexpected(folder.error());
    const std::string path = *folder + "/quorvane-print-" + new_uuid_v4() + ".pdf";

    auto report = std::make_shared<RenderReport>();
    auto reporter = std::make_shared<RenderReporter>();
    reporter->report = report;
    auto handed = window->render_view_to_pdf(documents::file_uri_of(path),
                                             [reporter](std::optional<std::string> failure) {
                                                 reporter->send(std::move(failure), false);
                                             });
    reporter.reset();  // from now on only the render holds it
    if (!handed) return std::unexpected(handed.error());

    std::unique_lock lock(report->mutex);
    const bool reported = report->changed.wait_for(lock, std::chrono::milliseconds(g_render_deadline_ms.load()),
                                                   [&] { return report->done; });
    const bool dropped = report->dropped;
    const std::optional<std::string> failure = report->failure;
    lock.unlock();
    if (!reported || dropped || failure) {
        ::unlink(path.c_str());  // a render finishing after the deadline may still write it
        if (!reported) return std::unexpected(std::string("rendering the page to PDF timed out"));
        if (dropped) return std::unexpected(std::string("print render was cancelled"));
        return std::unexpected("failed to render the page to PDF: " + *failure);
    }
    return documents::print_pdf_via_portal(files::portal_parent_window(window->x11_window_id()), window->title(),
                                           path);
}

}  // namespace

}  // namespace print_detail

void set_print_render_deadline(std::chrono::milliseconds deadline) {
    print_detail::g_render_deadline_ms.store(deadline.count() > 0 ? deadline.count()
                                                                  : print_detail::kRenderDeadline.count());
}

void register_print_commands(lib::CommandRegistry& r) {
    using namespace print_detail;
    lib::add_command(r, "temp_print_path", &temp_print_path);
    lib::add_command(r, "print_pdf_file", &print_pdf_file);
    lib::add_command(r, "print_view", &print_view);
}

}  // namespace qv::commands
