#include "shell/app_handle.h"

#include "platform/app_data_dir.h"
#include "shell/frames.h"

namespace quorvelin {

void AppHandle::emit(std::string_view event, const std::string& payload_json) {
  std::shared_ptr<EventSink> sink;
  {
    std::lock_guard lock(sink_mutex_);
    sink = sink_;
  }
  if (sink) sink->deliver(event, payload_json);
}

void AppHandle::send_channel(std::int64_t channel, std::uint64_t index,
                             std::optional<std::string> message_json) {
  std::shared_ptr<EventSink> sink;
  {
    std::lock_guard lock(sink_mutex_);
    sink = sink_;
  }
  if (!sink) return;
  sink->deliver_frame(message_json ? frames::channel_message(channel, index, *message_json)
                                   : frames::channel_end(channel, index));
}

Expected<std::filesystem::path> AppHandle::app_data_dir() const {
  return platform::app_data_dir();
}

void AppHandle::set_event_sink(std::shared_ptr<EventSink> sink) {
  std::lock_guard lock(sink_mutex_);
  sink_ = std::move(sink);
}

void AppHandle::set_launch(AppContext context, std::vector<std::string> arguments) {
  context_ = std::move(context);
  arguments_ = std::move(arguments);
}

}  // namespace quorvelin
