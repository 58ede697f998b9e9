#include "shell/app_handle.h"

#include "platform/app_data_dir.h"
#include "shell/frames.h"

namespace quorvelin {

void AppHandle::emit(std::string_view event, const std::string& payload_json) {
  if (auto sink = sink_.load()) sink->deliver(event, payload_json);
}

void AppHandle::emit(std::string_view event, std::string&& payload_json) {
  if (auto sink = sink_.load()) sink->deliver_owned(event, std::move(payload_json));
}

bool AppHandle::emit_paced(std::string_view event, const std::string& payload_json,
                           const ResumeProducer& resume) {
  auto sink = sink_.load();
  return !sink || sink->deliver_paced(event, payload_json, resume);
}

bool AppHandle::listens(std::string_view event) const {
  auto sink = sink_.load();
  return sink && sink->listens(event);
}

void AppHandle::send_channel(std::int64_t channel, std::uint64_t index,
                             std::optional<std::string> message_json) {
  auto sink = sink_.load();
  if (!sink) return;
  sink->deliver_frame(message_json ? frames::channel_message(channel, index, *message_json)
                                   : frames::channel_end(channel, index));
}

Expected<std::filesystem::path> AppHandle::app_data_dir() const {
  return platform::app_data_dir();
}

void AppHandle::set_event_sink(std::shared_ptr<EventSink> sink) {
  sink_.store(std::move(sink));
}

void AppHandle::set_launch(AppContext context, std::vector<std::string> arguments) {
  context_ = std::move(context);
  arguments_ = std::move(arguments);
}

}  // namespace quorvelin
