// The next check number of a bank account, proposed to the check printing,
// bill payment and paycheck reissue screens. Reads only.
#include <optional>
#include <string>

#include "commands/payroll/register.hpp"
#include "lib/command_binding.hpp"
#include "services/banking/check_numbers.hpp"

namespace qv::commands::payroll_detail {

namespace {

// The account's highest used check number plus one, zero-padded to its
// width; null when the account has no numbered check. Database errors only.
Result<std::optional<std::string>> get_next_check_number(db::Database& db,
                                                         lib::Arg<"bankAccountId", std::int64_t> bank_account_id) {
    return banking::next_check_number(db, *bank_account_id);
}

}  // namespace

void register_check_number_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_next_check_number", &get_next_check_number);
}

}  // namespace qv::commands::payroll_detail
