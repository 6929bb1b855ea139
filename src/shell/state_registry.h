// The shell's state registry: at most one value of each type, looked up by
// type, held for the life of the process. Not thread-safe: filled on the
// starting thread before the application runs, read-only afterwards.
#pragma once

#include <expected>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace kovrel::shell {

struct StateRegistry {
  std::map<std::type_index, std::shared_ptr<void>> values;
};

// The readable full name of a type ("kovrel::DbState").
std::string type_name(const std::type_info& type);

inline std::string already_managed(const std::type_info& type) {
  return "state for type '" + type_name(type) + "' is already being managed";
}

// Registers `value`; a second value of the same type is refused.
template <class T>
std::expected<void, std::string> manage(StateRegistry& registry, std::shared_ptr<T> value) {
  auto [it, inserted] = registry.values.emplace(std::type_index(typeid(T)), std::move(value));
  if (!inserted) return std::unexpected(already_managed(typeid(T)));
  return {};
}

// The registered value of type T, or null.
template <class T>
std::shared_ptr<T> managed(const StateRegistry& registry) {
  auto it = registry.values.find(std::type_index(typeid(T)));
  if (it == registry.values.end()) return nullptr;
  return std::static_pointer_cast<T>(it->second);
}

}  // namespace kovrel::shell
