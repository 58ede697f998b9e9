#include "shell/window_commands.h"

#include <array>
#include <string>

#include "shell/shell.h"

namespace quorvelin {
namespace {

using Run = void (*)(GtkWindow* window, const std::optional<MousePress>& press, Reply& reply);

struct WindowCommand {
  std::string_view name;
  Run run;
};

// A command that changes the window and answers null.
template <void (*change)(GtkWindow*)>
void then_null(GtkWindow* window, const std::optional<MousePress>&, Reply& reply) {
  change(window);
  reply.resolve_null();
}

// A read-only fact of the window, answered as the JSON text `fact` gives.
template <std::string (*fact)(GtkWindow*)>
void answer(GtkWindow* window, const std::optional<MousePress>&, Reply& reply) {
  reply.resolve(fact(window));
}

std::string flag(bool value) {
  return value ? "true" : "false";
}

std::string pair(const char* first, int a, const char* second, int b) {
  return "{\"" + std::string(first) + "\":" + std::to_string(a) + ",\"" + second +
         "\":" + std::to_string(b) + "}";
}

GdkWindowState state_of(GtkWindow* window) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  return surface ? gdk_window_get_state(surface) : GdkWindowState{};
}

int scale_of(GtkWindow* window) {
  return gtk_widget_get_scale_factor(GTK_WIDGET(window));
}

void toggle_maximize(GtkWindow* window) {
  if (gtk_window_is_maximized(window))
    gtk_window_unmaximize(window);
  else
    gtk_window_maximize(window);
}

void close(GtkWindow* window, const std::optional<MousePress>&, Reply& reply) {
  reply.resolve_null();
  gtk_widget_destroy(GTK_WIDGET(window));
}

void start_dragging(GtkWindow* window, const std::optional<MousePress>& press, Reply& reply) {
  if (!press) return reply.reject("no mouse button is pressed on the window");
  gtk_window_begin_move_drag(window, press->button, press->x, press->y, press->time);
  reply.resolve_null();
}

void is_maximized(GtkWindow* window, const std::optional<MousePress>&, Reply& reply) {
  reply.resolve_bool(gtk_window_is_maximized(window));
}

void title(GtkWindow* window, const std::optional<MousePress>&, Reply& reply) {
  reply.resolve_text(gtk_window_get_title(window));
}

// Sizes and positions in physical pixels.
std::string size(GtkWindow* window) {
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  const int scale = scale_of(window);
  return pair("width", width * scale, "height", height * scale);
}

std::string position(GtkWindow* window) {
  int x = 0, y = 0;
  gtk_window_get_position(window, &x, &y);
  const int scale = scale_of(window);
  return pair("x", x * scale, "y", y * scale);
}

constexpr auto kWindowCommands = std::to_array<WindowCommand>({
    {"minimize", then_null<gtk_window_iconify>},
    {"maximize", then_null<gtk_window_maximize>},
    {"unmaximize", then_null<gtk_window_unmaximize>},
    {"toggle_maximize", then_null<toggle_maximize>},
    {"internal_toggle_maximize", then_null<toggle_maximize>},
    {"is_maximized", is_maximized},
    {"close", close},
    {"start_dragging", start_dragging},
    {"title", title},
    {"is_minimized",
     answer<[](GtkWindow* w) { return flag(state_of(w) & GDK_WINDOW_STATE_ICONIFIED); }>},
    {"is_fullscreen",
     answer<[](GtkWindow* w) { return flag(state_of(w) & GDK_WINDOW_STATE_FULLSCREEN); }>},
    {"is_always_on_top",
     answer<[](GtkWindow* w) { return flag(state_of(w) & GDK_WINDOW_STATE_ABOVE); }>},
    {"is_focused", answer<[](GtkWindow* w) { return flag(gtk_window_is_active(w)); }>},
    {"is_decorated", answer<[](GtkWindow* w) { return flag(gtk_window_get_decorated(w)); }>},
    {"is_resizable", answer<[](GtkWindow* w) { return flag(gtk_window_get_resizable(w)); }>},
    {"is_closable", answer<[](GtkWindow* w) { return flag(gtk_window_get_deletable(w)); }>},
    {"is_visible",
     answer<[](GtkWindow* w) { return flag(gtk_widget_get_visible(GTK_WIDGET(w))); }>},
    {"is_enabled",
     answer<[](GtkWindow* w) { return flag(gtk_widget_get_sensitive(GTK_WIDGET(w))); }>},
    {"is_maximizable", answer<[](GtkWindow*) { return flag(true); }>},
    {"is_minimizable", answer<[](GtkWindow*) { return flag(true); }>},
    {"scale_factor", answer<[](GtkWindow* w) { return std::to_string(scale_of(w)); }>},
    {"get_all_windows", answer<[](GtkWindow*) { return std::string(R"(["main"])"); }>},
    // The interface is dark only.
    {"theme", answer<[](GtkWindow*) { return std::string(R"("dark")"); }>},
    {"inner_size", answer<size>},
    {"outer_size", answer<size>},
    {"inner_position", answer<position>},
    {"outer_position", answer<position>},
});

}  // namespace

void run_window_command(GtkWindow* window, const std::optional<MousePress>& press,
                        std::string_view command, Reply reply) {
  for (const WindowCommand& entry : kWindowCommands)
    if (entry.name == command) return entry.run(window, press, reply);
  reject_unanswered(reply, "plugin:window|" + std::string(command));
}

}  // namespace quorvelin
