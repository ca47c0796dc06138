// The e-mail runs of customer statements and of donors' giving statements:
// one row per recipient in order, built one after the other. The document
// sender is a function (the e-mail area installs the real one; tests pass a
// fake); it is called with no database lock held.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct CustomerStatement;
struct GivingStatement;
struct EmailSendResult;
struct StatementEmailRow;
}  // namespace qv::models

namespace qv::sales {

// E-mails one built document: success false with a message for what the user
// can fix (not set up, a failed send); an error for a failure of the program.
using StatementEmailSender = std::function<Result<models::EmailSendResult>(const models::CustomerStatement&)>;
using GivingEmailSender = std::function<Result<models::EmailSendResult>(const models::GivingStatement&)>;

// For each id in the order given (twice when given twice): the statement for
// the period, then a row {id, the statement's name and e-mail, sent, message}.
// A statement without an address is not handed to the sender: its row is
// sent false "{name} has no email address on file."; that row and a failed
// send go on to the next id. A statement that cannot be built (an unknown
// customer, bad dates) or a sender error gives that recipient a row sent
// false with the error's display text as message, and the run goes on, so
// every recipient is answered and a retry mails nobody twice. An empty list
// answers no rows without reading the dates.
Result<std::vector<models::StatementEmailRow>> email_statement_run(db::Database& db,
                                                                   const std::vector<std::int64_t>& customer_ids,
                                                                   std::string_view start_date,
                                                                   std::string_view end_date,
                                                                   const StatementEmailSender& sender);

// The same over the donors of the period (list_giving_donors, in its order):
// each donor's giving statement, a row with the donor row's id, name and
// e-mail. A failure to list the donors answers that error.
Result<std::vector<models::StatementEmailRow>> email_giving_run(db::Database& db, std::string_view start_date,
                                                                std::string_view end_date,
                                                                const GivingEmailSender& sender);

}  // namespace qv::sales
