// Serving the page: the embedded table against the built files of dist/, the
// path fallback, and the policy header of HTML responses.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "shell/asset_scan.h"
#include "shell/assets.h"
#include "support/temp_dir.h"

namespace kovrel::shell {
namespace {

// Yields one hash for each path ending in lower-case ".js", in the order of the files and with
// duplicates kept. The tests compare the result with table.script_hashes as a whole vector, so the
// order in which the table lists its hashes counts too.
std::vector<std::string> js_hashes(const std::vector<PageFile>& files) {
  std::vector<std::string> out;
  for (const PageFile& f : files) {
    if (f.path.ends_with(".js")) out.push_back(script_hash(f.bytes));
  }
  return out;
}

TEST(EmbeddedAssets, ServeEveryBuiltFileByteForByteWithItsType) {
  const AssetTable table = embedded_asset_table();
  auto files = read_page_files(KOVREL_DIST_DIR);
  ASSERT_TRUE(files) << files.error();
  // The equal count catches table entries that have no built file, and the loop below catches
  // built files that have no entry. Neither check alone would show a stale table.
  ASSERT_EQ(table.entries.size(), files->size());
  for (const PageFile& f : *files) {
    SCOPED_TRACE(f.path);
    const AssetEntry* e = table.find(f.path);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->brotli);
    // Compressing a tiny or already packed file can add a few bytes of framing, so an entry may be
    // up to 15 bytes longer than its source. A file of 3 bytes passes with 18 stored bytes and
    // fails with 19.
    EXPECT_LT(e->bytes.size(), f.bytes.size() + 16);
    auto served = serve_asset(table, f.path);
    ASSERT_TRUE(served) << served.error();
    EXPECT_EQ(served->path, f.path);
    EXPECT_EQ(served->mime, content_type(f.path));
    // The bodies are compared inside EXPECT_TRUE so that a mismatch does not print two whole
    // files, some of them binary, into the test log.
    EXPECT_TRUE(served->body == f.bytes);
    // A policy must be present on HTML responses and absent on others, so both directions are
    // checked with one comparison.
    EXPECT_EQ(served->csp.has_value(), is_html(f.path));
  }
}

TEST(EmbeddedAssets, EveryListedAssetIsBuilt) {
  auto files = read_page_files(KOVREL_DIST_DIR);
  ASSERT_TRUE(files);
  // Comparing with an empty vector, rather than testing for emptiness, makes a failure print the
  // names of the missing assets.
  EXPECT_EQ(missing_listed_assets(*files), std::vector<std::string>{});
  for (const char* icon : {"/favicon.ico", "/favicon.png"}) {
    auto it = std::find_if(files->begin(), files->end(),
                           [&](const PageFile& f) { return f.path == icon; });
    ASSERT_NE(it, files->end()) << icon;
    EXPECT_EQ(content_type(icon).substr(0, 6), "image/");
  }
  // The raster icon is 100 x 93 (PNG header: width and height, big-endian).
  auto png = std::find_if(files->begin(), files->end(),
                          [](const PageFile& f) { return f.path == "/favicon.png"; });
  // Reads four bytes from the icon through png, which is dereferenced without a check of its own:
  // the ASSERT_NE in the loop above has already ended the test if /favicon.png is absent.
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    // The cast keeps bytes of 0x80 and above from being sign-extended where char is signed, which
    // would set the upper bits of v. The bytes 00 00 00 64 give 0x64, which is 100.
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(png->bytes[at + i]);
    return v;
  };
  // In a PNG the 8-byte signature is followed by a 4-byte chunk length and the 4-byte name IHDR,
  // so the width starts at offset 16 and the height at 20.
  EXPECT_EQ(u32(16), 100u);
  EXPECT_EQ(u32(20), 93u);

  // The bodies are empty because only the paths matter here. The checks below pin the count and
  // the order of what is reported, so a change to the list of expected assets has to be repeated
  // in the number 20 and in the positions.
  std::vector<PageFile> some = {{"/index.html", ""},
                                {"/favicon.svg", ""},
                                {"/assets/index-AbC_12.js", ""},
                                {"/assets/mod-ai.js", ""},
                                {"/assets/index-x.css", ""}};
  auto missing = missing_listed_assets(some);
  EXPECT_EQ(missing.size(), 20u);
  EXPECT_EQ(missing.front(), "/favicon.ico");
  // A script with a build hash in its name is reported as its pattern with a star, since no actual
  // file name exists to report.
  EXPECT_EQ(missing[2], "/assets/mod-gate-*.js");
  EXPECT_EQ(missing.back(), "/img/schema_en.jpg");
}

// The table's own lookup does no normalising: a missing slash, other letter case, an extra slash
// and the bare root all miss. Resolving "/" to the index is the work of serve_asset, as the folder
// tests show.
TEST(EmbeddedAssets, LookupIsByExactPath) {
  const AssetTable table = embedded_asset_table();
  EXPECT_NE(table.find("/index.html"), nullptr);
  for (const char* path : {"index.html", "/INDEX.HTML", "/index.html/", "/index.htm", "", "/"}) {
    EXPECT_EQ(table.find(path), nullptr) << path;
  }
}

TEST(EmbeddedAssets, IndexCarriesThePagePolicyWithExactlyTheBuildsScriptHashes) {
  const AssetTable table = embedded_asset_table();
  auto files = read_page_files(KOVREL_DIST_DIR);
  ASSERT_TRUE(files);
  const std::vector<std::string> hashes = js_hashes(*files);
  ASSERT_FALSE(hashes.empty());
  EXPECT_EQ(table.script_hashes, hashes);

  // The policy is read from the built file itself, not through the table, so the comparison does
  // not depend on what was embedded. Binary mode keeps line ends as they are.
  std::ifstream in(std::string(KOVREL_DIST_DIR) + "/index.html", std::ios::binary);
  std::string html((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(table.csp, csp_from_html(html));

  auto served = serve_asset(table, "/index.html");
  ASSERT_TRUE(served && served->csp);
  std::string script_src = "script-src 'self'";
  // The loop rebuilds the header in file order. The exact comparison below also means that the
  // built index has no inline script, because the hash of one would follow the file hashes at the
  // end.
  for (const std::string& h : hashes) script_src += " " + h;
  // The meta policy holds no script-src: the header is it plus the hashes.
  EXPECT_EQ(*served->csp, policy_with_hashes(table.csp, {}) + "; " + script_src);
}

TEST(ScriptHash, IsSha256InBase64) {
  // The single quotes are part of the result, because a policy source expression needs them and
  // the hashes are joined into script-src without further quoting.
  EXPECT_EQ(script_hash("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  // Empty input still gives a full hash. The length is 8 for the opening quote and "sha256-", 44
  // for 32 bytes in base64 and 1 for the closing quote, 53 in all.
  EXPECT_EQ(script_hash("").size(), 53u);
}

// The policy element puts content before http-equiv, writes the header name in lower case and
// escapes one pair of quotes as &#39;, so the reader must cope with all three. One script is
// external and one is inline; only the second needs a hash taken from the page.
constexpr const char* kSampleIndex =
    "<!doctype html><html><head>"
    "<meta content=\"default-src 'self' kovrel:; style-src 'self' &#39;unsafe-inline&#39;\" "
    "http-equiv=\"content-security-policy\">"
    "<script type=\"module\" crossorigin src=\"/assets/app.js\"></script>"
    "<script>window.boot = 1;</script>"
    "</head><body><div id=\"root\"></div></body></html>";

struct PageFolder {
  testing::TempDir dir;
  void write(const std::string& rel, const std::string& text) {
    // Opening an output stream does not create folders, so the parents of a nested path such as
    // docs/index.html have to exist first.
    std::filesystem::create_directories((dir / rel).parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and a
    // later load_asset_folder reads the complete file.
    std::ofstream(dir / rel, std::ios::binary) << text;
  }
  // A page with an inline script, a second HTML page, two scripts and a style sheet.
  std::expected<AssetTable, std::string> sample() {
    write("index.html", kSampleIndex);
    write("docs/index.html", "<p>docs</p>");
    write("assets/app.js", "console.log(1);\n");
    write("assets/b.js", "export {};");
    write("assets/style.css", "body{}");
    return load_asset_folder(dir.path());
  }
};

TEST(FolderAssets, FallBackToTheFoldersIndexThenToTheRootIndex) {
  PageFolder page;
  auto table = page.sample();
  ASSERT_TRUE(table) << table.error();

  struct Case {
    const char* request;
    const char* served;
  };
  // An exact path wins, then the index inside the named folder, then the root index. "/docs"
  // therefore gives /docs/index.html, while "/cases/42/edit" matches nothing and gives
  // /index.html. A wrong letter case, as in APP.JS, also ends at the root page instead of failing.
  for (const Case& c :
       {Case{"/assets/app.js", "/assets/app.js"}, Case{"assets/style.css", "/assets/style.css"},
        Case{"/docs", "/docs/index.html"}, Case{"/docs/", "/docs/index.html"},
        Case{"/", "/index.html"}, Case{"", "/index.html"}, Case{"/cases/42/edit", "/index.html"},
        Case{"/assets/APP.JS", "/index.html"}}) {
    auto served = serve_asset(*table, c.request);
    ASSERT_TRUE(served) << c.request;
    EXPECT_EQ(served->path, c.served) << c.request;
  }
  auto js = serve_asset(*table, "/assets/app.js");
  EXPECT_EQ(js->mime, "text/javascript");
  EXPECT_EQ(js->body, "console.log(1);\n");
  EXPECT_FALSE(js->csp);
}

TEST(FolderAssets, HtmlPolicyAddsSelfScriptHashesAndTheInlineHashesOfThatPage) {
  PageFolder page;
  auto table = page.sample();
  ASSERT_TRUE(table) << table.error();
  // The hashes cover the exact bytes, so the line end of app.js belongs to its input.
  const std::string app = script_hash("console.log(1);\n"), b = script_hash("export {};"),
                    inline_boot = script_hash("window.boot = 1;");

  EXPECT_EQ(table->csp, "default-src 'self' kovrel:; style-src 'self' 'unsafe-inline'");
  // Script files come first in path order, and the inline hash of the served page comes last.
  EXPECT_EQ(serve_asset(*table, "/")->csp,
            "default-src 'self' kovrel:; style-src 'self' 'unsafe-inline'; script-src 'self' " +
                app + " " + b + " " + inline_boot);
  // The docs page has no policy element of its own and still gets the policy of the root index.
  // The inline hash is absent because that script stands only in the root page.
  EXPECT_EQ(serve_asset(*table, "/docs")->csp,
            "default-src 'self' kovrel:; style-src 'self' 'unsafe-inline'; script-src 'self' " +
                app + " " + b);
}

TEST(FolderAssets, NeedIndexHtmlWithItsPolicyElement) {
  PageFolder page;
  page.write("app.js", "1");
  auto table = load_asset_folder(page.dir.path());
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error(), "the page has no /index.html");
  // The same folder is loaded again with an index that has a meta element but no policy, which
  // moves the failure from the missing file to the missing element.
  page.write("index.html", "<html><head><meta charset=\"utf-8\"></head></html>");
  table = load_asset_folder(page.dir.path());
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error(), "index.html carries no <meta http-equiv=\"Content-Security-Policy\">");
  EXPECT_FALSE(load_asset_folder(page.dir / "missing"));
}

TEST(ServeAsset, FailsWithoutAnyMatchAndOnDamagedBytes) {
  AssetTable empty;
  // This lookup misses on the index as well, so the fallback has nothing to serve and the error
  // names the path as requested.
  empty.find = [](std::string_view) -> const AssetEntry* { return nullptr; };
  auto none = serve_asset(empty, "/x");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "asset not found: /x");

  // These four bytes are no valid brotli stream. The failure must come back as an error naming the
  // asset, not as an empty or partial body.
  static const unsigned char garbage[] = {1, 2, 3, 4};
  AssetEntry damaged{"/a.js", "text/javascript", garbage, 100, true};
  auto bytes = asset_bytes(damaged);
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error(), "asset /a.js could not be decompressed");
}

TEST(PolicyWithHashes, ExtendsOrCreatesScriptSrcAndKeepsTheRest) {
  const std::vector<std::string> h = {"'sha256-A'", "'sha256-B'"};
  struct Case {
    const char* policy;
    bool with_hashes;
    const char* expected;
  };
  // Hashes go after the sources already in script-src, which keeps its place among the directives.
  // 'self' is added where it is lacking and not repeated where it stands. Without hashes no
  // script-src is created, but runs of spaces and the last semicolon are still tidied away.
  for (const Case& c : {
           Case{"default-src 'self'", true,
                "default-src 'self'; script-src 'self' 'sha256-A' 'sha256-B'"},
           Case{"script-src 'self' https://cdn", true,
                "script-src 'self' https://cdn 'sha256-A' 'sha256-B'"},
           Case{"script-src https://cdn; style-src 'self'", true,
                "script-src https://cdn 'self' 'sha256-A' 'sha256-B'; style-src 'self'"},
           Case{"default-src 'self';  style-src  'self'   'unsafe-inline' ;", false,
                "default-src 'self'; style-src 'self' 'unsafe-inline'"},
           Case{"default-src 'self'", false, "default-src 'self'"},
           Case{"", true, "script-src 'self' 'sha256-A' 'sha256-B'"},
       }) {
    EXPECT_EQ(policy_with_hashes(c.policy, c.with_hashes ? h : std::vector<std::string>{}),
              c.expected)
        << c.policy;
  }
}

TEST(PageScan, ReadsThePolicyElementAndInlineScripts) {
  struct Case {
    const char* html;
    // An absent policy is nullopt, which stays distinct from a policy element with empty content.
    std::optional<std::string> csp;
  };
  // Tag and attribute names match in any letter case and with either kind of quote, and entities
  // are decoded. The tag name must match whole: "metadata" begins with "meta" but does not count.
  for (const Case& c : {
           Case{"<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'\">",
                "default-src 'self'"},
           Case{"<META CONTENT='a &amp; b' HTTP-EQUIV='Content-Security-Policy'/>", "a & b"},
           Case{"<meta charset=\"utf-8\"><meta name=\"csp\" content=\"x\">", std::nullopt},
           Case{"<metadata http-equiv=\"Content-Security-Policy\" content=\"x\">", std::nullopt},
       }) {
    EXPECT_EQ(csp_from_html(c.html), c.csp) << c.html;
  }
  // A script with src is skipped, as its bytes are not in the page. For the others only the text
  // between the tags is hashed, whatever attributes the tag has.
  EXPECT_EQ(inline_script_hashes("<script type=\"module\" src=\"/a.js\"></script>"
                                 "<script>alert(1)</script><SCRIPT type=module>x</SCRIPT>"),
            (std::vector<std::string>{script_hash("alert(1)"), script_hash("x")}));
}

// The type depends on the ending after the last dot, so a build hash in the name has no effect,
// and a name without an extension falls back to application/octet-stream.
TEST(ContentType, ByExtension) {
  for (auto [path, type] : std::initializer_list<std::pair<const char*, const char*>>{
           {"/index.html", "text/html"},
           {"/assets/index-31O8MPAp.js", "text/javascript"},
           {"/assets/index-CuzGrCRn.css", "text/css"},
           {"/favicon.svg", "image/svg+xml"},
           {"/favicon.ico", "image/vnd.microsoft.icon"},
           {"/img/schema_ru.jpg", "image/jpeg"},
           {"/favicon.png", "image/png"},
           {"/LICENSE", "application/octet-stream"},
       }) {
    EXPECT_EQ(content_type(path), type) << path;
  }
}

}  // namespace
}  // namespace kovrel::shell
