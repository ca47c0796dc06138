/*
 * Gets the text of a receipt file and turns it into a scan result with vendor, amount and date
 * proposals. run_receipt_ocr picks the way: PDFs are read in this process, other files go to
 * tesseract through run_ocr_program, and both ways end in ocr_result_from_text. run_ocr_program
 * also serves the availability probe; it reports start failure, timeout and exit status separately
 * in an OcrRun, and its callers must check them in that order. The only state kept between calls
 * is the probe's answer.
 */
#include "services/receipts/receipt_ocr.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "services/files/read_file.hpp"
#include "services/receipts/receipt_text.hpp"
#include "util/pdf_text.hpp"
#include "util/text.hpp"
#include "util/utf8.hpp"

extern char** environ;

namespace qv::receipts {

namespace {

// The most of a program's output kept (the rest is read and dropped).
constexpr std::size_t kOcrMaxOutputBytes = 16u * 1024 * 1024;
// The most text taken from a PDF's text layer.
constexpr std::size_t kOcrMaxPdfTextBytes = 4u * 1024 * 1024;

// Owns both ends of a pipe; -1 marks an end as closed. Resetting to -1 matters because the system
// may give the same number to another file, which a second close would then hit. The read loop
// also uses the mark to see which outputs are still open.
struct OcrPipe {
    int fds[2] = {-1, -1};
    ~OcrPipe() { close_both(); }
    void close_end(int i) {
        if (fds[i] >= 0) ::close(fds[i]);
        fds[i] = -1;
    }
    void close_both() {
        close_end(0);
        close_end(1);
    }
};

// start_error counts only while started is false. status is the raw waitpid value, to be read with
// the W macros, and tells how the program ended by itself only when timed_out is false.
struct OcrRun {
    bool started = false;
    int start_error = 0;
    bool timed_out = false;
    int status = 0;
    std::string out, err;
};

// Spawns `argv` with stdin from /dev/null and both outputs captured, in a
// process group of its own, and waits for it at most `limit`.
OcrRun run_ocr_program(std::vector<std::string> args, std::chrono::milliseconds limit) {
    OcrRun run;
    OcrPipe out_pipe, err_pipe;
    // With O_CLOEXEC the child keeps just the copies made by dup2 below, and other programs
    // started meanwhile do not inherit a write end, which would hold back the end of file. If the
    // second call fails, the destructors close the first pipe.
    if (::pipe2(out_pipe.fds, O_CLOEXEC) != 0 || ::pipe2(err_pipe.fds, O_CLOEXEC) != 0) {
        run.start_error = errno;
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe.fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe.fds[1], 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Group 0 makes the child the leader of a new group whose id is its pid, so the kill with -pid
    // further down also reaches the processes it started.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    std::vector<char*> argv;
    // The pointers lead into args, which therefore must stay unchanged until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // tesseract's OpenMP threads make a receipt-sized picture many times
    // slower on a busy machine; one thread unless the user chose otherwise.
    std::vector<char*> envp;
    bool has_thread_limit = false;
    for (char** e = environ; *e; ++e) {
        has_thread_limit = has_thread_limit || std::string_view(*e).starts_with("OMP_THREAD_LIMIT=");
        envp.push_back(*e);
    }
    std::string thread_limit = "OMP_THREAD_LIMIT=1";
    if (!has_thread_limit) envp.push_back(thread_limit.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // The error number is the return value; errno is not used for it.
    const int err = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent has to drop its write ends, or the reads would never see the end of the outputs.
    out_pipe.close_end(1);
    err_pipe.close_end(1);
    if (err != 0) {
        run.start_error = err;
        return run;
    }
    run.started = true;

    // One deadline covers both the reading and the wait for the exit, so the two together stay
    // within the limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto left_ms = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        // Clamped to 0 because poll takes a negative timeout as "wait for ever".
        return static_cast<int>(std::max<std::int64_t>(0, left.count()));
    };
    std::array<char, 1 << 15> chunk{};
    while (out_pipe.fds[0] >= 0 || err_pipe.fds[0] >= 0) {
        // Both outputs are watched together: a program that fills one pipe while we wait on the
        // other would block. poll skips an entry whose descriptor is -1, so a closed output needs
        // no special case.
        std::array<pollfd, 2> polls{{{out_pipe.fds[0], POLLIN, 0}, {err_pipe.fds[0], POLLIN, 0}}};
        const int ready = ::poll(polls.data(), polls.size(), left_ms());
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            run.timed_out = true;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up also sets revents, so the read below is reached and returns 0, which
            // closes that end.
            if (polls[i].fd < 0 || polls[i].revents == 0) continue;
            const ssize_t n = ::read(polls[i].fd, chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                (i == 0 ? out_pipe : err_pipe).close_end(0);
                continue;
            }
            std::string& into = i == 0 ? run.out : run.err;
            // Reading goes on when the limit is reached, since a full pipe would stop the program.
            if (into.size() < kOcrMaxOutputBytes) into.append(chunk.data(), static_cast<std::size_t>(n));
        }
    }
    // Both outputs are closed (or time is up): the program ends by itself
    // within the limit or is killed with its children.
    const auto reap = [&] {
        while (::waitpid(pid, &run.status, 0) < 0 && errno == EINTR) {
        }
    };
    if (run.timed_out) {
        ::kill(-pid, SIGKILL);
        reap();
        return run;
    }
    // A program can close its outputs and still run, so a blocking wait could outlast the limit.
    // WNOHANG returns 0 while it runs, and the loop asks again every 10 ms until the deadline.
    for (;;) {
        const pid_t done = ::waitpid(pid, &run.status, WNOHANG);
        if (done == pid) break;
        if (done < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (left_ms() == 0) {
            run.timed_out = true;
            ::kill(-pid, SIGKILL);
            reap();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return run;
}

models::ReceiptScanResult ocr_result_from_text(std::string text) {
    models::ReceiptScanResult r;
    r.vendor_name = parse_receipt_vendor(text);
    r.amount = parse_receipt_amount(text);
    r.date = parse_receipt_date(text);
    // Moved last, because the three parsers above read the same string.
    r.raw_text = std::move(text);
    r.is_available = true;
    return r;
}

bool ocr_only_blank(std::string_view text) { return util::trim_blanks(text).empty(); }

// The lower-cased extension of the path's last component; "" when it has none.
std::string ocr_extension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view last = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    const std::size_t dot = last.rfind('.');
    // A leading dot is not an extension: ".pdf" gives "", while "a.b/Scan.PDF" gives "pdf".
    if (dot == std::string_view::npos || dot == 0) return {};
    return util::ascii_lower(last.substr(dot + 1));
}

models::ReceiptScanResult read_pdf_receipt(const std::string& path) {
    models::ReceiptScanResult empty;
    auto bytes = files::read_regular_file(path, files::kMaxReadFileBytes);
    if (!bytes) return empty;
    const util::PdfText text = util::extract_pdf_text(*bytes, kOcrMaxPdfTextBytes);
    // A scanned PDF often has no text layer or only blanks in it; it gets the empty result and not
    // an error.
    if (!text.ok || ocr_only_blank(text.text)) return empty;
    return ocr_result_from_text(text.text);
}

}  // namespace

bool tesseract_available() {
    static std::once_flag once;
    static bool available = false;
    std::call_once(once, [] {
        const OcrRun run = run_ocr_program({"tesseract", "--version"}, kTesseractTimeLimit);
        // The exit status has a meaning only after a start and an end within the limit, hence the
        // order of the tests.
        available = run.started && !run.timed_out && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
    });
    return available;
}

Result<std::string> run_tesseract(const std::string& path, std::chrono::milliseconds limit) {
    const OcrRun run = run_ocr_program({"tesseract", path, "stdout", "--psm", "6"}, limit);
    if (!run.started) return fail(AppError::json("Failed to run Tesseract: " + AppError::from_io(run.start_error).message()));
    if (run.timed_out) {
        // Whole seconds, cut off: the default limit of 120,000 ms reads as 120, and 1,500 ms would
        // read as 1.
        return fail(AppError::json(fmt::format("Tesseract OCR failed: it ran longer than {} seconds",
                                               std::chrono::duration_cast<std::chrono::seconds>(limit).count())));
    }
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
        // The reader's own text names its internals and echoes the file's
        // bytes: it goes to standard error, the person reads what to do.
        std::fprintf(stderr, "tesseract: %s\n", util::utf8_lossy(run.err).c_str());
        return fail(AppError::json(std::string(kUnreadableReceiptText)));
    }
    return util::utf8_lossy(run.out);
}

Result<models::ReceiptScanResult> run_receipt_ocr(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail(AppError::not_found("Receipt file not found: " + path));
    // Tested before the availability of tesseract, so PDFs are read on machines without it.
    if (ocr_extension(path) == "pdf") return read_pdf_receipt(path);
    if (!tesseract_available()) {
        models::ReceiptScanResult unavailable;
        unavailable.is_available = false;
        return unavailable;
    }
    auto text = run_tesseract(path);
    if (!text) return fail(std::move(text.error()));
    return ocr_result_from_text(std::move(*text));
}

}  // namespace qv::receipts
