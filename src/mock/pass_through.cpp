#include "mock/pass_through.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "http/curl_handles.h"
#include "text/ascii.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace quorvelin::mock {

namespace {

struct Transfer {
  const std::atomic<bool>* cancelled = nullptr;
  MockReply reply;
  bool head_seen = false;
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  while (line.ends_with('\n') || line.ends_with('\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A new head (after 1xx answers or a proxy's CONNECT) replaces the previous one.
    transfer.reply.headers.clear();
    transfer.head_seen = false;
    return size * count;
  }
  if (line.empty()) {
    transfer.head_seen = true;
    return size * count;
  }
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return size * count;
  std::string name = text::ascii_lower(text::trim_white_space(line.substr(0, colon)));
  if (name == "connection" || name == "transfer-encoding" || name == "content-length")
    return size * count;
  transfer.reply.headers.emplace_back(
      std::move(name), text::to_valid_utf8(text::trim_white_space(line.substr(colon + 1))));
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<Transfer*>(user)->reply.body.append(data, size * count);
  return size * count;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->cancelled->load() ? 1 : 0;
}

bool is_loopback_or_unspecified(const std::string& host) {
  return host == "localhost" || host.ends_with(".localhost") || host.starts_with("127.") ||
         host == "0.0.0.0" || host == "::1" || host == "::" || host == "0:0:0:0:0:0:0:1";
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

bool targets_own_port(const url::Url& target, std::uint16_t own_port) {
  return is_loopback_or_unspecified(text::ascii_lower(target.hostname())) &&
         target.effective_port() == own_port;
}

Expected<PassThroughClient> PassThroughClient::create(system_settings::ProxySettings settings) {
  static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (init != CURLE_OK) return fail(curl_easy_strerror(init));
  PassThroughClient client;
  client.settings_ = std::move(settings);
  client.engine_ = std::make_unique<http::TransferEngine>();
  return client;
}

MockReply pass_through_failure(const std::string& url, std::string_view reason) {
  return json_reply(502, Json{{"error", "Proxy to " + url + " failed: " + std::string(reason)}},
                    "error");
}

// Everything curl points into while a transfer runs; never moves.
struct PassThroughClient::Pending {
  PassThroughRequest request;
  http::EasyHandle handle;
  http::HeaderLines headers;
  std::string address;
  std::string proxy;
  Transfer transfer;
  char error[CURL_ERROR_SIZE] = {0};
};

namespace {

http::HeaderLines request_headers(const HeaderList& fields) {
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
  return headers;
}

}  // namespace

void PassThroughClient::send(PassThroughRequest request,
                             std::function<void(MockReply)> done) const {
  auto pending = std::make_shared<Pending>();
  pending->request = std::move(request);
  pending->handle.reset(curl_easy_init());
  if (!pending->handle) {
    done(pass_through_failure(pending->request.url, "could not create an HTTP client"));
    return;
  }
  const PassThroughRequest& sent = pending->request;
  CURL* curl = pending->handle.get();
  pending->transfer.cancelled = sent.cancelled.get();
  pending->headers = request_headers(sent.fields);
  pending->address = sent.target.text();
  pending->proxy = system_settings::proxy_for(settings_, sent.target);

  curl_easy_setopt(curl, CURLOPT_URL, pending->address.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, pending->error);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // "" is a direct connection and also keeps curl off the environment, read at start instead.
  curl_easy_setopt(curl, CURLOPT_PROXY, pending->proxy.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, pending->headers.get());
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &pending->transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &pending->transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &pending->transfer);
  if (sent.method == "HEAD") {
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
  if (result != CURLE_OK && (!transfer.head_seen || status == 0))
    return pass_through_failure(pending.request.url,
                                *pending.error ? pending.error : curl_easy_strerror(result));
  if (result != CURLE_OK) transfer.reply.body.clear();  // the head arrived; the body broke
  transfer.reply.status = static_cast<std::uint16_t>(status);
  transfer.reply.outcome = "proxied";
  return std::move(transfer.reply);
}

}  // namespace quorvelin::mock
