// What a model header needs to announce that a record or an enumeration has a
// JSON form: two one-line macros and nothing heavy. The field table or the
// value names go into the model's .cpp file (see json/record.hpp).
//
//   // customer.hpp
//   #include "json/declare.hpp"
//   namespace qv::models {
//   enum class CustomerKind { Person, Business };
//   QV_JSON_ENUM_DECLARE(CustomerKind);
//   struct Customer { std::int64_t id = 0; std::string name; CustomerKind kind = CustomerKind::Person; };
//   QV_JSON_RECORD_DECLARE(Customer);
//   }
//
// Both macros must stand in the namespace of the type: the JSON layer finds the
// declared functions by argument-dependent lookup.
#pragma once

namespace qv::json {
struct RecordDesc;
struct EnumDesc;
}  // namespace qv::json

// Declares the field table of record type T (defined by QV_JSON_RECORD).
#define QV_JSON_RECORD_DECLARE(T) const ::qv::json::RecordDesc& qv_json_record(const T*)

// Declares the value names of enumeration E (defined by QV_JSON_ENUM).
#define QV_JSON_ENUM_DECLARE(E) const ::qv::json::EnumDesc& qv_json_enum(const E*)
