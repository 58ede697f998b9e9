#include "proxy/session_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/poisonable_mutex.h"

namespace quorvelin::proxy {
namespace {

ProxySession session(std::string id, std::uint64_t sequence = 0) {
  ProxySession s;
  s.id = std::move(id);
  s.sequence = sequence;
  return s;
}

TEST(SessionStore, KeepsTheLatest2000InFinishingOrder) {
  SessionStore store;
  for (int i = 1; i <= 2001; ++i) store.push(session("s" + std::to_string(i)));
  EXPECT_EQ(store.count(), 2000u);
  EXPECT_FALSE(store.find("s1")->has_value());
  ASSERT_TRUE(store.find("s2")->has_value());
  EXPECT_TRUE(store.find("s2001")->has_value());
}

TEST(SessionStore, FindGivesTheFirstMatchAsACopy) {
  SessionStore store;
  store.push(session("same", 2));
  store.push(session("same", 1));
  auto found = store.find("same");
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->sequence, 2u);
  (*found)->sequence = 99;
  EXPECT_EQ((*store.find("same"))->sequence, 2u);
  EXPECT_FALSE(store.find("SAME")->has_value());
}

TEST(SessionStore, ClearEmptiesAndCounterRestarts) {
  SessionStore store;
  SequenceCounter counter;
  EXPECT_EQ(counter.next(), 1u);
  EXPECT_EQ(counter.next(), 2u);
  store.push(session("a"));
  ASSERT_TRUE(store.clear());
  counter.reset();
  EXPECT_EQ(store.count(), 0u);
  EXPECT_EQ(counter.next(), 1u);
}

ProxySession with_bodies(std::string id, std::size_t request_bytes, std::size_t response_bytes) {
  ProxySession s = session(std::move(id));
  if (request_bytes > 0) s.requestBody = std::string(request_bytes, 'q');
  if (response_bytes > 0) s.responseBody = std::string(response_bytes, 'r');
  s.requestSize = request_bytes;
  s.responseSize = response_bytes;
  return s;
}

// Sessions stay (up to 2000); their bodies go, oldest first, once all bodies together pass the
// budget, and a session that lost one says so.
TEST(SessionStore, OldestBodiesGoFirstBeyondTheByteBudget) {
  SessionStore store(1000);
  store.push(with_bodies("empty", 0, 0));
  for (int i = 0; i < 6; ++i)
    store.push(with_bodies("s" + std::to_string(i), 100, 0),
               std::make_shared<const std::string>(200, 'b'));
  store.push(with_bodies("inline", 0, 100));
  EXPECT_EQ(store.count(), 8u);
  // 6 x 300 + 100 bytes against 1000: s0 to s2 lose theirs, s3 to s5 and "inline" keep them.
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    auto found = *store.find("s" + std::to_string(i));
    ASSERT_TRUE(found);
    bool kept = i >= 3;
    EXPECT_EQ(found->requestBody.has_value(), kept);
    EXPECT_EQ(found->responseBody.has_value(), kept);
    EXPECT_EQ(found->requestBodyCut, !kept);
    EXPECT_EQ(found->responseBodyCut, !kept);
    EXPECT_EQ(found->requestSize, 100u);
  }
  auto inline_body = *store.find("inline");
  EXPECT_EQ(inline_body->responseBody, std::string(100, 'r'));
  auto empty = *store.find("empty");
  EXPECT_FALSE(empty->requestBodyCut || empty->responseBodyCut);

  // A body larger than the whole budget is not kept either.
  store.push(with_bodies("huge", 0, 1001));
  EXPECT_FALSE((*store.find("huge"))->responseBody);
  EXPECT_TRUE((*store.find("huge"))->responseBodyCut);
  EXPECT_TRUE((*store.find("inline"))->responseBody);
}

// The budget's count follows evictions and clears, so room comes back.
TEST(SessionStore, EvictedAndClearedBodiesGiveTheirRoomBack) {
  SessionStore store(kMaxStoredSessions * 10);
  for (std::size_t i = 0; i < 2 * kMaxStoredSessions; ++i)
    store.push(with_bodies("s" + std::to_string(i), 10, 0));
  // Every one of the latest 2000 fits: the evicted ones no longer count.
  EXPECT_TRUE((*store.find("s" + std::to_string(kMaxStoredSessions)))->requestBody);
  ASSERT_TRUE(store.clear());
  for (std::size_t i = 0; i < kMaxStoredSessions; ++i)
    store.push(with_bodies("t" + std::to_string(i), 10, 0));
  EXPECT_TRUE((*store.find("t0"))->requestBody);
}

// Loops push side by side without waiting for each other: a session pushed while another holds
// the store is still found at once by whoever looks next, each loop's sessions keep their
// order, and the limit holds once the pushes are in.
TEST(SessionStore, PushesFromManyThreadsAreFoundAtOnceAndKeepTheirOrder) {
  SessionStore store;
  constexpr int kThreads = 8;
  constexpr int kEach = 2 * kMaxStoredSessions / kThreads;
  std::atomic<int> missing{0};
  std::atomic<std::size_t> pushes{0};  // counted before each push
  std::vector<std::thread> threads;
  auto id = [](int thread, int i) { return std::to_string(thread) + "-" + std::to_string(i); };
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        ++pushes;
        store.push(session(id(t, i), static_cast<std::uint64_t>(i)));
        // Until the store is full, nothing pushed can have gone again.
        if (!store.find(id(t, i))->has_value() && pushes <= kMaxStoredSessions) ++missing;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(store.count(), kMaxStoredSessions);
  // What is kept of each thread's sessions is its latest ones: past the first one kept, none of
  // its later ones is missing.
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    bool kept_one = false;
    for (int i = 0; i < kEach; ++i) {
      bool kept = store.find(id(t, i))->has_value();
      EXPECT_TRUE(kept || !kept_one) << "session " << i << " went before an older one";
      kept_one = kept_one || kept;
    }
  }
}

TEST(SessionStore, PoisonedStoreLosesPushesAndFailsReads) {
  SessionStore store;
  store.push(session("a"));
  store.poison();
  store.push(session("b"));
  EXPECT_EQ(store.count(), 0u);
  auto found = store.find("a");
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error(), kPoisonedLock);
  EXPECT_EQ(store.clear().error(), kPoisonedLock);
}

}  // namespace
}  // namespace quorvelin::proxy
