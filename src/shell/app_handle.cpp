#include "shell/app_handle.h"

#include "platform/app_data_dir.h"
#include "shell/frames.h"

namespace quorvelin {

void AppHandle::emit(std::string_view event, const std::string& payload_json) {
  sink_.read([&](EventSink* sink) {
    if (sink) sink->deliver(event, payload_json);
  });
}

void AppHandle::emit(std::string_view event, std::string&& payload_json) {
  sink_.read([&](EventSink* sink) {
    if (sink) sink->deliver_owned(event, std::move(payload_json));
  });
}

bool AppHandle::emit_paced(std::string_view event, const std::string& payload_json,
                           const ResumeProducer& resume) {
  return sink_.read(
      [&](EventSink* sink) { return !sink || sink->deliver_paced(event, payload_json, resume); });
}

bool AppHandle::listens(std::string_view event) const {
  return sink_.read([&](EventSink* sink) { return sink && sink->listens(event); });
}

void AppHandle::send_channel(std::int64_t channel, std::uint64_t index,
                             std::optional<std::string> message_json) {
  sink_.read([&](EventSink* sink) {
    if (!sink) return;
    sink->deliver_frame(message_json ? frames::channel_message(channel, index, *message_json)
                                     : frames::channel_end(channel, index));
  });
}

Expected<std::filesystem::path> AppHandle::app_data_dir() const {
  return platform::app_data_dir();
}

void AppHandle::set_event_sink(std::shared_ptr<EventSink> sink) {
  const EventSink* next = sink.get();
  std::shared_ptr<EventSink> previous = sink_.exchange(std::move(sink));
  if (previous && previous.get() != next) previous->replaced();
}

void AppHandle::set_launch(AppContext context, std::vector<std::string> arguments) {
  context_ = std::move(context);
  arguments_ = std::move(arguments);
}

}  // namespace quorvelin
