/*
 * Maps the report builder's schema, results, saved reports and change arguments to JSON.
 * ReportBuilderField gets a hand-written codec because its lookup key must vanish when there is no
 * lookup; reading and samples go through ReportBuilderFieldForm, a twin with an ordinary record,
 * and the result is copied back. The other records are plain field lists, and ReportBuilderSource
 * holds the hand-coded fields in its fields list.
 */
#include "models/reports/report_builder.hpp"

#include "json/record.hpp"

namespace qv::models {

// The field's record form, for reading and samples: `lookup` null = absent.
struct ReportBuilderFieldForm : ReportBuilderField {};
QV_JSON_RECORD_DECLARE(ReportBuilderFieldForm);

// The form inherits its members, so Self::key and the rest are the base's own. A key renamed here
// must also be renamed in the codec's write, which spells the keys out itself.
QV_JSON_RECORD_NAMED(ReportBuilderFieldForm, "ReportBuilderField",
                     field("key", &Self::key),
                     field("label", &Self::label),
                     field("kind", &Self::kind),
                     field("filterable", &Self::filterable),
                     field("groupable", &Self::groupable),
                     field("aggregatable", &Self::aggregatable),
                     field("lookup", &Self::lookup, defaulted));

}  // namespace qv::models

namespace qv::json {

// An explicit specialization must be declared before anything instantiates the template for this
// type, so it stands ahead of the ReportBuilderSource record, whose list holds these fields.
template <>
struct Codec<models::ReportBuilderField> {
    static bool read(Source& s, void* p) {
        models::ReportBuilderFieldForm form;
        // The form is a local, so a failed read returns before the target is touched; on success
        // the copy loses nothing, as the form adds no members.
        if (!codec_ops<models::ReportBuilderFieldForm>.read(s, &form)) return false;
        *static_cast<models::ReportBuilderField*>(p) = form;
        return true;
    }
    static void write(Writer& w, const void* p) {
        const auto& f = *static_cast<const models::ReportBuilderField*>(p);
        w.begin_object();
        w.key("key");
        w.string(f.key);
        w.key("label");
        w.string(f.label);
        w.key("kind");
        codec_ops<models::ReportFieldKind>.write(w, &f.kind);
        w.key("filterable");
        w.boolean(f.filterable);
        w.key("groupable");
        w.boolean(f.groupable);
        w.key("aggregatable");
        w.boolean(f.aggregatable);
        // With lookup holding "customers" the object has seven keys, without it six; no null is
        // written.
        if (f.lookup) {
            w.key("lookup");
            w.string(*f.lookup);
        }
        w.end_object();
    }
    static void build(Value& v, const void* p) {
        const auto& f = *static_cast<const models::ReportBuilderField*>(p);
        models::ReportBuilderFieldForm form;
        static_cast<models::ReportBuilderField&>(form) = f;
        codec_ops<models::ReportBuilderFieldForm>.build(v, &form);
        // The value was built through the form, so the key is taken out afterwards to give the
        // same keys as write.
        if (!f.lookup) v.erase("lookup");
    }
    static void sample(Sampler& sm, void* p) {
        models::ReportBuilderFieldForm form;
        codec_ops<models::ReportBuilderFieldForm>.sample(sm, &form);
        *static_cast<models::ReportBuilderField*>(p) = form;
    }
};

}  // namespace qv::json

namespace qv::models {

QV_JSON_ENUM(ReportFieldKind, {Self::Text, "text"}, {Self::Integer, "integer"}, {Self::Number, "number"},
             {Self::Currency, "currency"}, {Self::Date, "date"});

QV_JSON_RECORD(ReportBuilderSource,
               field("key", &Self::key),
               field("label", &Self::label),
               field("description", &Self::description),
               field("date_field", &Self::date_field),
               field("fields", &Self::fields));

QV_JSON_RECORD(CustomReportColumn, field("key", &Self::key), field("label", &Self::label), field("kind", &Self::kind));

QV_JSON_RECORD(CustomReportResult,
               field("columns", &Self::columns),
               field("rows", &Self::rows),
               field("row_count", &Self::row_count, count),
               field("truncated", &Self::truncated));

QV_JSON_RECORD(SavedReport,
               field("id", &Self::id),
               field("name", &Self::name),
               field("description", &Self::description),
               field("definition", &Self::definition),
               field("on_dashboard", &Self::on_dashboard),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at),
               field("row_version", &Self::row_version, defaulted));

QV_JSON_RECORD(SaveReportArgs,
               field("name", &Self::name),
               field("description", &Self::description, defaulted),
               field("definition", &Self::definition));

// Both description and expected_row_version may be left out, with different results: no
// description clears the stored one, no version skips the version check.
QV_JSON_RECORD(UpdateReportArgs,
               field("id", &Self::id),
               field("name", &Self::name),
               field("description", &Self::description, defaulted),
               field("definition", &Self::definition),
               field("expected_row_version", &Self::expected_row_version, defaulted));

QV_JSON_RECORD(SetDashboardArgs, field("id", &Self::id), field("on_dashboard", &Self::on_dashboard));

}  // namespace qv::models
