// Records through the dispatcher's argument kinds, from request text.
#include <gtest/gtest.h>

#include "lib/bind.h"
#include "payloads/case_records.h"
#include "payloads/reception_records.h"
#include "payloads/request_json.h"

namespace kovrel::payloads {
namespace {

std::string create_ipr(const IprCreateInput& in) { return in.case_id + "/" + in.title; }
std::string list_requests(const std::optional<RequestListFilter>& f) {
  if (!f) return "unfiltered";
  return "statuses " + std::to_string(f->statuses ? f->statuses->size() : 0);
}
size_t insert_case(std::string id, const std::vector<AliasInput>& aliases) {
  return id.size() + aliases.size();
}

constexpr CommandFn kCreate = bind<create_ipr, arg::Record<"payload", IprCreateInput>>.run;
constexpr CommandFn kList = bind<list_requests, arg::OptRecord<"filter", RequestListFilter>>.run;
constexpr CommandFn kInsert =
    bind<insert_case, arg::Text<"caseId">, arg::Records<"aliases", AliasInput>>.run;

TEST(PayloadBinding, RecordKinds) {
  struct Case {
    CommandFn fn;
    const char* name;
    const char* args;
    bool ok;
    const char* text;
  };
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
    ASSERT_TRUE(args) << args.error();
    Reply r = c.fn(Call{c.name, &*args, app});
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.text, c.text);
  }
}

TEST(RequestJson, SameTreeAsTheLibraryParser) {
  const char* text =
      R"({"b":[1,-2,3.5,"x",null,true,{"z":{},"a":[]}],"a":{"k":18446744073709551615},)"
      R"("":"\u00e9"})";
  auto v = parse_request_json(text);
  ASSERT_TRUE(v) << v.error();
  EXPECT_EQ(*v, Json::parse(text));
  EXPECT_EQ(parse_request_json("7")->get<int>(), 7);
  EXPECT_FALSE(parse_request_json(R"({"a":1)"));
  EXPECT_FALSE(parse_request_json(R"({"a":1} x)"));
  EXPECT_FALSE(parse_request_json(""));
}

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
