/*
 * Decides from the Host header whether a request for the viewer page or the lead list may go on.
 * misdirected lets other requests through, then demands exactly one Host that is_direct_host
 * accepts. That check works on the text alone and looks up no name: it splits off the port and
 * tests what is left.
 */
#include "local_api/inbox_host.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <string>

#include "core/text_rules.h"

namespace kovrel {
namespace {

bool is_port(std::string_view p) {
  return !p.empty() && p.size() <= 5 &&
         std::all_of(p.begin(), p.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

bool is_literal(int family, std::string_view text) {
  unsigned char buf[sizeof(in6_addr)];
  return ::inet_pton(family, std::string(text).c_str(), buf) == 1;
}

// Folds only A to Z, so the result does not depend on the locale.
bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; };
           return lower(x) == lower(y);
         });
}

}  // namespace

bool is_direct_host(std::string_view host) {
  std::string_view name = host;
  std::string_view rest;
  if (host.starts_with('[')) {
    size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    if (!is_literal(AF_INET6, host.substr(1, close - 1))) return false;
    rest = host.substr(close + 1);
  } else {
    size_t colon = host.find(':');
    name = host.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : host.substr(colon);
    if (!is_literal(AF_INET, name) && !same_letters(name, "localhost")) return false;
  }
  return rest.empty() || (rest.front() == ':' && is_port(rest.substr(1)));
}

std::optional<InboxAnswer> misdirected(std::string_view method, std::string_view target,
                                       std::optional<std::string_view> host, size_t host_count) {
  // OPTIONS is guarded for the lead list but not for the viewer page.
  const bool guarded =
      is_lead_list_request(method, target) || (method == "GET" && is_viewer_page_target(target));
  if (!guarded) return std::nullopt;
  if (host_count == 1 && host && is_direct_host(trim_ws(*host))) return std::nullopt;
  InboxAnswer a = error_answer(kMisdirectedStatus, kMisdirected);
  a.cors = true;
  return a;
}

}  // namespace kovrel
