// The stream a long frame reaches the window's page through: read as the web view reads it
// (asynchronously, a buffer at a time, on the main loop) or in any other slices, it hands out the
// frame laid out for the page (desktop_frame_texts.h) whole and in order, and holds none of it once
// it has been read or closed, even while a reference to it is still kept. Read asynchronously, it
// lets the window draw meanwhile.

#include "shell/desktop_frame_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvelin {
namespace {

struct StreamRef {
  GInputStream* stream;
  ~StreamRef() { g_object_unref(stream); }
};

PageFrame sample_frame(std::size_t body_bytes) {
  std::string body(body_bytes, 'x');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
  return PageFrame(R"({"id":7,"ok":)", std::move(body), "}");
}

// How a frame without long texts is served (desktop_frame_texts.h): as it is, and its trailer.
std::string served(const std::string& text) {
  return text + "\n[" + std::to_string(text.size()) + "]";
}

// Reads the stream to its end in slices of `slice` bytes, synchronously.
std::string read_in_slices(GInputStream* stream, std::size_t slice) {
  std::string text;
  std::vector<char> buffer(slice);
  for (;;) {
    GError* error = nullptr;
    gssize n = g_input_stream_read(stream, buffer.data(), slice, nullptr, &error);
    EXPECT_EQ(error, nullptr);
    if (error) g_error_free(error);
    if (n <= 0) return text;
    text.append(buffer.data(), static_cast<std::size_t>(n));
  }
}

// Reads the stream to its end as the web view does: one asynchronous read after another of
// 8 KiB, each completing on the main loop.
std::string read_as_the_web_view_does(GInputStream* stream) {
  struct Reading {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::vector<char> buffer = std::vector<char>(8192);
    std::string text;
    bool failed = false;
    static void next(GInputStream* stream, Reading* self) {
      g_input_stream_read_async(
          stream, self->buffer.data(), self->buffer.size(), G_PRIORITY_DEFAULT, nullptr,
          [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* self = static_cast<Reading*>(data);
            GError* error = nullptr;
            gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
            if (error) g_error_free(error), self->failed = true;
            if (n <= 0) return g_main_loop_quit(self->loop);
            self->text.append(self->buffer.data(), static_cast<std::size_t>(n));
            next(G_INPUT_STREAM(source), self);
          },
          self);
    }
  } reading;
  Reading::next(stream, &reading);
  g_main_loop_run(reading.loop);
  g_main_loop_unref(reading.loop);
  EXPECT_FALSE(reading.failed);
  return reading.text;
}

TEST(DesktopFrameStream, HandsOutTheFrameWholeAndInOrderInAnySlices) {
  struct Case {
    PageFrame frame;
    std::size_t slice;
  };
  std::vector<Case> cases;
  for (std::size_t slice :
       {std::size_t{1}, std::size_t{5}, std::size_t{8192}, std::size_t{1} << 22})
    cases.push_back({sample_frame(100'003), slice});
  // Parts that are empty, first, in the middle or all of them.
  cases.push_back({PageFrame("", "body only", ""), 3});
  cases.push_back({PageFrame("head", "", "tail"), 3});
  cases.push_back({PageFrame("", "", ""), 8});
  for (Case& test : cases) {
    const std::string expected = served(test.frame.text());
    StreamRef ref{frame_input_stream(std::move(test.frame))};
    EXPECT_EQ(read_in_slices(ref.stream, test.slice), expected) << "slice " << test.slice;
    EXPECT_EQ(frame_stream_held_bytes(ref.stream), 0u);
  }
}

TEST(DesktopFrameStream, ReadAsTheWebViewReadsItOnTheMainLoop) {
  PageFrame frame = sample_frame(3 * 1024 * 1024 + 11);
  const std::string expected = served(frame.text());
  StreamRef ref{frame_input_stream(std::move(frame))};
  EXPECT_EQ(read_as_the_web_view_does(ref.stream), expected);
  EXPECT_EQ(frame_stream_held_bytes(ref.stream), 0u);
}

// The window draws at a priority below the web view's reads: it gets its turns while a long
// frame is read, not only once the whole frame is.
TEST(DesktopFrameStream, LetsTheWindowDrawWhileReadAsTheWebViewReadsIt) {
  PageFrame frame = sample_frame(4 * 1024 * 1024);
  const std::string expected = served(frame.text());
  StreamRef ref{frame_input_stream(std::move(frame))};
  int draws = 0;
  GSource* drawing = g_idle_source_new();
  g_source_set_priority(drawing, G_PRIORITY_HIGH_IDLE + 20);
  g_source_set_callback(
      drawing,
      [](gpointer count) -> gboolean {
        ++*static_cast<int*>(count);
        g_usleep(500);
        return G_SOURCE_CONTINUE;
      },
      &draws, nullptr);
  g_source_attach(drawing, nullptr);
  EXPECT_EQ(read_as_the_web_view_does(ref.stream), expected);
  g_source_destroy(drawing);
  g_source_unref(drawing);
  EXPECT_GE(draws, 4);
}

TEST(DesktopFrameStream, LetsEachPartGoOnceReadAndAllOfItWhenClosed) {
  PageFrame frame = sample_frame(1000);
  const std::size_t whole = frame.size(), laid_out = served(frame.text()).size();
  StreamRef ref{frame_input_stream(std::move(frame))};
  EXPECT_EQ(frame_stream_held_bytes(ref.stream), whole);

  std::vector<char> buffer(100);
  ASSERT_EQ(g_input_stream_read(ref.stream, buffer.data(), buffer.size(), nullptr, nullptr),
            static_cast<gssize>(buffer.size()));
  EXPECT_EQ(frame_stream_held_bytes(ref.stream), laid_out - buffer.size());

  // The page gave up before the end: closing lets go of the rest.
  ASSERT_TRUE(g_input_stream_close(ref.stream, nullptr, nullptr));
  EXPECT_EQ(frame_stream_held_bytes(ref.stream), 0u);
}

}  // namespace
}  // namespace quorvelin
