// Runs a bundle of the page's guard in JavaScriptCore, the window's engine,
// without a window (bench/page/guard_heap.mjs builds the bundle and drives
// it): the bundle reads what it needs through readText(path), is told the
// mode by globalThis.MODE, and sets globalThis.RESULT.phase to "ready" once
// its work is done; setTimeout's callbacks are run after that, one turn at
// a time, until none is left. Prints one JSON line: the engine's live heap
// (its objects and the memory they hold outside it) and the resident set,
// each after full collections (the resident set also just before them,
// what the engine had left on its own), when the script has loaded, when it
// is ready and when its timers are done, and the milliseconds from
// RESULT.go() to ready.
//
//   guard_heap_jsc BUNDLE MODE
#include <JavaScriptCore/JavaScript.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

// Of the engine's own API, not in its public headers.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef);
extern "C" JSObjectRef JSGetMemoryUsageStatistics(JSContextRef);

namespace {

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

double resident_mib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

std::string utf8(JSContextRef ctx, JSValueRef value) {
  JSStringRef s = JSValueToStringCopy(ctx, value, nullptr);
  std::string out(JSStringGetMaximumUTF8CStringSize(s), '\0');
  out.resize(JSStringGetUTF8CString(s, out.data(), out.size()) - 1);
  JSStringRelease(s);
  return out;
}

JSValueRef read_text(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc,
                     const JSValueRef argv[], JSValueRef*) {
  if (argc < 1) return JSValueMakeUndefined(ctx);
  const std::string text = file_text(utf8(ctx, argv[0]));
  JSStringRef s = JSStringCreateWithUTF8CString(text.c_str());
  JSValueRef value = JSValueMakeString(ctx, s);
  JSStringRelease(s);
  return value;
}

JSValueRef print(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                 JSValueRef*) {
  for (size_t i = 0; i < argc; ++i) std::cerr << (i ? " " : "") << utf8(ctx, argv[i]);
  std::cerr << "\n";
  return JSValueMakeUndefined(ctx);
}

void define(JSContextRef ctx, const char* name, JSObjectCallAsFunctionCallback call) {
  JSStringRef n = JSStringCreateWithUTF8CString(name);
  JSObjectSetProperty(ctx, JSContextGetGlobalObject(ctx), n,
                      JSObjectMakeFunctionWithCallback(ctx, n, call), 0, nullptr);
  JSStringRelease(n);
}

JSValueRef run(JSContextRef ctx, const std::string& source) {
  JSStringRef s = JSStringCreateWithUTF8CString(source.c_str());
  JSValueRef exception = nullptr;
  JSValueRef value = JSEvaluateScript(ctx, s, nullptr, nullptr, 1, &exception);
  JSStringRelease(s);
  if (exception) {
    std::cerr << "guard_heap_jsc: " << utf8(ctx, exception) << "\n";
    std::exit(1);
  }
  return value;
}

// The live heap after two full collections, MB, and the resident set, MiB.
std::string measure(JSContextRef ctx) {
  const double before_gc = resident_mib();
  JSSynchronousGarbageCollectForDebugging(ctx);
  JSSynchronousGarbageCollectForDebugging(ctx);
  JSObjectRef stats = JSGetMemoryUsageStatistics(ctx);
  auto number = [&](const char* name) {
    JSStringRef n = JSStringCreateWithUTF8CString(name);
    const double v = JSValueToNumber(ctx, JSObjectGetProperty(ctx, stats, n, nullptr), nullptr);
    JSStringRelease(n);
    return v;
  };
  // The resident set at once, and two seconds later: the engine's allocator
  // gives back pages it freed in its own time, as it does in the window.
  const double rss = resident_mib();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  char out[160];
  std::snprintf(out, sizeof out,
                "{\"heapMB\":%.2f,\"rssMiB\":%.1f,\"rssSettledMiB\":%.1f,\"rssBeforeGcMiB\":%.1f}",
                (number("heapSize") + number("extraMemorySize")) / 1e6, rss, resident_mib(),
                before_gc);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: guard_heap_jsc BUNDLE MODE\n";
    return 2;
  }
  JSGlobalContextRef ctx = JSGlobalContextCreate(nullptr);
  define(ctx, "readText", read_text);
  define(ctx, "print", print);
  run(ctx, "globalThis.MODE = " + std::string("'") + argv[2] + "';" +
               "globalThis.RESULT = { phase: 'start' };"
               "globalThis.performance = { mark() {}, now: () => Date.now() };"
               "globalThis.__timers = [];"
               "globalThis.setTimeout = (f) => { __timers.push(f); return __timers.length; };"
               "globalThis.clearTimeout = () => {};"
               "globalThis.__turn = () => { const t = __timers; __timers = [];"
               "  for (const f of t) f(); return __timers.length; };");
  run(ctx, file_text(argv[1]));
  // Promise jobs run when each evaluation returns; timers only when asked.
  const std::string loaded = measure(ctx);
  const auto start = std::chrono::steady_clock::now();
  run(ctx, "RESULT.go && RESULT.go();");
  for (int i = 0; i < 100000; ++i) {
    if (JSValueToBoolean(ctx, run(ctx, "RESULT.phase === 'ready' || !!RESULT.error"))) break;
    run(ctx, "__turn()");
  }
  const double ready_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const std::string error = utf8(ctx, run(ctx, "String(RESULT.error ?? '')"));
  if (!error.empty()) {
    std::cerr << "guard_heap_jsc: " << error << "\n";
    return 1;
  }
  const std::string ready = measure(ctx);
  while (JSValueToNumber(ctx, run(ctx, "__turn()"), nullptr) > 0) {
  }
  const std::string filed = measure(ctx);
  std::printf("{\"loaded\":%s,\"ready\":%s,\"filed\":%s,\"readyMs\":%.1f}\n", loaded.c_str(),
              ready.c_str(), filed.c_str(), ready_ms);
  JSGlobalContextRelease(ctx);
  return 0;
}
