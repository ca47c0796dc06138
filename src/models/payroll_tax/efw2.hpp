// The W-2 wage file for the Social Security Administration (EFW2 layout):
// the submitter details the user enters, the file the writer makes, and what
// saving it answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// The submitter and contact details of the file (7 fields, in this order).
struct Efw2Options {
    std::string user_id;          // BSO User ID: 8 bytes once trimmed and upper-cased
    std::string employment_code;  // "R", "A", "F" or "H" once trimmed and upper-cased
    std::string contact_name;
    std::string contact_phone;    // only its digits reach the file
    std::string contact_email;
    bool resubmit = false;        // absent: false
    std::string resub_wfid;       // absent: ""; written only when resubmitting
};
QV_JSON_RECORD_DECLARE(Efw2Options);

// A made file before it is stored (not a JSON record).
struct Efw2Output {
    std::string text;                   // ASCII, 514 bytes per record with CR LF
    std::vector<std::string> warnings;  // in the order produced
    std::int64_t employee_count = 0;    // RW records
    double total_wages = 0.0;           // box-1 cents of every employee / 100
};

// The answer of saving a file (written only; keys in this order).
struct Efw2FileResult {
    std::int64_t employee_count = 0;
    std::int64_t record_count = 0;  // the same count, as stored with the filing
    double total_wages = 0.0;
    std::string file_sha256;        // of the bytes written, 64 lower-case hex digits
    std::vector<std::string> warnings;
    std::int64_t filing_id = 0;
};
QV_JSON_RECORD_DECLARE(Efw2FileResult);
using Efw2SaveResult = Efw2FileResult;

}  // namespace qv::models
