/*
 * Loads, renders and saves the installation's record, with one field table behind the JSON in both
 * directions. A save reads the stored record, checks the texts, carries over what must outlive an
 * edit and writes last, so an error before the write leaves the file as it was.
 */
#include "db/installation_meta.h"

#include "core/ids.h"
#include "core/text_rules.h"
#include "db/record_file.h"

namespace kovrel {
namespace {

using payloads::field;
using M = InstallationMeta;
// A member takes part in reading and writing through its entry here; a new one also changes the
// count in kFile's type.
constexpr payloads::FieldDesc kFields[] = {
    field<&M::install_id>("install_id"),
    field<&M::country>("country"),
    field<&M::region>("region"),
    field<&M::municipality>("municipality"),
    field<&M::settlement>("settlement"),
    field<&M::lat>("lat"),
    field<&M::lng>("lng"),
    field<&M::organization_type>("organization_type"),
    field<&M::organization_label>("organization_label"),
    field<&M::org_unit_id>("org_unit_id"),
    field<&M::org_unit_status>("org_unit_status"),
    field<&M::telemetry_consent>("telemetry_consent"),
    field<&M::created_at>("created_at"),
    field<&M::updated_at>("updated_at"),
};
constexpr RecordFile<InstallationMeta, 14> kFile{
    payloads::record_table("InstallationMeta", kFields), "installation_meta.json",
    "installation meta"};

}  // namespace

void to_json(OJson& j, const InstallationMeta& m) { payloads::write_with(j, m, kFile.table); }

std::expected<InstallationMeta, std::string> parse_installation_meta(std::string_view text) {
  return parse_record<InstallationMeta>(text, kFile.table);
}

std::string render_installation_meta(const InstallationMeta& m) {
  return render_record(m, kFile.table);
}

std::expected<std::optional<InstallationMeta>, std::string> installation_get_meta(AppHandle& app) {
  return kFile.load(app);
}

std::expected<InstallationMeta, std::string> installation_save_meta(
    const payloads::InstallationMetaInput& in, AppHandle& app) {
  auto stored = installation_get_meta(app);
  // An unreadable or malformed file stops the save. Treating it as absent would give the
  // installation a new id and lose its creation time.
  if (!stored) return std::unexpected(stored.error());
  // Read once, so a first save has equal created_at and updated_at.
  const std::string now = now_unix_text();

  InstallationMeta m;
  // Each row refers to an input text and to its place in m. The texts are checked in this order,
  // and the first one refused gives the error.
  struct Text {
    const std::string& value;
    const char* field;
    size_t max_bytes;
    std::string& out;
  } texts[] = {
      {in.country, "country", 64, m.country},
      {in.region, "region", 120, m.region},
      {in.municipality, "municipality", 120, m.municipality},
      {in.settlement, "settlement", 120, m.settlement},
      {in.organization_type, "organization_type", 80, m.organization_type},
      {in.organization_label, "organization_label", 160, m.organization_label},
  };
  for (auto& t : texts) {
    auto v = require_text(t.value, t.field, t.max_bytes);
    if (!v) return std::unexpected(v.error());
    t.out = std::move(*v);
  }
  // The outer result was checked above; *stored is the optional inside it, empty when there is no
  // file yet.
  m.install_id = *stored ? (*stored)->install_id : new_id("install_");
  m.lat = in.lat;
  m.lng = in.lng;
  m.org_unit_id = *stored ? (*stored)->org_unit_id : std::nullopt;
  // Set on each save, whatever status was stored, while the unit id is carried over.
  m.org_unit_status = "manual_pending_review";
  m.telemetry_consent = in.telemetry_consent;
  m.created_at = *stored ? (*stored)->created_at : now;
  m.updated_at = now;

  if (auto w = kFile.store(app, m); !w) return std::unexpected(w.error());
  return m;
}

}  // namespace kovrel
