#include "shell/outgoing_frames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace quorvelin {
namespace {

using Pushed = OutgoingFrames::Pushed;
using Kind = OutgoingFrames::Kind;

std::string sized(std::string name, std::size_t size) {
  name.resize(size, '.');
  return name;
}

// Pushes events of `size` bytes until one is dropped; returns how many were queued.
int fill_with_events(OutgoingFrames& frames, std::size_t size) {
  int queued = 0;
  while (frames.push_event({sized("e" + std::to_string(queued), size)}) != Pushed::dropped)
    ++queued;
  return queued;
}

// The stall rule's clock, moved by hand: a loaded machine's scheduler then cannot make a page
// look stalled, or not, against what the test says.
struct HandClock {
  static inline OutgoingFrames::Clock::time_point now{};
  static OutgoingFrames::Clock::time_point read() { return now; }
  static void pass(std::chrono::milliseconds time) { now += time; }
};

std::vector<std::string> texts(const std::vector<PageFrame>& frames) {
  std::vector<std::string> out;
  for (const PageFrame& frame : frames) out.push_back(frame.text());
  return out;
}

std::vector<std::string> names(const std::vector<PageFrame>& frames) {
  std::vector<std::string> out;
  for (const std::string& frame : texts(frames)) out.push_back(frame.substr(0, frame.find('.')));
  return out;
}

TEST(OutgoingFrames, TheFirstFrameWakesTheWriterWhichRunsUntilNothingWaits) {
  OutgoingFrames frames;
  EXPECT_EQ(frames.push("a", Kind::answer), Pushed::wake_writer);
  EXPECT_EQ(frames.push_event({"e1", "e2"}), Pushed::queued);
  EXPECT_EQ(frames.push("m", Kind::message), Pushed::queued);
  EXPECT_EQ(frames.push_paced({"p"}, [] {}).pushed, Pushed::queued);
  auto batch = frames.take();
  EXPECT_EQ(texts(batch.frames), (std::vector<std::string>{"a", "m", "p", "e1", "e2"}))
      << "observations come after the answers that overtook them";
  EXPECT_EQ(batch.dropped_events, 0u);
  EXPECT_EQ(frames.queued_bytes(), 0u) << "what is being written no longer waits";
  EXPECT_TRUE(frames.take().frames.empty());
  EXPECT_EQ(frames.push("b", Kind::answer), Pushed::wake_writer) << "the writer had stopped";
}

// A slow page: observations past the bound are dropped until those waiting have gone out,
// answers and channel messages never are, and the drain brings one drop count per episode.
TEST(OutgoingFrames, ObservationsPastTheBoundAreDroppedAndCountedOncePerEpisode) {
  constexpr std::size_t kSize = 1000;
  OutgoingFrames::Limits limits;
  limits.observation_bytes = 100 * kSize;
  limits.observation_batch_bytes = 30 * kSize;
  OutgoingFrames frames(limits);
  const int queued = fill_with_events(frames, kSize);
  EXPECT_EQ(queued, 100);
  EXPECT_EQ(frames.queued_event_bytes(), limits.observation_bytes);

  EXPECT_EQ(frames.push(sized("a1", kSize), Kind::answer), Pushed::queued);
  EXPECT_EQ(frames.push(sized("m1", kSize), Kind::message), Pushed::queued);
  // The answers go first; the observations follow a bounded share per batch.
  auto first = frames.take();
  ASSERT_EQ(first.frames.size(), 32u);
  EXPECT_EQ(names(first.frames)[0], "a1");
  EXPECT_EQ(names(first.frames)[1], "m1");
  EXPECT_EQ(names(first.frames)[2], "e0");
  EXPECT_EQ(frames.push_event({"late"}), Pushed::dropped) << "the episode goes on until drained";
  // Several listeners' frames of one event go together and count as one event.
  EXPECT_EQ(frames.push_event({"x1", "x2", "x3"}), Pushed::dropped);
  EXPECT_EQ(frames.push("a2", Kind::answer), Pushed::queued);
  auto second = frames.take();
  EXPECT_EQ(names(second.frames)[0], "a2");
  EXPECT_EQ(names(second.frames)[1], "e30");
  EXPECT_EQ(frames.push_event({"late too"}), Pushed::dropped);
  while (frames.queued_event_bytes() > 0) frames.take();

  auto drained = frames.take();
  EXPECT_TRUE(drained.frames.empty());
  EXPECT_EQ(drained.dropped_events, 4u) << "the one that hit the bound, late, x, late too";
  EXPECT_EQ(frames.push_event({"notice"}), Pushed::queued) << "the writer is still on";
  EXPECT_EQ(texts(frames.take().frames), std::vector<std::string>{"notice"});
  auto done = frames.take();
  EXPECT_TRUE(done.frames.empty());
  EXPECT_EQ(done.dropped_events, 0u) << "one count per episode";

  // A second episode counts only its own, and ends while answers keep coming.
  fill_with_events(frames, kSize);
  EXPECT_EQ(frames.push_event({"more"}), Pushed::dropped);
  while (frames.queued_event_bytes() > 0) {
    frames.push("a", Kind::answer);
    frames.take();
  }
  frames.push("a", Kind::answer);
  EXPECT_EQ(frames.take().dropped_events, 2u);
}

TEST(OutgoingFrames, WaitingObservationBytesStayBoundedHoweverManyArrive) {
  constexpr std::size_t kSize = 3000;
  OutgoingFrames frames;
  int dropped = 0;
  for (int i = 0; i < 20000; ++i) {
    if (frames.push_event({sized("e", kSize), sized("f", kSize)}) == Pushed::dropped) ++dropped;
    if (i % 1000 == 999) frames.push(sized("a", kSize), Kind::answer);
  }
  OutgoingFrames::Limits limits;
  EXPECT_LE(frames.queued_event_bytes(), limits.observation_bytes + 2 * kSize);
  EXPECT_LE(frames.queued_bytes(), limits.observation_bytes + 22 * kSize);
  while (frames.queued_bytes() > 0) frames.take();
  EXPECT_EQ(frames.take().dropped_events, static_cast<std::uint64_t>(dropped));
}

// A page that reads gets every answer, however much waits; only one that has taken nothing for
// the stall period is given up, when the next answer comes.
TEST(OutgoingFrames, AnswersAreNeverDroppedForAPageThatReads) {
  OutgoingFrames::Limits limits;
  limits.stall = std::chrono::seconds(1);
  OutgoingFrames frames(limits, &HandClock::read);
  const std::string answer(1 << 20, 'a');
  // Made before the first push, which starts the stall clock: copying them is no page's doing.
  std::vector<PageFrame> waiting(100, PageFrame(answer));
  for (PageFrame& frame : waiting)
    ASSERT_NE(frames.push(std::move(frame), Kind::answer), Pushed::fell_behind);
  EXPECT_EQ(frames.queued_bytes(), 100u << 20);
  auto batch = frames.take();
  EXPECT_EQ(batch.frames.size(), 100u);
  // Writing a long batch, piece by piece, is progress too.
  for (int i = 0; i < 4; ++i) {
    HandClock::pass(std::chrono::milliseconds(400));
    frames.note_progress();
    ASSERT_EQ(frames.push(answer, Kind::answer), Pushed::queued) << i;
  }
  HandClock::pass(std::chrono::milliseconds(1200));
  EXPECT_EQ(frames.push_event({"e"}), Pushed::queued) << "observations never end a page";
  EXPECT_EQ(frames.push(answer, Kind::answer), Pushed::fell_behind);
  EXPECT_EQ(frames.queued_bytes(), 0u) << "what waited is let go";
  EXPECT_EQ(frames.push("a", Kind::answer), Pushed::closed);
  EXPECT_EQ(frames.push_event({"e"}), Pushed::closed);
  EXPECT_TRUE(frames.take().frames.empty());

  OutgoingFrames idle(limits, &HandClock::read);
  HandClock::pass(std::chrono::milliseconds(1200));
  EXPECT_EQ(idle.push("a", Kind::answer), Pushed::wake_writer) << "an idle page is not stalled";
}

// A page that went quiet is given up by the carrier's check as well, though nothing more comes
// for it: what waited is freed and whoever held is let go.
TEST(OutgoingFrames, AStalledPageIsGivenUpWithoutAnotherPush) {
  OutgoingFrames::Limits limits;
  limits.stall = std::chrono::milliseconds(200);
  limits.unread_bytes = 10;
  OutgoingFrames frames(limits, &HandClock::read);
  EXPECT_FALSE(frames.give_up_if_stalled()) << "a page with nothing to take is not stalled";
  frames.push(std::string(1000, 'a'), Kind::answer);
  frames.take();  // the writer is stuck in this batch
  frames.push(std::string(1000, 'b'), Kind::answer);
  int resumed = 0;
  EXPECT_FALSE(frames.may_read([&] { ++resumed; }));
  EXPECT_FALSE(frames.give_up_if_stalled()) << "not yet";
  HandClock::pass(std::chrono::milliseconds(300));
  EXPECT_TRUE(frames.give_up_if_stalled());
  EXPECT_TRUE(frames.closed());
  EXPECT_EQ(frames.queued_bytes(), 0u);
  EXPECT_EQ(resumed, 1);
  EXPECT_FALSE(frames.give_up_if_stalled()) << "once";
  EXPECT_EQ(frames.push("c", Kind::answer), Pushed::closed);
}

// The producers of paced events, and the page's call reader, hold past their bounds and are
// resumed exactly once when the writer has taken what waits, or when the page goes.
TEST(OutgoingFrames, PacedProducersAndTheReaderHoldUntilTheWriterCatchesUp) {
  OutgoingFrames::Limits limits;
  limits.paced_bytes = 10;
  limits.unread_bytes = 20;
  OutgoingFrames frames(limits);
  int paced_resumed = 0, reader_resumed = 0;
  auto resume_paced = [&] { ++paced_resumed; };
  auto resume_reader = [&] { ++reader_resumed; };
  auto first = frames.push_paced({"12345"}, resume_paced);
  EXPECT_EQ(first.pushed, Pushed::wake_writer);
  EXPECT_FALSE(first.hold);
  EXPECT_TRUE(frames.push_paced({"67890"}, resume_paced).hold);
  EXPECT_TRUE(frames.push_paced({"x"}, resume_paced).hold) << "never dropped";
  EXPECT_TRUE(frames.may_read(resume_reader)) << "11 bytes wait";
  frames.push(std::string(9, 'a'), Kind::answer);
  EXPECT_FALSE(frames.may_read(resume_reader));
  EXPECT_EQ(paced_resumed + reader_resumed, 0);

  auto batch = frames.take();
  EXPECT_EQ(texts(batch.frames),
            (std::vector<std::string>{"12345", "67890", "x", std::string(9, 'a')}));
  EXPECT_EQ(paced_resumed, 2);
  EXPECT_EQ(reader_resumed, 1);
  frames.take();
  EXPECT_EQ(paced_resumed, 2) << "once each";

  EXPECT_TRUE(frames.push_paced({std::string(10, 'p')}, resume_paced).hold);
  frames.close();
  EXPECT_EQ(paced_resumed, 3) << "a page that goes lets its producers go on";
  EXPECT_FALSE(frames.push_paced({"y"}, resume_paced).hold);
}

// A writer that sees what its page has read: paced frames it has taken hold their producers
// until the page has read through them, and only a mark taken so far counts.
TEST(OutgoingFrames, PacedFramesTakenHoldTheirProducersUntilThePageHasReadThem) {
  OutgoingFrames::Limits limits;
  limits.paced_bytes = 10;
  OutgoingFrames frames(limits);
  frames.count_paced_until_read();
  int resumed = 0;
  auto resume = [&] { ++resumed; };
  EXPECT_FALSE(frames.push_paced({"123456"}, resume).hold);
  frames.take();
  const std::uint64_t written = frames.paced_taken();
  EXPECT_EQ(written, 6u);
  EXPECT_TRUE(frames.push_paced({"7890"}, resume).hold) << "6 unread and 4 waiting";
  frames.take();
  EXPECT_EQ(resumed, 0) << "taken is not read";
  frames.paced_read_through(frames.paced_taken() + 1);
  EXPECT_EQ(resumed, 0) << "a mark past what was taken reads nothing";
  frames.paced_read_through(written);
  EXPECT_EQ(resumed, 1);
  frames.paced_read_through(written);
  EXPECT_EQ(resumed, 1) << "once";
  EXPECT_TRUE(frames.push_paced({"abcdef"}, resume).hold) << "4 unread and 6 waiting";
  frames.take();
  frames.paced_read_through(frames.paced_taken());
  EXPECT_EQ(resumed, 2);
}

// The desktop window's batches: each ends after an answer, so that the page runs the code that
// awaits it before it reads on.
TEST(OutgoingFrames, BatchesThroughTheFirstAnswerEndAfterEachAnswer) {
  OutgoingFrames frames;
  frames.push_event({"e1"});
  frames.push("a1", Kind::answer);
  frames.push_paced({"p2", "p2'"}, [] {});
  frames.push("m1", Kind::message);
  frames.push("a2", Kind::answer);
  frames.push("a3", Kind::answer);
  frames.push_event({"e3"});
  using Take = OutgoingFrames::Take;
  const std::vector<std::vector<std::string>> expected = {
      {"a1"}, {"p2", "p2'", "m1", "a2"}, {"a3"}, {"e1", "e3"}, {}};
  for (const auto& batch : expected)
    EXPECT_EQ(texts(frames.take(Take::through_first_answer).frames), batch);
}

}  // namespace
}  // namespace quorvelin
