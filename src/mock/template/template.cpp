#include "mock/template/template.h"

namespace quorvelin::templates {

std::string render_template(const Json*, std::string_view text) {
  return std::string(text);
}

}  // namespace quorvelin::templates
