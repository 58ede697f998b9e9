#pragma once
// The stream a long frame is served from to the window's page (desktop_scripts.h): it owns the
// frame and hands it out laid out as desktop_frame_texts.h tells, made as it is read, and lets
// each part of the frame go as soon as it has been worked through, or when the stream is closed. So
// a served frame holds no memory once the page has it, whoever still holds a reference to the
// stream. Reads never block: the web view reads on the main thread. Read asynchronously, the stream
// pauses a few milliseconds after each burst of reads, so the page can draw while it comes in.

#include <gio/gio.h>

#include <cstddef>

#include "shell/frames.h"

namespace quorvelin {

// A new stream (one reference, the caller's).
GInputStream* frame_input_stream(PageFrame frame);

// The bytes of the frame the stream still holds (parts not yet read to their end).
std::size_t frame_stream_held_bytes(GInputStream* stream);

}  // namespace quorvelin
