#pragma once
// The template language of mock responses, as the mock runtime uses it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/json.h"

namespace quorvelin::templates {

// What one render may spend: items of "each" and "repeat" across all nesting, and the size of
// its output and of any text a helper builds. A set cancel flag ends the render early.
struct RenderLimits {
  std::uint64_t max_steps = 10'000'000;
  std::size_t max_output_bytes = std::size_t{64} << 20;
  const std::atomic<bool>* cancelled = nullptr;
};

enum class RenderStop { TooManySteps, TooLarge, Cancelled };

// Why a render stopped, as a sentence for the mock server's error answer.
std::string describe(RenderStop reason, const RenderLimits& limits);

struct RenderOutcome {
  std::string text;                // empty when stopped
  std::optional<RenderStop> stop;  // set when the render went past its limits
};

// Renders `text` against `context` (an object {"request": ...}); with no context, or with no
// "{{" in the text, the text comes back unchanged. Never throws.
RenderOutcome render_template_within(const Json* context, std::string_view text,
                                     const RenderLimits& limits);

// The same within the default limits; a render stopped by them gives an empty text.
std::string render_template(const Json* context, std::string_view text);

// The text form of a value: null as empty text, booleans and numbers as written, strings
// without quotes, arrays and objects as compact JSON.
std::string value_to_string(const Json& value);

// The value at a dotted path, or nothing. An empty path gives the value itself.
const Json* lookup_path(const Json& value, std::string_view path);

}  // namespace quorvelin::templates
