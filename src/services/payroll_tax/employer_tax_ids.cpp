/*
 * Stores or clears the employer's ID for one state or one local tax and hands back the refreshed
 * list. The checks that need no database run first; the state code or local tax is then resolved
 * inside the same transaction as the write and the list read, so a refusal there leaves nothing
 * changed.
 */
#include "services/payroll_tax/employer_tax_ids.hpp"

#include "db/connection.hpp"
#include "repositories/payroll_tax/employer_tax_id_rows.hpp"
#include "repositories/payroll_tax/local_tax_rows.hpp"
#include "repositories/payroll_tax/state_code.hpp"
#include "util/text.hpp"

namespace qv::payroll_tax {

namespace {

constexpr std::size_t kLongestId = 40;

}  // namespace

Result<std::vector<models::EmployerTaxId>> save_employer_tax_id(db::Database& db,
                                                                const models::EmployerTaxIdArgs& args) {
    const bool state = args.state_code && !util::trim_blanks(*args.state_code).empty();
    // Both sides mean "was named", so equality catches neither and both in one test. A state code
    // of blanks only counts as not named.
    if (state == args.local_tax_id.has_value())
        return fail(AppError::validation("Name either a state or a local tax for the employer ID."));
    const std::string id(util::trim_blanks(args.employer_id));
    if (id.size() > kLongestId)
        return fail(AppError::validation("An employer ID has at most 40 characters; this one has " +
                                         std::to_string(id.size()) + "."));
    return db::with_transaction(db, [&]() -> Result<std::vector<models::EmployerTaxId>> {
        repo::EmployerTaxKey key;
        if (state) {
            auto code = repo::checked_state_code(*args.state_code);
            if (!code) return fail(code.error());
            key = std::move(*code);
        } else {
            auto tax = repo::load_local_tax_definition(db, *args.local_tax_id);
            if (!tax) return fail(tax.error());
            key = *args.local_tax_id;
        }
        // A blank ID arrives here as an empty string.
        if (auto s = repo::set_employer_id(db, key, id); !s) return fail(s.error());
        return repo::list_employer_tax_ids(db);
    });
}

}  // namespace qv::payroll_tax
