// The files a request names (its client certificate, its form file rows) and the bytes a page
// picked, sent through the back end: every failure resolves with the error record, promptly.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "http/cancel_map.h"
#include "support/client_calls.h"
#include "support/temp_folder.h"
#include "text/base64.h"

namespace quorvelin::testing {
namespace {

using namespace std::chrono_literals;

// Takes the map's mutex, so the caller must not hold it. An entry still present once a request has
// resolved means that its failure path skipped the cleanup.
bool cancel_map_is_empty(HeadlessBackend& backend) {
  auto& map = backend.app().state<http::HttpCancelMap>();
  std::lock_guard lock(map.mutex);
  return map.entries.empty();
}

// A file of `size` bytes that takes no room on disk.
std::filesystem::path sparse_file(const TempFolder& folder, const std::string& name,
                                  std::uintmax_t size) {
  // The file has to exist before resize_file can extend it. The added range is a hole that counts
  // towards the file's size, which is what a size limit looks at.
  auto path = folder.write(name, "");
  std::filesystem::resize_file(path, size);
  return path;
}

// The tests compare the exact file error, so the certificate must be rejected before any
// connection is tried: a failure to connect to this address would give a different text.
Json certificate_request(const std::string& path) {
  Json request = request_json("http://127.0.0.1:9/");
  request["certificate"] = {{"path", path}, {"password", "x"}};
  return request;
}

// An ordinary text row comes first, so one bad file row has to fail the whole request even when
// other rows are usable.
Json file_row_request(const std::string& path) {
  Json request = request_json("http://127.0.0.1:9/", "POST");
  request["bodyType"] = "form-data";
  Json file = row("avatar", "");
  file["type"] = "file";
  file["filePath"] = path;
  request["bodyParams"] = Json::array({row("name", "Ana"), file});
  return request;
}

TEST(FileInputs, UnreadablePathsResolveWithTheFileErrorRecord) {
  TempFolder folder;
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
  // while /dev/zero can be read without end. Either would hang a reader that did not check the
  // file type first.
  auto fifo = folder.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string error;
  };
  // The size is one byte over the limit, 16777217, so the case sits right at the boundary.
  const Case certificate_cases[] = {
      {folder.path(), "File Error: not a regular file"},
      {"/dev/zero", "File Error: not a regular file"},
      {fifo, "File Error: not a regular file"},
      {sparse_file(folder, "huge.p12", (16u << 20) + 1), "File Error: file is larger than 16 MiB"},
      {folder.path() / "missing.p12", "File Error: No such file or directory"},
  };
  // Form files have a limit of their own, four times that for certificates; 67108865 bytes is one
  // too many.
  const Case form_cases[] = {
      {folder.path(), "File Error: not a regular file"},
      {"/dev/zero", "File Error: not a regular file"},
      {fifo, "File Error: not a regular file"},
      {sparse_file(folder, "huge.bin", (64u << 20) + 1), "File Error: file is larger than 64 MiB"},
  };
  HeadlessBackend backend;
  // A failed ASSERT inside a lambda returns from the lambda alone, so the remaining paths are
  // still checked.
  auto check = [&](const Json& request, const std::string& error) {
    auto started = std::chrono::steady_clock::now();
    // The wait of 5 s is longer than the 2 s allowed below, so a slow answer is reported as slow
    // and not as missing.
    auto answer = backend.invoke("execute_http_request", Json{{"request", request}}, 5s);
    ASSERT_TRUE(answer.ok) << answer.json;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    auto response = answer.value();
    EXPECT_EQ(response["status"], 0);
    EXPECT_EQ(response["statusText"], "Error");
    EXPECT_EQ(response["error"], error);
    // All cases share one backend, so an entry left by any of them would show up here.
    EXPECT_TRUE(cancel_map_is_empty(backend));
  };
  for (const auto& c : certificate_cases) {
    SCOPED_TRACE("certificate " + c.path);
    check(certificate_request(c.path), c.error);
  }
  for (const auto& c : form_cases) {
    SCOPED_TRACE("form file row " + c.path);
    check(file_row_request(c.path), c.error);
  }
}

TEST(FileInputs, FileRowsBecomeMultipartParts) {
  TempFolder folder;
  // The explicit length is needed because of the NUL: built from the literal alone, the string
  // would end after 6 of its 14 bytes.
  const std::string picked("\x89PNG\r\n\0\xff bytes", 14);
  auto on_disk = folder.write("notes.txt", "from disk");
  TestServer server(answer_with("ok"));
  HeadlessBackend backend;

  Json request = request_json(server.url("/upload"), "POST");
  // A new request's own type, which would hide the boundary.
  request["headers"] = Json::array({row("Content-Type", "application/json")});
  request["bodyType"] = "form-data";
  // The quotes in the file name must be escaped as %22 in the part's header, or they would end the
  // filename parameter early.
  Json page_file = row("avatar", "photo \"1\".png");
  page_file["type"] = "file";
  page_file["fileContent"] = text::base64_encode(picked);
  page_file["fileContentType"] = "image/png";
  // This row gives neither a file name nor a type. The name is then taken from the path, and the
  // type falls back to application/octet-stream.
  Json path_file = row("notes", "");
  path_file["type"] = "file";
  path_file["filePath"] = on_disk.string();
  request["bodyParams"] = Json::array({row("name", "Ana"), page_file, path_file});
  auto response = execute(backend, request);
  ASSERT_EQ(response["status"], 200) << response;

  auto sent = server.requests().at(0);
  std::string type = sent.header("content-type");
  ASSERT_TRUE(type.starts_with("multipart/form-data; boundary=")) << type;
  // Each delimiter line in the body is the header's boundary with two dashes in front; the closing
  // one has two more at its end.
  std::string boundary = "--" + type.substr(type.find('=') + 1);
  EXPECT_EQ(sent.body, boundary +
                           "\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nAna\r\n" +
                           boundary +
                           "\r\nContent-Disposition: form-data; name=\"avatar\"; "
                           "filename=\"photo %221%22.png\"\r\nContent-Type: image/png\r\n\r\n" +
                           picked + "\r\n" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"notes\"; "
                           "filename=\"notes.txt\"\r\nContent-Type: application/octet-stream"
                           "\r\n\r\nfrom disk\r\n" +
                           boundary + "--\r\n");

  struct Case {
    Json file;
    std::string error;
  };
  // Copied from the valid row, so the content is the only thing that differs. The file name stays
  // and has to appear in the message with its quotes as they are.
  Json not_base64 = page_file;
  not_base64["fileContent"] = "not base64!";
  // With neither content nor a path there is no file name to report, so the error uses the name of
  // the field.
  Json nothing = row("avatar", "photo.png");
  nothing["type"] = "file";
  const Case failures[] = {
      {not_base64, "File Error: the content of photo \"1\".png is not Base64"},
      {nothing, "File Error: no file chosen for avatar"},
  };
  for (const auto& c : failures) {
    request["bodyParams"] = Json::array({row("name", "Ana"), c.file});
    auto failed = execute(backend, request);
    EXPECT_EQ(failed["status"], 0);
    EXPECT_EQ(failed["error"], c.error);
  }
  // Still just the successful upload: neither failing request reached the server.
  EXPECT_EQ(server.requests().size(), 1u);
}

// The lowest descriptor number open() would give now.
int lowest_free_descriptor() {
  // dup returns the lowest unused number, and closing it frees that number again. The result holds
  // only until some thread opens or closes a descriptor, and descriptor 0 must be open.
  int probe = ::dup(0);
  ::close(probe);
  return probe;
}

class DescriptorLimit {
 public:
  // No descriptor can be opened until this goes.
  DescriptorLimit() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    // Only the soft limit changes. The hard limit stays as it was, which is what allows the
    // destructor to raise the soft one again without privileges.
    rlimit lowered = saved_;
    // The limit is one more than the highest number allowed. If 20 is the lowest free number, a
    // limit of 20 permits 0 to 19, which are all taken, so the next open fails.
    lowered.rlim_cur = rlim_t(lowest_free_descriptor());
    ::setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

TEST(FileInputs, AtTheDescriptorLimitRequestsResolveWithTheErrorRecord) {
  TestServer server(answer_with("ok"));
  HeadlessBackend backend;
  // The limit covers the whole process, including the test server's threads, and lasts until the
  // lambda returns, so the checks on the answer run with descriptors available again.
  auto at_the_limit = [&] {
    DescriptorLimit limit;
    auto answer =
        backend.invoke("execute_http_request", Json{{"request", request_json(server.url())}}, 5s);
    return answer;
  };

  // Before any request, so the transfer engine itself cannot be made; then with it running.
  std::vector<const char*> phases = {"first request", "engine running"};
#if defined(__SANITIZE_ADDRESS__)
  // The undefined-behaviour checker needs a free descriptor (a pipe) to look at the exception
  // the engine throws, and reports a false fault without one.
  phases.erase(phases.begin());
  // Without the first phase, this ordinary request is what gets the engine running for the phase
  // that remains.
  EXPECT_EQ(execute(backend, request_json(server.url()))["status"], 200);
#endif
  for (const char* phase : phases) {
    SCOPED_TRACE(phase);
    auto answer = at_the_limit();
    ASSERT_TRUE(answer.ok) << answer.json;
    auto response = answer.value();
    EXPECT_EQ(response["status"], 0);
    EXPECT_EQ(response["statusText"], "Error");
    // The wording is left open; only the presence of an error is required.
    EXPECT_NE(response["error"], nullptr);
    EXPECT_TRUE(cancel_map_is_empty(backend));
    // Shows that the backend recovers once the limit is lifted. In the first phase it also starts
    // the engine that the second phase counts on.
    EXPECT_EQ(execute(backend, request_json(server.url()))["status"], 200);
  }
}

}  // namespace
}  // namespace quorvelin::testing
