#include "shell/outgoing_frames.h"

#include <gtest/gtest.h>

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

std::vector<std::string> names(const std::vector<std::string>& frames) {
  std::vector<std::string> out;
  for (const std::string& frame : frames) out.push_back(frame.substr(0, frame.find('.')));
  return out;
}

TEST(OutgoingFrames, TheFirstFrameWakesTheWriterWhichRunsUntilNothingWaits) {
  OutgoingFrames frames;
  EXPECT_EQ(frames.push("a", Kind::answer), Pushed::wake_writer);
  EXPECT_EQ(frames.push_event({"e1", "e2"}), Pushed::queued);
  EXPECT_EQ(frames.push("m", Kind::message), Pushed::queued);
  auto batch = frames.take();
  EXPECT_EQ(batch.frames, (std::vector<std::string>{"a", "e1", "e2", "m"}));
  EXPECT_EQ(batch.dropped_events, 0u);
  EXPECT_EQ(frames.queued_bytes(), 6u) << "the batch being written still counts";
  EXPECT_TRUE(frames.take().frames.empty());
  EXPECT_EQ(frames.queued_bytes(), 0u);
  EXPECT_EQ(frames.push("b", Kind::answer), Pushed::wake_writer) << "the writer had stopped";
}

// A slow page: events past the bound are dropped until the queue drains, answers and channel
// messages never are, and the drain brings one drop count for the whole episode.
TEST(OutgoingFrames, EventsPastTheBoundAreDroppedAndCountedOncePerEpisode) {
  constexpr std::size_t kSize = 1000;
  OutgoingFrames frames;
  const int queued = fill_with_events(frames, kSize);
  EXPECT_EQ(queued, static_cast<int>(OutgoingFrames::kMaxEventBytes / kSize) + 1);
  EXPECT_LE(frames.queued_event_bytes(), OutgoingFrames::kMaxEventBytes + kSize);

  EXPECT_EQ(frames.push(sized("a1", kSize), Kind::answer), Pushed::queued);
  EXPECT_EQ(frames.push(sized("m1", kSize), Kind::message), Pushed::queued);
  // The writer takes what waits, but until it has drained the episode goes on.
  auto first = frames.take();
  ASSERT_EQ(first.frames.size(), static_cast<std::size_t>(queued) + 2);
  EXPECT_EQ(names(first.frames).back(), "m1");
  EXPECT_EQ(names(first.frames)[queued], "a1");
  EXPECT_EQ(frames.push_event({"late"}), Pushed::dropped) << "a batch in writing still counts";
  // Several listeners' frames of one event go together and count as one event.
  EXPECT_EQ(frames.push_event({"x1", "x2", "x3"}), Pushed::dropped);
  EXPECT_EQ(frames.push("a2", Kind::answer), Pushed::queued);
  EXPECT_EQ(frames.take().frames, std::vector<std::string>{"a2"});
  EXPECT_EQ(frames.push_event({"late too"}), Pushed::dropped);

  auto drained = frames.take();
  EXPECT_TRUE(drained.frames.empty());
  EXPECT_EQ(drained.dropped_events, 4u) << "the one that hit the bound, late, x, late too";
  EXPECT_EQ(frames.push_event({"notice"}), Pushed::queued) << "the writer is still on";
  EXPECT_EQ(frames.take().frames, std::vector<std::string>{"notice"});
  auto done = frames.take();
  EXPECT_TRUE(done.frames.empty());
  EXPECT_EQ(done.dropped_events, 0u) << "one count per episode";

  // A second episode counts only its own.
  fill_with_events(frames, kSize);
  EXPECT_EQ(frames.push_event({"more"}), Pushed::dropped);
  frames.take();
  EXPECT_EQ(frames.take().dropped_events, 2u);
}

TEST(OutgoingFrames, WaitingEventBytesStayBoundedHoweverManyArrive) {
  constexpr std::size_t kSize = 3000;
  OutgoingFrames frames;
  int dropped = 0;
  for (int i = 0; i < 20000; ++i) {
    if (frames.push_event({sized("e", kSize), sized("f", kSize)}) == Pushed::dropped) ++dropped;
    if (i % 1000 == 999) frames.push(sized("a", kSize), Kind::answer);
  }
  EXPECT_LE(frames.queued_event_bytes(), OutgoingFrames::kMaxEventBytes + 2 * kSize);
  EXPECT_LE(frames.queued_bytes(), OutgoingFrames::kMaxEventBytes + 22 * kSize);
  frames.take();
  EXPECT_EQ(frames.take().dropped_events, static_cast<std::uint64_t>(dropped));
}

// A page that takes no answers at all is given up once too many wait for it.
TEST(OutgoingFrames, APageFarBehindInAnswersFallsBehindAndTheQueueCloses) {
  OutgoingFrames frames;
  const std::string answer(1 << 20, 'a');
  Pushed pushed = Pushed::queued;
  int sent = 0;
  while (sent < 100 && (pushed = frames.push(answer, Kind::answer)) != Pushed::fell_behind) ++sent;
  EXPECT_EQ(pushed, Pushed::fell_behind);
  EXPECT_EQ(sent, 65) << "answers are never dropped before the bound";
  EXPECT_EQ(frames.queued_bytes(), 0u) << "what waited is let go";
  EXPECT_EQ(frames.push("a", Kind::answer), Pushed::closed);
  EXPECT_EQ(frames.push_event({"e"}), Pushed::closed);
  EXPECT_TRUE(frames.take().frames.empty());
}

TEST(OutgoingFrames, AClosedQueueDropsWhatWaitsAndTakesNoMore) {
  OutgoingFrames frames;
  frames.push("a", Kind::answer);
  frames.push_event({"e"});
  frames.close();
  EXPECT_EQ(frames.queued_bytes(), 0u);
  EXPECT_TRUE(frames.take().frames.empty());
  EXPECT_EQ(frames.push("b", Kind::answer), Pushed::closed);
}

// The desktop window's batches: each ends after an answer, so that the page runs the code that
// awaits it before it reads on.
TEST(OutgoingFrames, BatchesThroughTheFirstAnswerEndAfterEachAnswer) {
  OutgoingFrames frames;
  frames.push_event({"e1"});
  frames.push("a1", Kind::answer);
  frames.push_event({"e2", "e2'"});
  frames.push("m1", Kind::message);
  frames.push("a2", Kind::answer);
  frames.push("a3", Kind::answer);
  frames.push_event({"e3"});
  using Take = OutgoingFrames::Take;
  const std::vector<std::vector<std::string>> expected = {
      {"e1", "a1"}, {"e2", "e2'", "m1", "a2"}, {"a3"}, {"e3"}, {}};
  for (const auto& batch : expected)
    EXPECT_EQ(frames.take(Take::through_first_answer).frames, batch);
}

}  // namespace
}  // namespace quorvelin
