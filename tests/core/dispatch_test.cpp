/*
 * Runs commands through the layer that turns JSON arguments into typed C++ parameters and the
 * result back into JSON text. A small echo function bound with each argument kind shows what is
 * accepted and how errors read, without a database. The remaining tests go to the real command
 * table: its names and argument keys must be distinct, lookup must match the exact name, and two
 * application commands must give fixed answers.
 */
#include "lib/dispatch.h"

#include <gtest/gtest.h>

#include <set>

#include "lib/bind.h"

namespace kovrel {
namespace {

// Holds one member for each argument kind, so a single call shows how all of them arrive. An empty
// optional stands for an argument that was left out or sent as null.
struct Echo {
  std::string a;
  std::optional<std::string> b;
  int64_t n;
  std::optional<int64_t> m;
  bool flag;
  std::optional<std::vector<std::string>> tags;
};
// Found by the JSON library through the type's namespace. `OJson` keeps keys in the order written,
// which lets the tests compare whole reply texts.
void to_json(OJson& j, const Echo& e) {
  j = OJson{{"a", e.a}, {"b", e.b}, {"n", e.n}, {"m", e.m}, {"flag", e.flag}, {"tags", e.tags}};
}
// The parameters must stand in the same order as the descriptors in the binding below, since these
// are matched by position.
Echo echo(std::string a, std::optional<std::string> b, int64_t n, std::optional<int64_t> m,
          bool flag, std::optional<std::vector<std::string>> tags) {
  return {a, b, n, m, flag, tags};
}

// The order matters for errors too: arguments are read from first to last and the first bad one is
// reported.
constexpr Binding kEcho = bind<echo, arg::Text<"a">, arg::OptText<"b">, arg::Int<"n">,
                               arg::OptInt<"m">, arg::Bool<"flag">, arg::OptTexts<"tags">>;

// `args` lives on this stack frame and the call holds only a pointer to it, so the command has to
// run before the function returns.
Reply call_echo(const char* args_text) {
  AppHandle app;
  Json args = Json::parse(args_text);
  return kEcho.run(Call{"echo_cmd", &args, app});
}

TEST(DispatchBinding, ArgumentKindsAndErrors) {
  struct Case {
    const char* args;
    bool ok;
    const char* text;
  };
  // An integer must be written as one: 5.0 and 1e2 are refused although their values are whole.
  // The range is that of a signed 64-bit number, so -9223372036854775808 passes while
  // 9223372036854775808, one above the maximum, fails. Unknown keys such as "extra" are ignored,
  // and a null is refused for a required argument but accepted for an optional one.
  const Case cases[] = {
      {R"({"a":"x","n":5,"flag":true})", true,
       R"({"a":"x","b":null,"n":5,"m":null,"flag":true,"tags":null})"},
      {R"({"a":"","b":null,"n":-5,"m":null,"flag":false,"tags":[],"extra":[1]})", true,
       R"({"a":"","b":null,"n":-5,"m":null,"flag":false,"tags":[]})"},
      {R"({"n":5,"flag":true})", false,
       "invalid args `a` for command `echo_cmd`: command echo_cmd missing required key a"},
      {R"({"a":null,"n":5,"flag":true})", false,
       "invalid args `a` for command `echo_cmd`: invalid type: null, expected a string"},
      {R"({"a":"x","n":5.0,"flag":true})", false,
       "invalid args `n` for command `echo_cmd`: invalid type: floating point `5.0`, expected i64"},
      {R"({"a":"x","n":1e2,"flag":true})", false,
       "invalid args `n` for command `echo_cmd`: invalid type: floating point `100.0`, expected "
       "i64"},
      {R"({"a":"x","n":"5","flag":true})", false,
       "invalid args `n` for command `echo_cmd`: invalid type: string \"5\", expected i64"},
      {R"({"a":"x","n":9223372036854775808,"flag":true})", false,
       "invalid args `n` for command `echo_cmd`: invalid value: integer `9223372036854775808`, "
       "expected i64"},
      {R"({"a":"x","n":-9223372036854775808,"flag":true})", true,
       R"({"a":"x","b":null,"n":-9223372036854775808,"m":null,"flag":true,"tags":null})"},
      // The first failing argument in declaration order wins.
      {R"({"a":1,"n":"bad","flag":true})", false,
       "invalid args `a` for command `echo_cmd`: invalid type: integer `1`, expected a string"},
      {R"({"a":"x","n":1,"flag":true,"tags":["a",2]})", false,
       "invalid args `tags` for command `echo_cmd`: invalid type: integer `2`, expected a string"},
      {R"({"a":"x","n":1,"flag":1})", false,
       "invalid args `flag` for command `echo_cmd`: invalid type: integer `1`, expected a boolean"},
      // Not an object: every key counts as absent.
      {R"([1,2,3])", false,
       "invalid args `a` for command `echo_cmd`: command echo_cmd missing required key a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Reply r = call_echo(c.args);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.text, c.text);
  }
}

TEST(DispatchBinding, ListsItsArgumentsForTheContract) {
  std::vector<std::string> listed;
  // The list comes from the binding itself, without a call being made; "?" marks the arguments
  // that may be left out.
  for (const ArgSpec& a : kEcho.args()) {
    listed.push_back(std::string(a.key) + ":" + std::string(a.kind) + (a.required ? "" : "?"));
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"a:text", "b:text?", "n:int", "m:int?", "flag:bool",
                                              "tags:texts?"}));

  // Every row of the dispatcher is listed once, with distinct argument keys.
  std::set<std::string_view> names;
  for (const CommandRow* row : all_commands()) {
    // `insert` returns false in `second` when the name is already in the set, so a duplicate fails
    // at its second row and is named in the message.
    EXPECT_TRUE(names.insert(row->name).second) << row->name;
    std::set<std::string_view> keys;
    for (const ArgSpec& a : row->binding.args()) {
      EXPECT_TRUE(keys.insert(a.key).second) << row->name << " " << a.key;
    }
  }
  // Also guards the loop above, which would pass without checking anything if the table were
  // empty.
  EXPECT_TRUE(names.contains("db_insert_case"));
}

TEST(DispatchBinding, RawBytesPayload) {
  AppHandle app;
  // A null argument pointer stands for a call that carried raw bytes. The first required key then
  // fails with its own wording, different from that for a missing key.
  Reply r = kEcho.run(Call{"echo_cmd", nullptr, app});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text,
            "invalid args `a` for command `echo_cmd`: command echo_cmd expected a value for key a "
            "but the IPC call used a bytes payload");
}

TEST(Dispatch, NameMatchingIsExact) {
  AppHandle app;
  Json args = Json::object();
  // Differences in case, a space at either end, a shortened name and an empty one all have to
  // miss. A miss is an empty optional, not a failed reply; the text for it comes from `not_found`.
  for (const char* name : {"APP_VERSION", "app_version ", " app_version", "app_versio", ""}) {
    EXPECT_FALSE(dispatch(Call{name, &args, app}).has_value()) << name;
  }
  EXPECT_EQ(not_found("x"), "Command x not found");
}

TEST(Dispatch, AppCommandsAreFixed) {
  AppHandle app;
  Json args = Json::object();
  auto v = dispatch(Call{"app_version", &args, app});
  ASSERT_TRUE(v && v->ok);
  EXPECT_EQ(v->text, "\"0.0.1\"");
  // A null pointer is no error here, as a command without arguments has no key to look up.
  auto m = dispatch(Call{"app_meta", nullptr, app});  // no arguments to read
  ASSERT_TRUE(m && m->ok);
  EXPECT_EQ(m->text,
            "{\"name\":\"kovrel-terminal\",\"version\":\"0.0.1\",\"crate_built\":\"Kovrel "
            "Terminal \xE2\x80\x94 desktop app for school specialists.\"}");
}

}  // namespace
}  // namespace kovrel
