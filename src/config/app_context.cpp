#include "config/app_context.h"

#include "platform/app_data_dir.h"

namespace quorvelin {

Expected<AppContext> build_app_context() {
  return AppContext{
      .identifier = std::string(platform::kApplicationIdentifier),
      .product_name = "Quorvelin",
      .version = "1.4.4",
  };
}

}  // namespace quorvelin
