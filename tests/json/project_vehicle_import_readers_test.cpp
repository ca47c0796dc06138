// The readers of the project, vehicle, column-mapping and tax-form line
// records: what a bare object reads as, the array forms, and the failures
// the commands will answer with.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "json/json.hpp"
#include "models/import/column_mapping.hpp"
#include "models/mileage/vehicle.hpp"
#include "models/projects/project.hpp"
#include "models/reports/tax_form.hpp"

namespace qv::models {
namespace {

// Reads `input` as T and gives the record written back compact, or the
// reader's message.
template <class T>
std::string read_and_write(std::string_view input) {
    // The text is parsed to a value first, so the messages in the table carry no line and column;
    // a read made straight from text would add them.
    auto v = json::parse(input);
    // A row whose input is not JSON yields this fixed text, which no row expects, so a slip in the
    // table fails plainly and is not taken for a refusal by the record reader.
    if (!v) return "(unparsable test text)";
    auto r = json::read<T>(*v);
    // Writing the record back shows the defaults as well as what was sent: a Project read from a
    // bare name comes out with status "active" and is_billable true, and a budget_hours of 40
    // comes out as 40.0.
    return r ? json::write(*r) : r.error().message();
}

// The array forms turn on which trailing fields have a default. A Vehicle has 11 fields. Seven
// elements fill it up to license_plate, odometer_start and is_active (positions 7 and 8, from 0)
// take their defaults, and the read stops at created_at, position 9, hence "invalid length 9" and
// not 7. Ten elements pass, because row_version, the last field, may be left off. A Project of
// three elements stops at description, position 3, which is optional but has no default in the
// array form.
TEST(ProjectVehicleImportReaders, ReadAsTheirCommandsSendThem) {
    // One table serves four record types. A row is compared as a whole string, so adding, removing
    // or reordering a field of Project or Vehicle means changing the expected text in its rows,
    // and the element count in the "invalid length" messages too.
    const struct {
        const char* record;
        // The instantiations of read_and_write share one signature whatever T is, which lets rows
        // for different records sit in the same array.
        std::function<std::string(std::string_view)> read;
        // In object form a missing key and an explicit null differ: a Project without status
        // becomes active, while "status":null is refused, since the default stands in for an
        // absent key and not for a null.
        const char* input;
        const char* want;  // the record written back, or the message
    } cases[] = {
        {"Project", &read_and_write<Project>, R"({"name":"Patio"})",
         R"({"id":null,"customer_id":null,"name":"Patio","description":null,"status":"active","budget_hours":null,)"
         R"("budget_amount":null,"hourly_rate":null,"start_date":null,"end_date":null,"is_billable":true,)"
         R"("customer_name":null,"total_hours":null,"total_amount":null,"created_at":null,"updated_at":null,"row_version":null,)"
         R"("service_id":null})"},
        {"Project", &read_and_write<Project>, R"({"name":"Patio","status":{"on_hold":null},"is_billable":false})",
         R"({"id":null,"customer_id":null,"name":"Patio","description":null,"status":"on_hold","budget_hours":null,)"
         R"("budget_amount":null,"hourly_rate":null,"start_date":null,"end_date":null,"is_billable":false,)"
         R"("customer_name":null,"total_hours":null,"total_amount":null,"created_at":null,"updated_at":null,"row_version":null,)"
         R"("service_id":null})"},
        {"Project", &read_and_write<Project>, R"({"description":"no name"})", "missing field `name`"},
        {"Project", &read_and_write<Project>, R"({"name":"Patio","status":null})",
         "invalid type: null, expected string or map"},
        {"Project", &read_and_write<Project>, R"({"name":"Patio","status":"canceled"})",
         "unknown variant `canceled`, expected one of `active`, `completed`, `on_hold`, `cancelled`"},
        {"Project", &read_and_write<Project>, R"({"name":"Patio","budget_hours":40})",
         R"({"id":null,"customer_id":null,"name":"Patio","description":null,"status":"active","budget_hours":40.0,)"
         R"("budget_amount":null,"hourly_rate":null,"start_date":null,"end_date":null,"is_billable":true,)"
         R"("customer_name":null,"total_hours":null,"total_amount":null,"created_at":null,"updated_at":null,"row_version":null,)"
         R"("service_id":null})"},
        {"Project", &read_and_write<Project>, R"([null,null,"Patio"])",
         "invalid length 3, expected struct Project with 18 elements"},
        {"Vehicle", &read_and_write<Vehicle>, R"({"name":"Van"})",
         R"({"id":null,"name":"Van","description":null,"year":null,"make":null,"model":null,"license_plate":null,)"
         R"("odometer_start":0.0,"is_active":true,"created_at":null,"row_version":null})"},
        {"Vehicle", &read_and_write<Vehicle>, R"({"name":"Van","year":2021.0})",
         "invalid type: floating point `2021.0`, expected i32"},
        {"Vehicle", &read_and_write<Vehicle>, R"({"year":2021})", "missing field `name`"},
        // A short array: the defaulted odometer and flag may be left off, the
        // optional time stamp after them may not.
        {"Vehicle", &read_and_write<Vehicle>, R"([3,"Van",null,2019,"Ford","Transit","7ABC123"])",
         "invalid length 9, expected struct Vehicle with 11 elements"},
        {"Vehicle", &read_and_write<Vehicle>, R"([3,"Van",null,2019,"Ford","Transit","7ABC123",100,false,null])",
         R"({"id":3,"name":"Van","description":null,"year":2019,"make":"Ford","model":"Transit",)"
         R"("license_plate":"7ABC123","odometer_start":100.0,"is_active":false,"created_at":null,"row_version":null})"},
        {"ColumnMapping", &read_and_write<ColumnMapping>, R"([1,"E-mail","email"])",
         R"({"source_index":1,"source_header":"E-mail","target_field":"email"})"},
        {"ColumnMapping", &read_and_write<ColumnMapping>, R"([1,"E-mail"])",
         "invalid length 2, expected struct ColumnMapping with 3 elements"},
        {"ColumnMapping", &read_and_write<ColumnMapping>, R"({"source_index":-1,"source_header":"A","target_field":"a"})",
         "invalid value: integer `-1`, expected usize"},
        {"ColumnMapping", &read_and_write<ColumnMapping>, R"({"source_index":0,"source_header":"A"})",
         "missing field `target_field`"},
        {"TaxFormLine", &read_and_write<TaxFormLine>, R"({"code":"none","label":"Not on the return","kind":"deduction"})",
         R"({"code":"none","label":"Not on the return","kind":"deduction"})"},
    };
    // EXPECT_EQ does not end the test, so one run reports all the failing rows; the record name
    // and the input identify the row, as the table has no case names.
    for (const auto& c : cases) EXPECT_EQ(c.read(c.input), c.want) << c.record << " read from " << c.input;
}

}  // namespace
}  // namespace qv::models
