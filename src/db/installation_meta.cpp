#include "db/installation_meta.h"

#include "db/config_file.h"

namespace kovrel {
namespace {

using M = InstallationMeta;
constexpr files::RecordFile<InstallationMeta, 14> kFile{
    {{
        {"install_id", &M::install_id},
        {"country", &M::country},
        {"region", &M::region},
        {"municipality", &M::municipality},
        {"settlement", &M::settlement},
        {"lat", &M::lat},
        {"lng", &M::lng},
        {"organization_type", &M::organization_type},
        {"organization_label", &M::organization_label},
        {"org_unit_id", &M::org_unit_id},
        {"org_unit_status", &M::org_unit_status},
        {"telemetry_consent", &M::telemetry_consent},
        {"created_at", &M::created_at},
        {"updated_at", &M::updated_at},
    }},
    "InstallationMeta",
    "installation_meta.json",
    "installation meta"};

}  // namespace

void to_json(OJson& j, const InstallationMeta& m) { j = kFile.to_json(m); }

std::expected<InstallationMeta, std::string> parse_installation_meta(std::string_view text) {
  return kFile.parse(text);
}

std::string render_installation_meta(const InstallationMeta& m) { return kFile.render(m); }

std::expected<std::filesystem::path, std::string> installation_meta_path(const AppHandle& app) {
  return kFile.path(app);
}

std::expected<std::optional<InstallationMeta>, std::string> installation_get_meta(AppHandle& app) {
  return kFile.load(app);
}

}  // namespace kovrel
