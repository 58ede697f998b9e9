// Starts the back end in this process and the mock servers of <configs.json> (an array of
// MockServerConfig objects) through "start_mock_server", prints "port ID N" for each, then serves
// until SIGINT or SIGTERM. bounds.sh drives it from outside and reads its memory and
// descriptors from /proc.
//   bounds_server <configs.json>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/memory.h"
#include "support/headless_backend.h"

namespace {

// An events' sink that keeps nothing of them, as a page that takes them leaves the back end.
class DroppedEvents : public quorvelin::EventSink {
 public:
  void deliver(std::string_view, const std::string&) override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <configs.json>\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  quorvelin::Json configs = quorvelin::Json::parse(content.str(), nullptr, false);
  if (!configs.is_array()) {
    std::fprintf(stderr, "%s holds no JSON array\n", argv[1]);
    return 2;
  }

  // Blocked before any thread starts, so that every thread leaves them to sigwait below.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  quorvelin::platform::tune_allocator();  // as the program's main does
  quorvelin::testing::HeadlessBackend backend;
  // In the program the events go to the pages; the harness would keep every log entry in the
  // process whose memory is measured.
  backend.app().set_event_sink(std::make_shared<DroppedEvents>());
  for (const auto& config : configs) {
    auto started = backend.invoke("start_mock_server", quorvelin::Json{{"config", config}});
    if (!started.ok) {
      std::fprintf(stderr, "start_mock_server failed: %s\n", started.error().c_str());
      return 1;
    }
    std::printf("port %s %d\n", config["id"].get<std::string>().c_str(),
                started.value()["port"].get<int>());
  }
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);
  return 0;
}
