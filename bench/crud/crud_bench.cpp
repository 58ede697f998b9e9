// Times CRUD requests through a running mock server over a large collection (list, filter, sort,
// page, create), beside a plain route's round trip as the baseline; then the memory this process
// holds after each of ten resets and reseeds of the collection, and after the server stopped: it
// should stay flat and be given back. Then, on a second server, the memory the store takes for
// its items (seeded small objects, 16 MiB of small objects in one create and over 32, a dense
// array) as a multiple of their JSON text, and writes from 1 and from 32 clients at once.
//   crud_bench [items] [rounds]

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "json/writer.h"
#include "platform/memory.h"
#include "support/headless_backend.h"

namespace {

using quorvelin::Json;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = std::size_t{1} << 20;

std::size_t discard(char*, std::size_t size, std::size_t count, void*) {
  return size * count;
}

// One keep-alive connection to the server; answers are read and dropped.
class Client {
 public:
  Client() : curl_(curl_easy_init()) {
    headers_ = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl_, CURLOPT_PROXY, "");
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, 120000L);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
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
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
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

const char* verdict(bool met) {
  return met ? "met" : "MISSED";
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

// `prefix`, `filler` repeated, `suffix`: at most `size` bytes.
std::string body_of_size(const std::string& prefix, const std::string& filler, std::size_t size,
                         const std::string& suffix) {
  std::string body = prefix;
  const std::size_t middle = (size - prefix.size() - suffix.size()) / filler.size();
  body.reserve(size);
  for (std::size_t i = 0; i < middle; ++i) body += filler;
  return body + suffix;
}

std::string small_objects(std::size_t size) {
  return body_of_size(R"({"items":[{"name":"Ana","age":30})", R"(,{"name":"Ana","age":30})", size,
                      "]}");
}

std::string dense_array(std::size_t size) {
  return body_of_size(R"({"a":[0)", ",0", size, "]}");
}

// An events' sink that keeps nothing of them, as a page that takes them leaves the back end.
class DroppedEvents : public quorvelin::EventSink {
 public:
  void deliver(std::string_view, const std::string&) override {}
};

double resident_mb() {
  return static_cast<double>(quorvelin::platform::resident_memory_bytes()) / kMiB;
}

// The process's peak resident memory since the last `reset_peak`, in bytes.
std::size_t peak_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  return 0;
}

void reset_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

constexpr int kReseeds = 10;

// One server, "bench", with a CRUD route /users over `items` items, an empty CRUD route /bulk
// for the memory probes and a plain route /ping.
Json server_config(int items) {
  Json crud{{"id", "users"},
            {"enabled", true},
            {"path", "/users"},
            {"kind", "crud"},
            {"crudData", seed_text(items)}};
  Json bulk{
      {"id", "bulk"}, {"enabled", true}, {"path", "/bulk"}, {"kind", "crud"}, {"crudData", "[]"}};
  Json plain{{"id", "ping"},
             {"enabled", true},
             {"method", "GET"},
             {"path", "/ping"},
             {"responses", Json::array({Json{{"id", "a"}, {"status", 200}, {"body", "[]"}}})}};
  return Json{
      {"config", {{"id", "bench"}, {"port", 0}, {"routes", Json::array({crud, bulk, plain})}}}};
}

// What the store takes for `body` written in `pieces` creates: the peak above the resting level
// while they run, and what stays, as multiples of the body's bytes.
struct Multiple {
  double peak;
  double held;
};

Multiple create_memory(Client& client, const std::string& base, const std::string& body,
                       int pieces) {
  std::vector<std::string> parts;
  if (pieces == 1) {
    parts.push_back(body);
  } else {
    for (int i = 0; i < pieces; ++i) parts.push_back(small_objects(body.size() / pieces));
  }
  quorvelin::platform::release_free_memory();
  const std::size_t rest = quorvelin::platform::resident_memory_bytes();
  reset_peak();
  for (const std::string& part : parts) client.time("POST", base + "/bulk", part);
  const std::size_t peak = peak_bytes();
  const std::size_t held = quorvelin::platform::resident_memory_bytes();
  const double bytes = static_cast<double>(body.size());
  return {static_cast<double>(peak - std::min(peak, rest)) / bytes,
          static_cast<double>(held - std::min(held, rest)) / bytes};
}

// Writes (each client alternately merges a random item and creates one) from `clients` at once
// for `seconds`; requests per second in all and the median time of one.
struct Throughput {
  double per_second;
  double median_ms;
};

Throughput write_throughput(const std::string& base, int items, int clients, double seconds) {
  std::atomic<bool> stop = false;
  std::vector<std::vector<double>> times(static_cast<std::size_t>(clients));
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      Client client;
      std::mt19937 random(static_cast<unsigned>(c + 1));
      std::uniform_int_distribution<int> pick(1, items);
      auto& mine = times[static_cast<std::size_t>(c)];
      for (int i = 0; !stop; ++i) {
        if (i % 2 == 0)
          mine.push_back(client.time("PATCH", base + "/users/" + std::to_string(pick(random)),
                                     R"({"age":41,"note":"changed"})"));
        else
          mine.push_back(client.time("POST", base + "/users", R"({"name":"new","age":20})"));
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& thread : threads) thread.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> all;
  for (const auto& mine : times) all.insert(all.end(), mine.begin(), mine.end());
  std::sort(all.begin(), all.end());
  return {static_cast<double>(all.size()) / elapsed, all.empty() ? 0 : all[all.size() / 2]};
}

// Starts a server over a small collection, lists, creates, resets and stops it.
bool serve_once(quorvelin::testing::HeadlessBackend& backend, int items) {
  Json config = server_config(std::min(items, 100));
  config["config"]["id"] = "warm-up";
  auto started = backend.invoke("start_mock_server", config);
  if (!started.ok) {
    std::fprintf(stderr, "could not start the warm-up server: %s\n", started.error().c_str());
    return false;
  }
  const std::string base = "http://127.0.0.1:" + std::to_string(started.value()["port"].get<int>());
  {
    Client client;
    client.time("GET", base + "/users?_sort=age&_limit=5");
    client.time("POST", base + "/users", R"({"name":"new user","age":33})");
    backend.invoke("reset_mock_server_state", Json{{"id", "warm-up"}});
    client.time("GET", base + "/ping");
  }
  backend.invoke("stop_mock_server", Json{{"id", "warm-up"}});
  std::this_thread::sleep_for(std::chrono::seconds(1));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int items = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 50;
  quorvelin::platform::tune_allocator();  // as the program's main does
  curl_global_init(CURL_GLOBAL_DEFAULT);

  quorvelin::testing::HeadlessBackend backend;
  // In the program the events go to the pages; the harness would keep every log entry of the
  // run in this process.
  backend.app().set_event_sink(std::make_shared<DroppedEvents>());
  // The back end up, after a small server started, answered and stopped once: the code that
  // serves a collection is then in memory, as are the workers' stacks and arenas, and what the
  // figures after stop count is what the large collection leaves behind.
  if (!serve_once(backend, items)) return 1;
  quorvelin::platform::release_free_memory();
  const double at_start = resident_mb();
  const std::size_t seed_bytes = seed_text(items).size();
  auto started = backend.invoke("start_mock_server", server_config(items));
  if (!started.ok) {
    std::fprintf(stderr, "could not start the server: %s\n", started.error().c_str());
    return 1;
  }
  const std::string base = "http://127.0.0.1:" + std::to_string(started.value()["port"].get<int>());

  Client client;
  quorvelin::platform::release_free_memory();
  const double before_seed = resident_mb();
  const double seed_ms = client.time("GET", base + "/users?_limit=1");
  const double first_seed = resident_mb();
  const double seeded_multiple =
      (first_seed - before_seed) * kMiB / static_cast<double>(seed_bytes);

  std::printf("collection: %d items (%.1f MB of JSON); %d rounds (creates: %d)\n", items,
              static_cast<double>(seed_bytes) / 1e6, rounds, rounds * 4);
  std::printf("first request (seeding):        %8.3f ms\n", seed_ms);
  const Figures ping = measure(rounds, [&] { return client.time("GET", base + "/ping"); });
  std::printf("baseline, plain route:          %8.3f ms median, %8.3f ms best\n", ping.median,
              ping.best);

  struct Timed {
    const char* name;
    std::string query;
  };
  const Timed lists[] = {
      {"list, first page of 20", "?_limit=20"},
      {"filter (city), page of 20", "?city=Porto&_limit=20"},
      {"sort (age), page of 20", "?_sort=age&_limit=20"},
      {"page 2500 of 20", "?_limit=20&_page=2500"},
      {"filter + sort + page", "?city=Porto&_sort=age&_order=desc&_limit=20&_page=3"},
  };
  bool met = true;
  for (const Timed& list : lists) {
    const Figures figures =
        measure(rounds, [&] { return client.time("GET", base + "/users" + list.query); });
    const bool fast = figures.median < 20;
    met &= fast;
    std::printf("%-31s %8.3f ms median, %8.3f ms best  (goal: < 20 ms) %s\n",
                (list.name + std::string(":")).c_str(), figures.median, figures.best,
                verdict(fast));
  }
  const Figures whole = measure(5, [&] { return client.time("GET", base + "/users"); });
  std::printf("whole list, unpaged:            %8.3f ms median, %8.3f ms best\n", whole.median,
              whole.best);
  const Figures create = measure(rounds * 4, [&] {
    return client.time("POST", base + "/users", R"({"name":"new user","age":33,"city":"Porto"})");
  });
  met &= create.median < 1;
  std::printf("create:                         %8.3f ms median, %8.3f ms best  (goal: < 1 ms) %s\n",
              create.median, create.best, verdict(create.median < 1));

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
      kReseeds, growth, verdict(flat), stopped - at_start, 0.1 * (first_seed - at_start),
      verdict(returned));
  met &= flat && returned;
  // A second server for the memory probes and the writers: the first one's figures above are
  // of a collection nothing else has touched.
  started = backend.invoke("start_mock_server", server_config(items));
  if (!started.ok) {
    std::fprintf(stderr, "could not start the second server: %s\n", started.error().c_str());
    return 1;
  }
  const std::string again =
      "http://127.0.0.1:" + std::to_string(started.value()["port"].get<int>());
  Client prober;
  prober.time("GET", again + "/users?_limit=1");
  // The store's memory: what its items take beside their JSON text.
  std::printf("store memory, %d seeded items: %.1fx their JSON text (goal: <= 8x) %s\n", items,
              seeded_multiple, verdict(seeded_multiple <= 8));
  met &= seeded_multiple <= 8;
  const Multiple one = create_memory(prober, again, small_objects(16 * kMiB), 1);
  std::printf(
      "store memory, 16 MiB of small objects in one create: peak %.1fx the body (goal: <= 8x) "
      "%s, %.1fx held\n",
      one.peak, verdict(one.peak <= 8), one.held);
  const Multiple split = create_memory(prober, again, small_objects(16 * kMiB), 32);
  std::printf(
      "store memory, 16 MiB of small objects over 32 creates: peak %.1fx the bodies (goal: <= "
      "8x) %s, %.1fx held\n",
      split.peak, verdict(split.peak <= 8), split.held);
  const Multiple dense = create_memory(prober, again, dense_array(16 * kMiB), 1);
  std::printf("store memory, 16 MiB dense array in one create: peak %.1fx the body, %.1fx held\n",
              dense.peak, dense.held);
  met &= one.peak <= 8 && split.peak <= 8;

  // Writers: one, then 32 at once, on the same collection.
  const Throughput single = write_throughput(again, items, 1, 3);
  const Throughput many = write_throughput(again, items, 32, 3);
  const double ratio = many.per_second / single.per_second;
  std::printf("writes, 1 client:   %7.0f req/s, median %6.2f ms\n", single.per_second,
              single.median_ms);
  std::printf("writes, 32 clients: %7.0f req/s, median %6.2f ms\n", many.per_second,
              many.median_ms);
  std::printf("writes, 32 clients against 1: %.2fx the throughput (goal: >= 1x) %s\n", ratio,
              verdict(ratio >= 1));
  met &= ratio >= 1;

  std::printf("goals %s\n", met ? "met" : "NOT met");
  curl_global_cleanup();
  return 0;
}
