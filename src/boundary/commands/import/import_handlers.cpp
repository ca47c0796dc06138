// The host's imports, for administrators only: the column-mapped CSV import,
// the saved import profiles, the grouped order and invoice import, and the
// IIF import. The client sends the file's whole text in `content`; the host
// never opens a path. Each calls the service of the desktop command; none
// takes a lease, writes an audit row of its own or announces a change.
#include <cstdint>
#include <string>
#include <vector>

#include "boundary/remote_command_table.hpp"
#include "models/import/column_mapping.hpp"
#include "models/import/grouped_import.hpp"
#include "models/import/iif_records.hpp"
#include "models/import/import_args.hpp"
#include "models/import/import_profile.hpp"
#include "models/import/import_result.hpp"
#include "models/ledger/ledger_args.hpp"
#include "services/import/grouped_import.hpp"
#include "services/import/iif_import.hpp"
#include "services/import/import_profiles.hpp"
#include "services/import/mapped_import.hpp"

namespace qv::boundary {

namespace import_handlers {

// The column mappings come with the request, not from a saved profile, so the client must send
// them with every import.
RemoteResult remote_execute_import(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ExecuteImportArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(imports::import_mapped_rows(db, a->entity_type, a->content, a->mappings));
}

RemoteResult remote_get_import_profiles(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(imports::load_import_profiles(db));
}

// Tells how the columns a saved profile names fit the headers the client sends. The profile is
// looked up first, so a failed lookup is reported before any header is compared. The comparison
// itself gives a plain value and has no error to pass on.
RemoteResult remote_check_import_profile_columns(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ProfileColumnsArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto profile = remote(imports::find_import_profile(db, a->id));
    if (!profile) return std::unexpected(std::move(profile.error()));
    return record_result(imports::profile_spec_columns(profile->spec, a->headers));
}

// Answers the id that store_import_profile gives back, as a bare integer and not as the whole
// profile.
RemoteResult remote_save_import_profile(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ProfileArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(imports::store_import_profile(db, a->profile));
    if (!id) return std::unexpected(std::move(id.error()));
    return integer_result(*id);
}

// Success answers null; a failed removal answers its error.
RemoteResult remote_delete_import_profile(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(imports::remove_import_profile(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    return json::Value();
}

// Reads the same arguments as the run but leaves profile_id alone, so a preview doesn't stamp a
// profile as used. Nothing is kept here between the two calls: the run needs the full text and
// spec again.
RemoteResult remote_preview_grouped_import(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::GroupedArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(imports::preview_grouped_documents(db, a->content, a->spec));
}

// The profile is stamped used only after the import succeeded; a failed
// stamp is dropped.
RemoteResult remote_run_grouped_import(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::GroupedArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The spec used is the one in the request. profile_id doesn't load a spec; it only names the
    // profile to stamp, so a client may change a profile's spec for one import.
    auto outcome = remote(imports::import_grouped_documents(db, a->content, a->spec));
    if (!outcome) return std::unexpected(std::move(outcome.error()));
    // The import is already done at this point. Answering with the stamp's error would report it
    // as failed and invite the client to send the same documents again.
    if (a->profile_id) (void)imports::touch_import_profile(db, *a->profile_id);
    return record_result(*outcome);
}

// Takes the same text and options as remote_run_iif_import. For the preview to speak for the run,
// the client has to send both unchanged the second time.
RemoteResult remote_preview_iif_import(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IifArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(imports::preview_iif_text(db, a->content, a->options));
}

// Doesn't ask for an earlier preview: a client may call this straight away.
RemoteResult remote_run_iif_import(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IifArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(imports::import_iif_text(db, a->content, a->options));
}

}  // namespace import_handlers

// Clients call by these strings, so a renamed function keeps its string. Each preview and its run
// are bound as separate commands.
void register_import_handlers(RemoteHandlerBinder& binder) {
    using namespace import_handlers;
    binder.bind("execute_import", &remote_execute_import);
    binder.bind("get_import_profiles", &remote_get_import_profiles);
    binder.bind("check_import_profile_columns", &remote_check_import_profile_columns);
    binder.bind("save_import_profile", &remote_save_import_profile);
    binder.bind("delete_import_profile", &remote_delete_import_profile);
    binder.bind("preview_grouped_import", &remote_preview_grouped_import);
    binder.bind("run_grouped_import", &remote_run_grouped_import);
    binder.bind("preview_iif_import", &remote_preview_iif_import);
    binder.bind("run_iif_import", &remote_run_iif_import);
}

}  // namespace qv::boundary
