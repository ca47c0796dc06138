#include "services/import/grouped_import.hpp"

#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

#include "db/connection.hpp"
#include "db/checkpoint_spacing.hpp"
#include "db/held_indexes.hpp"
#include "db/held_new_rows.hpp"
#include "db/page_cache.hpp"
#include "db/planner_statistics.hpp"
#include "db/run_lookups.hpp"
#include "db/run_sync.hpp"
#include "db/write_batch.hpp"
#include "models/purchases/purchase_order.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/sales_lines.hpp"
#include "repositories/import/import_lookup_rows.hpp"
#include "services/audit/batch_audit.hpp"
#include "services/audit/bulk_audit.hpp"
#include "services/import/grouped_parse_memo.hpp"
#include "services/import/grouped_rows.hpp"
#include "services/import/import_parties.hpp"
#include "services/purchases/purchase_orders.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales/sales_orders.hpp"
#include "services/sales_tax/line_tax_rate.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

namespace {

using Kind = models::GroupedDocumentKind;

std::string grouped_import_label(const models::GroupedDocument& doc) {
    return util::trim_unicode_space(doc.document_number).empty() ? doc.group_key : doc.document_number;
}

std::string grouped_import_error(const models::GroupedDocument& doc, const std::string& reason) {
    return grouped_import_label(doc) + " (line " + std::to_string(doc.first_line) + "): " + reason;
}

// A sale whose lines carry no tax at all takes the rate chain on every
// line, its net after the line discount.
template <class Line>
Status grouped_import_apply_tax(db::Database& db, ImportRunNames& names, std::int64_t customer_id,
                                std::vector<Line>& lines) {
    if (!sales::lines_untaxed(lines)) return {};
    const std::optional<sales::SalesLineRate>* rate = names.find_customer_rate(customer_id);
    if (!rate) {
        auto read = sales::sales_line_tax_rate(db, customer_id, std::nullopt);
        if (!read) return fail(read.error());
        names.remember_customer_rate(customer_id, *read);
        rate = names.find_customer_rate(customer_id);
    }
    // Every line: the products the import makes carry no tax setting of their own.
    return sales::tax_unrated_lines(
        db, *rate, lines,
        [](const Line& l) { return l.quantity * l.unit_price * (1.0 - l.discount_percent / 100.0); },
        /*discount_percent=*/0.0, sales::TaxableLines::Every);
}

struct GroupedImportCreated {
    std::int64_t id = 0;
    std::optional<std::string> warning;
    bool keyed = false;  // the import key went in with the row: no stamp after it
};

// The invoice takes its import key in its INSERT (it reads as the stamp after it would leave it).
Result<GroupedImportCreated> grouped_import_invoice(db::Database& db, ImportRunNames& names,
                                                    const models::GroupedDocument& doc,
                                                    const models::GroupedImportSpec& spec, std::string_view key) {
    auto customer = resolve_import_customer(db, names, spec.create_missing_customers, import_party_name(doc, spec.kind),
                                            doc.party);
    if (!customer) return fail(customer.error());
    models::Invoice inv;
    inv.invoice_number = doc.document_number;
    inv.customer_id = customer->id;
    inv.invoice_date = doc.document_date;
    inv.due_date = doc.due_date.value_or(doc.document_date);
    inv.ship_to = shipping_address_block(doc.party);
    inv.notes = doc.notes;
    inv.terms = doc.terms;
    inv.status = models::InvoiceStatus::Sent;
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        auto line = build_invoice_line_from_import(db, names, doc.lines[i], static_cast<std::int32_t>(i),
                                                   spec.create_missing_products);
        if (!line) return fail(line.error());
        inv.line_items.push_back(std::move(*line));
    }
    if (auto t = grouped_import_apply_tax(db, names, customer->id, inv.line_items); !t) return fail(t.error());
    auto saved = sales::save_new_imported_invoice(db, std::move(inv), key);
    if (!saved) return fail(saved.error());
    return GroupedImportCreated{saved->id.value_or(0), customer->warning, true};
}

Result<GroupedImportCreated> grouped_import_sales_order(db::Database& db, ImportRunNames& names,
                                                        const models::GroupedDocument& doc,
                                                        const models::GroupedImportSpec& spec) {
    auto customer = resolve_import_customer(db, names, spec.create_missing_customers, import_party_name(doc, spec.kind),
                                            doc.party);
    if (!customer) return fail(customer.error());
    models::SalesOrder so;
    so.order_number = doc.document_number;
    so.customer_id = customer->id;
    so.order_date = doc.document_date;
    so.expected_date = doc.expected_date;
    so.ship_via = doc.ship_via;
    so.customer_po_number = doc.customer_po_number;
    so.ship_to = shipping_address_block(doc.party);
    so.notes = doc.notes;
    so.terms = doc.terms;
    so.status = models::SalesOrderStatus::Open;
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        auto line = build_sales_order_line_from_import(db, names, doc.lines[i], static_cast<std::int32_t>(i),
                                                       spec.create_missing_products);
        if (!line) return fail(line.error());
        so.line_items.push_back(std::move(*line));
    }
    if (auto t = grouped_import_apply_tax(db, names, customer->id, so.line_items); !t) return fail(t.error());
    auto saved = sales::insert_sales_order(db, std::move(so), sales::LineTaxes::AsCharged);
    if (!saved) return fail(saved.error());
    return GroupedImportCreated{saved->id.value_or(0), customer->warning};
}

Result<GroupedImportCreated> grouped_import_purchase_order(db::Database& db, ImportRunNames& names,
                                                           const models::GroupedDocument& doc,
                                                           const models::GroupedImportSpec& spec) {
    auto vendor =
        resolve_import_vendor(db, names, spec.create_missing_customers, import_party_name(doc, spec.kind), doc.party);
    if (!vendor) return fail(vendor.error());
    models::PurchaseOrder po;
    po.po_number = doc.document_number;
    po.vendor_id = *vendor;
    po.order_date = doc.document_date;
    po.expected_date = doc.expected_date ? doc.expected_date : doc.due_date;
    po.status = models::PurchaseOrderStatus::Draft;
    po.subtotal = doc.total;
    po.tax_amount = 0;
    po.total = doc.total;
    po.shipping_address = shipping_address_block(doc.party);
    po.shipping_method = doc.ship_via;
    po.terms = doc.terms;
    po.notes = doc.notes;
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        auto line = build_purchase_order_line_from_import(db, names, doc.lines[i], static_cast<std::int32_t>(i),
                                                          spec.create_missing_products, *vendor);
        if (!line) return fail(line.error());
        po.line_items.push_back(std::move(*line));
    }
    auto id = purchases::insert_purchase_order(db, po);
    if (!id) return fail(id.error());
    return GroupedImportCreated{*id, std::nullopt};
}

Result<GroupedImportCreated> grouped_import_create(db::Database& db, ImportRunNames& names,
                                                   const models::GroupedDocument& doc,
                                                   const models::GroupedImportSpec& spec, std::string_view key) {
    switch (spec.kind) {
        case Kind::Invoice: return grouped_import_invoice(db, names, doc, spec, key);
        case Kind::SalesOrder: return grouped_import_sales_order(db, names, doc, spec);
        case Kind::PurchaseOrder: return grouped_import_purchase_order(db, names, doc, spec);
    }
    return fail(AppError::validation("Unknown document kind"));
}

enum class GroupedImportFate { Created, AlreadyImported };

struct GroupedImportDone {
    GroupedImportFate fate = GroupedImportFate::Created;
    GroupedImportCreated created;
};

// A run's documents are written in batches of about this long, each in a
// write transaction taken at once (BEGIN IMMEDIATE waits on the busy
// time-out for another writer); see db::WriteBatch. As with the IIF import's
// blocks, the documents land all over the date, customer and number indexes,
// so each commit writes nearly every leaf of those to the log whatever the
// batch's length: at 300 ms that is a third as often as at 100 ms. Another
// user of the connection waits for up to one batch. (Batches of 500 ms, as
// the IIF import's, measured slower here: 3.6 s against 2.8 s at 25,000
// orders.)
constexpr std::chrono::milliseconds kGroupedBatchBudget{300};

// Rows held (db/held_new_rows.hpp) after which a document's unit writes them.
constexpr std::size_t kGroupedFlushRows = 16'384;

// The tables of an invoice run whose list indexes it may hold back.
constexpr std::string_view kGroupedInvoiceTables[] = {"invoices", "journal_entries"};

struct GroupedRun {
    db::WriteBatch& batch;
    const models::GroupedParse& parse;
    const models::GroupedImportSpec& spec;
    models::GroupedImportOutcome& out;
    ImportRunNames& names;
};

// Where the outcome stood before the documents of an open batch.
struct GroupedRunMark {
    std::uint64_t imported = 0, skipped = 0, failed = 0;
    std::size_t skipped_keys = 0, errors = 0, created_ids = 0, warnings = 0;
};

GroupedRunMark grouped_run_mark(const GroupedRun& run) {
    const auto& o = run.out;
    return {o.imported, o.skipped, o.failed, o.skipped_keys.size(), o.errors.size(), o.created_ids.size(),
            o.warnings.size()};
}

void grouped_run_take_back(GroupedRun& run, const GroupedRunMark& m) {
    auto& o = run.out;
    o.imported = m.imported;
    o.skipped = m.skipped;
    o.failed = m.failed;
    o.skipped_keys.resize(m.skipped_keys);
    o.errors.resize(m.errors);
    o.created_ids.resize(m.created_ids);
    o.warnings.resize(m.warnings);
}

// Whether the import key is taken: by a stored document, or by an invoice
// this batch holds for its end (db/held_new_rows.hpp).
Result<bool> grouped_key_taken(db::Connection& c, Kind kind, std::string_view key) {
    if (kind == Kind::Invoice && db::held_invoice_key(c, key)) return true;
    return repo::external_ref_taken(c, kind, key);
}

// One document: failed on its problems, skipped when its key is taken, or
// created with its key and counted as one unit of the batch (a failure leaves
// nothing of it).
void grouped_run_document(GroupedRun& run, db::Database& db, std::size_t i) {
    const models::GroupedDocument& doc = run.parse.documents[i];
    const auto& spec = run.spec;
    auto& out = run.out;
    if (!doc.problems.empty()) {
        std::string joined;
        for (std::size_t p = 0; p < doc.problems.size(); ++p) joined += (p ? "; " : "") + doc.problems[p];
        ++out.failed;
        out.errors.push_back(grouped_import_error(doc, joined));
        return;
    }
    const std::string key = grouped_import_key(spec, doc);
    bool raced = false;
    run.names.open_unit();
    auto done = run.batch.unit([&]() -> Result<GroupedImportDone> {
        db::Connection& c = run.batch.conn();
        auto taken = grouped_key_taken(c, spec.kind, key);
        if (!taken) return fail(taken.error());
        if (*taken) return GroupedImportDone{GroupedImportFate::AlreadyImported, {}};
        auto created = grouped_import_create(db, run.names, doc, spec, key);
        if (!created && spec.kind == Kind::Invoice) {
            // Another run stamping this key first fails the keyed INSERT on the unique index.
            auto now = grouped_key_taken(c, spec.kind, key);
            if (now && *now) {
                raced = true;
                return fail(AppError::business_rule("already imported"));
            }
        }
        if (!created) return fail(created.error());
        if (created->keyed) return GroupedImportDone{GroupedImportFate::Created, std::move(*created)};
        auto stamped = repo::stamp_external_ref(c, spec.kind, created->id, key);
        if (!stamped) return fail(stamped.error());
        if (!*stamped) {
            // Another run stamped this key first: undo this copy.
            raced = true;
            return fail(AppError::business_rule("already imported"));
        }
        return GroupedImportDone{GroupedImportFate::Created, std::move(*created)};
    });
    if (!done) run.names.take_back_unit();
    if (raced || (done && done->fate == GroupedImportFate::AlreadyImported)) {
        ++out.skipped;
        out.skipped_keys.push_back(doc.group_key);
    } else if (!done) {
        ++out.failed;
        out.errors.push_back(grouped_import_error(doc, format_app_error(done.error())));
    } else {
        ++out.imported;
        out.created_ids.push_back(done->created.id);
        if (done->created.warning) out.warnings.push_back(grouped_import_label(doc) + ": " + *done->created.warning);
    }
}

// A lost batch (its COMMIT failed, or a document's error ended the whole
// transaction): its documents [first, end) are taken back from the outcome
// and run again, each committed on its own; a document whose own commit
// fails is failed with that error.
void grouped_run_replay(GroupedRun& run, db::Database& db, const GroupedRunMark& mark, std::size_t first,
                        std::size_t end) {
    grouped_run_take_back(run, mark);
    run.names.forget_all();
    run.batch.commit_each(true);
    for (std::size_t j = first; j < end; ++j) {
        const GroupedRunMark before = grouped_run_mark(run);
        grouped_run_document(run, db, j);
        if (auto c = run.batch.commit(); !c) {
            grouped_run_take_back(run, before);
            run.names.take_back_unit();
            ++run.out.failed;
            run.out.errors.push_back(grouped_import_error(run.parse.documents[j], format_app_error(c.error())));
        }
    }
    run.batch.commit_each(false);
}

// A batch lost by its last document, one that ran without a savepoint and
// failed (the documents before it all went in): its documents [first, end)
// are taken back and run again in one new batch, each under its savepoint
// now, so that the failed one alone is refused; one by one, each committed,
// only when a document loses the new batch too (one that ends the whole
// transaction) — a commit per document would make a failure at the end of
// a long batch cost many times the run.
void grouped_run_redo(GroupedRun& run, db::Database& db, const GroupedRunMark& mark, std::size_t first,
                      std::size_t end) {
    grouped_run_take_back(run, mark);
    run.names.forget_all();
    for (std::size_t j = first; j < end; ++j) {
        grouped_run_document(run, db, j);
        if (run.batch.lost()) return grouped_run_replay(run, db, mark, first, end);
    }
}

}  // namespace

Result<models::GroupedParse> parse_grouped_file(std::string_view text, const models::GroupedImportSpec& spec) {
    GroupedFileRead read = read_grouped_file(text, spec);
    if (read.refusal) return fail(AppError::validation(std::move(*read.refusal)));
    return std::move(read.parse);
}

std::string grouped_import_key(const models::GroupedImportSpec& spec, const models::GroupedDocument& doc) {
    return std::string(util::trim_unicode_space(spec.group_by)) + ":" +
           std::string(util::trim_unicode_space(doc.group_key));
}

Result<bool> count_already_imported(db::Database& db, models::GroupedDocumentKind kind, std::string_view key) {
    auto g = db::lock_connection(db);
    return repo::external_ref_taken(g.conn(), kind, key);
}

std::optional<std::string> shipping_address_block(const models::PartyDetails& party) {
    const auto part = [](const std::optional<std::string>& t) {
        return t ? std::string(util::trim_unicode_space(*t)) : std::string();
    };
    const std::string city = part(party.shipping_city), state = part(party.shipping_state),
                      postal = part(party.shipping_postal_code);
    std::string place = city;
    if (!state.empty()) place += (place.empty() ? "" : ", ") + state;
    if (!postal.empty()) place += (place.empty() ? "" : " ") + postal;
    std::vector<std::string> candidates = {part(party.shipping_company)};
    if (party.shipping_contact) candidates.push_back("Attn: " + *party.shipping_contact);
    candidates.push_back(part(party.shipping_address_line1));
    candidates.push_back(part(party.shipping_address_line2));
    candidates.push_back(place);
    if (const std::string phone = part(party.shipping_phone); !phone.empty()) candidates.push_back("Phone: " + phone);
    std::string block;
    for (const auto& c : candidates) {
        const std::string_view t = util::trim_unicode_space(c);
        if (t.empty()) continue;
        if (!block.empty()) block += '\n';
        block += t;
    }
    if (block.empty()) return std::nullopt;
    return block;
}

Result<models::GroupedParse> preview_grouped_documents(db::Database& db, std::string_view text,
                                                       const models::GroupedImportSpec& spec) {
    auto parse = parse_grouped_file(text, spec);
    if (!parse) return parse;
    auto g = db::lock_connection(db);
    for (auto& doc : parse->documents) {
        auto taken = repo::external_ref_taken(g.conn(), spec.kind, grouped_import_key(spec, doc));
        if (!taken) return fail(taken.error());
        doc.already_imported = *taken;
    }
    db.shared_state<GroupedParseMemo>().keep(text, spec, *parse);
    return parse;
}

Result<models::GroupedImportOutcome> import_grouped_documents(db::Database& db, std::string_view text,
                                                              const models::GroupedImportSpec& spec) {
    // The preview just before has read this very file: its reading is used.
    auto parse = [&]() -> Result<models::GroupedParse> {
        if (auto kept = db.shared_state<GroupedParseMemo>().take(text, spec)) return std::move(*kept);
        return parse_grouped_file(text, spec);
    }();
    if (!parse) return fail(parse.error());
    models::GroupedImportOutcome out;
    const db::StatisticsAfterRun statistics(db);
    const db::RunPageCache cache(db, db::kBulkRunCacheKib);
    const db::RunCheckpointSpacing spacing(db, db::kBulkRunCheckpointPages);
    // The batches' commits wait for the disk once, when the run ends: the
    // sync is destroyed last, after the held indexes' build, whose own
    // commit waits for the log and so takes the batches' writes with it.
    db::RunDeferredSync sync(db);
    db::RunHeldIndexes held(db);
    held.build_on_own_connection();
    // Each record the run makes or changes, logged before each commit.
    ledger::BatchAudit audit(db, ledger::kSourceCsvImport, ledger::kImportedRecordTables);
    if (!audit.ok()) return fail(audit.ok().error());
    // An invoice run's new lines wait for their batch's end, written many to
    // a statement (db/held_new_rows.hpp); the batch takes them only in units
    // without a savepoint. Made before the batch, so its last commit flushes
    // them.
    // The invoices and their entries wait as well (the reads of them the
    // run makes are answered from the held rows: see db/held_new_rows.hpp).
    db::HeldNewRows held_rows;
    held_rows.parents = true;
    std::optional<db::HeldNewRowsScope> held_scope;
    if (spec.kind == models::GroupedDocumentKind::Invoice) held_scope.emplace(db, held_rows);
    db::WriteBatch batch(db, kGroupedBatchBudget, true);
    batch.set_step(&audit);
    batch.defer_sync(&sync);
    // A document inserts its lines only under the document (and the entry)
    // it inserts itself. A lost batch ends the parking (db::WriteBatch), so
    // batches that keep failing never read the schema again each.
    batch.park_triggers(true);
    // Most documents go in: until one fails they run without a savepoint each.
    batch.bare_units(true);
    // Their held rows go in some two thousand documents at a time (eight
    // rows a document of four lines), so the memory holding them stays the
    // same few megabytes the whole run instead of growing with each batch.
    batch.flush_held_rows_at(kGroupedFlushRows);
    // The save path's repeated reads (products, settings, default accounts), once per run.
    const db::RunLookups lookups(db);
    ImportRunNames names;
    GroupedRun run{batch, *parse, spec, out, names};
    GroupedRunMark mark = grouped_run_mark(run);
    std::size_t first = 0;
    // Invoices post entries; orders have no list indexes to hold back.
    const bool may_hold = spec.kind == models::GroupedDocumentKind::Invoice;
    // A stop asked ends the run: the open batch is rolled back, its
    // documents taken back from the outcome; the batches committed stay.
    bool stopped = false;
    for (std::size_t i = 0; i < parse->documents.size(); ++i) {
        if ((stopped = batch.stop_asked())) break;
        grouped_run_document(run, db, i);
        if ((stopped = batch.stop_asked())) break;
        // After the first document written its batch commits at once, and
        // the rest of the run may go without the list indexes.
        const bool decide = may_hold && held.time_to_decide(out.imported > 0);
        if (batch.lost())
            grouped_run_redo(run, db, mark, first, i + 1);
        else if ((batch.due() || decide) && !batch.commit())
            grouped_run_replay(run, db, mark, first, i + 1);
        if (!batch.is_open()) {
            mark = grouped_run_mark(run);
            first = i + 1;
            if (decide)
                held.hold(kGroupedInvoiceTables, parse->documents.size() - first, db::HeldIndexes::WithListIndexes);
        }
    }
    if (stopped) {
        batch.abandon();
        if (batch.lost()) grouped_run_take_back(run, mark);
        return out;
    }
    if (!batch.commit()) grouped_run_replay(run, db, mark, first, parse->documents.size());
    return out;
}

}  // namespace qv::imports
