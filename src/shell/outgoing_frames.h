#pragma once
// The frames waiting for one page, in the order they were given, so that a page that reads
// slowly costs the program neither its speed nor its memory. Events are the one kind that may
// be lost: once kMaxEventBytes of them wait, events are dropped and counted until the queue has
// drained, and then the writer is told how many went, once. Answers and channel messages are
// never dropped; a page kMaxQueuedBytes behind in reading them does not catch up and is given up.
// Any thread; the writer takes everything waiting under one lock.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace quorvelin {

class OutgoingFrames {
 public:
  static constexpr std::size_t kMaxEventBytes = 4 * 1024 * 1024;
  static constexpr std::size_t kMaxQueuedBytes = 64 * 1024 * 1024;

  enum class Kind { event, answer, message };

  enum class Pushed {
    queued,       // a writer is on it
    wake_writer,  // no writer was: start one, which takes until take() gives nothing
    dropped,      // an event, counted for the next notice
    fell_behind,  // too much waits: everything is dropped and the queue closed; end the page
    closed,
  };

  // The frames of one event, one per listener: queued or dropped together.
  Pushed push_event(std::vector<std::string> frames);
  // An answer or a channel message.
  Pushed push(std::string frame, Kind kind);

  // How much a batch takes: all that waits, or up to and including the first answer (a page
  // that runs the code awaiting an answer only after a batch then runs it before what follows).
  enum class Take { all, through_first_answer };

  struct Batch {
    std::vector<std::string> frames;
    // Not zero: the queue drained after this many events were dropped. The writer stays on:
    // the caller queues its notice and takes again.
    std::uint64_t dropped_events = 0;
  };

  // The next batch; the batch taken before counts as written. Empty (and no drop count): the
  // writer stops, and the next push wakes one again.
  Batch take(Take take = Take::all);

  // Drops what waits and refuses more.
  void close();

  // Bytes waiting or in the batch being written, of all frames and of events.
  std::size_t queued_bytes() const;
  std::size_t queued_event_bytes() const;

 private:
  struct Frame {
    std::string text;
    Kind kind;
  };
  void clear();  // under the lock

  mutable std::mutex mutex_;
  std::deque<Frame> queue_;
  std::size_t queued_bytes_ = 0;  // waiting and being written
  std::size_t event_bytes_ = 0;
  std::size_t batch_bytes_ = 0;  // of the batch being written
  std::size_t batch_event_bytes_ = 0;
  std::uint64_t dropped_ = 0;
  bool dropping_ = false;  // from the bound until the queue has drained
  bool writing_ = false;
  bool closed_ = false;
};

}  // namespace quorvelin
