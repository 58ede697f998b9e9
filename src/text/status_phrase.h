#pragma once
// The reason phrases of HTTP status codes, for records that show a status with its text.

#include <string_view>

namespace quorvelin::text {

// The proxy's captured sessions write 203 without its hyphen; everything else uses the
// registered phrases.
enum class StatusPhrases { registered, proxy_capture };

// The reason phrase of `status`, empty for a code that has none.
std::string_view status_phrase(unsigned status, StatusPhrases phrases = StatusPhrases::registered);

}  // namespace quorvelin::text
