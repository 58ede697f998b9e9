#include "shell/app_handle.h"

#include "platform/app_data_dir.h"

namespace quorvelin {

void AppHandle::emit(std::string_view event, const std::string& payload_json) {
  std::shared_ptr<EventSink> sink;
  {
    std::lock_guard lock(sink_mutex_);
    sink = sink_;
  }
  if (sink) sink->deliver(event, payload_json);
}

Expected<std::filesystem::path> AppHandle::app_data_dir() const {
  return platform::app_data_dir();
}

void AppHandle::set_event_sink(std::shared_ptr<EventSink> sink) {
  std::lock_guard lock(sink_mutex_);
  sink_ = std::move(sink);
}

}  // namespace quorvelin
