#pragma once
// The helper functions that a tag calls by name ("{{upper request.query.name}}").

#include <optional>
#include <span>
#include <string_view>

#include "mock/template/expression.h"

namespace quorvelin::templates {

// Calls the helper `name` with `arguments`, each evaluated by the single-token rule. Nothing when
// no helper has that name (names are compared exactly).
std::optional<Value> call_helper(RenderContext& context, std::string_view name,
                                 std::span<const TemplateToken> arguments);

}  // namespace quorvelin::templates
