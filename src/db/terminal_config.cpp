#include "db/terminal_config.h"

#include "db/config_file.h"

namespace kovrel {
namespace {

using C = TerminalConfig;
constexpr files::RecordFile<TerminalConfig, 23> kFile{
    {{
        {"terminal_user_id", &C::terminal_user_id},
        {"edition", &C::edition},
        {"mode", &C::mode},
        {"workspace_preset", &C::workspace_preset, true},
        {"org_type", &C::org_type},
        {"manager_scope", &C::manager_scope},
        {"job_title", &C::job_title},
        {"child_invite_code", &C::child_invite_code},
        {"parent_invite_code", &C::parent_invite_code},
        {"parent_invite_in", &C::parent_invite_in},
        {"child_invite_in", &C::child_invite_in},
        {"consumer_app", &C::consumer_app},
        {"enabled_modules", &C::enabled_modules},
        {"registry_enabled", &C::registry_enabled, true},
        {"research_contribution_enabled", &C::research_contribution_enabled, true},
        {"research_contribution_consented_at", &C::research_contribution_consented_at},
        {"research_contribution_consent_version", &C::research_contribution_consent_version},
        {"research_contribution_last_period_key", &C::research_contribution_last_period_key},
        {"registry_vault_initialized", &C::registry_vault_initialized, true},
        {"registry_recovery_key_hash", &C::registry_recovery_key_hash},
        {"onboarding_complete", &C::onboarding_complete},
        {"created_at", &C::created_at},
        {"updated_at", &C::updated_at},
    }},
    "TerminalConfig",
    "terminal_config.json",
    "terminal config"};

}  // namespace

void to_json(OJson& j, const TerminalConfig& c) { j = kFile.to_json(c); }

std::expected<TerminalConfig, std::string> parse_terminal_config(std::string_view text) {
  return kFile.parse(text);
}

std::string render_terminal_config(const TerminalConfig& c) { return kFile.render(c); }

std::expected<std::filesystem::path, std::string> terminal_config_path(const AppHandle& app) {
  return kFile.path(app);
}

std::expected<std::optional<TerminalConfig>, std::string> terminal_get_config(AppHandle& app) {
  return kFile.load(app);
}

}  // namespace kovrel
