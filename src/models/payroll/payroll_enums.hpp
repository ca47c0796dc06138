// The closed value sets of an employee record. In JSON each value is its
// text; readers also take an object with that one key and a null value.
// Declared in value order, which is the order unknown-value messages list.
#pragma once

#include "json/declare.hpp"

namespace qv::models {

// "full_time", "part_time", "contractor"; an employee without one: full_time.
enum class EmploymentType { FullTime, PartTime, Contractor };
QV_JSON_ENUM_DECLARE(EmploymentType);

// "salary", "hourly"; without one: salary.
enum class PayType { Salary, Hourly };
QV_JSON_ENUM_DECLARE(PayType);

// "weekly", "biweekly", "semimonthly", "monthly"; without one: biweekly.
enum class PayFrequency { Weekly, Biweekly, Semimonthly, Monthly };
QV_JSON_ENUM_DECLARE(PayFrequency);

// "single", "married_filing_jointly", "married_filing_separately",
// "head_of_household"; without one: single.
enum class FilingStatus { Single, MarriedFilingJointly, MarriedFilingSeparately, HeadOfHousehold };
QV_JSON_ENUM_DECLARE(FilingStatus);

}  // namespace qv::models
