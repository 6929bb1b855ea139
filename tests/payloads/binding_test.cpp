// Records through the dispatcher's argument kinds, from request text.
#include <gtest/gtest.h>

#include "lib/bind.h"
#include "payloads/case_records.h"
#include "payloads/reception_records.h"
#include "payloads/request_json.h"

namespace kovrel::payloads {
namespace {

std::string create_ipr(const IprCreateInput& in) { return in.case_id + "/" + in.title; }
// Tells an absent filter from one without statuses, which would both count as 0 otherwise.
std::string list_requests(const std::optional<RequestListFilter>& f) {
  if (!f) return "unfiltered";
  return "statuses " + std::to_string(f->statuses ? f->statuses->size() : 0);
}
// The sum shows that both arguments arrived: "ab" with an empty list gives 2.
size_t insert_case(std::string id, const std::vector<AliasInput>& aliases) {
  return id.size() + aliases.size();
}

// run is a plain function pointer, so commands with different parameter types fit into one table
// of cases.
constexpr CommandFn kCreate = bind<create_ipr, arg::Record<"payload", IprCreateInput>>.run;
constexpr CommandFn kList = bind<list_requests, arg::OptRecord<"filter", RequestListFilter>>.run;
constexpr CommandFn kInsert =
    bind<insert_case, arg::Text<"caseId">, arg::Records<"aliases", AliasInput>>.run;

// Sends request text through parsing and binding to the reply, for a required record, an optional
// record and a list of records. A successful string result comes back as JSON, hence the quotes
// inside the expected texts.
TEST(PayloadBinding, RecordKinds) {
  struct Case {
    CommandFn fn;
    const char* name;
    const char* args;
    bool ok;
    const char* text;
  };
  // A required record tells an absent key from null and has a message for each, while the optional
  // one takes both as no filter. [["open","closed"]] is a record in array form, whose first
  // element is the statuses list, so the count is 2. In the last case both arguments are bad and
  // caseId is reported, because it is bound first.
  const Case cases[] = {
      {kCreate, "db_create_ipr", R"({"payload":{"case_id":"c","title":"t"}})", true, R"("c/t")"},
      {kCreate, "db_create_ipr", R"({})", false,
       "invalid args `payload` for command `db_create_ipr`: command db_create_ipr missing "
       "required key payload"},
      {kCreate, "db_create_ipr", R"({"payload":null})", false,
       "invalid args `payload` for command `db_create_ipr`: invalid type: null, expected struct "
       "IprCreateInput"},
      {kCreate, "db_create_ipr", R"({"payload":{"title":"t"}})", false,
       "invalid args `payload` for command `db_create_ipr`: missing field `case_id`"},
      {kCreate, "db_create_ipr", R"({"payload":{"case_id":"c","title":"t"},"payload":{}})", false,
       "invalid args `payload` for command `db_create_ipr`: duplicate field `payload`"},
      {kList, "db_list_requests", R"({})", true, R"("unfiltered")"},
      {kList, "db_list_requests", R"({"filter":null})", true, R"("unfiltered")"},
      {kList, "db_list_requests", R"({"filter":[["open","closed"]]})", true, R"("statuses 2")"},
      {kList, "db_list_requests", R"({"filter":5})", false,
       "invalid args `filter` for command `db_list_requests`: invalid type: integer `5`, "
       "expected struct RequestListFilter"},
      {kInsert, "db_insert_case", R"({"caseId":"ab","aliases":[]})", true, "2"},
      {kInsert, "db_insert_case", R"({"caseId":"ab","aliases":{}})", false,
       "invalid args `aliases` for command `db_insert_case`: invalid type: map, expected a "
       "sequence"},
      {kInsert, "db_insert_case", R"({"caseId":1,"aliases":{}})", false,
       "invalid args `caseId` for command `db_insert_case`: invalid type: integer `1`, expected "
       "a string"},
  };
  AppHandle app;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    auto args = parse_request_json(c.args);
    // Parsed with parse_request_json because the duplicate payload case needs the repetition to
    // survive parsing. The assertion guards the dereference in the call below.
    ASSERT_TRUE(args) << args.error();
    // The command name is passed in with the call, and the error texts quote it from there.
    Reply r = c.fn(Call{c.name, &*args, app});
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.text, c.text);
  }
}

// One record read from the call's top-level keys, beside the same keys read
// one by one: every reply and every listed argument must agree.
struct Probe {
  std::string a;
  std::optional<std::string> b;
  // The zero only initialises the member. A request without n is an error and does not fall back
  // to it.
  int64_t n = 0;
  std::optional<int64_t> m;
  bool flag = false;
  std::optional<std::vector<std::string>> tags;
};
// This order decides which bad key is reported first and how the arguments are listed, so it has
// to match the order in kByKey.
inline constexpr FieldDesc kProbeFields[] = {
    field<&Probe::a>("a"), field<&Probe::b>("b"),       field<&Probe::n>("n"),
    field<&Probe::m>("m"), field<&Probe::flag>("flag"), field<&Probe::tags>("tags"),
};
inline constexpr auto kProbe = record_table("Probe", kProbeFields);
// The parameter has no name because only its type matters: it selects the table that belongs to
// Probe.
constexpr std::span<const FieldDesc> record_fields(const Probe*) { return kProbe.fields; }

// Writes "-" for each optional without a value and only the count for tags. A full record gives
// "x|y|-1|7|y|1", where the first y is the text of b and the second is the flag.
std::string probe_text(const Probe& p) {
  return p.a + "|" + p.b.value_or("-") + "|" + std::to_string(p.n) + "|" +
         (p.m ? std::to_string(*p.m) : "-") + "|" + (p.flag ? "y" : "n") + "|" +
         (p.tags ? std::to_string(p.tags->size()) : "-");
}
// Ends in the same probe_text as the flat command, so a difference between two replies can only
// come from how the arguments were read.
std::string probe_by_key(std::string a, std::optional<std::string> b, int64_t n,
                         std::optional<int64_t> m, bool flag,
                         std::optional<std::vector<std::string>> tags) {
  return probe_text({a, b, n, m, flag, tags});
}

// The kinds are matched to the parameters of probe_by_key by position, so the two lists have to
// change together.
constexpr Binding kByKey = bind<probe_by_key, arg::Text<"a">, arg::OptText<"b">, arg::Int<"n">,
                                arg::OptInt<"m">, arg::Bool<"flag">, arg::OptTexts<"tags">>;
constexpr Binding kFlat = bind<probe_text, arg::Flat<Probe>>;

TEST(PayloadBinding, FlatRecordReadsAsItsKeysWould) {
  struct Case {
    const char* args;  // nullptr: a raw-bytes call
    bool ok;
    const char* text;
  };
  // An unknown key such as z is ignored, and the string "5" is not converted to a number. An array
  // has no keys, so it fails like a request without a. A bytes call has its own message but also
  // stops at a, the first key.
  const Case cases[] = {
      {R"({"a":"x","n":5,"flag":true})", true, R"("x|-|5|-|y|-")"},
      {R"({"a":"x","b":null,"n":5,"m":null,"flag":false,"tags":null,"z":1})", true,
       R"("x|-|5|-|n|-")"},
      {R"({"a":"x","b":"y","n":-1,"m":7,"flag":true,"tags":["t"]})", true, R"("x|y|-1|7|y|1")"},
      {R"({"n":5,"flag":true})", false,
       "invalid args `a` for command `probe_cmd`: command probe_cmd missing required key a"},
      {R"({"a":"x","flag":true})", false,
       "invalid args `n` for command `probe_cmd`: command probe_cmd missing required key n"},
      {R"({"a":null,"n":5,"flag":true})", false,
       "invalid args `a` for command `probe_cmd`: invalid type: null, expected a string"},
      {R"({"a":"x","n":"5","flag":true})", false,
       "invalid args `n` for command `probe_cmd`: invalid type: string \"5\", expected i64"},
      {R"({"a":"x","b":1,"n":5,"flag":true})", false,
       "invalid args `b` for command `probe_cmd`: invalid type: integer `1`, expected a string"},
      {R"({"a":"x","n":5,"flag":true,"tags":["t",2]})", false,
       "invalid args `tags` for command `probe_cmd`: invalid type: integer `2`, expected a "
       "string"},
      {R"({"a":"x","a":"y","n":5,"flag":true})", false,
       "invalid args `a` for command `probe_cmd`: duplicate field `a`"},
      {R"({"a":"x","b":null,"b":"y","n":5,"flag":true})", false,
       "invalid args `b` for command `probe_cmd`: duplicate field `b`"},
      // The first failing key in table order wins.
      {R"({"a":1,"n":"bad"})", false,
       "invalid args `a` for command `probe_cmd`: invalid type: integer `1`, expected a string"},
      {R"([1,2])", false,
       "invalid args `a` for command `probe_cmd`: command probe_cmd missing required key a"},
      {nullptr, false,
       "invalid args `a` for command `probe_cmd`: command probe_cmd expected a value for key a "
       "but the IPC call used a bytes payload"},
  };
  AppHandle app;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args ? c.args : "(bytes)");
    // Lives outside the if block because the call holds only a pointer to it. It stays empty for a
    // bytes call, which then passes a null pointer.
    std::optional<Json> args;
    if (c.args) {
      auto parsed = parse_request_json(c.args);
      ASSERT_TRUE(parsed) << parsed.error();
      args = std::move(*parsed);
    }
    const Json* a = args ? &*args : nullptr;
    Reply flat = kFlat.run(Call{"probe_cmd", a, app});
    Reply by_key = kByKey.run(Call{"probe_cmd", a, app});
    EXPECT_EQ(flat.ok, c.ok);
    EXPECT_EQ(flat.text, c.text);
    // The flat reply has been checked against the table, so comparing the other reply with it
    // covers both ways of reading.
    EXPECT_EQ(by_key.ok, flat.ok);
    EXPECT_EQ(by_key.text, flat.text);
  }

  // Turns each argument into a short text, such as "b:text?" for an optional string, with
  // "+fields" when it carries nested fields.
  auto listed = [](const Binding& b) {
    std::vector<std::string> out;
    for (const ArgSpec& a : b.args()) {
      out.push_back(std::string(a.key) + ":" + std::string(a.kind) + (a.required ? "" : "?") +
                    (a.fields ? "+fields" : ""));
    }
    return out;
  };
  // The flat record is listed as six separate arguments without "+fields", so a reader of the list
  // cannot tell it from the version bound key by key.
  EXPECT_EQ(listed(kFlat), (std::vector<std::string>{"a:text", "b:text?", "n:int", "m:int?",
                                                     "flag:bool", "tags:texts?"}));
  EXPECT_EQ(listed(kFlat), listed(kByKey));
}

TEST(RequestJson, SameTreeAsTheLibraryParser) {
  // Covers what a hand-built tree could easily get wrong: empty containers, an empty key, an
  // escape and the largest unsigned 64-bit integer.
  const char* text =
      R"({"b":[1,-2,3.5,"x",null,true,{"z":{},"a":[]}],"a":{"k":18446744073709551615},)"
      R"("":"\u00e9"})";
  auto v = parse_request_json(text);
  ASSERT_TRUE(v) << v.error();
  EXPECT_EQ(*v, Json::parse(text));
  // A bare number is a complete text. The three below are not: one lacks its closing brace, one
  // has text after the end and one is empty.
  EXPECT_EQ(parse_request_json("7")->get<int>(), 7);
  EXPECT_FALSE(parse_request_json(R"({"a":1)"));
  EXPECT_FALSE(parse_request_json(R"({"a":1} x)"));
  EXPECT_FALSE(parse_request_json(""));
}

// Repetition is judged inside one object. In "a" the two x count although y stands between them,
// and the x pair inside y is a matter of its own. The mark sits on the repeated key alone: y and
// "a" merely contain one and stay unmarked.
TEST(RequestJson, RepeatedKeysAreMarked) {
  auto v = parse_request_json(R"({"a":{"x":1,"y":{"x":2,"x":[3]},"x":{"q":1}},"b":1,"b":2})");
  ASSERT_TRUE(v) << v.error();
  EXPECT_TRUE(is_repeated((*v)["b"]));
  EXPECT_TRUE(is_repeated((*v)["a"]["x"]));
  EXPECT_TRUE(is_repeated((*v)["a"]["y"]["x"]));
  EXPECT_FALSE(is_repeated((*v)["a"]["y"]));
  EXPECT_FALSE(is_repeated((*v)["a"]));
}

}  // namespace
}  // namespace kovrel::payloads
