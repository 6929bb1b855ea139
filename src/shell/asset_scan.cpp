/*
 * Reads a built page from disk and derives its script hashes and security policy.
 * load_asset_folder runs the whole path: read_page_files collects the files, page_policy scans
 * them, and the results go into an asset table backed by shared storage. The HTML is searched with
 * a small tag scanner, each_tag and parse_tag, rather than a full parser. Failures come back as
 * error texts.
 */
#include "shell/asset_scan.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "core/csp_hash.h"

namespace kovrel::shell {
namespace {

// Works byte by byte and keeps the length, so an offset found in the lowered text is valid in the
// original. The cast is needed because tolower is undefined for negative char values.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// One pass that never looks at its own output again, so "&amp;lt;" becomes "&lt;" and not "<".
// References outside the table are copied as they stand.
std::string decode_references(std::string_view s) {
  static constexpr std::pair<std::string_view, char> kRefs[] = {
      {"&amp;", '&'},   {"&quot;", '"'}, {"&#39;", '\''}, {"&#x27;", '\''},
      {"&apos;", '\''}, {"&lt;", '<'},   {"&gt;", '>'},
  };
  std::string out;
  for (size_t i = 0; i < s.size();) {
    bool replaced = false;
    if (s[i] == '&') {
      for (auto [ref, c] : kRefs) {
        if (s.substr(i, ref.size()) == ref) {
          out += c;
          i += ref.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += s[i++];
  }
  return out;
}

// One start tag: its attributes (names lower-cased, values decoded) and the
// offset just past its ">".
struct Tag {
  std::vector<std::pair<std::string, std::string>> attrs;
  // Stays npos when the text ends before the tag does; callers use that as the sign of an
  // incomplete tag.
  size_t end = std::string_view::npos;
  // The first attribute of that name wins. Null means absent, while an attribute without a value
  // gives an empty string; the pointer is good only as long as the tag is.
  const std::string* attr(std::string_view name) const {
    for (const auto& [k, v] : attrs) {
      if (k == name) return &v;
    }
    return nullptr;
  }
};

// Parses the attributes of a tag whose name ends at `i`.
Tag parse_tag(std::string_view html, size_t i) {
  Tag tag;
  while (i < html.size()) {
    while (i < html.size() && (is_html_space(html[i]) || html[i] == '/')) ++i;
    if (i >= html.size()) break;
    if (html[i] == '>') {
      tag.end = i + 1;
      return tag;
    }
    size_t n = i;
    while (n < html.size() && !is_html_space(html[n]) && html[n] != '=' && html[n] != '>' &&
           html[n] != '/') {
      ++n;
    }
    std::string name = lower(html.substr(i, n - i));
    i = n;
    while (i < html.size() && is_html_space(html[i])) ++i;
    std::string value;
    // A name without "=" is kept with an empty value, as with a bare `defer`.
    if (i < html.size() && html[i] == '=') {
      ++i;
      while (i < html.size() && is_html_space(html[i])) ++i;
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        // A quoted value runs to the same kind of quote, so a ">" within it does not end the tag.
        // Without a closing quote the tag counts as incomplete.
        char q = html[i++];
        size_t close = html.find(q, i);
        if (close == std::string_view::npos) break;
        value = decode_references(html.substr(i, close - i));
        i = close + 1;
      } else {
        // A slash belongs to an unquoted value, so src=/a/b.js is read whole.
        size_t v = i;
        while (i < html.size() && !is_html_space(html[i]) && html[i] != '>') ++i;
        value = decode_references(html.substr(v, i - v));
      }
    }
    if (name.empty())
      ++i;
    else
      tag.attrs.emplace_back(std::move(name), std::move(value));
  }
  return tag;
}

// Calls `on_tag(tag, name_end)` for every start tag named `name`.
template <class F>
void each_tag(std::string_view html, std::string_view name, F&& on_tag) {
  // `name` must be given in lower case, since it is looked up in the lowered text. The callback
  // receives that text as well, for searches of its own, and returns false to end the scan.
  const std::string lowered = lower(html);
  const std::string open = "<" + std::string(name);
  for (size_t at = lowered.find(open); at != std::string::npos; at = lowered.find(open, at + 1)) {
    size_t after = at + open.size();
    // The name must end here, otherwise "<meta" would also match "<metadata>".
    if (after < html.size() && !is_html_space(html[after]) && html[after] != '>' &&
        html[after] != '/') {
      continue;
    }
    Tag tag = parse_tag(html, after);
    // An incomplete tag runs to the end of the text, so the scan stops.
    if (tag.end == std::string_view::npos) return;
    if (!on_tag(tag, lowered)) return;
  }
}

}  // namespace

std::string script_hash(std::string_view bytes) { return csp_sha256(bytes); }

std::optional<std::string> csp_from_html(std::string_view html) {
  std::optional<std::string> out;
  each_tag(html, "meta", [&](const Tag& tag, const std::string&) {
    const std::string* equiv = tag.attr("http-equiv");
    const std::string* content = tag.attr("content");
    // The comparison ignores case. A policy element without a content attribute is passed over and
    // the search goes on.
    if (equiv && content && lower(*equiv) == "content-security-policy") {
      out = *content;
      return false;
    }
    return true;
  });
  return out;
}

std::vector<std::string> inline_script_hashes(std::string_view html) {
  std::vector<std::string> out;
  each_tag(html, "script", [&](const Tag& tag, const std::string& lowered) {
    size_t close = lowered.find("</script", tag.end);
    // A script that is never closed has no known end; it gets no hash and the scan stops.
    if (close == std::string::npos) return false;
    // The bytes come from the original text, because a hash of the lowered text would not match
    // the script. In "<script>a()</script>" the tag ends at 8 and the close is at 11, so "a()" is
    // hashed. Even an empty src counts as present.
    if (!tag.attr("src")) out.push_back(script_hash(html.substr(tag.end, close - tag.end)));
    return true;
  });
  return out;
}

std::expected<std::vector<PageFile>, std::string> read_page_files(
    const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    return std::unexpected("page folder not found: " + root.string());
  }
  std::vector<PageFile> files;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A file that could not be opened leaves `in` failed without end of file and is reported. An
    // empty file sets the fail state on `bytes` only and is kept with no bytes.
    if (!in && !in.eof()) return std::unexpected("cannot read " + it->path().string());
    // generic_string gives forward slashes on each platform, so the path can be compared with
    // listed ones such as "/assets/index".
    files.push_back({"/" + it->path().lexically_relative(root).generic_string(), bytes.str()});
  }
  // The loop ends both at the last entry and on a listing error; only `ec` tells them apart.
  if (ec) return std::unexpected("cannot list " + root.string() + ": " + ec.message());
  // Directory order is unspecified; sorting makes the table and the order of the script hashes
  // repeatable.
  std::sort(files.begin(), files.end(),
            [](const PageFile& a, const PageFile& b) { return a.path < b.path; });
  return files;
}

std::vector<std::string> missing_listed_assets(const std::vector<PageFile>& files) {
  // A fixed path, or (with an extension) the stem of a hashed name:
  // "/assets/mod-ai" + "-" + hash + ".js".
  struct Listed {
    std::string_view path, ext;
  };
  static constexpr Listed kListed[] = {
      {"/index.html", ""},
      {"/favicon.svg", ""},
      {"/favicon.ico", ""},
      {"/favicon.png", ""},
      {"/assets/index", ".js"},
      {"/assets/mod-gate", ".js"},
      {"/assets/mod-first", ".js"},
      {"/assets/mod-ai", ".js"},
      {"/assets/mod-reception", ".js"},
      {"/assets/mod-rollup", ".js"},
      {"/assets/mod-inbox", ".js"},
      {"/assets/mod-manager", ".js"},
      {"/assets/mod-reporting", ".js"},
      {"/assets/mod-consumer", ".js"},
      {"/assets/mod-ipr", ".js"},
      {"/assets/mod-documents", ".js"},
      {"/assets/mod-reader", ".js"},
      {"/assets/mod-names", ".js"},
      {"/assets/mod-privacy", ".js"},
      {"/assets/mod-workspaces", ".js"},
      {"/assets/index", ".css"},
      {"/assets/mod-first", ".css"},
      {"/img/schema_ru.jpg", ""},
      {"/img/schema_en.jpg", ""},
  };
  auto present = [&](const Listed& l) {
    return std::any_of(files.begin(), files.end(), [&](const PageFile& f) {
      if (l.ext.empty()) return f.path == l.path;
      std::string_view p = f.path;
      if (!p.starts_with(l.path) || !p.ends_with(l.ext)) return false;
      // What lies between stem and extension: "/assets/index-Ab12.js" leaves "-Ab12". It must
      // start with a hyphen, have something after it and hold no slash or dot, so
      // "/assets/index.js" does not count as the hashed file.
      std::string_view hash = p.substr(l.path.size(), p.size() - l.path.size() - l.ext.size());
      return hash.size() > 1 && hash[0] == '-' && hash.find_first_of("/.") == hash.npos;
    });
  };
  std::vector<std::string> missing;
  for (const Listed& l : kListed) {
    // A missing hashed file is reported as a pattern, such as "/assets/mod-ai-*.js".
    if (!present(l))
      missing.push_back(std::string(l.path) + (l.ext.empty() ? "" : "-*") + std::string(l.ext));
  }
  return missing;
}

std::expected<PagePolicy, std::string> page_policy(const std::vector<PageFile>& files) {
  PagePolicy out;
  const PageFile* index = nullptr;
  for (const PageFile& f : files) {
    if (content_type(f.path) == "text/javascript")
      out.script_hashes.push_back(script_hash(f.bytes));
    // An HTML page without inline scripts still gets its entry, with an empty list.
    if (is_html(f.path)) out.inline_hashes[f.path] = inline_script_hashes(f.bytes);
    if (f.path == "/index.html") index = &f;
  }
  if (!index) return std::unexpected("the page has no /index.html");
  auto csp = csp_from_html(index->bytes);
  if (!csp) {
    return std::unexpected("index.html carries no <meta http-equiv=\"Content-Security-Policy\">");
  }
  out.csp = std::move(*csp);
  return out;
}

std::expected<AssetTable, std::string> load_asset_folder(const std::filesystem::path& root) {
  auto files = read_page_files(root);
  if (!files) return std::unexpected(files.error());
  // Must come before the files are moved into storage; the policy holds its own strings and does
  // not depend on where they end up.
  auto policy = page_policy(*files);
  if (!policy) return std::unexpected(policy.error());

  // Owns what the table points into. The entries refer to bytes held in `files`, so neither vector
  // may change once the table is built.
  struct Storage {
    std::vector<PageFile> files;
    std::vector<AssetEntry> entries;
    std::unordered_map<std::string_view, size_t> index;
  };
  auto storage = std::make_shared<Storage>();
  storage->files = std::move(*files);
  for (const PageFile& f : storage->files) {
    storage->entries.push_back(
        {f.path,
         content_type(f.path),
         {reinterpret_cast<const unsigned char*>(f.bytes.data()), f.bytes.size()},
         f.bytes.size(),
         false});
  }
  // Filled after the entries are complete, because its keys are views and its values are positions
  // in that vector.
  for (size_t i = 0; i < storage->entries.size(); ++i) {
    storage->index.emplace(storage->entries[i].path, i);
  }
  AssetTable table;
  table.entries = storage->entries;
  table.script_hashes = std::move(policy->script_hashes);
  table.csp = std::move(policy->csp);
  table.inline_hashes = std::move(policy->inline_hashes);
  // Taken before the shared pointer is moved, which would leave it null. The object itself does
  // not move, so lookups through `s` work for as long as table.storage keeps it alive.
  const Storage* s = storage.get();
  table.find = [s](std::string_view path) -> const AssetEntry* {
    auto it = s->index.find(path);
    return it == s->index.end() ? nullptr : &s->entries[it->second];
  };
  table.storage = std::move(storage);
  return table;
}

}  // namespace kovrel::shell
