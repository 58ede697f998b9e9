#include "platform/thread.h"

#include <pthread.h>

#include <cstring>
#include <memory>

namespace quorvelin::platform {
namespace {

struct Start {
  std::function<void()> body;
  const char* name;
};

void* thread_main(void* argument) {
  auto* start = static_cast<Start*>(argument);
  pthread_setname_np(pthread_self(), start->name);
  start->body();
  return nullptr;
}

}  // namespace

Expected<void> run_on_new_thread(std::size_t stack_size, const char* name,
                                 std::function<void()> body) {
  pthread_attr_t attributes;
  if (int error = pthread_attr_init(&attributes)) return fail(std::strerror(error));
  Start start{std::move(body), name};
  int error = pthread_attr_setstacksize(&attributes, stack_size);
  pthread_t thread{};
  if (!error) error = pthread_create(&thread, &attributes, thread_main, &start);
  pthread_attr_destroy(&attributes);
  if (error) return fail(std::strerror(error));
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace quorvelin::platform
