// Text recognition of a stored receipt file: a PDF through its own text
// layer, any other file through the outside program `tesseract`, run as a
// child process; the recognised text is then read by the parsers of
// receipt_text.hpp. Never touches the database.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "app_error.hpp"
#include "models/receipts/receipt_list.hpp"

namespace qv::receipts {

// How long one run of the recognition program may take before it is killed.
inline constexpr std::chrono::milliseconds kTesseractTimeLimit{120'000};

// Whether "tesseract --version" (found through PATH) starts and exits with
// status 0. Probed once per process at the first call; concurrent first
// callers wait for the one probe, and its answer holds for the whole run.
bool tesseract_available();

// Reads the file at `path`:
//   - metadata unreadable: NotFound "Receipt file not found: {path}";
//   - extension "pdf" (any case): the text layer; an unreadable PDF or one
//     without text gives raw_text "" and no proposals, is_available true;
//   - otherwise, when tesseract_available() is false: the empty result with
//     is_available false (no error); else run_tesseract's text.
// The proposals come from the recognised text.
Result<models::ReceiptScanResult> run_receipt_ocr(const std::string& path);

// Runs "tesseract {path} stdout --psm 6" (stdin from /dev/null, its own
// process group) and gives its standard output, invalid UTF-8 replaced.
// Failures (plain texts): "Failed to run Tesseract: {os}",
// kUnreadableReceiptText when it fails (its standard error is written to
// ours), "Tesseract OCR failed: it ran longer than {limit} seconds" (the
// program and its children are killed).
inline constexpr std::string_view kUnreadableReceiptText =
    "The text of this receipt could not be read: the file is damaged or is not a picture the text reader knows "
    "(PNG, JPEG, TIFF or PDF). Scan or photograph the receipt again, or enter it by hand.";
Result<std::string> run_tesseract(const std::string& path, std::chrono::milliseconds limit = kTesseractTimeLimit);

}  // namespace qv::receipts
