// The front end's commands on currencies, exchange rates and conversion.
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

// Registers get_currencies, get_currency, get_currency_by_code,
// create_currency, update_currency, delete_currency, get_exchange_rates,
// get_exchange_rate, create_exchange_rate, update_exchange_rate,
// delete_exchange_rate, get_exchange_rate_for_date and convert_currency.
void register_currency_commands(lib::CommandRegistry& registry);

}  // namespace qv::commands
