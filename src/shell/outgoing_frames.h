#pragma once
// The frames waiting for one page, and the one flow rule both carriers follow:
// - Answers, channel messages and the events of the user's own connections (stream chunks,
//   WebSocket messages) are never dropped and keep their order. A page that reads gets all of
//   them, however large; the program paces what feeds them instead: a connection's producer
//   holds while `paced_bytes` of its events wait, and the page's call reader while
//   `unread_bytes` of any of them wait, each resumed once the writer has taken them. A writer
//   that sees what its page has read (count_paced_until_read) holds the producers until then:
//   no answer waits behind more than `paced_bytes` of those events, wherever they wait.
// - Observations of other traffic (`push_event`) must never slow a server: once
//   `observation_bytes` of them wait they are dropped and counted until those waiting have gone
//   out, and then the writer is told how many went, once. Answers overtake the observations
//   still waiting, and a batch carries at most `observation_batch_bytes` of them, so no answer
//   waits behind megabytes of them.
// - Only a page that stops reading is given up: one that has taken nothing for `stall` while
//   frames wait for it, seen when the next answer or message comes or when the carrier checks
//   (give_up_if_stalled), so what waited for a page that went quiet is freed too.
// Any thread; the writer takes what waits in batches under one lock.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/emit_event.h"
#include "shell/frames.h"

namespace quorvelin {

// The bounds of the rule above.
struct FrameFlowLimits {
  std::size_t observation_bytes = 4 * 1024 * 1024;
  std::size_t observation_batch_bytes = 256 * 1024;
  std::size_t paced_bytes = 1024 * 1024;
  std::size_t unread_bytes = 64 * 1024 * 1024;
  std::chrono::milliseconds stall = std::chrono::seconds(30);
};

class OutgoingFrames {
 public:
  using Limits = FrameFlowLimits;

  using Resume = ResumeProducer;
  using Clock = std::chrono::steady_clock;
  // The clock the stall rule reads; tests pass one they move by hand.
  using Now = Clock::time_point (*)();

  explicit OutgoingFrames(Limits limits = {}, Now now = &Clock::now) : limits_(limits), now_(now) {}

  enum class Kind { answer, message };

  enum class Pushed {
    queued,       // a writer is on it
    wake_writer,  // no writer was: start one, which takes until take() gives nothing
    dropped,      // an observation, counted for the next notice
    fell_behind,  // the page stopped reading: everything is dropped and the queue closed
    closed,
  };

  // The frames of one observed event, one per listener: queued or dropped together.
  Pushed push_event(std::vector<PageFrame> frames);
  // An answer or a channel message.
  Pushed push(PageFrame frame, Kind kind);

  struct PacedPush {
    Pushed pushed;
    // The producer holds: `resume` has been kept and runs once, on the writer's thread (or the
    // closing one), when it may go on. Keep it short: post the work elsewhere.
    bool hold = false;
  };
  // The frames of one event of the user's own connections; never dropped.
  PacedPush push_paced(std::vector<PageFrame> frames, const Resume& resume);

  // Whether the page's next call may be read now. False: `resume` has been kept, as above.
  bool may_read(const Resume& resume);

  // From now on paced frames count against `paced_bytes` from their push until the page has
  // read them, not only while they wait here: the socket buffers on the way hold megabytes.
  void count_paced_until_read();
  // The paced bytes taken so far, counted from the first: once the page has read what was
  // written up to now, the writer hands this mark to paced_read_through().
  std::uint64_t paced_taken() const;
  void paced_read_through(std::uint64_t mark);

  // How much a batch takes: all that waits, or up to and including the first answer (a page
  // that runs the code awaiting an answer only after a batch then runs it before what follows).
  enum class Take { all, through_first_answer };

  struct Batch {
    std::vector<PageFrame> frames;
    // Not zero (and no frames): the observations waiting drained after this many were dropped.
    // The writer stays on: the caller queues its notice and takes again.
    std::uint64_t dropped_events = 0;
  };

  // The next batch; the batch taken before counts as written. Empty (and no drop count): the
  // writer stops, and the next push wakes one again.
  Batch take(Take take = Take::all);

  // The writer got part of its batch out (a frame, or a piece of a long one).
  void note_progress();

  // Gives the page up, as a push would, when it has stalled: true once, when it just did.
  bool give_up_if_stalled();
  // Given up, or gone: nothing more is taken.
  bool closed() const;

  // Drops what waits, refuses more and lets every held producer go on.
  void close();

  // Bytes waiting to be taken: all frames, and the observations among them.
  std::size_t queued_bytes() const;
  std::size_t queued_event_bytes() const;

 private:
  enum class Ordered { answer, message, paced };
  struct Frame {
    PageFrame frame;
    Ordered kind;
  };
  // Under the lock.
  Pushed wake_or_queue();
  void clear();
  bool stalled() const;
  // Paced bytes that hold their producers: waiting, and taken but not yet read when counted.
  std::size_t paced_pending() const;
  std::vector<Resume> released_waiters();

  const Limits limits_;
  const Now now_;
  mutable std::mutex mutex_;
  std::deque<Frame> ordered_;  // answers, messages and paced events, in order
  std::deque<PageFrame> observations_;
  std::size_t ordered_bytes_ = 0;
  std::size_t paced_bytes_ = 0;
  std::uint64_t paced_taken_ = 0;
  std::uint64_t paced_read_ = 0;  // the mark the page has read through, while counted
  std::size_t observation_bytes_ = 0;
  std::vector<Resume> paced_waiters_;
  std::vector<Resume> reader_waiters_;
  Clock::time_point progress_at_{};  // the last take or progress, or the writer's wake-up
  std::uint64_t dropped_ = 0;
  bool dropping_ = false;  // from the bound until the observations waiting have gone out
  bool writing_ = false;
  bool closed_ = false;
  bool count_until_read_ = false;
};

}  // namespace quorvelin
