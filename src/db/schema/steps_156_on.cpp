#include "db/schema/step_list.hpp"

namespace qv::db {

namespace {

// The lines of estimates, sales orders and purchase orders keep the class and
// location chosen on them, as invoice and bill lines already do, so that a
// conversion carries them to the invoice or bill; a purchase order names the
// project its goods are bought for, which the bill made from it takes; a
// project, and else the employee, names the service its time is billed as
// (its income account).
// Existing lines read as unclassified, as they were shown before.
constexpr std::string_view kStep156 = R"sql(
ALTER TABLE estimate_line_items ADD COLUMN class_id INTEGER REFERENCES classes(id);
ALTER TABLE estimate_line_items ADD COLUMN location_id INTEGER REFERENCES locations(id);
ALTER TABLE sales_order_line_items ADD COLUMN class_id INTEGER REFERENCES classes(id);
ALTER TABLE sales_order_line_items ADD COLUMN location_id INTEGER REFERENCES locations(id);
ALTER TABLE purchase_order_line_items ADD COLUMN class_id INTEGER REFERENCES classes(id);
ALTER TABLE purchase_order_line_items ADD COLUMN location_id INTEGER REFERENCES locations(id);
ALTER TABLE purchase_orders ADD COLUMN project_id INTEGER REFERENCES projects(id);
ALTER TABLE projects ADD COLUMN service_id INTEGER REFERENCES services(id);
ALTER TABLE employees ADD COLUMN service_id INTEGER REFERENCES services(id);
UPDATE estimates SET status = 'converted', converted_at = COALESCE(converted_at, datetime('now'))
    WHERE COALESCE(status, '') != 'converted'
      AND EXISTS (SELECT 1 FROM sales_orders so WHERE so.estimate_id = estimates.id AND so.status != 'cancelled');
)sql";

constexpr Step kSteps[] = {
    {156, kStep156},
};

}  // namespace

std::span<const Step> steps_156_on() { return kSteps; }

}  // namespace qv::db
