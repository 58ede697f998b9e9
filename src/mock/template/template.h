#pragma once
// The template language of mock responses, as the mock runtime uses it.

#include <string>
#include <string_view>

#include "json/json.h"

namespace quorvelin::templates {

// Renders `text` against `context` (an object {"request": ...}); with no context, or with no
// "{{" in the text, the text comes back unchanged. Never fails and never throws.
std::string render_template(const Json* context, std::string_view text);

// The text form of a value: null as empty text, booleans and numbers as written, strings
// without quotes, arrays and objects as compact JSON.
std::string value_to_string(const Json& value);

// The value at a dotted path, or nothing. An empty path gives the value itself.
const Json* lookup_path(const Json& value, std::string_view path);

}  // namespace quorvelin::templates
