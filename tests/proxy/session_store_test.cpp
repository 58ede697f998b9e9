#include "proxy/session_store.h"

#include <gtest/gtest.h>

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
