// Route choice per second with one route and with 2,000, by the index and by scoring every
// route, in one run. Not part of the tests.
//   route_bench [seconds per measurement]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mock/matcher.h"

namespace {

using quorvelin::MockRoute;
using Clock = std::chrono::steady_clock;

std::vector<MockRoute> routes(int count) {
  std::vector<MockRoute> made;
  for (int i = count - 1; i >= 0; --i) {
    MockRoute route;
    route.id = "r" + std::to_string(i);
    route.enabled = true;
    route.method = i % 2 ? "POST" : "GET";
    route.path = "/api/resource-" + std::to_string(i) + "/:id";
    made.push_back(std::move(route));
  }
  return made;
}

// Finds per second; `find` is called with the request of the route listed last.
template <class Find>
double rate(double seconds, Find find) {
  std::size_t found = 0, calls = 0;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  auto start = Clock::now();
  while (Clock::now() < end) {
    for (int i = 0; i < 1000; ++i) found += find() ? 1 : 0;
    calls += 1000;
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  if (found != calls) std::fprintf(stderr, "a request found no route\n"), std::exit(1);
  return calls / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2;
  const std::vector<MockRoute> one = routes(1), many = routes(2000);
  const quorvelin::mock::RouteTable one_table(one), many_table(many);
  const std::string path = "/api/resource-0/42";

  double scan_one = 0, scan_many = 0, index_one = 0, index_many = 0;
  for (int round = 0; round < 3; ++round) {  // the best of three rounds of each
    auto best = [](double& kept, double now) { kept = now > kept ? now : kept; };
    best(scan_one, rate(seconds, [&] {
           return quorvelin::mock::find_route(one_table.routes(), "GET", path);
         }));
    best(scan_many, rate(seconds, [&] {
           return quorvelin::mock::find_route(many_table.routes(), "GET", path);
         }));
    best(index_one, rate(seconds, [&] { return one_table.find("GET", path); }));
    best(index_many, rate(seconds, [&] { return many_table.find("GET", path); }));
  }
  std::printf("full scan, 1 route:        %12.0f finds/s\n", scan_one);
  std::printf("full scan, 2000 routes:    %12.0f finds/s  (%.2fx of 1 route; the baseline)\n",
              scan_many, scan_many / scan_one);
  std::printf("index, 1 route:            %12.0f finds/s  (%.2fx of the full scan)\n", index_one,
              index_one / scan_one);
  std::printf(
      "index, 2000 routes:        %12.0f finds/s  (%.2fx of 1 route; goal: at least 0.9x)\n",
      index_many, index_many / index_one);
}
