// What the payload readers add to a call: the request text parsed as the
// dispatcher parses it and read through a binding row, against the JSON
// library's plain parse of the same text.
#include <benchmark/benchmark.h>

#include <string>

#include "lib/bind.h"
#include "payloads/case_records.h"
#include "payloads/journal_records.h"
#include "payloads/request_json.h"

namespace kovrel {
namespace {

using payloads::AliasInput;
using payloads::WorkEntryUpdateInput;

// A work entry whose 17 texts are 8 KiB each (with escapes), as a call.
std::string work_entry_request() {
  // The doubled backslashes put JSON escapes into the text itself, so a parser has to decode a
  // quote or a newline several times in every repeat.
  std::string text;
  for (int i = 0; i < 512; ++i) text += "Консультация \\\"кл.\\\"\\n";
  // One repeat is 36 bytes, so 512 give 18,432 and the cut keeps 227 whole repeats plus 20 bytes,
  // ending between two Cyrillic letters of two bytes each. Another length or phrase could split a
  // letter. A backslash left at the end would escape the closing quote added below, hence the
  // trim.
  text.resize(8192);
  while (text.back() == '\\') text.pop_back();
  const char* keys[] = {"work_date",       "activity_kind",       "effort_phase",   "title",
                        "notes",           "subject_label",       "case_id",        "plan_id",
                        "audience_note",   "audience_contingent", "time_start",     "time_end",
                        "referrer",        "visit_kind",          "anonymous_code", "event_form",
                        "diagnostic_kind", "co_executors_text"};
  // The number goes first so that each key after it can bring its own leading comma. This brace
  // stays open until the return, whose "}}" closes both the payload and the request.
  std::string body = "{\"minutes_actual\":45";
  for (const char* k : keys) body += std::string(",\"") + k + "\":\"" + text + "\"";
  return R"({"entryId":"e1","payload":)" + body + "}}";
}

// A new case with 1,000 participants, as a call.
std::string aliases_request() {
  std::string s = R"({"caseId":"c1","aliases":[)";
  for (int i = 0; i < 1000; ++i) {
    if (i) s += ",";
    // Ids count from alias-0 and role numbers from 1, so no two participants share an id or a role
    // and number pair.
    s += R"({"alias_id":"alias-)" + std::to_string(i) + R"(","role":"child","role_no":)" +
         std::to_string(i + 1) + R"(,"real_name":"Иванов Иван Иванович )" + std::to_string(i) +
         "\"}";
  }
  return s + "]}";
}

// Stands in for the real command: it only adds up sizes, so the timing is that of parsing and
// binding, while the result still depends on both arguments.
size_t update_work_entry(std::string id, WorkEntryUpdateInput in) {
  return id.size() + in.notes->size();
}
size_t insert_case(std::string id, std::vector<AliasInput> aliases) {
  return id.size() + aliases.size();
}

// Rows follow the order of the function's parameters, and their keys must be the ones written in
// the request text.
constexpr CommandFn kUpdate =
    bind<update_work_entry, arg::Text<"entryId">, arg::Record<"payload", WorkEntryUpdateInput>>.run;
constexpr CommandFn kInsert =
    bind<insert_case, arg::Text<"caseId">, arg::Records<"aliases", AliasInput>>.run;

void plain_parse(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    Json v = Json::parse(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void request_parse(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto v = payloads::parse_request_json(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The call holds a pointer into the parsed value, so each iteration keeps that value alive until
// the reply is done.
void dispatch_call(benchmark::State& state, const std::string& text, CommandFn fn) {
  AppHandle app;
  for (auto _ : state) {
    auto v = payloads::parse_request_json(text);
    Reply r = fn(Call{"bench_cmd", &*v, app});
    if (!r.ok) state.SkipWithError(r.text.c_str());
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Built once before main, so making the texts is never timed.
const std::string kWorkEntry = work_entry_request();
const std::string kAliases = aliases_request();

BENCHMARK_CAPTURE(plain_parse, work_entry, kWorkEntry)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(request_parse, work_entry, kWorkEntry)->Unit(benchmark::kMicrosecond);
// Set against request_parse on the same text, the extra time here is the binding and the call.
BENCHMARK_CAPTURE(dispatch_call, work_entry, kWorkEntry, kUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plain_parse, aliases_1000, kAliases)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(request_parse, aliases_1000, kAliases)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(dispatch_call, aliases_1000, kAliases, kInsert)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kovrel

BENCHMARK_MAIN();
