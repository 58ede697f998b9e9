#include "shell/desktop_frame_stream.h"

#include "shell/desktop_frame_texts.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace quorvelin {
namespace {

// What the stream owns: the frame, made into the page's layout as it is read.
struct FrameParts {
  explicit FrameParts(PageFrame frame) : texts(std::move(frame)) {}

  FrameTexts texts;

  // How much of the frame one read works through when nothing is ready to hand out.
  static constexpr std::size_t kWorkBytes = 64 * 1024;

  // Copies up to `count` bytes into `buffer`; 0 only at the end.
  std::size_t read(char* buffer, std::size_t count) {
    std::size_t copied = 0;
    while (copied == 0 && !texts.finished()) copied = texts.read(buffer, count, kWorkBytes);
    return copied;
  }

  // Asynchronous reads come in bursts with a pause between. The web view asks for the next
  // buffer as soon as one is read and sends each to the page's process, which takes them in on
  // its main thread more slowly than they are read: unpaced, a frame of megabytes queues there
  // and holds the page's drawing for seconds. A pause per burst paces them to what it takes in.
  // Bursts of a megabyte keep the page drawing about once a second; those of a quarter of one
  // made the transfer nearly twice as long, mostly pausing.
  static constexpr std::size_t kBurstBytes = 1024 * 1024;
  static constexpr guint kPauseMs = 8;
  std::size_t burst = 0;    // bytes read since the last pause
  gint64 paused_until = 0;  // monotonic time, in microseconds

  bool pausing() const { return g_get_monotonic_time() < paused_until; }

  // Works through a bounded part of the frame: 0 with more to come means "not yet".
  std::size_t read_paced(char* buffer, std::size_t count) {
    std::size_t copied = texts.read(buffer, std::min(count, kBurstBytes - burst), kWorkBytes);
    burst += copied;
    if (burst >= kBurstBytes) {
      burst = 0;
      paused_until = g_get_monotonic_time() + kPauseMs * 1000;
    }
    return copied;
  }
};

}  // namespace
}  // namespace quorvelin

extern "C" {

struct QuorvelinFrameStream {
  GInputStream parent;
  quorvelin::FrameParts frame;  // constructed in place once the frame is given
};

struct QuorvelinFrameStreamClass {
  GInputStreamClass parent_class;
};

static void quorvelin_frame_stream_pollable_init(GPollableInputStreamInterface* iface);

G_DEFINE_TYPE_WITH_CODE(QuorvelinFrameStream, quorvelin_frame_stream, G_TYPE_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM,
                                              quorvelin_frame_stream_pollable_init))

static QuorvelinFrameStream* as_frame_stream(gpointer stream) {
  return G_TYPE_CHECK_INSTANCE_CAST(stream, quorvelin_frame_stream_get_type(),
                                    QuorvelinFrameStream);
}

static gssize frame_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable*,
                                GError**) {
  return static_cast<gssize>(
      as_frame_stream(stream)->frame.read(static_cast<char*>(buffer), count));
}

static gboolean frame_stream_close(GInputStream* stream, GCancellable*, GError**) {
  as_frame_stream(stream)->frame.texts.let_go();
  return TRUE;
}

static void frame_stream_finalize(GObject* object) {
  as_frame_stream(object)->frame.~FrameParts();
  G_OBJECT_CLASS(quorvelin_frame_stream_parent_class)->finalize(object);
}

static void quorvelin_frame_stream_init(QuorvelinFrameStream* self) {
  new (&self->frame) quorvelin::FrameParts(quorvelin::PageFrame());
}

static void quorvelin_frame_stream_class_init(QuorvelinFrameStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = frame_stream_finalize;
  klass->parent_class.read_fn = frame_stream_read;
  klass->parent_class.close_fn = frame_stream_close;
}

// Pollable: the web view's asynchronous reads are then done on its own thread, in place, as for a
// stream over memory, instead of each going to a worker thread. Readable but while it pauses.
static void quorvelin_frame_stream_pollable_init(GPollableInputStreamInterface* iface) {
  iface->is_readable = [](GPollableInputStream* stream) -> gboolean {
    return !as_frame_stream(stream)->frame.pausing();
  };
  iface->create_source = [](GPollableInputStream* stream, GCancellable* cancellable) {
    const quorvelin::FrameParts& frame = as_frame_stream(stream)->frame;
    GSource* ready = frame.pausing() ? g_timeout_source_new(frame.kPauseMs) : g_idle_source_new();
    GSource* source = g_pollable_source_new_full(stream, ready, cancellable);
    g_source_unref(ready);
    return source;
  };
  iface->read_nonblocking = [](GPollableInputStream* stream, void* buffer, gsize count,
                               GError** error) -> gssize {
    quorvelin::FrameParts& frame = as_frame_stream(stream)->frame;
    if (frame.pausing()) {
      g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK, "pausing");
      return -1;
    }
    std::size_t copied = frame.read_paced(static_cast<char*>(buffer), count);
    if (copied == 0 && !frame.texts.finished()) {
      g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK, "working");
      return -1;
    }
    return static_cast<gssize>(copied);
  };
}

}  // extern "C"

namespace quorvelin {

GInputStream* frame_input_stream(PageFrame frame) {
  auto* stream = as_frame_stream(g_object_new(quorvelin_frame_stream_get_type(), nullptr));
  stream->frame.texts = quorvelin::FrameTexts(std::move(frame));
  return G_INPUT_STREAM(stream);
}

std::size_t frame_stream_held_bytes(GInputStream* stream) {
  return as_frame_stream(stream)->frame.texts.held();
}

}  // namespace quorvelin
