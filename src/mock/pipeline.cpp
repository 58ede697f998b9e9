#include "mock/pipeline.h"

#include <atomic>
#include <boost/asio/this_coro.hpp>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "core/expected.h"
#include "mock/detached_work.h"
#include "mock/log_entry.h"
#include "mock/random.h"
#include "mock/template/template.h"
#include "platform/memory.h"
#include "runtime/use_nothrow.h"
#include "text/ascii.h"
#include "text/white_space.h"

namespace quorvelin::mock {

namespace {

std::atomic<std::int64_t> hang_duration_ms{600'000};

// A delay beyond any use, so that sums of configured delays never overflow the clock.
constexpr std::uint64_t kLongestDelayMs = 10ull * 365 * 24 * 3600 * 1000;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

bool valid_header_name(std::string_view name) {
  return text::is_http_token(name);
}

bool valid_header_value(std::string_view value) {
  for (unsigned char c : value)
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  return true;
}

bool is_framing_header(std::string_view name) {
  return text::equals_ignoring_ascii_case(name, "content-length") ||
         text::equals_ignoring_ascii_case(name, "transfer-encoding");
}

bool has_dot_dot_segment(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

Expected<std::string> read_body_file(const std::string& path, bool rendered_changed) {
  if (path.find('\0') != std::string::npos) return fail("the path contains a NUL character");
  if (rendered_changed && has_dot_dot_segment(path))
    return fail("a rendered path may not contain '..' segments");
  std::error_code error;
  auto status = std::filesystem::status(path, error);
  if (error) return fail(error.message());
  if (!std::filesystem::is_regular_file(status)) return fail("not a regular file");
  std::ifstream file(path, std::ios::binary);
  if (!file) return fail(std::strerror(errno));
  std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return fail(std::strerror(errno));
  return content;
}

MockReply route_error(const MockRoute& route, const Json& body) {
  MockReply reply = json_reply(500, body, "error");
  reply.routeId = route.id;
  return reply;
}

struct FileJob {
  std::string path;
  bool rendered_changed;
  Expected<std::string> operator()() const { return read_body_file(path, rendered_changed); }
};

// A response's texts as its templates make them: the header values, then the file path or the
// body.
struct RenderedResponse {
  HeaderList headers;
  std::optional<std::string> file_path;
  std::string body;
  std::optional<templates::RenderStop> stop;  // the limits ended the render
};

// Small enough that a network thread never notices; a bigger render goes to the blocking pool.
constexpr templates::RenderLimits kInlineRenderLimits{20'000, std::size_t{1} << 20, nullptr};

// Owns what it reads, so that it may run on the blocking pool.
struct ResponseRender {
  std::shared_ptr<const ServerSnapshot> snapshot;
  const MockResponse* response;         // inside the snapshot
  std::shared_ptr<const Json> context;  // null without templating
  std::shared_ptr<std::atomic<bool>> cancelled;
  templates::RenderLimits limits;
  bool heavy = false;  // past the inline limits: what it made is handed back to the system

  RenderedResponse operator()() const {
    templates::RenderLimits bounded = limits;
    if (cancelled) bounded.cancelled = cancelled.get();
    RenderedResponse rendered;
    auto render = [&](std::string_view text) {
      templates::RenderOutcome outcome =
          templates::render_template_within(context.get(), text, bounded);
      if (outcome.stop && !rendered.stop) rendered.stop = outcome.stop;
      return std::move(outcome.text);
    };
    for (const auto* list : {&snapshot->config.headers, &response->headers})
      for (const MockKeyValue& entry : *list) {
        std::string_view name = text::trim_white_space(entry.key);
        if (!entry.enabled || name.empty()) continue;
        set_header(rendered.headers, name, render(entry.value));
      }
    if (reads_body_file(*response))
      rendered.file_path = render(text::trim_white_space(response->filePath));
    else
      rendered.body = render(response->body);
    if (heavy) platform::release_free_memory();
    return rendered;
  }
};

// A configured response made into a reply; a render past the inline limits, and a file body,
// run on the blocking pool.
boost::asio::awaitable<MockReply> matched_reply(
    MockServerState& state, const std::shared_ptr<const ServerSnapshot>& snapshot,
    const MockRoute& route, const MockResponse& response, const MockRequestContext& context,
    ConnectionControl& control) {
  std::shared_ptr<const Json> template_context;
  if (response.templating)
    template_context = std::make_shared<const Json>(build_template_context(context));
  ResponseRender render{snapshot, &response, std::move(template_context), nullptr,
                        kInlineRenderLimits};
  RenderedResponse rendered = render();
  if (rendered.stop) {
    render.limits = templates::RenderLimits{};
    render.cancelled = control.closed_flag();
    render.heavy = true;
    control.watch_for_hangup();
    rendered = co_await run_blocking(state.runtime, render);
    if (control.closed()) co_return MockReply{};
  }
  if (rendered.stop) {
    MockReply failed = route_error(
        route, Json{{"error", "Could not render the template: " +
                                  templates::describe(*rendered.stop, templates::RenderLimits{})}});
    failed.responseId = response.id;
    co_return failed;
  }

  MockReply reply;
  reply.headers = std::move(rendered.headers);
  if (rendered.file_path) {
    const std::string& file_path = *rendered.file_path;
    bool changed = file_path != text::trim_white_space(response.filePath);
    FileJob read{file_path, changed};
    Expected<std::string> content = co_await run_blocking(state.runtime, read);
    if (!content) {
      MockReply failed = route_error(
          route, Json{{"error", "Could not read file '" + file_path + "': " + content.error()}});
      failed.responseId = response.id;
      co_return failed;
    }
    reply.body = std::move(*content);
  } else {
    reply.body = std::move(rendered.body);
    reply.fixedBodyPreview = snapshot->fixed_preview(response);
  }

  if (!reply.body.empty() && !has_header(reply.headers, "content-type"))
    reply.headers.emplace_back(
        "Content-Type",
        infer_content_type(reply.body, rendered.file_path
                                           ? std::optional<std::string_view>(*rendered.file_path)
                                           : std::nullopt));
  reply.status = response.status == 0 ? 200 : response.status;
  reply.latencyMs = response.latencyMs;
  if (response.fault == "drop" || response.fault == "hang") reply.fault = response.fault;
  reply.routeId = route.id;
  reply.responseId = response.id;
  reply.outcome = "matched";
  co_return reply;
}

// Where the reply of a passed-on request is handed from the client's thread to the request's
// strand. The client holds it only weakly, so nothing of a request that has ended (or of a
// server that has stopped) is ever released on that thread.
struct PassThroughWait {
  explicit PassThroughWait(const boost::asio::any_io_executor& executor)
      : arrived(executor, boost::asio::steady_timer::time_point::max()) {}
  boost::asio::steady_timer arrived;  // cancelled when the reply is in
  std::optional<MockReply> reply;
};

// `request` is moved from before the first wait.
boost::asio::awaitable<MockReply> send_through(MockServerState& state,
                                               PassThroughRequest& request) {
  auto wait = std::make_shared<PassThroughWait>(co_await boost::asio::this_coro::executor);
  std::weak_ptr<PassThroughWait> weak = wait;
  auto io = state.runtime.io().get_executor();
  state.passThroughClient.send(std::move(request), [weak, io](MockReply reply) {
    boost::asio::post(io, [weak, reply = std::move(reply)]() mutable {
      auto alive = weak.lock();
      if (!alive) return;
      auto strand = alive->arrived.get_executor();
      boost::asio::post(strand, [alive = std::move(alive), reply = std::move(reply)]() mutable {
        alive->reply = std::move(reply);
        alive->arrived.cancel();
      });
    });
  });
  while (!wait->reply) co_await wait->arrived.async_wait(use_nothrow);
  co_return std::move(*wait->reply);
}

boost::asio::awaitable<MockReply> pass_through(const std::shared_ptr<MockServerState>& state,
                                               const ServerSnapshot& snapshot,
                                               const MockRequestHead& head,
                                               const MockRequestContext& context,
                                               ConnectionControl& control) {
  std::string url = pass_through_url(snapshot.config.proxyTarget, context);
  auto target = parse_pass_through_url(snapshot.config.proxyTarget, url);
  if (!target) co_return pass_through_failure(url, target.error());
  // The request owns copies (the client copies the body): it may outlive this exchange when
  // the server stops meanwhile.
  PassThroughRequest request{std::move(*target),   url, head.method, head.fields, context.rawBody(),
                             control.closed_flag()};
  // A client that goes away ends the transfer rather than leave it to run to its end.
  control.watch_for_hangup();
  MockReply reply = co_await send_through(*state, request);
  co_return reply;
}

// Beyond this much body, a route whose responses have regular-expression rules is matched on a
// detached thread (detached_work.h): such a match may take minutes.
constexpr std::size_t kInlineMatchBytes = std::size_t{1} << 20;
// How often a request looks whether its detached match is done.
constexpr std::chrono::milliseconds kDetachedMatchPoll{10};

bool matches_long(const MockRoute& route, const MockRequestContext& context) {
  if (context.rawBody().size() < kInlineMatchBytes) return false;
  for (const MockResponse& response : route.responses)
    for (const MockRule& rule : response.rules)
      if (rule.operator_ == "regex") return true;
  return false;
}

struct DetachedChoice {
  std::atomic<bool> done{false};
  const MockResponse* chosen = nullptr;  // inside the snapshot
};

// The response the route's rules choose; nothing when the connection closed while a detached
// match ran (which then runs on to its end, owning the request's context). The context goes to
// the detached thread and comes back.
boost::asio::awaitable<std::optional<const MockResponse*>> chosen_response(
    const std::shared_ptr<MockServerState>& state,
    const std::shared_ptr<const ServerSnapshot>& snapshot, const MockRoute& route,
    MockRequestContext& context, ConnectionControl& control) {
  if (!matches_long(route, context))
    co_return choose_response(state->sequenceCounters, route, context, &snapshot->regexes);
  auto owned = std::make_shared<MockRequestContext>(std::move(context));
  auto choice = std::make_shared<DetachedChoice>();
  run_detached([state, snapshot, &route, owned, choice] {
    choice->chosen = choose_response(state->sequenceCounters, route, *owned, &snapshot->regexes);
    choice->done.store(true);
  });
  control.watch_for_hangup();
  while (!choice->done.load())
    if (!co_await control.sleep(kDetachedMatchPoll)) co_return std::nullopt;
  context = std::move(*owned);
  co_return choice->chosen;
}

MockHttpAnswer wire_answer(MockReply reply, std::string_view method) {
  MockHttpAnswer answer;
  answer.status = (reply.status >= 100 && reply.status <= 999) ? reply.status : 200;
  if (answer.status < 200) answer.status = 200;  // an interim status cannot end an exchange
  for (const auto& [name, value] : reply.headers)
    if (valid_header_name(name) && valid_header_value(value) && !is_framing_header(name))
      answer.headers.emplace_back(name, value);
  answer.send_body = method != "HEAD" && answer.status != 204 && answer.status != 304;
  answer.body = std::move(reply.body);
  answer.bodyShare = std::move(reply.bodyShare);
  return answer;
}

MockHttpAnswer abandoned() {
  MockHttpAnswer answer;
  answer.abandon = true;
  return answer;
}

}  // namespace

void set_hang_duration(std::chrono::milliseconds duration) {
  hang_duration_ms.store(duration.count());
}

BodyBound request_body_bound(MockServerState& state, const MockRequestHead& head) {
  BodyBound bound;
  bound.refusal.status = 413;
  bound.refusal.send_body = head.method != "HEAD";
  const std::shared_ptr<const ServerSnapshot> snapshot = current_snapshot(state);
  const MockRequestContext context =
      build_request_context(head, std::string(), snapshot->config.basePath);
  if (!context.inBasePath) return bound;
  std::optional<RouteMatch> match = snapshot->routes.find(context.method, context.routePath);
  if (!match || match->route->kind != "crud") return bound;
  bound.bytes = kMaxJsonBodyBytes;
  const CrudResult refused = crud_body_too_large();
  bound.refusal.headers.emplace_back("Content-Type", "application/json");
  bound.refusal.body = crud_body_text(refused);
  return bound;
}

boost::asio::awaitable<MockHttpAnswer> handle_mock_request(
    const MockRequestHead& head, std::string body, const std::shared_ptr<MockServerState>& state,
    const std::string& remote_addr, ConnectionControl& control) {
  const auto start = std::chrono::steady_clock::now();
  const std::shared_ptr<const ServerSnapshot> snapshot = current_snapshot(*state);
  const MockServerConfig& config = snapshot->config;
  MockRequestContext context = build_request_context(head, std::move(body), config.basePath);

  std::optional<RouteMatch> match;
  if (context.inBasePath) match = snapshot->routes.find(context.method, context.routePath);

  MockReply reply;
  const bool preflight =
      config.cors && context.method == "OPTIONS" &&
      context.headers.contains("access-control-request-method") &&
      !(match && text::equals_ignoring_ascii_case(match->route->method, "OPTIONS"));
  if (preflight) {
    reply.status = 204;
    reply.outcome = "cors";
  } else if (config.chaos.enabled && config.chaos.errorRate > 0 &&
             config.chaos.errorRate > draw_percentage()) {
    std::uint16_t status = config.chaos.errorStatus == 0 ? 500 : config.chaos.errorStatus;
    reply = json_reply(status, Json{{"error", "Chaos: simulated failure"}}, "chaos");
  } else if (!match) {
    if (config.proxyEnabled && !text::trim_white_space(config.proxyTarget).empty()) {
      reply = co_await pass_through(state, *snapshot, head, context, control);
      if (control.closed()) co_return abandoned();
    } else {
      reply = json_reply(404,
                         Json{{"error", "No mock route matched this request"},
                              {"method", context.method},
                              {"path", context.path}},
                         "notFound");
    }
  } else {
    context.params = match->params;
    const MockRoute& route = *match->route;
    if (route.kind == "crud") {
      reply = handle_crud_request(*state, snapshot, route, match->crudItemId, context);
    } else {
      std::optional<const MockResponse*> response =
          co_await chosen_response(state, snapshot, route, context, control);
      if (!response || control.closed()) co_return abandoned();
      if (*response) {
        reply = co_await matched_reply(*state, snapshot, route, **response, context, control);
        if (control.closed()) co_return abandoned();
      } else {
        reply = route_error(route, Json{{"error", "Route has no responses configured"}});
      }
    }
  }

  if (config.cors) add_cors_headers(context, reply.headers);

  std::uint64_t delay = saturating_add(reply.latencyMs, config.latencyMs);
  if (config.chaos.enabled && config.chaos.jitterMs > 0)
    delay = saturating_add(delay, draw_integer(0, config.chaos.jitterMs));
  if (delay > 0 && reply.outcome != "cors") {
    auto wait = std::chrono::milliseconds(std::min(delay, kLongestDelayMs));
    if (!co_await control.sleep(wait)) co_return abandoned();
  }

  if (const LogSink& log = state->logSink; log.deliver && (!log.listened || log.listened()))
    log.deliver(log_entry_json(config.id, context, reply, start, remote_addr));

  if (reply.fault == "hang") {
    co_await control.sleep(std::chrono::milliseconds(hang_duration_ms.load()));
    co_return abandoned();
  }
  if (reply.fault) co_return abandoned();
  co_return wire_answer(std::move(reply), context.method);
}

}  // namespace quorvelin::mock
