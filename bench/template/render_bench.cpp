// Renders per second of the response template in response.tmpl against a request context read
// from a JSON file, on one thread, after a warm-up of a quarter of the time (caches filled,
// the compiled template kept), as its peer measures its compiled code warm.
//   render_bench TEMPLATE CONTEXT SECONDS

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "json/json.h"
#include "mock/template/template.h"

namespace {

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s TEMPLATE CONTEXT SECONDS\n", argv[0]);
    return 2;
  }
  const std::string templ = read_file(argv[1]);
  auto context = quorvelin::json::parse(read_file(argv[2]));
  if (!context) {
    std::fprintf(stderr, "bad context: %s\n", context.error().c_str());
    return 2;
  }
  const double seconds = std::stod(argv[3]);

  using Clock = std::chrono::steady_clock;
  std::size_t renders = 0;
  std::size_t bytes = 0;
  auto measure = [&](double span) {
    renders = bytes = 0;
    const auto start = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    while (elapsed() < span) {
      for (int i = 0; i < 100; ++i) {
        bytes += quorvelin::templates::render_template(&*context, templ).size();
        ++renders;
      }
    }
    return static_cast<double>(renders) / elapsed();
  };
  measure(seconds / 4);
  const double rate = measure(seconds);
  std::printf("%.0f %zu\n", rate, bytes / renders);
  return 0;
}
