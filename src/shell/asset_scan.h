// Reading a built page: the script hashes of the content security policy,
// the policy text of index.html's meta element, the hashes of inline
// scripts, and a whole folder as an asset table. Used by the build tool that
// embeds dist/ and by the test server that serves it from disk.
#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/assets.h"

namespace kovrel::shell {

// The white space of HTML and CSS text.
inline bool is_html_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// "'sha256-" + Base64 of the SHA-256 of `bytes` + "'".
std::string script_hash(std::string_view bytes);

// The content of the first <meta http-equiv="Content-Security-Policy">
// element, with character references decoded; none when absent.
std::optional<std::string> csp_from_html(std::string_view html);

// Hashes of the <script> elements that carry no src attribute, in order.
std::vector<std::string> inline_script_hashes(std::string_view html);

// A file of the page: its path under the root ("/…") and its bytes.
struct PageFile {
  std::string path;
  std::string bytes;
};

// Every regular file under `root`, ordered by path.
std::expected<std::vector<PageFile>, std::string> read_page_files(
    const std::filesystem::path& root);

// The listed assets that `files` lacks, in list order: index.html, the page
// icons, and one of each named script chunk and the style sheet (their names
// carry a content hash). The build refuses a page that lacks any of them.
std::vector<std::string> missing_listed_assets(const std::vector<PageFile>& files);

// What the table records besides the files: script hashes (by path), the
// policy of "/index.html", inline-script hashes of each HTML page. Fails
// when index.html is missing or carries no policy element: the served header
// and the page's meta element come from that one text.
struct PagePolicy {
  std::vector<std::string> script_hashes;
  std::string csp;
  std::map<std::string, std::vector<std::string>> inline_hashes;
};
std::expected<PagePolicy, std::string> page_policy(const std::vector<PageFile>& files);

// A folder served uncompressed, as the embedded table would serve it.
std::expected<AssetTable, std::string> load_asset_folder(const std::filesystem::path& root);

}  // namespace kovrel::shell
