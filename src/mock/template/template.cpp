#include "mock/template/template.h"

#include "json/writer.h"

namespace quorvelin::templates {

// The language itself is not built yet: every text comes back unchanged.
std::string render_template(const Json*, std::string_view text) { return std::string(text); }

std::string value_to_string(const Json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return value.get<std::string>();
  return json::to_text(value);
}

const Json* lookup_path(const Json& value, std::string_view path) {
  (void)path;
  return path.empty() ? &value : nullptr;
}

}  // namespace quorvelin::templates
