// Check printing records. Where checks land on the user's printer: every check mark is moved
// `offset_right` inches to the right and `offset_down` inches down (negative:
// left, up), and `print_labels` adds the captions and lines of a blank check
// (off for pre-printed stock). Stored in row 1 of check_print_settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// Read from an object whose two offsets are required numbers and whose
// print_labels may be left out (false), or from an array of two or three
// values in that order; written as {"offset_right","offset_down","print_labels"}.
struct CheckAlignment {
    double offset_right = 0.0;  // inches
    double offset_down = 0.0;   // inches
    bool print_labels = false;  // missing = false
    bool operator==(const CheckAlignment&) const = default;
};
QV_JSON_RECORD_DECLARE(CheckAlignment);

// The remote save_check_alignment.
struct AlignmentArgs {
    CheckAlignment alignment;  // required
};
QV_JSON_RECORD_DECLARE(AlignmentArgs);

// One register check of a printed batch, in print order (written only).
struct PrintedRegisterCheck {
    std::int64_t journal_entry_id = 0;
    std::string check_number;  // "" when the check carries none
};
QV_JSON_RECORD_DECLARE(PrintedRegisterCheck);

// What a print of register checks answers: the checks in print order, and
// the letters no installed font could draw on them (UTF-8, separated by
// spaces; none when every letter was drawn).
struct RegisterChecksPrinted {
    std::vector<PrintedRegisterCheck> printed;
    std::optional<std::string> missing_letters;
};
// JSON: {"printed": [...], "missing_letters": string|null} (written only).
QV_JSON_RECORD_DECLARE(RegisterChecksPrinted);

// Read beside the own arguments of the host's check prints
// (render_vendor_checks_pdf, render_register_checks_pdf,
// render_paychecks_pdf): false lays the checks out without recording them
// (for a printer; a second call records them once they printed), missing or
// true records them.
struct RecordPrintedArgs {
    std::optional<bool> record_printed;
};
QV_JSON_RECORD_DECLARE(RecordPrintedArgs);

}  // namespace qv::models
