#include "shell/outgoing_frames.h"

#include <utility>

namespace quorvelin {

OutgoingFrames::Pushed OutgoingFrames::push_event(std::vector<std::string> frames) {
  std::lock_guard lock(mutex_);
  if (closed_) return Pushed::closed;
  if (dropping_ || event_bytes_ >= kMaxEventBytes) {
    dropping_ = true;
    ++dropped_;
    return Pushed::dropped;
  }
  for (std::string& frame : frames) {
    queued_bytes_ += frame.size();
    event_bytes_ += frame.size();
    queue_.push_back({std::move(frame), Kind::event});
  }
  if (writing_) return Pushed::queued;
  writing_ = true;
  return Pushed::wake_writer;
}

OutgoingFrames::Pushed OutgoingFrames::push(std::string frame, Kind kind) {
  std::lock_guard lock(mutex_);
  if (closed_) return Pushed::closed;
  if (queued_bytes_ > kMaxQueuedBytes) {
    clear();
    closed_ = true;
    return Pushed::fell_behind;
  }
  queued_bytes_ += frame.size();
  queue_.push_back({std::move(frame), kind});
  if (writing_) return Pushed::queued;
  writing_ = true;
  return Pushed::wake_writer;
}

OutgoingFrames::Batch OutgoingFrames::take(Take take) {
  Batch batch;
  std::lock_guard lock(mutex_);
  queued_bytes_ -= batch_bytes_;
  event_bytes_ -= batch_event_bytes_;
  batch_bytes_ = batch_event_bytes_ = 0;
  if (closed_) {
    writing_ = false;
    return batch;
  }
  if (queue_.empty()) {
    if (dropping_) {
      dropping_ = false;
      batch.dropped_events = std::exchange(dropped_, 0);
    } else {
      writing_ = false;
    }
    return batch;
  }
  batch.frames.reserve(queue_.size());
  while (!queue_.empty()) {
    Frame& frame = queue_.front();
    const bool answer = frame.kind == Kind::answer;
    batch_bytes_ += frame.text.size();
    if (frame.kind == Kind::event) batch_event_bytes_ += frame.text.size();
    batch.frames.push_back(std::move(frame.text));
    queue_.pop_front();
    if (answer && take == Take::through_first_answer) break;
  }
  return batch;
}

void OutgoingFrames::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  clear();
}

void OutgoingFrames::clear() {
  queue_.clear();
  queued_bytes_ = event_bytes_ = batch_bytes_ = batch_event_bytes_ = 0;
  dropped_ = 0;
  dropping_ = false;
}

std::size_t OutgoingFrames::queued_bytes() const {
  std::lock_guard lock(mutex_);
  return queued_bytes_;
}

std::size_t OutgoingFrames::queued_event_bytes() const {
  std::lock_guard lock(mutex_);
  return event_bytes_;
}

}  // namespace quorvelin
