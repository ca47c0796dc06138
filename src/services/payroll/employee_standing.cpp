// Rehire and the contractor move, the two standing changes kept beside
// termination (declared in termination_service.hpp).
#include <string>

#include "db/connection.hpp"
#include "models/purchases/vendor.hpp"
#include "repositories/payroll/employee_rows.hpp"
#include "repositories/payroll/employment_rows.hpp"
#include "services/payroll/termination_service.hpp"
#include "services/purchases/vendors.hpp"
#include "util/dates.hpp"

namespace qv::payroll {

namespace {

// The vendor a contractor becomes: their name and contact, 1099-eligible by
// Social Security number, with a dated note asking for a W-9.
models::Vendor standing_vendor_from(const models::Employee& e, const std::string& today) {
    models::Vendor v;
    const std::string full_name = e.first_name + " " + e.last_name;
    v.company_name = full_name;
    v.contact_name = full_name;
    v.email = e.email;
    v.phone = e.phone;
    v.address_line1 = e.address_line1;
    v.address_line2 = e.address_line2;
    v.city = e.city;
    v.state = e.state;
    v.postal_code = e.postal_code;
    v.country = e.country;
    v.is_1099_eligible = true;
    v.tax_id_type = "ssn";
    v.notes = "Moved from payroll on " + today +
              ". Ask for a W-9 and enter their tax ID; payments from now on go on a 1099-NEC.";
    v.w9_received = false;
    v.is_active = true;
    return v;
}

// Refuses the move when a vendor already carries the contractor's name
// (compared trimmed and without regard to letter case, as company or contact
// name): a second move, or a vendor entered by hand, would otherwise give two
// of them in every vendor picker. The refusal names the vendor by its number.
Status refuse_existing_vendor(db::Connection& c, const std::string& full_name) {
    struct Existing {
        std::string number;
        std::string name;
        bool active = true;
    };
    auto found = c.query_optional(
        "SELECT COALESCE(vendor_number, ''), COALESCE(NULLIF(TRIM(company_name), ''), TRIM(contact_name), ''), "
        "is_active FROM vendors WHERE LOWER(TRIM(company_name)) = LOWER(TRIM(?1)) "
        "OR LOWER(TRIM(contact_name)) = LOWER(TRIM(?1)) ORDER BY is_active DESC, id LIMIT 1",
        [](db::Stmt& st) { return Existing{st.get_text(0), st.get_text(1), st.get_int64(2) != 0}; }, full_name);
    if (!found) return fail(AppError::from_sqlite(found.error()));
    if (!*found) return {};
    const Existing& v = **found;
    const std::string named = v.number.empty() ? v.name : v.number + " " + v.name;
    return fail(AppError::validation(full_name + " is already a vendor (" + named + (v.active ? "" : ", inactive") +
                                     "), so nothing was moved. Use that vendor for their payments from now on."));
}

}  // namespace

Status rehire_employee(db::Database& db, std::int64_t employee_id, std::string_view hire_date) {
    if (auto d = require_date(hire_date, "hire date"); !d) return d;
    return db::with_transaction(db, [&]() -> Status {
        auto changed = repo::mark_employee_rehired(db, employee_id, hire_date);
        if (!changed) return fail(changed.error());
        if (*changed == 0) return fail(AppError::not_found("That employee no longer exists."));
        // Reported again for the new hire date.
        return repo::delete_new_hire_mark(db, employee_id);
    });
}

Result<std::int64_t> move_contractor_to_vendors(db::Database& db, std::int64_t employee_id) {
    auto employee = repo::load_employee(db, employee_id);
    if (!employee) return fail(employee.error());
    if (employee->employment_type != models::EmploymentType::Contractor)
        return fail(AppError::validation(
            "Only someone set up as a contractor can be moved to vendors; an employee is paid through payroll."));
    const models::Vendor vendor = standing_vendor_from(*employee, dates::local_today());
    // The vendor's insert (numbered one past the largest "V-" number, so a
    // number freed by a deletion is not handed out again) and its audit row
    // join this transaction.
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        if (auto refused = refuse_existing_vendor(c, vendor.company_name); !refused) return fail(refused.error());
        auto vendor_id = purchases::add_vendor(db, vendor);
        if (!vendor_id) return vendor_id;
        if (auto u = repo::mark_employee_inactive(db, employee_id); !u) return fail(u.error());
        return vendor_id;
    });
}

}  // namespace qv::payroll
