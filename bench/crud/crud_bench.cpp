// Times CRUD requests through a running mock server: a filtered, sorted, paged list over a large
// collection and a create, beside a plain route's round trip as the baseline. Then the memory
// this process holds after each of ten resets and reseeds of the collection, and after the
// server stopped: it should stay flat and be given back.
//   crud_bench [items] [rounds]

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "json/writer.h"
#include "platform/memory.h"
#include "support/headless_backend.h"

namespace {

using quorvelin::Json;
using Clock = std::chrono::steady_clock;

std::size_t discard(char*, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(static_cast<std::size_t>(size * count), '\0');
  return size * count;
}

// One keep-alive connection to the server.
class Client {
 public:
  Client() : curl_(curl_easy_init()) {
    headers_ = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl_, CURLOPT_PROXY, "");
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body_);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, 30000L);
  }
  ~Client() { close(); }

  // Ends the connection, so that the server holds nothing for it.
  void close() {
    if (!curl_) return;
    curl_slist_free_all(headers_);
    curl_easy_cleanup(curl_);
    curl_ = nullptr;
  }

  // Milliseconds from sending to the whole answer; exits on a failed request.
  double time(const std::string& method, const std::string& url, const std::string& body = {}) {
    body_.clear();
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    const auto start = Clock::now();
    const CURLcode code = curl_easy_perform(curl_);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    long status = 0;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK || status >= 300) {
      std::fprintf(stderr, "%s %s failed: %s, status %ld\n", method.c_str(), url.c_str(),
                   curl_easy_strerror(code), status);
      std::exit(1);
    }
    return ms;
  }

 private:
  CURL* curl_;
  curl_slist* headers_;
  std::string body_;
};

struct Figures {
  double median;
  double best;
};

template <class Request>
Figures measure(int rounds, Request request) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) times.push_back(request());
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.front()};
}

std::string seed_text(int items) {
  const char* cities[] = {"Lisboa", "Porto", "Braga", "Faro", "Coimbra", "Évora", "Aveiro"};
  Json list = Json::array();
  for (int i = 1; i <= items; ++i)
    list.push_back(Json{{"id", i},
                        {"name", "user " + std::to_string(i)},
                        {"age", (i * 7919) % 90},
                        {"city", cities[i % 7]},
                        {"active", i % 3 == 0}});
  return quorvelin::json::to_text(list);
}

double resident_mb() {
  return static_cast<double>(quorvelin::platform::resident_memory_bytes()) / (1024.0 * 1024.0);
}

constexpr int kReseeds = 10;

// One server, "bench", with a CRUD route /users over `items` items and a plain route /ping.
Json server_config(int items) {
  Json crud{{"id", "users"},
            {"enabled", true},
            {"path", "/users"},
            {"kind", "crud"},
            {"crudData", seed_text(items)}};
  Json plain{{"id", "ping"},
             {"enabled", true},
             {"method", "GET"},
             {"path", "/ping"},
             {"responses", Json::array({Json{{"id", "a"}, {"status", 200}, {"body", "[]"}}})}};
  return Json{{"config", {{"id", "bench"}, {"port", 0}, {"routes", Json::array({crud, plain})}}}};
}

}  // namespace

int main(int argc, char** argv) {
  const int items = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 50;
  curl_global_init(CURL_GLOBAL_DEFAULT);

  quorvelin::testing::HeadlessBackend backend;
  const double at_start = resident_mb();  // the back end up, no server yet
  auto started = backend.invoke("start_mock_server", server_config(items));
  if (!started.ok) {
    std::fprintf(stderr, "could not start the server: %s\n", started.error().c_str());
    return 1;
  }
  const std::string base = "http://127.0.0.1:" + std::to_string(started.value()["port"].get<int>());

  Client client;
  const double seed_ms = client.time("GET", base + "/users?_limit=1");
  const double first_seed = resident_mb();
  const Figures ping = measure(rounds, [&] { return client.time("GET", base + "/ping"); });
  const Figures list = measure(rounds, [&] {
    return client.time("GET", base + "/users?city=Porto&_sort=age&_order=desc&_limit=20&_page=3");
  });
  const Figures create = measure(rounds * 4, [&] {
    return client.time("POST", base + "/users", R"({"name":"new user","age":33,"city":"Porto"})");
  });

  std::printf("collection: %d items; %d rounds (creates: %d)\n", items, rounds, rounds * 4);
  std::printf("first request (seeding):        %8.3f ms\n", seed_ms);
  std::printf("baseline, plain route:          %8.3f ms median, %8.3f ms best\n", ping.median,
              ping.best);
  std::printf(
      "list, filter + sort + page:     %8.3f ms median, %8.3f ms best  (goal: < 50 ms)  %.1fx "
      "baseline\n",
      list.median, list.best, list.median / ping.median);
  std::printf(
      "create:                         %8.3f ms median, %8.3f ms best  (goal: < 1 ms)   %.1fx "
      "baseline\n",
      create.median, create.best, create.median / ping.median);

  // Each reset empties the store; the next request seeds the collection again from its data.
  std::vector<double> reseeded;
  for (int i = 0; i < kReseeds; ++i) {
    auto reset = backend.invoke("reset_mock_server_state", Json{{"id", "bench"}});
    if (!reset.ok) {
      std::fprintf(stderr, "reset failed: %s\n", reset.error().c_str());
      return 1;
    }
    client.time("GET", base + "/users?_limit=1");
    reseeded.push_back(resident_mb());
  }
  client.close();
  backend.invoke("stop_mock_server", Json{{"id", "bench"}});
  // The server's state goes with its last connection; give that a moment.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double stopped = resident_mb();

  std::printf("resident memory (MB): at start %.0f, first seed %.0f; after reseeds:", at_start,
              first_seed);
  for (double mb : reseeded) std::printf(" %.0f", mb);
  std::printf("; after stop %.0f\n", stopped);
  const double growth = reseeded.back() / first_seed;
  const bool flat = growth <= 1.1;
  // Given back: at most a tenth of what the collection took is still held.
  const bool returned = stopped - at_start <= 0.1 * (first_seed - at_start);
  std::printf(
      "memory after %d reseeds: %.2fx the first seed (goal: <= 1.1x) %s; after stop %.0f MB "
      "above the start (goal: <= %.0f MB) %s\n",
      kReseeds, growth, flat ? "met" : "MISSED", stopped - at_start, 0.1 * (first_seed - at_start),
      returned ? "met" : "MISSED");
  const bool met = list.median < 50 && create.median < 1 && flat && returned;
  std::printf("goals %s\n", met ? "met" : "NOT met");
  curl_global_cleanup();
  return 0;
}
