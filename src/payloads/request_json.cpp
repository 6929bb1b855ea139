/*
 * Builds a Json tree from SAX parser events, so that a key repeated within one object can be seen
 * before its earlier value is lost. Each value event goes through put to place, which stores the
 * value as the root, as a new array element or under the latest key. Start and end events push and
 * pop the open container, and end_object writes the repeated markers. A parse error is kept as
 * text and returned in place of the tree.
 */
#include "payloads/request_json.h"

#include <utility>
#include <vector>

#include "core/scalars.h"

namespace kovrel::payloads {
namespace {

// A DOM-building SAX handler: the stack holds the open arrays and objects.
class RequestBuilder {
 public:
  explicit RequestBuilder(Json& root) : root_(root) {}

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(Json::number_integer_t v) { return put(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return put(v); }
  bool number_float(Json::number_float_t v, const std::string&) { return put(v); }
  // Texts and keys are copied, not moved: the lexer reuses its buffer.
  bool string(std::string& v) { return put(std::as_const(v)); }
  bool binary(Json::binary_t& v) { return put(std::move(v)); }

  bool start_object(size_t) {
    open_.push_back(place(Json::value_t::object));
    return true;
  }
  // Creates the member at once and points member_ at it for the value event that follows. A key
  // already present only gets recorded here, because a marker written now would be overwritten by
  // that value.
  bool key(std::string& k) {
    auto& obj = *open_.back()->get_ptr<Json::object_t*>();
    auto [it, inserted] = obj.try_emplace(std::as_const(k));
    member_ = &it->second;
    if (!inserted) repeated_.push_back({open_.size(), member_});
    return true;
  }
  // Runs while the object still counts in open_.size(), so only its own repeats match. In
  // {"a":1,"a":{"b":2}} the second "a" is recorded at depth 1; the inner object closes at depth 2
  // and leaves it, the outer one writes the marker.
  bool end_object() {
    // Members met more than once: the marker replaces whatever came last.
    while (!repeated_.empty() && repeated_.back().depth == open_.size()) {
      *repeated_.back().member = repeated_marker();
      repeated_.pop_back();
    }
    open_.pop_back();
    return true;
  }
  bool start_array(size_t) {
    open_.push_back(place(Json::value_t::array));
    return true;
  }
  bool end_array() {
    open_.pop_back();
    return true;
  }
  // Returning false stops the parse; the message stays behind for parse_request_json.
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception& e) {
    error_ = e.what();
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  struct Repeated {
    size_t depth;
    Json* member;
  };

  template <class V>
  bool put(V&& v) {
    place(std::forward<V>(v));
    return true;
  }
  template <class V>
  Json* place(V&& v) {
    if (open_.empty()) {
      root_ = Json(std::forward<V>(v));
      return &root_;
    }
    // get_ptr yields null when the open container is not an array, which leaves an object and its
    // pending member.
    if (auto* arr = open_.back()->get_ptr<Json::array_t*>()) {
      arr->emplace_back(std::forward<V>(v));
      return &arr->back();
    }
    *member_ = Json(std::forward<V>(v));
    return member_;
  }

  Json& root_;
  // These pointers stay valid because a container gains no new element while one of its children
  // is open.
  std::vector<Json*> open_;
  Json* member_ = nullptr;
  std::vector<Repeated> repeated_;
  std::string error_;
};

}  // namespace

std::expected<Json, std::string> parse_request_json(const std::string& text) {
  Json root;
  RequestBuilder builder(root);
  if (!Json::sax_parse(text, &builder)) return std::unexpected(builder.error());
  return root;
}

}  // namespace kovrel::payloads
