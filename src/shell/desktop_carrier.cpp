#include "shell/desktop_carrier.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sodium.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "platform/stop_signals.h"
#include "shell/assets.h"
#include "shell/desktop_downloads.h"
#include "shell/desktop_frame_stream.h"
#include "shell/desktop_scripts.h"
#include "shell/page_bridge.h"
#include "shell/page_secret.h"
#include "shell/window_commands.h"

namespace quorvelin {
namespace {

constexpr const char* kScheme = "quorvelin";
constexpr std::string_view kOrigin = "quorvelin://app";
constexpr const char* kStartUri = "quorvelin://app/";
constexpr const char* kMessageHandler = "quorvelin";
constexpr std::string_view kPageFileUri = "blob:quorvelin://app/";
// Where the page fetches a frame too long for a script (desktop_scripts.h), followed by a fresh
// secret: served once, and only to the page that was told the address.
constexpr std::string_view kLongFramePath = "/__frames/";
constexpr std::string_view kNoticeEvent = "window://notice";
constexpr std::string_view kCloseRequestedEvent = "window://close-requested";
// The page's own background, shown until its first paint.
constexpr GdkRGBA kDarkBackground{0x0b / 255.0, 0x0b / 255.0, 0x0c / 255.0, 1.0};
constexpr const char* kDarkWindowCss = "window { background-color: #0b0b0c; }";

// Put into the top frame before any page script: marks the page as running inside the shell,
// sends links with target "_blank" to the default browser instead of the web view, and offers
// `__quorvelinPost`, which prefixes every frame with the window's secret. The message handler is
// reachable from every frame, framed previews included; only the top frame knows the secret.
// SECRET is replaced by the secret of this window.
constexpr std::string_view kPageScript = R"JS(
(() => {
  const handler = window.webkit.messageHandlers.quorvelin;
  const post = (text) => handler.postMessage('SECRET' + text);
  Object.defineProperty(window, '__quorvelinPost', { value: post });
  Object.defineProperty(window, '__QUORVELIN_SHELL__', { value: { carrier: 'desktop' } });
  const openable = /^(https?:\/\/|mailto:|tel:)/;
  document.addEventListener('click', (event) => {
    const link = event.target instanceof Element ? event.target.closest('a') : null;
    if (!link || link.target !== '_blank' || !openable.test(link.href)) return;
    event.preventDefault();
    post(JSON.stringify({ cmd: 'plugin:shell|open', args: { path: link.href } }));
  }, true);
})();
)JS";

std::string page_script(std::string_view secret) {
  std::string script(kPageScript);
  script.replace(script.find("SECRET"), 6, secret);
  return script;
}

// Runs `task` on the main thread, after every task handed over before it.
void run_on_main(std::function<void()> task) {
  auto* boxed = new std::function<void()>(std::move(task));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// The page's process looks at its memory every few seconds and, once past a share of the limit,
// collects and hands freed memory back: a large answer the page has let go of is given back then,
// not held until the system runs short. The limit never ends the process.
WebKitMemoryPressureSettings* page_memory_pressure() {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, 1024);
  // The strict share first: the conservative one must stay below it.
  webkit_memory_pressure_settings_set_strict_threshold(settings, 0.75);
  webkit_memory_pressure_settings_set_conservative_threshold(settings, 0.5);
  webkit_memory_pressure_settings_set_kill_threshold(settings, 0);
  webkit_memory_pressure_settings_set_poll_interval(settings, 5);
  return settings;
}

class DesktopWindow {
 public:
  DesktopWindow(Shell& shell, const AppContext& context, DesktopOptions options,
                DesktopObserver observer, platform::StopSignals& stop)
      : shell_(shell),
        context_(context),
        options_(options),
        observer_(std::move(observer)),
        stop_(stop) {}

  Expected<void> open() {
    auto data_dir = shell_.app().app_data_dir();
    if (!data_dir) return data_dir.failure();
    std::string data = (*data_dir / "webview").string();
    std::string cache = (*data_dir / "webview-cache").string();

    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitMemoryPressureSettings* pressure = page_memory_pressure();
    web_context_ =
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                        "memory-pressure-settings", pressure, nullptr));
    webkit_memory_pressure_settings_free(pressure);
    g_object_unref(manager);
    // One page that is never navigated away from: no pages kept for going back, and no memory
    // cache of resources no longer in use (each long frame is fetched once, from its own address).
    webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_register_uri_scheme(web_context_, kScheme, &DesktopWindow::serve, this,
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
    save_downloads(web_context_, [this](DownloadNotice notice) {
      tell_page(notice.message, notice.detail, notice.failed);
    });
    if (options_.automation) {
      webkit_web_context_set_automation_allowed(web_context_, TRUE);
      g_signal_connect(web_context_, "automation-started",
                       G_CALLBACK(&DesktopWindow::on_automation), this);
    }

    content_ = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(content_, kMessageHandler);
    g_signal_connect(content_, "script-message-received::quorvelin",
                     G_CALLBACK(&DesktopWindow::on_message), this);
    WebKitUserScript* script =
        webkit_user_script_new(page_script(secret_).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);

    view_ = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager", content_,
        "is-controlled-by-automation", gboolean(options_.automation), nullptr));
    webkit_web_view_set_background_color(view_, &kDarkBackground);
    g_signal_connect(view_, "context-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                    WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                     nullptr);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&DesktopWindow::on_policy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(&DesktopWindow::on_load), this);
    g_signal_connect(view_, "button-press-event", G_CALLBACK(&DesktopWindow::on_press), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&DesktopWindow::on_page_ended),
                     this);
    // The automation session's end closes its browsing context, and so the window.
    g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self_pointer) {
                       auto* self = static_cast<DesktopWindow*>(self_pointer);
                       if (self->window_) gtk_widget_destroy(self->window_);
                     }),
                     this);

    const WindowConfig& config = context_.window;
    paint_dark();
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), config.title.c_str());
    gtk_window_set_decorated(GTK_WINDOW(window_), config.decorations);
    gtk_window_set_default_size(GTK_WINDOW(window_), config.width, config.height);
    GdkGeometry limits{};
    limits.min_width = config.min_width;
    limits.min_height = config.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &limits, GDK_HINT_MIN_SIZE);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self_pointer) {
                       static_cast<DesktopWindow*>(self_pointer)->window_ = nullptr;
                       gtk_main_quit();
                     }),
                     this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(&DesktopWindow::on_delete), this);
    if (config.maximized) gtk_window_maximize(GTK_WINDOW(window_));

    live_ = std::make_shared<LivePage>();
    shell_.app().set_event_sink(live_);
    signal_watch_ = g_unix_fd_add(stop_.signal_fd(), G_IO_IN, &DesktopWindow::on_stop_signal, this);
    if (options_.instance) {
      int later_starts = options_.instance->listen_for_later_starts();
      if (later_starts >= 0)
        instance_watch_ =
            g_unix_fd_add(later_starts, G_IO_IN, &DesktopWindow::on_later_start, this);
    }

    webkit_web_view_load_uri(view_, kStartUri);
    gtk_widget_show_all(window_);
    return {};
  }

  void run() { gtk_main(); }

  ~DesktopWindow() {
    alive_.reset();
    shell_.app().set_event_sink(nullptr);
    if (live_) live_->set(nullptr);
    g_cancellable_cancel(evaluations_);
    g_object_unref(evaluations_);
    if (signal_watch_) g_source_remove(signal_watch_);
    if (instance_watch_) g_source_remove(instance_watch_);
    if (notice_watch_) g_source_remove(notice_watch_);
    if (window_) {
      g_signal_handlers_disconnect_by_data(window_, this);
      gtk_widget_destroy(window_);
    }
    if (content_) g_object_unref(content_);
    if (web_context_) g_object_unref(web_context_);
  }

 private:
  // GTK paints the window before the web view's first frame: both start dark, as the page is.
  static void paint_dark() {
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kDarkWindowCss, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
  }

  void tell_page(const std::string& message, const std::string& detail, bool failed) {
    std::fprintf(stderr, "%s: %s\n", message.c_str(), detail.c_str());
    Json notice = {{"message", message}, {"detail", detail}, {"failed", failed}};
    shell_.app().emit(kNoticeEvent, notice.dump());
  }

  // A script for the page, evaluated on the main thread after those queued before it.
  void queue_script(std::string script) {
    later([script = std::move(script)](DesktopWindow& self) {
      self.evaluate(script, nullptr, nullptr);
    });
  }

  // Runs `task` on the main thread after the tasks handed over before it, unless the window is
  // gone by then. Any thread.
  void later(std::function<void(DesktopWindow&)> task) {
    run_on_main([alive = alive_watch_, task = std::move(task)] {
      if (auto self = alive.lock()) task(**self);
    });
  }

  void evaluate(const std::string& script, GAsyncReadyCallback done, gpointer data) {
    webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, evaluations_, done, data);
  }

  // The page's writer, on the main thread: a batch goes out as scripts of bounded size
  // (desktop_scripts.h), each evaluated once the page has run the one before, and the next batch
  // is taken once the page has run the last, so what the page has not read yet waits in the
  // bridge's bounded queue. A batch ends after an answer: the page's code awaiting it runs
  // before the frames that follow, as it would between two messages.
  void write_batch(std::weak_ptr<PageBridge> weak) {
    auto bridge = weak.lock();
    if (!bridge) return;
    std::vector<PageFrame> frames = bridge->take_frames(OutgoingFrames::Take::through_first_answer);
    if (frames.empty()) return;
    if (observer_.frame_sent)
      for (const PageFrame& frame : frames) observer_.frame_sent(frame.text());
    write_scripts(std::make_shared<DesktopScripts>(std::move(frames)), std::move(weak));
  }

  void write_scripts(std::shared_ptr<DesktopScripts> scripts, std::weak_ptr<PageBridge> weak) {
    std::optional<DesktopScripts::Step> step = scripts->next();
    if (!step) return write_batch(std::move(weak));
    auto go_on = [this, scripts, weak] { write_scripts(scripts, weak); };
    if (auto* script = std::get_if<std::string>(&*step))
      return evaluate_then(*script, [go_on, weak](bool) {
        if (auto bridge = weak.lock()) bridge->note_progress();
        go_on();
      });
    // A long frame waits to be fetched; the batch goes on once it has been, or at once when the
    // page did not take its address.
    std::string secret = fresh_page_secret();
    long_frame_ = LongFrame{std::string(kLongFramePath) + secret,
                            std::get<PageFrame>(std::move(*step)), weak, go_on};
    std::string address = std::string(kOrigin) + long_frame_->path;
    evaluate_then(fetch_frame_script(address), [this, path = long_frame_->path](bool taken) {
      if (taken || !long_frame_ || long_frame_->path != path) return;
      auto go_on = std::move(long_frame_->go_on);
      long_frame_.reset();
      go_on();
    });
  }

  // Evaluates `script`, then calls `done` with whether its value was true. Not once the window is
  // gone; any other failure counts as false.
  void evaluate_then(const std::string& script, std::function<void(bool)> done) {
    evaluate(
        script,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::function<void(bool)>> done(
              static_cast<std::function<void(bool)>*>(data));
          GError* error = nullptr;
          bool value = false;
          if (JSCValue* returned = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view),
                                                                              result, &error)) {
            value = jsc_value_is_boolean(returned) && jsc_value_to_boolean(returned);
            g_object_unref(returned);
          }
          bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
          if (error) g_error_free(error);
          if (!cancelled) (*done)(value);
        },
        new std::function<void(bool)>(std::move(done)));
  }

  // The long frame's text, when `path` is its address; it is let go once handed over.
  void serve_long_frame(WebKitURISchemeRequest* request, std::string_view path) {
    if (!long_frame_ || long_frame_->path != path) return refuse(request, "no such frame");
    LongFrame taken = std::move(*long_frame_);
    long_frame_.reset();
    const auto size = static_cast<gint64>(taken.frame.size());
    GInputStream* stream = frame_input_stream(std::move(taken.frame));
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_content_type(response, "application/json; charset=utf-8");
    // Read once: no cache of the page's process keeps a copy of it.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    if (auto bridge = taken.bridge.lock()) bridge->note_progress();
    later([go_on = std::move(taken.go_on)](DesktopWindow&) { go_on(); });
  }

  static void refuse(WebKitURISchemeRequest* request, const char* why) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, why);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }

  // A fresh page: its listeners start empty and answers meant for the old one are dropped.
  void start_page() {
    PageBridge::Connection connection{
        .wake =
            [this](std::weak_ptr<PageBridge> bridge) {
              later(
                  [bridge = std::move(bridge)](DesktopWindow& self) { self.write_batch(bridge); });
            },
        // A page that stopped taking what it asked for starts over, as a browser tab's does.
        .fell_behind =
            [this] { later([](DesktopWindow& self) { webkit_web_view_reload(self.view_); }); },
        .window =
            [this](const std::string& command, const Json&, Reply reply) {
              auto shared = std::make_shared<Reply>(std::move(reply));
              later([command, shared](DesktopWindow& self) {
                self.window_command(command, std::move(*shared));
              });
            },
        // The window's page has no connection to end: what it sent is noted instead.
        .close =
            [](std::uint16_t, std::string reason) {
              std::fprintf(stderr, "Unreadable frame from the page: %s\n", reason.c_str());
            },
    };
    long_frame_.reset();
    live_->set(std::make_shared<PageBridge>(shell_, std::move(connection)));
  }

  void window_command(const std::string& command, Reply reply) {
    if (!window_) return reply.reject("the window is closed");
    run_window_command(GTK_WINDOW(window_), pressed_, command, std::move(reply));
  }

  static void serve(WebKitURISchemeRequest* request, gpointer self_pointer) {
    std::string_view uri = webkit_uri_scheme_request_get_uri(request);
    if (!uri.starts_with(kOrigin) || (uri.size() > kOrigin.size() && uri[kOrigin.size()] != '/'))
      return refuse(request, "unknown host");
    std::string_view path = webkit_uri_scheme_request_get_path(request);
    if (path.starts_with(kLongFramePath))
      return static_cast<DesktopWindow*>(self_pointer)->serve_long_frame(request, path);
    auto asset = serve_asset(path);
    if (!asset) return refuse(request, asset.error().c_str());
    if (asset->fallback_note) std::fprintf(stderr, "%s\n", asset->fallback_note->c_str());
    GBytes* bytes = g_bytes_new(asset->body.data(), asset->body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_content_type(response, asset->content_type.c_str());
    if (!asset->headers.empty()) {
      SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
      for (const auto& [name, value] : asset->headers)
        soup_message_headers_append(headers, name.c_str(), value.c_str());
      webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    }
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }

  // Frames are taken only from the application's own page.
  static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                         gpointer self_pointer) {
    auto* self = static_cast<DesktopWindow*>(self_pointer);
    const char* uri = webkit_web_view_get_uri(self->view_);
    if (!uri || !std::string_view(uri).starts_with(kStartUri)) return;
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;
    char* text = jsc_value_to_string(value);
    std::string_view frame = text;
    // A frame without the top frame's secret comes from a framed page: never acted on.
    if (frame.starts_with(self->secret_)) {
      frame.remove_prefix(self->secret_.size());
      if (auto page = self->live_->get()) page->receive(frame);
    }
    g_free(text);
  }

  // The web view stays on the application's own pages, and saves the files its page makes; a new
  // window for an address the open feature takes goes to the default browser instead.
  static gboolean on_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                            WebKitPolicyDecisionType type, gpointer self_pointer) {
    auto* self = static_cast<DesktopWindow*>(self_pointer);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        (uri.starts_with(kStartUri) || uri == kOrigin))
      return FALSE;
    // A file the page made in memory and clicked a download link for.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri.starts_with(kPageFileUri)) {
      webkit_policy_decision_download(decision);
      return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      Json args = {{"path", uri}};
      self->shell_.deliver(
          CommandCall{"plugin:shell|open", std::move(args), Reply([](bool, std::string) {})});
    }
    return TRUE;
  }

  static void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer self_pointer) {
    auto* self = static_cast<DesktopWindow*>(self_pointer);
    if (event == WEBKIT_LOAD_STARTED) self->start_page();
    if (event == WEBKIT_LOAD_FINISHED && self->reloaded_after_ending_ && !self->notice_watch_)
      self->notice_watch_ = g_timeout_add(100, &DesktopWindow::tell_reloaded, self);
    if (event == WEBKIT_LOAD_FINISHED && self->observer_.page_loaded) {
      const char* uri = webkit_web_view_get_uri(view);
      self->observer_.page_loaded(
          uri ? uri : "", [self](std::string script) { self->queue_script(std::move(script)); });
    }
  }

  static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer self_pointer) {
    auto* self = static_cast<DesktopWindow*>(self_pointer);
    self->pressed_ = MousePress{static_cast<int>(event->button), static_cast<int>(event->x_root),
                                static_cast<int>(event->y_root), event->time};
    return FALSE;
  }

  // The page's process ended (killed, out of memory, crashed): the back end runs on, so the page
  // is loaded again and reads its state from it, as after a reload.
  static void on_page_ended(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                            gpointer self_pointer) {
    auto* self = static_cast<DesktopWindow*>(self_pointer);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    std::fprintf(stderr, "The page's process ended (%s); loading the page again.\n",
                 reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "out of memory" : "crashed");
    self->reloaded_after_ending_ = true;
    const char* uri = webkit_web_view_get_uri(view);
    if (uri && std::string_view(uri).starts_with(kStartUri))
      webkit_web_view_reload(view);
    else
      webkit_web_view_load_uri(view, kStartUri);
  }

  // Said once the new page listens for notices; a page that never does is not told.
  static gboolean tell_reloaded(gpointer self_pointer) {
    auto* self = static_cast<DesktopWindow*>(self_pointer);
    if (++self->notice_polls_ < 100 && !self->live_->listens(kNoticeEvent))
      return G_SOURCE_CONTINUE;
    self->notice_watch_ = 0;
    self->notice_polls_ = 0;
    self->reloaded_after_ending_ = false;
    self->tell_page("The page stopped and was loaded again",
                    "Running mock servers and the proxy kept running.", true);
    return G_SOURCE_REMOVE;
  }

  // The window manager's close: a page that listens decides (it asks about unsaved work, then
  // closes the window itself); without one the window closes.
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self_pointer) {
    auto* self = static_cast<DesktopWindow*>(self_pointer);
    if (!self->live_->listens(kCloseRequestedEvent)) return FALSE;
    self->shell_.app().emit(kCloseRequestedEvent, "null");
    return TRUE;
  }

  static void on_automation(WebKitWebContext*, WebKitAutomationSession* session,
                            gpointer self_pointer) {
    auto* self = static_cast<DesktopWindow*>(self_pointer);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, self->context_.product_name.c_str());
    unsigned major = 0, minor = 0, micro = 0;
    std::sscanf(self->context_.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, major, minor, micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession*, gpointer window) {
                       return static_cast<DesktopWindow*>(window)->view_;
                     }),
                     self);
  }

  static gboolean on_later_start(gint, GIOCondition, gpointer self_pointer) {
    auto* self = static_cast<DesktopWindow*>(self_pointer);
    self->options_.instance->take_request();
    if (self->window_) gtk_window_present(GTK_WINDOW(self->window_));
    return G_SOURCE_CONTINUE;
  }

  static gboolean on_stop_signal(gint, GIOCondition, gpointer self_pointer) {
    auto* self = static_cast<DesktopWindow*>(self_pointer);
    self->stop_.read_signal();
    self->signal_watch_ = 0;
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }

  Shell& shell_;
  const AppContext& context_;
  DesktopOptions options_;
  DesktopObserver observer_;
  platform::StopSignals& stop_;
  WebKitWebContext* web_context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  std::shared_ptr<LivePage> live_;
  const std::string secret_ = fresh_page_secret();
  guint signal_watch_ = 0;
  guint instance_watch_ = 0;
  guint notice_watch_ = 0;
  int notice_polls_ = 0;
  bool reloaded_after_ending_ = false;

  GCancellable* evaluations_ = g_cancellable_new();  // cancelled when the window goes
  // Let go when the window goes, on the main thread; tasks handed to it watch it.
  std::shared_ptr<DesktopWindow*> alive_ = std::make_shared<DesktopWindow*>(this);
  const std::weak_ptr<DesktopWindow*> alive_watch_ = alive_;

  std::optional<MousePress> pressed_;

  // The frame the page was told to fetch, and how the batch it belongs to goes on.
  struct LongFrame {
    std::string path;
    PageFrame frame;
    std::weak_ptr<PageBridge> bridge;
    std::function<void()> go_on;
  };
  std::optional<LongFrame> long_frame_;
};

}  // namespace

Expected<void> run_desktop_carrier(Shell& shell, const AppContext& context, DesktopOptions options,
                                   DesktopObserver observer) {
  if (!gtk_init_check(nullptr, nullptr))
    return fail("cannot open the window: no display (start with --serve to use a browser)");
  if (sodium_init() < 0) return fail("cannot initialise the random source");
  auto stop = platform::StopSignals::open();
  if (!stop) return stop.failure();
  DesktopWindow window(shell, context, options, std::move(observer), **stop);
  if (auto opened = window.open(); !opened) return opened;
  window.run();
  return {};
}

}  // namespace quorvelin
