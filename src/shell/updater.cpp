#include "shell/updater.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "json/writer.h"
#include "platform/package_identity.h"
#include "shell/service_address.h"
#include "shell/update_signature.h"

namespace quorvelin {
namespace {

constexpr std::size_t kMaxDescriptionBytes = 1024 * 1024;
constexpr std::size_t kMaxPackageBytes = 1024ull * 1024 * 1024;

struct Download {
  std::string body;
  std::size_t limit;
  std::function<void(std::size_t chunk)> on_chunk;
  bool too_large = false;
};

std::size_t write_chunk(char* data, std::size_t size, std::size_t count, void* target) {
  auto* download = static_cast<Download*>(target);
  std::size_t length = size * count;
  if (download->body.size() + length > download->limit) {
    download->too_large = true;
    return 0;
  }
  download->body.append(data, length);
  if (download->on_chunk) download->on_chunk(length);
  return length;
}

// GET `url`; the body when the server answered 200. Redirects only to https.
Expected<std::string> fetch(const std::string& url, std::size_t limit, long* status,
                            std::function<void(std::size_t chunk, CURL* handle)> on_chunk = {}) {
  if (!is_allowed_service_address(url))
    return fail("refusing " + url + ": only https (or http on the loopback address) is allowed");
  CURL* handle = curl_easy_init();
  if (!handle) return fail("cannot start a download");
  Download download{{}, limit, nullptr};
  if (on_chunk) download.on_chunk = [&](std::size_t chunk) { on_chunk(chunk, handle); };
  char error_text[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, "Quorvelin-updater");
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, write_chunk);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &download);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
  CURLcode result = curl_easy_perform(handle);
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, status);
  curl_easy_cleanup(handle);
  if (download.too_large) return fail("the download from " + url + " is too large");
  if (result != CURLE_OK)
    return fail("cannot download " + url + ": " +
                (error_text[0] ? std::string(error_text) : curl_easy_strerror(result)));
  return std::move(download.body);
}

std::vector<long> version_numbers(std::string_view text) {
  if (text.starts_with('v') || text.starts_with('V')) text.remove_prefix(1);
  text = text.substr(0, text.find_first_of("-+"));
  std::vector<long> numbers;
  while (!text.empty()) {
    long value = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) return {};
    numbers.push_back(value);
    text.remove_prefix(end - text.data());
    if (text.empty()) break;
    if (text.front() != '.') return {};
    text.remove_prefix(1);
  }
  return numbers;
}

std::string platform_key() {
  utsname names{};
  uname(&names);
  return std::string("linux-") + names.machine;
}

std::optional<std::string> text_member(const Json& object, const char* name) {
  auto member = object.find(name);
  if (member == object.end() || !member->is_string()) return std::nullopt;
  return member->get<std::string>();
}

// Writes the package beside the program under a temporary name and moves it over the program,
// so a failure leaves the installed program whole.
Expected<void> install_package(const std::filesystem::path& target, const std::string& package) {
  if (platform::package_full_name_status_for(target) != platform::kAppModelErrorNoPackage)
    return fail("This installation is managed by the system's package manager; update it there.");
  std::filesystem::path folder = target.parent_path();
  if (::access(folder.c_str(), W_OK) != 0)
    return fail("The program's folder " + folder.string() + " is not writable by this user.");
  // A fresh name each time, so a file an interrupted install left behind never blocks the next.
  std::string temporary = target.string() + ".update-XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return fail("cannot write beside " + target.string() + ": " + std::strerror(errno));
  const char* data = package.data();
  std::size_t left = package.size();
  bool ok = true;
  while (left > 0 && ok) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    ok = written > 0;
    if (ok) {
      data += written;
      left -= static_cast<std::size_t>(written);
    }
  }
  ok = ok && ::fchmod(fd, 0755) == 0 && ::fsync(fd) == 0;
  int saved = errno;
  ::close(fd);
  if (!ok || ::rename(temporary.c_str(), target.c_str()) != 0) {
    saved = ok ? errno : saved;
    ::unlink(temporary.c_str());
    return fail("cannot install the update: " + std::string(std::strerror(saved)));
  }
  return {};
}

}  // namespace

bool is_newer_version(std::string_view candidate, std::string_view current) {
  auto wanted = version_numbers(candidate);
  auto running = version_numbers(current);
  if (wanted.empty() || running.empty()) return false;
  wanted.resize(std::max(wanted.size(), running.size()));
  running.resize(wanted.size());
  return wanted > running;
}

Updater::Updater(std::filesystem::path install_target)
    : install_target_(std::move(install_target)) {}

void Updater::check(const AppContext& context, Reply reply) {
  long status = 0;
  auto body = fetch(context.updater.endpoint, kMaxDescriptionBytes, &status);
  if (!body) return reply.reject(body.error());
  if (status == 204) return reply.resolve_null();
  if (status != 200)
    return reply.reject("the update endpoint answered with status " + std::to_string(status));
  auto description = json::parse(*body);
  if (!description || !description->is_object())
    return reply.reject("the release description is not a JSON object");
  auto version = text_member(*description, "version");
  if (!version) return reply.reject("the release description has no `version`");
  if (!is_newer_version(*version, context.version)) return reply.resolve_null();

  Offer offer{*version, text_member(*description, "url").value_or(""),
              text_member(*description, "signature").value_or(""), std::nullopt};
  if (auto platforms = description->find("platforms");
      platforms != description->end() && platforms->is_object()) {
    if (auto mine = platforms->find(platform_key());
        mine != platforms->end() && mine->is_object()) {
      offer.url = text_member(*mine, "url").value_or(offer.url);
      offer.signature = text_member(*mine, "signature").value_or(offer.signature);
    }
  }
  if (offer.url.empty() || offer.signature.empty())
    return reply.reject("the release description has no package for " + platform_key());

  std::int64_t rid;
  {
    std::lock_guard lock(mutex_);
    rid = next_rid_++;
    offers_[rid] = offer;
  }
  std::string out;
  json::Writer writer(out);
  writer.begin_object()
      .key("rid")
      .integer(rid)
      .key("currentVersion")
      .string(context.version)
      .key("version")
      .string(*version)
      .key("date")
      .optional_string(text_member(*description, "pub_date"))
      .key("body")
      .optional_string(text_member(*description, "notes"))
      .key("rawJson")
      .value(*description)
      .end_object();
  reply.resolve(std::move(out));
}

namespace {

Expected<std::int64_t> rid_arg(const Json& args, const std::string& command) {
  auto rid = args.find("rid");
  if (rid == args.end() || !rid->is_number_integer())
    return fail("invalid args `rid` for command `" + command + "`: expected a number");
  return rid->get<std::int64_t>();
}

// The ordered channel named by `onEvent` (a number or "__CHANNEL__:N"); none when absent.
Expected<std::optional<std::int64_t>> channel_arg(const Json& args, const std::string& command) {
  auto on_event = args.find("onEvent");
  if (on_event == args.end() || on_event->is_null()) return std::optional<std::int64_t>();
  if (on_event->is_number_integer()) return std::optional(on_event->get<std::int64_t>());
  if (on_event->is_string()) {
    std::string_view digits = on_event->get_ref<const std::string&>();
    if (digits.starts_with("__CHANNEL__:")) digits.remove_prefix(12);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty())
      return std::optional(value);
  }
  return fail("invalid args `onEvent` for command `" + command + "`: expected a channel");
}

}  // namespace

Expected<Updater::Offer> Updater::begin(const Json& args, const std::string& command) {
  auto rid = rid_arg(args, command);
  if (!rid) return rid.failure();
  std::lock_guard lock(mutex_);
  auto found = offers_.find(*rid);
  if (found == offers_.end()) return fail("the update offer is no longer available");
  if (installing_) return fail("An update is already being installed.");
  installing_ = true;
  return found->second;
}

void Updater::finish() {
  std::lock_guard lock(mutex_);
  installing_ = false;
}

Expected<std::string> Updater::download_verified(AppHandle& app, const AppContext& context,
                                                 const Offer& offer,
                                                 std::optional<std::int64_t> channel) {
  std::uint64_t index = 0;
  auto send = [&](std::string message) {
    if (channel) app.send_channel(*channel, index++, std::move(message));
  };
  bool started = false;
  long status = 0;
  auto package = fetch(offer.url, kMaxPackageBytes, &status, [&](std::size_t chunk, CURL* handle) {
    if (!started) {
      started = true;
      curl_off_t length = -1;
      curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      send(R"({"event":"Started","data":{"contentLength":)" +
           (length >= 0 ? std::to_string(length) : std::string("null")) + "}}");
    }
    send(R"({"event":"Progress","data":{"chunkLength":)" + std::to_string(chunk) + "}}");
  });
  if (!package) return package.failure();
  if (status != 200)
    return fail("the update download answered with status " + std::to_string(status));
  if (!started) send(R"({"event":"Started","data":{"contentLength":0}})");
  send(R"({"event":"Finished"})");
  if (channel) app.send_channel(*channel, index, std::nullopt);
  if (auto verified = verify_update_signature(*package, offer.signature, context.updater.pubkey);
      !verified)
    return verified.failure();
  return std::move(*package);
}

void Updater::download_and_install(AppHandle& app, const AppContext& context, const Json& args,
                                   Reply reply) {
  const std::string command = "download_and_install";
  auto channel = channel_arg(args, command);
  if (!channel) return reply.reject(channel.error());
  auto offer = begin(args, command);
  if (!offer) return reply.reject(offer.error());
  auto package = download_verified(app, context, *offer, *channel);
  auto installed = package ? install_package(install_target_, *package) : package.failure();
  finish();
  if (!installed) return reply.reject(installed.error());
  reply.resolve_null();
}

void Updater::download(AppHandle& app, const AppContext& context, const Json& args, Reply reply) {
  auto channel = channel_arg(args, "download");
  if (!channel) return reply.reject(channel.error());
  auto offer = begin(args, "download");
  if (!offer) return reply.reject(offer.error());
  auto package = download_verified(app, context, *offer, *channel);
  {
    std::lock_guard lock(mutex_);
    installing_ = false;
    if (auto kept = offers_.find(args["rid"].get<std::int64_t>()); package && kept != offers_.end())
      kept->second.package = std::move(*package);
  }
  if (!package) return reply.reject(package.error());
  reply.resolve_null();
}

void Updater::install(const Json& args, Reply reply) {
  auto offer = begin(args, "install");
  if (!offer) return reply.reject(offer.error());
  auto installed = offer->package ? install_package(install_target_, *offer->package)
                                  : Expected<void>(fail("the update has not been downloaded"));
  finish();
  if (!installed) return reply.reject(installed.error());
  reply.resolve_null();
}

bool Updater::close(std::int64_t rid) {
  std::lock_guard lock(mutex_);
  return offers_.erase(rid) > 0;
}

}  // namespace quorvelin
