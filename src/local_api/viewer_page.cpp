/*
 * Holds the viewer page as one constant string and builds the headers that go with it. In the
 * browser, a submitted login form stores the credentials, raises the session counter and fetches
 * the leads; a success shows the table and starts a refresh each 30 seconds, while a 401 drops the
 * credentials and brings the form back. On the server, the style and script are cut out of that
 * same string and hashed into the content security policy, so an edit to either one changes its
 * hash without a second place to update.
 */
#include "local_api/viewer_page.h"

#include "core/csp_hash.h"

namespace kovrel {
namespace {

// Credentials live only in the page's memory. One refresh timer at most:
// it is cleared on 401 and before a new one starts. An error answer shows
// the failure line, never the empty-list note.
constexpr std::string_view kPage = R"html(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Заявки с сайта</title>
<style>
  body { font-family: system-ui, -apple-system, "Segoe UI", Roboto, Arial, sans-serif; color: #0f172a; background: #f8fafc; margin: 0; padding: 16px; }
  h1 { font-size: 1.2rem; }
  .hint, .note { color: #64748b; font-size: 0.9rem; }
  .error { color: #b91c1c; }
  [hidden] { display: none !important; }
  table { background: #fff; width: 100%; border-collapse: separate; border-spacing: 0; border-radius: 12px; overflow: hidden; }
  th { background: #f1f5f9; font-weight: 600; text-align: left; }
  th, td { padding: 10px 12px; border-bottom: 1px solid #e2e8f0; }
  #login { background: #fff; max-width: 360px; margin: 48px auto 0; padding: 24px; border: 1px solid #e2e8f0; border-radius: 12px; }
  #login label { display: block; margin-top: 12px; }
  #login input, #login button { display: block; width: 100%; box-sizing: border-box; margin-top: 4px; padding: 8px; font: inherit; }
  #login button { margin-top: 16px; background: #2563eb; color: #fff; font-weight: bold; border: 0; border-radius: 8px; cursor: pointer; }
</style>
</head>
<body>
<section id="login">
  <h1>Вход</h1>
  <p class="hint">Логин и пароль выдаёт директор на вкладке «Сайт» терминала.</p>
  <form id="login-form">
    <label>Логин<input name="user" required autocomplete="username"></label>
    <label>Пароль<input name="pass" type="password" required autocomplete="current-password"></label>
    <button type="submit">Войти</button>
  </form>
  <p id="login-error" class="error" hidden></p>
</section>
<section id="list" hidden>
  <h1>Заявки с сайта</h1>
  <p class="hint">Персональные данные хранятся только на компьютере с терминалом.</p>
  <table>
    <thead><tr><th>Дата</th><th>Имя</th><th>Контакт</th><th>Статус</th><th>Источник</th></tr></thead>
    <tbody id="rows"></tbody>
  </table>
  <p id="empty" class="note" hidden>Заявок пока нет.</p>
  <p id="list-error" class="error" hidden>Не удалось загрузить заявки</p>
</section>
<script>
(function () {
  "use strict";
  var WRONG = "Неверный логин или пароль";
  var FAILED = "Не удалось загрузить заявки";
  var REFRESH_MS = 30000;
  var creds = null;
  var timer = null;
  var session = 0;  // answers of an earlier login are ignored
  var el = function (id) { return document.getElementById(id); };

  function authValue() {
    return creds ? "Basic " + btoa(creds.user + ":" + creds.pass) : "";
  }
  function request() {
    return fetch("/api/inbox/leads", { headers: { Authorization: authValue() }, cache: "no-store" });
  }
  function stopTimer() {
    if (timer !== null) { clearInterval(timer); timer = null; }
  }
  function showLogin(message) {
    creds = null;
    stopTimer();
    el("list").hidden = true;
    el("login").hidden = false;
    el("login-error").textContent = message;
    el("login-error").hidden = false;
  }
  function render(leads) {
    var rows = el("rows");
    rows.textContent = "";
    el("empty").hidden = leads.length > 0;
    leads.forEach(function (lead) {
      var tr = document.createElement("tr");
      [lead.created_at, lead.name, lead.contact, lead.status, lead.source].forEach(function (v) {
        var td = document.createElement("td");
        td.textContent = v === null || v === undefined ? "" : String(v);
        tr.appendChild(td);
      });
      rows.appendChild(tr);
    });
  }
  function leadsOf(data) {
    return data && Array.isArray(data.leads) ? data.leads : [];
  }
  // Answers the JSON of a 2xx answer; throws "auth" on 401, "failed" otherwise.
  function fetchLeads() {
    var res;
    try { res = request(); } catch (e) { return Promise.reject("auth"); }
    return res.then(function (r) {
      if (r.status === 401) throw "auth";
      if (!r.ok) throw "failed";
      return r.json().catch(function () { throw "failed"; });
    }, function () { throw "failed"; });
  }
  function load() {
    var mine = session;
    el("list-error").hidden = true;
    return fetchLeads().then(function (data) {
      if (mine === session) render(leadsOf(data));
    }, function (why) {
      if (mine !== session) return;
      if (why === "auth") showLogin(WRONG);
      else el("list-error").hidden = false;
    });
  }
  el("login-form").addEventListener("submit", function (event) {
    event.preventDefault();
    var form = new FormData(event.target);
    creds = { user: String(form.get("user") || ""), pass: String(form.get("pass") || "") };
    var mine = ++session;
    el("login-error").hidden = true;
    fetchLeads().then(function (data) {
      if (mine !== session) return;
      el("login").hidden = true;
      el("list").hidden = false;
      render(leadsOf(data));
      stopTimer();
      timer = setInterval(load, REFRESH_MS);
    }, function (why) {
      if (mine === session) showLogin(why === "auth" ? WRONG : FAILED);
    });
  });
})();
</script>
</body>
</html>
)html";

// The text between the first `open` and the `close` after it.
std::string_view element_text(std::string_view html, std::string_view open,
                              std::string_view close) {
  // The search is for literal text, so `open` must match the tag just as the page spells it: a
  // `<script>` tag that gained an attribute would not be found, and the result would be empty.
  size_t start = html.find(open);
  if (start == std::string_view::npos) return {};
  // Steps past the tag, because the browser hashes only what stands between the tags, line breaks
  // included. `<style>` has 7 characters, so a tag found at 100 gives text from 107.
  start += open.size();
  // Starting at `start` skips a `close` that stands earlier in the text.
  size_t end = html.find(close, start);
  // `substr` takes a length, hence the subtraction: start 107 and end 150 give 43 characters. The
  // view points into the caller's text and is valid only as long as that is.
  return end == std::string_view::npos ? std::string_view{} : html.substr(start, end - start);
}

}  // namespace

// The view refers to a constant that lives as long as the process, so a caller may keep it without
// a copy.
std::string_view inbox_viewer_html() { return kPage; }

const std::vector<std::pair<std::string, std::string>>& viewer_security_headers() {
  // Built on the first call and shared by later ones; the language makes other threads wait while
  // the first one builds it, so no lock is needed here.
  static const std::vector<std::pair<std::string, std::string>> kHeaders = [] {
    // Starts from nothing allowed and opens just what the page uses: its two inline elements and
    // fetches to its own origin. A second inline script, a style attribute or an onclick attribute
    // would be blocked by the browser, as no hash here covers it. `form-action 'none'` does not
    // stop the login, since the submit handler calls preventDefault and fetches instead. The last
    // three directives are spelled out because `default-src` does not cover them.
    const std::string policy =
        "default-src 'none'; script-src " +
        csp_sha256(element_text(kPage, "<script>", "</script>")) + "; style-src " +
        csp_sha256(element_text(kPage, "<style>", "</style>")) +
        "; connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
    // X-Frame-Options repeats the policy's ban on framing for browsers that do not know
    // `frame-ancestors`.
    return std::vector<std::pair<std::string, std::string>>{
        {"Content-Security-Policy", policy},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"X-Frame-Options", "DENY"},
    };
  }();
  return kHeaders;
}

}  // namespace kovrel
