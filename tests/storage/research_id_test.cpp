/*
 * Checks the id that research_participant_id answers: it needs a saved terminal configuration,
 * repeats within one installation and differs in another. Each AppDir plays one installation with
 * its own salt file, and the tests compare ids and salt bytes between them.
 */
#include "db/research_id.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include "app_dir.h"
#include "core/ids.h"

namespace kovrel {
namespace {

using testing::AppDir;
using testing::read_bytes;
using testing::write_bytes;

Json research_terminal() {
  return {{"input",
           {{"edition", "ru"},
            {"mode", "specialist"},
            {"job_title", "педагог-психолог"},
            {"child_invite_code", "CHILD-1"},
            {"enabled_modules", {{"ipr", true}}}}}};
}

std::string research_sha256_hex(std::string_view text) {
  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), d);
  return hex_lower(d);
}

TEST(ResearchParticipantId, StableForOneInstallationAndSecretAcrossInstallations) {
  AppDir a;
  EXPECT_EQ(a.err("research_participant_id"), "terminal configuration missing");
  // The refused call must not leave a salt behind: the configuration is checked before the file is
  // made.
  EXPECT_FALSE(std::filesystem::exists(a.dir / kResearchSaltFile));

  const std::string user = a.ok("terminal_save_config", research_terminal())["terminal_user_id"];
  const std::string id = a.ok("research_participant_id");
  EXPECT_EQ(id.size(), 64u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(a.ok("research_participant_id"), id);
  // Not a plain digest of the user id: without the salt it cannot be recomputed.
  EXPECT_NE(id, research_sha256_hex(user));

  // Another installation with the same user id (a copied configuration) gets
  // another id, because its salt is its own.
  AppDir b;
  // Only the configuration is copied, not the salt, so `b` creates its own on the next call.
  std::filesystem::copy_file(a.dir / "terminal_config.json", b.dir / "terminal_config.json");
  EXPECT_NE(b.ok("research_participant_id"), id);
  EXPECT_NE(read_bytes(a.dir / kResearchSaltFile), read_bytes(b.dir / kResearchSaltFile));
}

TEST(ResearchParticipantId, ADamagedSaltIsRefusedAndKept) {
  AppDir a;
  a.ok("terminal_save_config", research_terminal());
  write_bytes(a.dir / kResearchSaltFile, "not a salt");
  EXPECT_EQ(a.err("research_participant_id"), "research salt file is damaged");
  // Replacing the damaged file would quietly give this installation a different id, so its bytes
  // must stay as they were.
  EXPECT_EQ(read_bytes(a.dir / kResearchSaltFile), "not a salt");
}

}  // namespace
}  // namespace kovrel
