// The error texts the page reacts to or puts in words, each written once: the
// back end answers them as they stand (one English message, or a code of a
// refusal), and `kovrel-invoke --list-commands` prints kErrorTexts, which the
// command contract check compares with the page's own table
// (web/common/errorTexts.js), the page's only copy of them.
#pragma once

#include <string_view>

namespace kovrel {

inline constexpr const char* kDbLocked = "DB is locked";
inline constexpr const char* kInvalidPassword = "Invalid password";
// A database that records a migration this build does not know: a later
// version of the program wrote it.
inline constexpr std::string_view kNewerSchema =
    "Этот профиль сохранён более новой версией программы: обновите её, чтобы открыть профиль.";
inline constexpr const char* kProfileNameTooLong = "profile display name is too long";
inline constexpr const char* kOrgSphereOtherRequired =
    "org_sphere_other required when org_sphere is other";
// Refusals by code, which the page shows as a sentence of the edition.
inline constexpr const char* kTargetInAppData = "target_in_app_data";
inline constexpr const char* kRecoveryKeyNotSetUp = "recovery_key_not_set_up";
inline constexpr const char* kWrongRecoveryKey = "wrong_recovery_key";
inline constexpr const char* kInboxLoginContainsColon = "inbox_login_contains_colon";

struct ErrorText {
  std::string_view key;
  std::string_view text;
};

// One row a text; the key names it in the page's table.
inline constexpr ErrorText kErrorTexts[] = {
    {"database_locked", kDbLocked},
    {"invalid_password", kInvalidPassword},
    {"newer_schema", kNewerSchema},
    {"profile_name_too_long", kProfileNameTooLong},
    {"org_sphere_other_required", kOrgSphereOtherRequired},
    {"target_in_app_data", kTargetInAppData},
    {"recovery_key_not_set_up", kRecoveryKeyNotSetUp},
    {"wrong_recovery_key", kWrongRecoveryKey},
    {"inbox_login_contains_colon", kInboxLoginContainsColon},
};

}  // namespace kovrel
