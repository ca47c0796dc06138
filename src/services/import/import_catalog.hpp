// The column import's catalogue, built in code on every call and never
// stored: eight entity types with their target fields, fourteen export
// templates of other programs, and the header synonyms that suggest a target
// when no template fits.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "models/import/import_catalog.hpp"

namespace qv::imports {

// The entity type ids in catalogue order: customers, vendors, products,
// services, chart_of_accounts, estimates, invoices, bills.
const std::vector<std::string_view>& import_entity_ids();

// The position of an entity type id (exact text, case counts); none else.
std::optional<std::size_t> import_entity_position(std::string_view id);

// The fields of the entity type at `position` (0..7), in order; any other
// position gives the customer fields.
std::vector<models::ImportTargetField> import_target_fields(std::size_t position);

// The eight entity types, each with its fields.
std::vector<models::ImportEntityType> import_entity_types();

// The fourteen templates in catalogue order.
std::vector<models::ImportTemplate> import_templates();

// One row of the synonym table: a target field and the lower-case headers
// that suggest it.
struct HeaderSynonym {
    std::string_view target;
    std::vector<std::string_view> headers;
};

// The 22 synonym rows in order ("name" appears twice: products, then
// account names).
const std::vector<HeaderSynonym>& header_synonyms();

}  // namespace qv::imports
