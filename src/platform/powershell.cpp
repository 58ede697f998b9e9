#include "platform/powershell.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/spawn.h"

extern char** environ;

namespace quorvelin::platform {
namespace {

bool executable_on_path(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "";
  while (!folders.empty()) {
    std::size_t colon = folders.find(':');
    std::string_view folder = folders.substr(0, colon);
    folders = colon == std::string_view::npos ? "" : folders.substr(colon + 1);
    if (folder.empty()) continue;
    std::string candidate = std::string(folder) + "/" + std::string(name);
    if (::access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

// The one rule for which program runs; the start-up gate asks it too.
std::optional<std::string> located_powershell() {
  const char* configured = std::getenv("QUORVELIN_POWERSHELL");
  if (configured && *configured) return configured;
  for (const char* name : {"powershell", "pwsh"})
    if (executable_on_path(name)) return name;
  return std::nullopt;
}

std::string system_reason(int error) {
  return std::strerror(error);
}

// Closes its descriptor once, whichever way the run ends.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~Descriptor() { reset(); }

  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Descriptor read_end;
  Descriptor write_end;
};

// Close-on-exec from birth, so a run started at the same moment on another thread cannot
// inherit this one's pipe and keep it open.
Expected<Pipe> make_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return fail(system_reason(errno));
  return Pipe{Descriptor(ends[0]), Descriptor(ends[1])};
}

class SpawnSetup {
 public:
  SpawnSetup() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnSetup() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Standard input reads an empty, closed stream; the two outputs go to the pipes; every other
  // descriptor (the proxy's and mock servers' sockets among them) is closed in the child.
  void connect(int output, int error) {
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions_, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions_, error, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return signals_.attributes(); }

 private:
  posix_spawn_file_actions_t actions_;
  ChildSignalSetup signals_;
};

// Reads both pipes until each reaches its end, so that a child filling one of them never
// blocks while we wait on the other.
void drain(Descriptor output, Descriptor error, PowerShellOutput& collected) {
  std::array<pollfd, 2> watched{pollfd{output.get(), POLLIN, 0}, pollfd{error.get(), POLLIN, 0}};
  std::array<std::string*, 2> sinks{&collected.standard_output, &collected.standard_error};
  std::array<char, 65536> buffer;
  int open_count = 2;
  while (open_count > 0) {
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (std::size_t i = 0; i < watched.size(); ++i) {
      if (watched[i].fd < 0 || watched[i].revents == 0) continue;
      ssize_t count = ::read(watched[i].fd, buffer.data(), buffer.size());
      if (count > 0) {
        sinks[i]->append(buffer.data(), static_cast<std::size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        watched[i].fd = -1;
        --open_count;
      }
    }
  }
}

std::uint32_t wait_for_status(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 255;
  }
  if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 128 + static_cast<std::uint32_t>(WTERMSIG(status));
  return 255;
}

}  // namespace

bool powershell_present() {
  return located_powershell().has_value();
}

Expected<PowerShellOutput> start_powershell(std::string_view script) {
  // Where none is found, the start fails naming the program a Windows machine has.
  const std::string program = located_powershell().value_or("powershell");
  std::string script_argument(script);
  std::vector<char*> argv{const_cast<char*>(program.c_str()),
                          const_cast<char*>("-NoProfile"),
                          const_cast<char*>("-NonInteractive"),
                          const_cast<char*>("-Command"),
                          script_argument.data(),
                          nullptr};

  auto output = make_pipe();
  if (!output) return output.failure();
  auto error = make_pipe();
  if (!error) return error.failure();

  SpawnSetup setup;
  setup.connect(output->write_end.get(), error->write_end.get());
  pid_t child = 0;
  int spawn_error = ::posix_spawnp(&child, program.c_str(), setup.actions(), setup.attributes(),
                                   argv.data(), environ);
  if (spawn_error != 0) return fail(program + ": " + system_reason(spawn_error));

  // Only the child may hold the writing ends, or the reads below would never see their end.
  output->write_end.reset();
  error->write_end.reset();
  PowerShellOutput collected;
  drain(std::move(output->read_end), std::move(error->read_end), collected);
  collected.status = wait_for_status(child);
  return collected;
}

Expected<PowerShellOutput> run_powershell(std::string_view script) {
  auto ran = start_powershell(script);
  if (!ran) return fail("Failed to run PowerShell: " + ran.error());
  return ran;
}

std::string escape_powershell_literal(std::string_view text) {
  static constexpr std::array<std::string_view, 4> kTypographicQuotes{
      "\xE2\x80\x98", "\xE2\x80\x99", "\xE2\x80\x9A", "\xE2\x80\x9B"};  // U+2018..U+201B
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\'') {
      escaped += "''";
      ++i;
      continue;
    }
    bool doubled = false;
    for (std::string_view quote : kTypographicQuotes) {
      if (text.substr(i).starts_with(quote)) {
        escaped.append(quote).append(quote);
        i += quote.size();
        doubled = true;
        break;
      }
    }
    if (!doubled) escaped += text[i++];
  }
  return escaped;
}

std::string fill_script(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string filled;
  auto next = values.begin();
  for (std::size_t at = 0; at < pattern.size();) {
    if (next != values.end() && pattern.substr(at, 2) == "{}") {
      filled.append(*next++);
      at += 2;
    } else {
      filled += pattern[at++];
    }
  }
  return filled;
}

}  // namespace quorvelin::platform
