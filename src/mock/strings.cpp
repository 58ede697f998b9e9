/*
 * Decodes one path segment, copying it unchanged when it has no percent sign and is already valid
 * UTF-8.
 */
#include "mock/strings.h"

#include "text/percent.h"
#include "text/utf8.h"

namespace quorvelin::mock {

std::string percent_decode_segment(std::string_view segment) {
  if (segment.find('%') == std::string_view::npos && text::is_valid_utf8(segment))
    return std::string(segment);
  return text::to_valid_utf8(text::percent_decode(segment));
}

}  // namespace quorvelin::mock
