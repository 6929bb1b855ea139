// The command bridge with the page's grant and the four plugins, over a
// recording stand-in for the native dialogs.
#include "shell/bridge.h"

#include <gtest/gtest.h>

#include "core/dialog_paths.h"
#include "shell/plugins.h"

namespace kovrel::shell {
namespace {

// Native services that answer from queued choices and record what was asked.
struct FakeDesktop {
  // Each file dialog uses up the front answer. With the queue empty a dialog answers no paths,
  // which is how a cancelled dialog looks to the plugin.
  std::vector<std::vector<std::string>> choices;  // next file dialogs' answers
  bool answer = true;                             // next yes/no question
  std::vector<FileDialog> file_dialogs;
  std::vector<MessageDialog> messages;
  std::vector<std::string> opened;

  // The callbacks hold a pointer to this object, so it must stay in place and outlive the Desktop
  // it returns. Each one records the request and answers before it returns, which lets the tests
  // read replies without an event loop.
  Desktop desktop() {
    Desktop d;
    d.file_dialog = [this](const FileDialog& f,
                           std::function<void(std::vector<std::string>)> done) {
      file_dialogs.push_back(f);
      std::vector<std::string> chosen;
      if (!choices.empty()) {
        // The answer is copied out before the erase, which would otherwise destroy it.
        chosen = choices.front();
        choices.erase(choices.begin());
      }
      done(chosen);
    };
    d.message_dialog = [this](const MessageDialog& m, std::function<void(bool)> done) {
      messages.push_back(m);
      done(answer);
    };
    d.open_address = [this](const std::string& a) -> std::expected<void, std::string> {
      opened.push_back(a);
      return {};
    };
    return d;
  }
};

class BridgeTest : public ::testing::Test {
 protected:
  // Wires the real plugins, grant and dispatcher to the fake desktop, so the tests pass through
  // the same checks as a page call and only the native services are replaced.
  BridgeTest() {
    bridge.plugins = {shell_plugin(), dialog_plugin(), fs_plugin(), http_plugin()};
    bridge.grant = default_grant();
    bridge.handler = &dispatch;
    bridge.desktop = fake.desktop();
    // The remembered dialog paths live outside the fixture. They are cleared before and after each
    // test so that a path chosen in one test does not count as granted in another.
    forget_dialog_paths();
  }
  ~BridgeTest() override { forget_dialog_paths(); }

  // Sends one call and returns its reply. The callback writes to locals by reference, so the
  // answer has to arrive before handle_page_call returns. The default caller is window main at the
  // local origin, the one that the grant serves.
  Reply call(const std::string& name, Json args = Json::object(), Caller caller = {"main", true}) {
    std::optional<Reply> reply;
    int answers = 0;
    handle_page_call(bridge, PageCall{name, std::move(args), caller}, [&](Reply r) {
      ++answers;
      reply = std::move(r);
    });
    // Counting the answers catches a call that is dropped as well as one answered twice, which the
    // reply alone would hide because the later answer overwrites the earlier.
    EXPECT_EQ(answers, 1) << name;
    return reply.value_or(Reply::error("no answer"));
  }
  // Returns the error text, and fails the test if the call succeeded. The text is still returned
  // then, so the caller's comparison adds its own message.
  std::string err(const std::string& name, Json args = Json::object(), Caller c = {"main", true}) {
    Reply r = call(name, std::move(args), c);
    EXPECT_FALSE(r.ok) << name << " answered " << r.text;
    return r.text;
  }
  // Returns the reply as JSON text, so a string keeps its quotes and an empty result reads null.
  std::string ok(const std::string& name, Json args = Json::object()) {
    Reply r = call(name, std::move(args));
    EXPECT_TRUE(r.ok) << name << ": " << r.text;
    return r.text;
  }
  // True once a dialog or an address has got as far as the fake desktop. Tests of refusals use its
  // opposite.
  bool native_reached() const {
    return !fake.file_dialogs.empty() || !fake.messages.empty() || !fake.opened.empty();
  }

  // Declared before the bridge, whose desktop callbacks point into it, so that it is destroyed
  // after the bridge.
  FakeDesktop fake;
  Bridge bridge;
};

TEST(Grant, HoldsTheDefaultSetsForWindowMainAtTheLocalOriginOnly) {
  const Grant g = default_grant();
  // The exact number makes an added or removed permission fail here, so a wider grant cannot pass
  // unnoticed. The loop then holds every entry to one window and the local origin.
  EXPECT_EQ(g.allowed.size(), 108u);
  EXPECT_TRUE(g.denied.empty());
  EXPECT_FALSE(g.check_app_commands);
  for (const auto& [name, entries] : g.allowed) {
    ASSERT_EQ(entries.size(), 1u) << name;
    EXPECT_TRUE(entries[0].local) << name;
    EXPECT_EQ(entries[0].windows, std::vector<std::string>{"main"}) << name;
  }
  // The fs scope exists but allows no path, and http has no scope at all. Commands of both can
  // pass the grant and are still refused by the plugin for each path or address.
  ASSERT_TRUE(g.plugin_scopes.contains("fs"));
  EXPECT_TRUE(g.plugin_scopes.at("fs").allow.empty());
  EXPECT_FALSE(g.plugin_scopes.contains("http"));
}

TEST(Grant, DecidesByCommandWindowAndOrigin) {
  const Grant g = default_grant();
  struct Case {
    const char* name;
    Caller caller;
    bool allowed;
  };
  // A plugin command needs three things: its exact name in the grant, window main and the local
  // origin. "Save" fails on letter case alone. The application's own commands are not listed
  // because check_app_commands is off, so window other may call db_list_profiles, but a foreign
  // origin may not.
  for (const Case& c : {
           Case{"plugin:dialog|save", {"main", true}, true},
           Case{"plugin:dialog|open", {"main", true}, true},
           Case{"plugin:dialog|message", {"main", true}, true},
           Case{"plugin:shell|open", {"main", true}, true},
           Case{"plugin:fs|read_file", {"main", true}, true},
           Case{"plugin:http|fetch", {"main", true}, true},
           Case{"plugin:window|title", {"main", true}, true},
           Case{"plugin:dialog|save", {"other", true}, false},
           Case{"plugin:dialog|save", {"main", false}, false},
           Case{"plugin:dialog|Save", {"main", true}, false},
           Case{"plugin:dialog|ask", {"main", true}, false},
           Case{"plugin:fs|write_file", {"main", true}, false},
           Case{"plugin:fs|remove", {"main", true}, false},
           Case{"plugin:shell|execute", {"main", true}, false},
           Case{"plugin:window|close", {"main", true}, false},
           Case{"db_list_profiles", {"main", true}, true},
           Case{"db_list_profiles", {"other", true}, true},
           Case{"db_list_profiles", {"main", false}, false},
       }) {
    auto r = check_call(g, c.name, c.caller);
    EXPECT_EQ(r.has_value(), c.allowed)
        << c.name << " from " << c.caller.window << "/" << c.caller.local_origin;
    if (!r) {
      EXPECT_EQ(r.error(), "Command " + std::string(c.name) + " not allowed by ACL");
    }
  }
}

TEST_F(BridgeTest, OwnCommandsReachTheDispatcherFromTheLocalOriginOnly) {
  EXPECT_EQ(ok("app_version"), "\"0.0.1\"");
  // An unknown command from the local origin passes the grant and fails in the dispatcher, so its
  // text says "not found" where a refused one says "not allowed by ACL".
  EXPECT_EQ(err("no_such_command"), "Command no_such_command not found");
  EXPECT_EQ(err("App_Version"), "Command App_Version not found");
  EXPECT_EQ(err("app_version", Json::object(), {"main", false}),
            "Command app_version not allowed by ACL");
}

// The three calls fail on the window, the origin and the command name in turn. The check at the
// end shows that the refusal came before any plugin could act on the desktop.
TEST_F(BridgeTest, RefusedPluginCommandsNeverReachThePlugin) {
  EXPECT_EQ(err("plugin:dialog|save", Json::object(), {"other", true}),
            "Command plugin:dialog|save not allowed by ACL");
  EXPECT_EQ(err("plugin:shell|open", {{"path", "https://example.org/"}}, {"main", false}),
            "Command plugin:shell|open not allowed by ACL");
  EXPECT_EQ(err("plugin:fs|write_file", {{"path", "/tmp/x"}}),
            "Command plugin:fs|write_file not allowed by ACL");
  EXPECT_FALSE(native_reached());
}

TEST_F(BridgeTest, FileSystemAndHttpPluginsRefuseEveryPathAndAddress) {
  // These commands are in the grant, so the refusal comes from the plugin and its empty scope, and
  // the text names the path instead of the ACL.
  for (const char* cmd : {"read_file", "read_text_file", "exists", "read_dir", "mkdir"}) {
    EXPECT_EQ(err(std::string("plugin:fs|") + cmd, {{"path", "/etc/passwd"}}),
              "forbidden path: /etc/passwd");
  }
  EXPECT_EQ(err("plugin:http|fetch",
                {{"clientConfig", {{"method", "GET"}, {"url", "https://example.org/x"}}}}),
            "url not allowed on the configured scope: https://example.org/x");
  // The grant allows this command, but no window plugin is registered in the bridge, so the call
  // ends with an error different from that of a refused command.
  EXPECT_EQ(err("plugin:window|title"),
            "Command plugin:window|title is not supported by this application");
}

TEST_F(BridgeTest, OpenDialogAnswersThePathAndRemembersItForOpening) {
  fake.choices = {{"/home/u/backup.vault.enc"}};
  Json options = {
      {"multiple", false},
      {"filters", {{{"name", "Registry vault"}, {"extensions", {"vault.enc", "enc"}}}}}};
  // The answer is one JSON string, not a list, because multiple is false.
  EXPECT_EQ(ok("plugin:dialog|open", {{"options", options}}), "\"/home/u/backup.vault.enc\"");
  ASSERT_EQ(fake.file_dialogs.size(), 1u);
  const FileDialog& d = fake.file_dialogs[0];
  EXPECT_FALSE(d.save);
  ASSERT_EQ(d.filters.size(), 1u);
  EXPECT_EQ(d.filters[0].name, "Registry vault");
  EXPECT_EQ(d.filters[0].extensions, (std::vector<std::string>{"vault.enc", "enc"}));
  // The path is remembered for the use of the dialog that returned it. A file picked for reading
  // is not thereby cleared for writing, and the save test below checks the reverse.
  EXPECT_TRUE(granted_dialog_path("/home/u/backup.vault.enc", DialogUse::open));
  EXPECT_FALSE(granted_dialog_path("/home/u/backup.vault.enc", DialogUse::save));
}

TEST_F(BridgeTest, SaveDialogRemembersForSavingAndCancelAnswersNull) {
  // The second, empty answer stands for the cancelled dialog at the end of the test.
  fake.choices = {{"/home/u/plan.docx"}, {}};
  Json options = {{"defaultPath", "plan.docx"},
                  {"filters", {{{"name", "Word document"}, {"extensions", {"docx"}}}}}};
  EXPECT_EQ(ok("plugin:dialog|save", {{"options", options}}), "\"/home/u/plan.docx\"");
  EXPECT_EQ(fake.file_dialogs[0].default_path, "plan.docx");
  EXPECT_TRUE(fake.file_dialogs[0].save);
  EXPECT_TRUE(granted_dialog_path("/home/u/plan.docx", DialogUse::save));
  EXPECT_FALSE(granted_dialog_path("/home/u/plan.docx", DialogUse::open));

  EXPECT_EQ(ok("plugin:dialog|save", {{"options", Json::object()}}), "null");
}

TEST_F(BridgeTest, MultipleOpenAnswersAListAndRemembersEveryPath) {
  fake.choices = {{"/a/1.enc", "/a/2.enc"}};
  // With multiple set the answer is a JSON list, and each path in it is granted separately.
  EXPECT_EQ(ok("plugin:dialog|open", {{"options", {{"multiple", true}}}}),
            R"(["/a/1.enc","/a/2.enc"])");
  EXPECT_TRUE(granted_dialog_path("/a/1.enc", DialogUse::open));
  EXPECT_TRUE(granted_dialog_path("/a/2.enc", DialogUse::open));
}

TEST_F(BridgeTest, InvalidDialogOptionsAreRefusedBeforeAnyDialog) {
  const std::string filters =
      "invalid dialog options: filters must be a list of {name, extensions}";
  // The cases cover options of the wrong kind, filters that are no list, an extension that is a
  // number, a filter without a name, and a number where a boolean or a string belongs. The three
  // filter faults share one text.
  const std::vector<std::pair<Json, std::string>> cases = {
      {Json("x"), "dialog options must be an object"},
      {Json{{"filters", "docx"}}, filters},
      {Json{{"filters", {{{"name", "W"}, {"extensions", {1}}}}}}, filters},
      {Json{{"filters", {{{"extensions", {"docx"}}}}}}, filters},
      {Json{{"multiple", 1}}, "invalid dialog options: multiple must be true or false"},
      {Json{{"title", 5}}, "invalid dialog options: title must be a string"},
  };
  for (const auto& [options, text] : cases) {
    EXPECT_EQ(err("plugin:dialog|open", {{"options", options}}), text) << options;
  }
  // Checked after the loop, so one dialog opened by any of the cases is enough to fail.
  EXPECT_TRUE(fake.file_dialogs.empty());
}

TEST_F(BridgeTest, MessageDialogsShowTheTextAndAnswerTheQuestion) {
  // Without buttons the dialog has a single OK button, and without a kind the call is still valid.
  // The fake answers true by default.
  EXPECT_EQ(ok("plugin:dialog|message", {{"message", "Сохранено"}}), "true");
  fake.answer = false;
  EXPECT_EQ(ok("plugin:dialog|message",
               {{"message", "Удалить профиль?"}, {"kind", "warning"}, {"buttons", "YesNo"}}),
            "false");
  ASSERT_EQ(fake.messages.size(), 2u);
  EXPECT_EQ(fake.messages[0].message, "Сохранено");
  EXPECT_EQ(fake.messages[0].buttons, MessageButtons::ok);
  EXPECT_EQ(fake.messages[1].buttons, MessageButtons::yes_no);
  EXPECT_EQ(fake.messages[1].kind, "warning");
  // A message that is not a string is refused by name of the argument, not converted to text.
  EXPECT_EQ(err("plugin:dialog|message", {{"message", 5}}),
            "invalid args `message` for command `plugin:dialog|message`: expected a string");
}

TEST(ShellOpen, AllowsOnlyWebMailAndPhoneAddresses) {
  struct Case {
    const char* address;
    bool allowed;
  };
  for (const Case& c : {
           Case{"https://example.org/page?q=1", true},
           Case{"http://example.org", true},
           Case{"HTTPS://EXAMPLE.ORG", true},
           Case{"mailto:support@example.org", true},
           Case{"tel:+79990000000", true},
           Case{"https://", false},
           Case{"file:///etc/passwd", false},
           Case{"/usr/bin/xterm", false},
           Case{"xterm", false},
           Case{"javascript:alert(1)", false},
           Case{"kovrel://localhost/index.html", false},
           Case{"smb://server/share", false},
           Case{"https://example.org/a b", false},
           Case{"https://example.org/\n--flag", false},
           Case{"", false},
       }) {
    EXPECT_EQ(may_open_address(c.address), c.allowed) << c.address;
  }
}

TEST_F(BridgeTest, ShellOpenHandsOnlyAllowedAddressesToTheSystem) {
  EXPECT_EQ(ok("plugin:shell|open", {{"path", "https://example.org/"}}), "null");
  EXPECT_EQ(err("plugin:shell|open", {{"path", "/usr/bin/xterm"}}),
            "only http, https, mailto and tel addresses may be opened");
  // Naming a program is refused even though the address itself is allowed.
  EXPECT_EQ(err("plugin:shell|open", {{"path", "https://example.org/"}, {"with", "firefox"}}),
            "opening an address with a program is not allowed");
  // Of the three calls only the first may have reached the desktop.
  EXPECT_EQ(fake.opened, std::vector<std::string>{"https://example.org/"});
}

TEST_F(BridgeTest, BytePayloadsAreNoArgumentsForPlugins) {
  std::optional<Reply> reply;
  // The missing arguments stand for a byte payload. The bridge is called directly because call()
  // passes a Json value each time. Command, window and origin are all granted, so the refusal can
  // only concern the form of the arguments.
  handle_page_call(bridge, PageCall{"plugin:dialog|open", std::nullopt, {"main", true}},
                   [&](Reply r) { reply = std::move(r); });
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->text, "command plugin:dialog|open expects JSON arguments");
  EXPECT_FALSE(native_reached());
}

}  // namespace
}  // namespace kovrel::shell
