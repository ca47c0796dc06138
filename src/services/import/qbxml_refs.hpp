// Reading qbXML request elements: references (ListID / TxnID and FullName)
// resolved to rows of the company, numbers, addresses, and the customer and
// vendor fields of the list adds and changes. Request texts are outside
// input: every lookup binds them as parameters, nothing is built into SQL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "services/import/qbxml_processor.hpp"

namespace qv::models {
struct Customer;
struct Vendor;
}  // namespace qv::models

namespace qv::imports {

// A reference child such as CustomerRef: its ListID text (else its TxnID
// text) and its FullName text, trimmed; none when the child is missing or
// carries neither.
struct QbxmlRef {
    std::optional<std::string> id;
    std::optional<std::string> full_name;
};
std::optional<QbxmlRef> read_qbxml_ref(const XmlElement& element, std::string_view child);

// The child's trimmed text read as a finite decimal number, the whole text;
// absent, "1,000", "$5", "inf" or any other text give none.
std::optional<double> read_number_child(const XmlElement& element, std::string_view child);

// The part after the last colon of a FullName, trimmed ("Parent:Child" and
// "Parent:Child:" both give "Child"); a name without a colon is itself.
std::string last_name_segment(std::string_view full_name);

struct AddressFields {
    std::optional<std::string> line1, line2, city, state, postal_code;
};
// Addr1..Addr5 in order, dropping absent lines and those equal (ASCII case
// ignored) to one of `skip`; the first two left are lines 1 and 2. With no
// element all five are none.
AddressFields read_address_fields(const XmlElement* element, const std::vector<std::string>& skip);

// The name key of a customer named `name` in a request: its part before the
// first colon (a job's name is its customer's), trimmed. It is the name a
// CustomerAdd stores and the name its duplicate check and every later
// reference (resolve_customer_ref) look for, so they cannot disagree.
std::string qbxml_customer_key(std::string_view name);

// The customer's own name: its company name trimmed, else its first and last
// name joined and trimmed.
std::string qbxml_customer_own_name(const models::Customer& customer);

// Lays the element's values over `customer` (absent elements change nothing).
// CompanyName is the company name. Without one, the Name's key
// (qbxml_customer_key) is the company name unless Name is the FirstName and
// LastName joined (first and last name carry it) or the peer's name is kept
// apart. `peer_name`: in, the name the peer keeps the customer under apart
// from its own (none when it keeps none); out, the name to keep apart: the
// Name's key (else the name the peer knew the customer by) where it differs
// from the customer's own name after the request, else none. AltPhone is the
// mobile number.
Result<models::Customer> read_customer_fields(db::Database& db, const XmlElement& element, models::Customer customer,
                                             std::optional<std::string>& peer_name);
// Lays the element's values over `vendor` (absent elements change nothing).
// CompanyName is the company name; without one, the Name is, unless the
// peer's name is kept apart. `peer_name`: in, the name the peer keeps the
// vendor under apart from its own (none when it keeps none); out, the name
// to keep apart: the Name (else the name the peer knew the vendor by) where
// it differs from the vendor's company name after the request, else none.
models::Vendor read_vendor_fields(const XmlElement& element, models::Vendor vendor,
                                  std::optional<std::string>& peer_name);

// A ListID of kind C decides alone (the row or nothing); else the name's part
// before its first colon, trimmed, against the name the peer keeps a
// customer under apart from its own, then (of the customers it keeps no such
// name for) the trimmed company name or the first and last name joined,
// ASCII case ignored, lowest id.
Result<std::optional<std::int64_t>> resolve_customer_ref(db::Database& db, const std::optional<std::string>& id,
                                                         const std::optional<std::string>& name);
// A ListID of kind V decides alone; else the trimmed name against the name
// the peer keeps a vendor under apart from its own, then (of the vendors it
// keeps no such name for) the trimmed company name, ASCII case ignored,
// lowest id.
Result<std::optional<std::int64_t>> find_vendor_ref(db::Database& db, const std::optional<std::string>& id,
                                                    const std::optional<std::string>& name);

struct ItemRefKind {
    enum class Kind { None, Product, Service };
    Kind kind = Kind::None;
    std::int64_t id = 0;
    bool found() const { return kind != Kind::None; }
};
// QV-P-n / QV-S-n decide alone (a failing load is "not found"); else the
// whole trimmed name, then its last segment: a product by exact sku first,
// then sku or name ignoring case, then a service by code or name.
Result<ItemRefKind> resolve_item_ref(db::Database& db, const std::optional<std::string>& id,
                                     const std::optional<std::string>& name);
// The reference child `ref_name` of `element`: QV-A-n decides alone; else the
// account numbered or named like the whole name or its last segment, active
// accounts first, lowest id.
Result<std::optional<std::int64_t>> resolve_account_ref(db::Database& db, const XmlElement& element,
                                                        std::string_view ref_name);
// An active tax rate by QV-T-n or by name (ASCII case ignored, name order);
// a failing listing counts as nothing found.
std::optional<std::int64_t> find_tax_rate_ref(db::Database& db, const std::optional<std::string>& id,
                                              const std::optional<std::string>& name);

// A party id, or the refusal that ends the request.
struct PartyOrRefusal {
    std::optional<std::int64_t> id;
    RequestOutcome refusal;
};
// CustomerRef: absent 3000 "The {kind} names no customer."; not found 3140
// "There is an invalid reference to QuickBooks Customer \"{name}\" in the {kind}.".
Result<PartyOrRefusal> resolve_document_customer(db::Database& db, const XmlElement& element, std::string_view kind);
// VendorRef, the same with "vendor" / "Vendor".
Result<PartyOrRefusal> resolve_document_vendor(db::Database& db, const XmlElement& element, std::string_view kind);

// The bank account that DepositToAccountRef's FullName names: a bank
// account's own name or its ledger account's name, case ignored, lowest id.
// None without a FullName (a ListID alone is not looked up) or when nothing
// matches.
Result<std::optional<std::int64_t>> find_deposit_bank_account(db::Database& db, const XmlElement& element);

// The record element of an add or change: the child named as the request
// without "Rq" (ASCII case ignored), else the request element itself.
const XmlElement& qbxml_record_element(const XmlElement& request);

// The bounds of what one add or change may carry: the longest text of any
// element, and the most child elements of the record (lines and the rest).
inline constexpr std::size_t kQbxmlMaxText = 4000;
inline constexpr std::size_t kQbxmlMaxChildren = 5000;
// 3000 "The {element} text is longer than 4000 characters." or "The {record}
// has more than 5000 parts." for a record past the bounds (any depth, no
// recursion); none otherwise. Checked before anything is looked up.
std::optional<RequestOutcome> qbxml_oversized(const XmlElement& record);

// A status outcome with severity "Error".
RequestOutcome qbxml_refusal(std::int32_t code, std::string message);

}  // namespace qv::imports
