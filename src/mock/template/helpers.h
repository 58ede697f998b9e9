#pragma once
// The helper functions that a tag calls by name ("{{upper request.query.name}}").

#include <span>
#include <string>
#include <string_view>

#include "mock/template/expression.h"

namespace quorvelin::templates {

// The helper named exactly `name`, or kNoHelper.
HelperId find_helper(std::string_view name);

// Whether a bare word naming `helper` calls it when no value has that name ("now", "uuid"...).
bool runs_as_bare_word(HelperId helper);

// Calls `helper` (not kNoHelper) with `arguments`, each evaluated by the single-token rule.
Value call_helper(HelperId helper, RenderContext& context,
                  std::span<const TemplateToken> arguments);

// Appends the text of call_helper's value, without building it for the helpers that make text.
void append_helper_text(std::string& out, HelperId helper, RenderContext& context,
                        std::span<const TemplateToken> arguments);

}  // namespace quorvelin::templates
