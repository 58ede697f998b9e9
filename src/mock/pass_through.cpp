#include "mock/pass_through.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <boost/asio/ip/address.hpp>
#include <charconv>
#include <memory>
#include <mutex>

#include "http/curl_handles.h"
#include "mock/arriving_body.h"
#include "mock/template/random.h"
#include "text/ascii.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace quorvelin::mock {

namespace {

std::mutex limits_mutex;
PassThroughLimits current_limits;
// Shared by the servers started under the current limits.
std::shared_ptr<BodyBudget> current_pass_budget =
    std::make_shared<BodyBudget>(current_limits.max_total_bytes);

constexpr std::string_view kViaPseudonym = "quorvelin-";

// What a request passed on holds of the budget for its answer before the answer comes.
constexpr std::uint64_t kFirstAnswerShare = 64 * 1024;

struct Transfer {
  const std::atomic<bool>* cancelled = nullptr;
  std::size_t max_answer_bytes = 0;
  std::uint16_t own_port = 0;
  bool own_all_addresses = false;
  MockReply reply;
  ArrivingBody body;
  std::size_t max_total_bytes = 0;
  bool head_seen = false;
  bool bodiless = false;  // HEAD, or an answer (304) whose length is not of a body it carries
  std::string failure;    // why a limit of ours ended the transfer
};

std::string too_large(const Transfer& transfer) {
  return fmt::format("the answer's body is larger than {} MiB", transfer.max_answer_bytes >> 20);
}

std::string budget_spent(std::size_t total) {
  return fmt::format("the bodies being passed on hold the {} MiB all servers may hold at once",
                     total >> 20);
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  while (line.ends_with('\n') || line.ends_with('\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A new head (after 1xx answers or a proxy's CONNECT) replaces the previous one.
    transfer.reply.headers.clear();
    transfer.head_seen = false;
    std::size_t space = line.find(' ');
    if (space != std::string_view::npos && line.substr(space + 1).starts_with("304"))
      transfer.bodiless = true;
    return size * count;
  }
  if (line.empty()) {
    transfer.head_seen = true;
    return size * count;
  }
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return size * count;
  std::string name = text::ascii_lower(text::trim_white_space(line.substr(0, colon)));
  if (name == "content-length" && !transfer.bodiless) {
    // An answer that announces more than it may hold ends before any of its body is read.
    std::string_view value = text::trim_white_space(line.substr(colon + 1));
    std::uint64_t announced = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), announced);
    if (error == std::errc::result_out_of_range ||
        (error == std::errc() && announced > transfer.max_answer_bytes)) {
      transfer.failure = too_large(transfer);
      return 0;
    }
  }
  if (name == "connection" || name == "transfer-encoding" || name == "content-length")
    return size * count;
  transfer.reply.headers.emplace_back(
      std::move(name), text::to_valid_utf8(text::trim_white_space(line.substr(colon + 1))));
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  if (length > transfer.max_answer_bytes - transfer.body.size()) {
    transfer.failure = too_large(transfer);
    return 0;  // ends the transfer
  }
  if (!transfer.body.append(std::string_view(data, length))) {
    transfer.failure = budget_spent(transfer.max_total_bytes);
    return 0;
  }
  return length;
}

// Called at least once a second (the speed check wakes curl), so a stop or a client that went
// away ends even a transfer that waits for a silent target.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->cancelled->load() ? 1 : 0;
}

std::optional<boost::asio::ip::address> address_of(std::string_view text) {
  boost::system::error_code error;
  auto address = boost::asio::ip::make_address(std::string(text), error);
  if (error) return std::nullopt;
  if (address.is_v6() && address.to_v6().is_v4_mapped())
    address = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
  return address;
}

bool reaches_every_listener(const boost::asio::ip::address& address) {
  return address.is_loopback() || address.is_unspecified();
}

// Once connected, before anything is sent: the address actually reached, whatever name led
// there. A peer address equal to the local one is this machine too.
int on_connected(void* user, char* peer_ip, char* local_ip, int peer_port, int) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (peer_port != transfer.own_port) return CURL_PREREQFUNC_OK;
  auto peer = address_of(peer_ip);
  auto local = address_of(local_ip);
  if (!peer || !(reaches_every_listener(*peer) || (transfer.own_all_addresses && peer == local)))
    return CURL_PREREQFUNC_OK;
  transfer.failure = "the target is this mock server itself";
  return CURL_PREREQFUNC_ABORT;
}

// How many mock servers the request passed through before, and whether `own` was one of them,
// read from the Via members they added.
struct Hops {
  std::size_t count = 0;
  bool through_own = false;
};

Hops hops_of(const HeaderList& fields, std::string_view own) {
  Hops hops;
  for (const auto& [name, value] : fields) {
    if (!text::equals_ignoring_ascii_case(name, "via")) continue;
    std::string_view list = value;
    while (!list.empty()) {
      std::size_t comma = list.find(',');
      std::string_view member = text::trim_white_space(list.substr(0, comma));
      list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
      // "1.1 quorvelin-..." : the protocol, then who received it.
      std::size_t space = member.find(' ');
      if (space == std::string_view::npos) continue;
      std::string_view received_by = text::trim_white_space(member.substr(space + 1));
      received_by = received_by.substr(0, received_by.find(' '));
      if (!received_by.starts_with(kViaPseudonym)) continue;
      ++hops.count;
      if (received_by == own) hops.through_own = true;
    }
  }
  return hops;
}

}  // namespace

std::string pass_through_url(std::string_view proxy_target, const MockRequestContext& context) {
  std::string url(text::trim_white_space(proxy_target));
  while (url.ends_with('/')) url.pop_back();
  url += context.path;
  if (!context.rawQuery.empty()) url += "?" + context.rawQuery;
  return url;
}

Expected<url::Url> parse_pass_through_url(std::string_view proxy_target,
                                          std::string_view url_text) {
  auto target = url::parse(url_text);
  if (!target) return target.failure();
  if (target->scheme != "http" && target->scheme != "https")
    return fail("the scheme " + target->scheme + " cannot be passed on");
  // A request path such as "@other/x" must not move the request to another server.
  auto base = url::parse(text::trim_white_space(proxy_target));
  if (!base || base->scheme != target->scheme || base->host != target->host ||
      base->port != target->port)
    return fail("the request path leaves the target's address");
  target->fragment.reset();
  return target;
}

bool targets_listener(const url::Url& target, const OwnListener& listener) {
  if (target.effective_port() != listener.port) return false;
  std::string host = text::ascii_lower(target.hostname());
  if (host == "localhost" || host.ends_with(".localhost")) return true;
  auto address = address_of(host);
  return address && reaches_every_listener(*address);
}

PassThroughLimits pass_through_limits() {
  std::lock_guard lock(limits_mutex);
  return current_limits;
}

void set_pass_through_limits(const PassThroughLimits& limits) {
  std::lock_guard lock(limits_mutex);
  current_limits = limits;
  current_pass_budget = std::make_shared<BodyBudget>(limits.max_total_bytes);
}

namespace {

std::shared_ptr<BodyBudget> pass_budget() {
  std::lock_guard lock(limits_mutex);
  return current_pass_budget;
}

}  // namespace

// What every request of one client shares.
struct PassThroughClient::Shared {
  OwnListener listener;
  PassThroughLimits limits;
  std::string via_name;                // this server's name in the Via members it adds
  std::shared_ptr<BodyBudget> bodies;  // shared with every server started under these limits
  std::atomic<std::size_t> in_flight{0};
};

Expected<PassThroughClient> PassThroughClient::create(system_settings::ProxySettings settings,
                                                      OwnListener listener,
                                                      PassThroughLimits limits) {
  static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (init != CURLE_OK) return fail(curl_easy_strerror(init));
  PassThroughClient client;
  client.settings_ = std::move(settings);
  client.shared_ = std::make_shared<Shared>();
  client.shared_->listener = listener;
  client.shared_->limits = limits;
  client.shared_->bodies = pass_budget();
  // A name of its own per running server: a request that comes back is known at once.
  std::string id = templates::random_uuid();
  std::erase(id, '-');
  client.shared_->via_name = std::string(kViaPseudonym) + id.substr(0, 16);
  client.engine_ = std::make_unique<http::TransferEngine>();
  return client;
}

MockReply pass_through_failure(const std::string& url, std::string_view reason) {
  return json_reply(502, Json{{"error", "Proxy to " + url + " failed: " + std::string(reason)}},
                    "error");
}

// Everything curl points into while a transfer runs; never moves.
struct PassThroughClient::Pending {
  struct InFlight {
    std::shared_ptr<Shared> shared;
    ~InFlight() {
      if (shared) --shared->in_flight;
    }
  };
  InFlight slot;
  BodyBudget::Reservation body_share;  // of `body`, until the transfer ends
  std::string body;                    // the request's, as it is sent
  PassThroughRequest request;
  http::EasyHandle handle;
  http::HeaderLines headers;
  std::string address;
  std::string proxy;
  Transfer transfer;
  char error[CURL_ERROR_SIZE] = {0};
};

namespace {

http::HeaderLines request_headers(const HeaderList& fields, const std::string& via_name) {
  http::HeaderLines headers;
  auto add_header = [&](const std::string& line) {
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (grown) {
      (void)headers.release();
      headers.reset(grown);
    }
  };
  bool has_accept = false;
  bool has_content_type = false;
  for (const auto& [name, value] : fields) {
    std::string lower = text::ascii_lower(name);
    if (lower == "host" || lower == "connection" || lower == "content-length" ||
        lower == "accept-encoding" || lower == "transfer-encoding")
      continue;
    if (lower == "accept") has_accept = true;
    if (lower == "content-type") has_content_type = true;
    // "Name;" is curl's form of a header with an empty value.
    add_header(value.empty() ? name + ";" : name + ": " + value);
  }
  if (!has_accept) add_header("Accept:");  // curl would add its own otherwise
  // curl gives a body without one the form type; the request goes on as it came.
  if (!has_content_type) add_header("Content-Type:");
  add_header("Expect:");
  // Carries the hops to the next mock server, which so tells a loop from a chain.
  add_header("Via: 1.1 " + via_name);
  return headers;
}

// Why the request must not be passed on at all, if it must not.
std::optional<std::string> refusal(const PassThroughRequest& request, const Hops& hops,
                                   const OwnListener& listener, const PassThroughLimits& limits) {
  if (targets_listener(request.target, listener)) return "the target is this mock server itself";
  if (hops.through_own) return "the request came back to this mock server (a pass-through loop)";
  if (hops.count >= limits.max_hops)
    return fmt::format("the request has passed through {} mock servers already", hops.count);
  return std::nullopt;
}

}  // namespace

void PassThroughClient::send(PassThroughRequest request,
                             std::function<void(MockReply)> done) const {
  const Shared& shared = *shared_;
  const Hops hops = hops_of(request.fields, shared.via_name);
  if (auto reason = refusal(request, hops, shared.listener, shared.limits)) {
    done(pass_through_failure(request.url, *reason));
    return;
  }
  auto pending = std::make_shared<Pending>();
  if (shared_->in_flight.fetch_add(1) >= shared.limits.max_in_flight) {
    --shared_->in_flight;
    done(pass_through_failure(request.url,
                              fmt::format("{} requests of this server are being passed on already",
                                          shared.limits.max_in_flight)));
    return;
  }
  pending->slot.shared = shared_;
  // The request's body and a first share of the answer, taken now: with the budget spent, the
  // request is not sent at all.
  pending->body_share = shared.bodies->reserve();
  BodyBudget::Reservation share = shared.bodies->reserve();
  if (!pending->body_share.hold(request.body.size()) || !share.hold(kFirstAnswerShare)) {
    done(pass_through_failure(request.url, budget_spent(shared.limits.max_total_bytes)));
    return;
  }
  pending->transfer.body = ArrivingBody(std::move(share));
  pending->body = std::string(request.body);
  pending->request = std::move(request);
  pending->request.body = pending->body;
  pending->handle.reset(curl_easy_init());
  if (!pending->handle) {
    done(pass_through_failure(pending->request.url, "could not create an HTTP client"));
    return;
  }
  const PassThroughRequest& sent = pending->request;
  CURL* curl = pending->handle.get();
  Transfer& transfer = pending->transfer;
  transfer.cancelled = sent.cancelled.get();
  transfer.max_answer_bytes = shared.limits.max_answer_bytes;
  transfer.max_total_bytes = shared.limits.max_total_bytes;
  transfer.own_port = shared.listener.port;
  transfer.own_all_addresses = shared.listener.all_addresses;
  pending->headers = request_headers(sent.fields, shared.via_name);
  pending->address = sent.target.text();
  pending->proxy = system_settings::proxy_for(settings_, sent.target);
  const long silence = static_cast<long>(shared.limits.max_silence.count());

  curl_easy_setopt(curl, CURLOPT_URL, pending->address.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, pending->error);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // "" is a direct connection and also keeps curl off the environment, read at start instead.
  curl_easy_setopt(curl, CURLOPT_PROXY, pending->proxy.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, pending->headers.get());
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, on_connected);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, silence);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, silence);
  if (sent.method == "HEAD") {
    transfer.bodiless = true;
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, sent.method.c_str());
    if (!sent.body.empty()) {
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, sent.body.data());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(sent.body.size()));
    }
  }

  http::TransferEngine* engine = engine_.get();
  engine->post([engine, pending, done = std::move(done)]() mutable {
    CURL* easy = pending->handle.get();
    engine->add(easy, [pending = std::move(pending), done = std::move(done)](CURLcode result) {
      done(finish(*pending, result));
    });
  });
}

MockReply PassThroughClient::finish(Pending& pending, CURLcode result) {
  long status = 0;
  curl_easy_getinfo(pending.handle.get(), CURLINFO_RESPONSE_CODE, &status);
  Transfer& transfer = pending.transfer;
  if (!transfer.failure.empty()) return pass_through_failure(pending.request.url, transfer.failure);
  if (result == CURLE_OPERATION_TIMEDOUT)
    return pass_through_failure(pending.request.url,
                                fmt::format("the target sent nothing for {} s",
                                            pending.slot.shared->limits.max_silence.count()));
  if (result != CURLE_OK && (!transfer.head_seen || status == 0))
    return pass_through_failure(pending.request.url,
                                *pending.error ? pending.error : curl_easy_strerror(result));
  if (result != CURLE_OK) transfer.body.clear();  // the head arrived; the body broke
  transfer.reply.bodyShare = std::make_shared<BodyBudget::Reservation>();
  transfer.reply.body = transfer.body.take(*transfer.reply.bodyShare);
  transfer.reply.status = static_cast<std::uint16_t>(status);
  transfer.reply.outcome = "proxied";
  return std::move(transfer.reply);
}

}  // namespace quorvelin::mock
