/*
 * Keeps two queues for one writer: an ordered one that loses nothing while open, and one of
 * observations that may drop. A push that finds no writer sets `writing_` and has its caller start
 * one; the writer calls take() until a batch has neither frames nor a drop count, which clears the
 * flag. One mutex guards the queues, byte counts and flags. Callbacks of held producers and
 * readers are collected under it but run after its release, so they may call back in.
 */
#include "shell/outgoing_frames.h"

#include <utility>

namespace quorvelin {

OutgoingFrames::Pushed OutgoingFrames::wake_or_queue() {
  if (writing_) return Pushed::queued;
  writing_ = true;
  // The stall clock starts afresh here; otherwise the time the queue sat idle would count, and the
  // page could look stalled as soon as its writer is woken.
  progress_at_ = now_();
  return Pushed::wake_writer;
}

OutgoingFrames::Pushed OutgoingFrames::push_event(std::vector<PageFrame> frames) {
  std::lock_guard lock(mutex_);
  if (closed_) return Pushed::closed;
  // The bound is tested before the event is added: one byte below 4 MiB, a large event still goes
  // in whole and the next is dropped. While `dropping_` holds, small events are refused too, so
  // the loss is one gap with one count.
  if (dropping_ || observation_bytes_ >= limits_.observation_bytes) {
    dropping_ = true;
    ++dropped_;
    return Pushed::dropped;
  }
  for (PageFrame& frame : frames) {
    observation_bytes_ += frame.size();
    observations_.push_back(std::move(frame));
  }
  return wake_or_queue();
}

OutgoingFrames::Pushed OutgoingFrames::push(PageFrame frame, Kind kind) {
  std::vector<Resume> released;
  Pushed pushed;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return Pushed::closed;
    if (stalled()) {
      clear();
      closed_ = true;
      released = released_waiters();
      pushed = Pushed::fell_behind;
    } else {
      ordered_bytes_ += frame.size();
      ordered_.push_back(
          {std::move(frame), kind == Kind::answer ? Ordered::answer : Ordered::message});
      pushed = wake_or_queue();
    }
  }
  for (Resume& resume : released) resume();
  return pushed;
}

OutgoingFrames::PacedPush OutgoingFrames::push_paced(std::vector<PageFrame> frames,
                                                     const Resume& resume) {
  std::lock_guard lock(mutex_);
  if (closed_) return {Pushed::closed};
  for (PageFrame& frame : frames) {
    ordered_bytes_ += frame.size();
    paced_bytes_ += frame.size();
    ordered_.push_back({std::move(frame), Ordered::paced});
  }
  PacedPush result{wake_or_queue()};
  // The frames are queued even on a hold, which concerns the producer's next event. With the 1 MiB
  // default, 700 KiB waiting plus 400 KiB passes the bound, so `resume` is kept.
  if (paced_pending() >= limits_.paced_bytes) {
    paced_waiters_.push_back(resume);
    result.hold = true;
  }
  return result;
}

bool OutgoingFrames::stalled() const {
  return writing_ && now_() - progress_at_ > limits_.stall;
}

bool OutgoingFrames::give_up_if_stalled() {
  std::vector<Resume> released;
  {
    std::lock_guard lock(mutex_);
    if (closed_ || !stalled()) return false;
    clear();
    closed_ = true;
    released = released_waiters();
  }
  for (Resume& resume : released) resume();
  return true;
}

bool OutgoingFrames::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

bool OutgoingFrames::may_read(const Resume& resume) {
  std::lock_guard lock(mutex_);
  if (closed_ || ordered_bytes_ < limits_.unread_bytes) return true;
  reader_waiters_.push_back(resume);
  return false;
}

std::size_t OutgoingFrames::paced_pending() const {
  return paced_bytes_ + (count_until_read_ ? paced_taken_ - paced_read_ : 0);
}

void OutgoingFrames::count_paced_until_read() {
  std::lock_guard lock(mutex_);
  count_until_read_ = true;
  paced_read_ = paced_taken_;
}

std::uint64_t OutgoingFrames::paced_taken() const {
  std::lock_guard lock(mutex_);
  return paced_taken_;
}

void OutgoingFrames::paced_read_through(std::uint64_t mark) {
  std::vector<Resume> released;
  {
    std::lock_guard lock(mutex_);
    // Marks are running totals that only move forward. With 500 taken and 300 read, 400 leaves 100
    // pending, while 300 or 501 is ignored; a mark above the total would make the unsigned
    // difference in paced_pending() wrap.
    if (mark <= paced_read_ || mark > paced_taken_) return;
    paced_read_ = mark;
    released = released_waiters();
  }
  for (Resume& resume : released) resume();
}

std::vector<OutgoingFrames::Resume> OutgoingFrames::released_waiters() {
  std::vector<Resume> released;
  auto release = [&released](std::vector<Resume>& waiters) {
    for (Resume& resume : waiters) released.push_back(std::move(resume));
    waiters.clear();
  };
  if (closed_ || paced_pending() < limits_.paced_bytes) release(paced_waiters_);
  if (closed_ || ordered_bytes_ < limits_.unread_bytes) release(reader_waiters_);
  return released;
}

OutgoingFrames::Batch OutgoingFrames::take(Take take) {
  Batch batch;
  std::vector<Resume> released;
  {
    std::lock_guard lock(mutex_);
    progress_at_ = now_();
    if (closed_) {
      writing_ = false;
      return batch;
    }
    // `writing_` stays set here, so the notice the caller pushes wakes no second writer; ordered
    // frames already waiting go with the next take().
    if (dropping_ && observations_.empty()) {
      dropping_ = false;
      batch.dropped_events = std::exchange(dropped_, 0);
      return batch;
    }
    batch.frames.reserve(ordered_.size() + observations_.size());
    bool stopped = false;
    while (!ordered_.empty() && !stopped) {
      Frame& frame = ordered_.front();
      ordered_bytes_ -= frame.frame.size();
      if (frame.kind == Ordered::paced) {
        paced_bytes_ -= frame.frame.size();
        paced_taken_ += frame.frame.size();
      }
      stopped = frame.kind == Ordered::answer && take == Take::through_first_answer;
      batch.frames.push_back(std::move(frame.frame));
      ordered_.pop_front();
    }
    // Observations come after the answers that overtook them, a bounded share at a time.
    std::size_t observed = 0;
    // The share is tested before each frame, so a frame larger than it still goes out. With 256
    // KiB and frames of 200 KiB, two are taken and the third waits.
    while (!stopped && !observations_.empty() && observed < limits_.observation_batch_bytes) {
      observed += observations_.front().size();
      observation_bytes_ -= observations_.front().size();
      batch.frames.push_back(std::move(observations_.front()));
      observations_.pop_front();
    }
    // Cleared under the lock that found the queues empty: a push after it sees no writer and wakes
    // one, so no frame is left behind.
    if (batch.frames.empty()) writing_ = false;
    released = released_waiters();
  }
  for (Resume& resume : released) resume();
  return batch;
}

void OutgoingFrames::note_progress() {
  std::lock_guard lock(mutex_);
  progress_at_ = now_();
}

void OutgoingFrames::close() {
  std::vector<Resume> released;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    clear();
    released = released_waiters();
  }
  for (Resume& resume : released) resume();
}

void OutgoingFrames::clear() {
  ordered_.clear();
  observations_.clear();
  ordered_bytes_ = paced_bytes_ = observation_bytes_ = 0;
  dropped_ = 0;
  dropping_ = false;
}

std::size_t OutgoingFrames::queued_bytes() const {
  std::lock_guard lock(mutex_);
  return ordered_bytes_ + observation_bytes_;
}

std::size_t OutgoingFrames::queued_event_bytes() const {
  std::lock_guard lock(mutex_);
  return observation_bytes_;
}

}  // namespace quorvelin
