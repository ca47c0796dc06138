/*
 * Binds the check alignment and the records around a check print to their JSON keys.
 */
#include "models/banking/check_printing.hpp"

#include "json/record.hpp"

namespace qv::models {

// Field order is also array order: [0.1, -0.05] moves marks 0.1 inch right and 0.05 inch up, and
// the defaulted print_labels stays false.
QV_JSON_RECORD(CheckAlignment,
               field("offset_right", &Self::offset_right),
               field("offset_down", &Self::offset_down),
               field("print_labels", &Self::print_labels, defaulted));
QV_JSON_RECORD(AlignmentArgs, field("alignment", &Self::alignment));

QV_JSON_RECORD(PrintedRegisterCheck,
               field("journal_entry_id", &Self::journal_entry_id),
               field("check_number", &Self::check_number));

QV_JSON_RECORD(RegisterChecksPrinted,
               field("printed", &Self::printed),
               field("missing_letters", &Self::missing_letters));

QV_JSON_RECORD(RecordPrintedArgs, field("record_printed", &Self::record_printed));

}  // namespace qv::models
