// Bodies and event streams that the server compressed (gzip, deflate with and without the zlib
// wrapper, br) reach the user decoded; `size` stays the bytes received.

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include "http/cancel_map.h"
#include "support/client_calls.h"

namespace quorvelin::testing {
namespace {

using namespace std::chrono_literals;

// Compresses `pieces` as one stream, flushed after each piece so that the compressed piece i
// decodes to exactly pieces[i].
class Compressor {
 public:
  enum class Format { Gzip, Zlib, RawDeflate, Brotli };
  // Sets up just one of the two encoders, and a non-null brotli_ is what tells piece() and the
  // destructor which one is live.
  explicit Compressor(Format format) {
    if (format == Format::Brotli) {
      brotli_ = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
    } else {
      // zlib reads the wrapper from the window bits: with MAX_WBITS at 15, 31 gives a gzip header
      // and trailer, 15 the zlib wrapper, and -15 bare deflate data with no wrapper at all.
      int bits = format == Format::Gzip   ? 16 + MAX_WBITS
                 : format == Format::Zlib ? MAX_WBITS
                                          : -MAX_WBITS;
      deflateInit2(&zlib_, Z_BEST_COMPRESSION, Z_DEFLATED, bits, 8, Z_DEFAULT_STRATEGY);
    }
  }
  ~Compressor() {
    if (brotli_)
      BrotliEncoderDestroyInstance(brotli_);
    else
      deflateEnd(&zlib_);
  }

  // Calls must follow stream order, with `last` true on the final one only, since that call ends
  // the stream. An empty `text` is fine and still emits the flush or end bytes.
  std::string piece(std::string_view text, bool last) {
    std::string out;
    unsigned char buffer[4096];
    if (brotli_) {
      const auto* next_in = reinterpret_cast<const uint8_t*>(text.data());
      size_t available_in = text.size();
      auto operation = last ? BROTLI_OPERATION_FINISH : BROTLI_OPERATION_FLUSH;
      // One call may fill the buffer before the encoder has handed over everything, so the loop
      // runs until the input is used up and no output is held back. For the last piece it also
      // waits for the finished state; stopping earlier would cut the stream short.
      do {
        uint8_t* next_out = buffer;
        size_t available_out = sizeof buffer;
        BrotliEncoderCompressStream(brotli_, operation, &available_in, &next_in, &available_out,
                                    &next_out, nullptr);
        out.append(reinterpret_cast<char*>(buffer), sizeof buffer - available_out);
      } while (available_in > 0 || BrotliEncoderHasMoreOutput(brotli_) ||
               (last && !BrotliEncoderIsFinished(brotli_)));
      return out;
    }
    // zlib declares its input pointer non-const, hence the cast; deflate only reads through it.
    zlib_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zlib_.avail_in = uInt(text.size());
    // A full buffer (avail_out of 0) means more output may be pending, so deflate is called again
    // with the same flush mode. Space left over means the flush is complete. A sync flush ends on
    // a byte boundary, which lets a decoder produce all the text given so far.
    do {
      zlib_.next_out = buffer;
      zlib_.avail_out = sizeof buffer;
      deflate(&zlib_, last ? Z_FINISH : Z_SYNC_FLUSH);
      out.append(reinterpret_cast<char*>(buffer), sizeof buffer - zlib_.avail_out);
    } while (zlib_.avail_out == 0);
    return out;
  }

  static std::string whole(Format format, std::string_view text) {
    return Compressor(format).piece(text, true);
  }

 private:
  // Zeroing leaves the allocator hooks null, which makes deflateInit2 use zlib's default ones.
  z_stream zlib_{};
  BrotliEncoderState* brotli_ = nullptr;
};

struct Coding {
  Compressor::Format format;
  const char* name;
};
// Both deflate forms travel under the same coding name, so the receiver has to tell them apart by
// their bytes. The capital in "Deflate" also requires the name to be matched without regard to
// case.
const Coding kCodings[] = {
    {Compressor::Format::Gzip, "gzip"},
    {Compressor::Format::Zlib, "deflate"},
    {Compressor::Format::RawDeflate, "Deflate"},
    {Compressor::Format::Brotli, "br"},
};

std::string stream_head(const char* coding) {
  return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nContent-Encoding: ") +
         coding + "\r\nTransfer-Encoding: chunked\r\n\r\n";
}

TEST(HttpCompressed, WholeBodiesAreDecoded) {
  // The text is 5013 bytes, nearly all one repeated letter, so its compressed size is far smaller
  // and the check on `size` below can't pass by counting decoded bytes.
  const std::string text = "{\"caf\xC3\xA9\": \"" + std::string(5000, 'x') + "\"}";
  for (const auto& coding : kCodings) {
    std::string compressed = Compressor::whole(coding.format, text);
    // The handler captures `compressed` and `coding` by reference, so the server is declared after
    // them and is destroyed first.
    TestServer server([&](const ReceivedRequest&, ServerConnection& connection) {
      connection.write(http_response(
          200, {{"Content-Type", "application/json"}, {"Content-Encoding", coding.name}},
          compressed));
    });
    HeadlessBackend backend;
    auto response = execute(backend, request_json(server.url()));
    EXPECT_EQ(response["body"], text) << coding.name;
    EXPECT_EQ(response["size"], compressed.size()) << coding.name;
    EXPECT_EQ(response["isJson"], true);
  }
}

TEST(HttpCompressed, ABodyThatCannotBeDecodedIsShownAsItCame) {
  // The gzip header takes 10 bytes, so these 12 hold a valid header and two bytes of data:
  // decoding starts well and then runs out of input.
  const std::string truncated = Compressor::whole(Compressor::Format::Gzip, "hello").substr(0, 12);
  struct Case {
    const char* coding;
    std::string body;
  };
  // "identity" names no compression, so its body must come through untouched just as the two
  // undecodable ones do.
  const Case cases[] = {
      {"gzip", "not gzip at all"},
      {"br", "not brotli either"},
      {"identity", "plain"},
  };
  for (const auto& c : cases) {
    TestServer server([&](const ReceivedRequest&, ServerConnection& connection) {
      connection.write(http_response(200, {{"Content-Encoding", c.coding}}, c.body));
    });
    HeadlessBackend backend;
    auto response = execute(backend, request_json(server.url()));
    EXPECT_EQ(response["status"], 200) << c.coding;
    EXPECT_EQ(response["body"], c.body) << c.coding;
    // For a body that is not an event stream, failing to decode is not reported as an error;
    // compare the event stream test below, which expects one.
    EXPECT_EQ(response["error"], nullptr) << c.coding;
  }
  TestServer server([&](const ReceivedRequest&, ServerConnection& connection) {
    connection.write(http_response(200, {{"Content-Encoding", "gzip"}}, truncated));
  });
  HeadlessBackend backend;
  auto response = execute(backend, request_json(server.url()));
  EXPECT_EQ(response["status"], 200);
  EXPECT_EQ(response["size"], truncated.size());
  EXPECT_FALSE(response["body"].get<std::string>().empty());  // the received bytes, as text
}

TEST(HttpCompressed, EventStreamsAreDecodedPieceByPiece) {
  // "€" is cut between the first and the second compressed write.
  const std::vector<std::string> pieces = {"data: a\xE2\x82", "\xAC\n\n", "data: b\n\n", ""};
  std::string expected;
  for (const auto& piece : pieces) expected += piece;
  for (const auto& coding : kCodings) {
    std::vector<std::string> compressed;
    Compressor compressor(coding.format);
    // The last piece is empty text, so it carries only the bytes that end the compressed stream
    // and adds nothing to `expected`.
    for (std::size_t i = 0; i < pieces.size(); ++i)
      compressed.push_back(compressor.piece(pieces[i], i + 1 == pieces.size()));
    // Counts the compressed payload alone, because the chunk framing is not part of `size`.
    std::size_t sent = 0;
    for (const auto& piece : compressed) sent += piece.size();

    TestServer server([&](const ReceivedRequest&, ServerConnection& connection) {
      connection.write(stream_head(coding.name));
      for (const auto& piece : compressed) {
        connection.write(http_chunk(piece));
        // The pause gives the client time to read each compressed piece before the next is sent.
        std::this_thread::sleep_for(30ms);
      }
      connection.write("0\r\n\r\n");
    });
    HeadlessBackend backend;
    auto response = execute(backend, request_json(server.url()));
    EXPECT_EQ(response["error"], nullptr) << coding.name;
    EXPECT_EQ(response["body"], expected) << coding.name;
    EXPECT_EQ(response["size"], sent) << coding.name;
    std::string joined;
    for (const auto& event : backend.events()) {
      std::string piece = event.value()["chunk"];
      // These bytes are U+FFFD, the replacement character. It would show up if the two halves of
      // the cut "€" were turned into text separately.
      EXPECT_EQ(piece.find("\xEF\xBF\xBD"), std::string::npos) << coding.name;
      joined += piece;
    }
    EXPECT_EQ(joined, expected) << coding.name;
    // A lower bound, not an exact count, since network reads may still merge or split the pieces.
    EXPECT_GE(backend.events().size(), 2u) << coding.name;
  }
}

TEST(HttpCompressed, AStreamThatCannotBeDecodedStopsWithWhatArrived) {
  struct Case {
    const char* coding;
    std::string tail;  // after a good first piece
    std::string error;
  };
  // This compressor is never given a last piece. `first` is flushed, so it decodes completely, yet
  // the gzip stream it belongs to stays open.
  Compressor good(Compressor::Format::Gzip);
  std::string first = good.piece("data: ok\n\n", false);
  // After the flush the decoder expects a new deflate block. The low three bits of 0xFF announce a
  // final block of the reserved type 3, which is invalid. With the empty tail the HTTP body ends
  // properly but the gzip stream does not, which is the truncated case.
  const Case cases[] = {
      {"gzip", "\xFF\xFF\xFF\xFF\xFF\xFF", "Stream interrupted: invalid compressed data"},
      {"gzip", "", "Stream interrupted: truncated compressed data"},
  };
  for (const auto& c : cases) {
    TestServer server([&](const ReceivedRequest&, ServerConnection& connection) {
      connection.write(stream_head(c.coding) + http_chunk(first));
      std::this_thread::sleep_for(30ms);
      // In chunked coding a chunk of size zero ends the body, so an empty tail is left out rather
      // than sent as a chunk.
      if (!c.tail.empty()) connection.write(http_chunk(c.tail));
      connection.write("0\r\n\r\n");
    });
    HeadlessBackend backend;
    auto response = execute(backend, request_json(server.url()));
    EXPECT_EQ(response["status"], 200);
    // The event decoded before the failure is kept, and so is the status; only `error` tells that
    // the stream broke off.
    EXPECT_EQ(response["body"], "data: ok\n\n");
    EXPECT_EQ(response["error"], c.error);
  }
}

// Text that compresses as real content does (a few times, not a thousand).
std::string numbered_lines(std::size_t bytes) {
  std::string text;
  // The length is tested before each append, so the loop overshoots by less than one line and the
  // resize below cuts to exactly `bytes`, possibly in mid-line.
  for (int i = 0; text.size() < bytes; ++i) text += "line " + std::to_string(i) + "\n";
  text.resize(bytes);
  return text;
}

TEST(HttpCompressed, ABombEndsWithTheErrorRecord) {
  // 32 MiB of zeros: some 32 KB compressed, an expansion no real content reaches.
  const std::string zeros(32u << 20, '\0');
  struct Case {
    Compressor::Format format;
    const char* coding;
    bool stream;
  };
  const Case cases[] = {
      {Compressor::Format::Gzip, "gzip", false},
      {Compressor::Format::RawDeflate, "deflate", false},
      {Compressor::Format::Gzip, "gzip", true},
  };
  for (const auto& c : cases) {
    const std::string bomb = Compressor::whole(c.format, zeros);
    // Guards the premise: 32 MiB from under 64 KiB is an expansion of more than 512 times.
    ASSERT_LT(bomb.size(), 64u << 10);
    TestServer server([&](const ReceivedRequest&, ServerConnection& connection) {
      if (c.stream)
        connection.write(stream_head(c.coding) + http_chunk(bomb) + "0\r\n\r\n");
      else
        connection.write(http_response(200, {{"Content-Encoding", c.coding}}, bomb));
    });
    HeadlessBackend backend;
    auto response = execute(backend, request_json(server.url()));
    // The server did send a 200, but the error record replaces it, for event streams as well as
    // for whole bodies.
    EXPECT_EQ(response["status"], 0) << c.coding << c.stream;
    EXPECT_EQ(response["statusText"], "Error");
    EXPECT_EQ(response["error"], "Response body too large");
    EXPECT_EQ(response["body"], "");
  }
}

TEST(HttpCompressed, ADecodedBodyPastTheLimitEndsWithTheErrorRecord) {
  // 61440 and 204800 bytes, on either side of the limit of 102400 set below.
  const std::string within = numbered_lines(60u << 10), past = numbered_lines(200u << 10);
  for (const auto& coding : kCodings) {
    // Iterating over pointers lets the checks tell the two texts apart by address instead of
    // comparing their contents.
    for (const std::string* text : {&within, &past}) {
      std::string compressed = Compressor::whole(coding.format, *text);
      TestServer server([&](const ReceivedRequest&, ServerConnection& connection) {
        connection.write(http_response(200, {{"Content-Encoding", coding.name}}, compressed));
      });
      HeadlessBackend backend;
      // Set before the request runs, and on a backend made for this one case, so each case needs
      // it again.
      backend.app().shared_state<http::HttpCancelMap>()->decoded_body_limits.largest = 100u << 10;
      auto response = execute(backend, request_json(server.url()));
      if (text == &within) {
        EXPECT_EQ(response["body"], within) << coding.name;
        EXPECT_EQ(response["error"], nullptr) << coding.name;
      } else {
        EXPECT_EQ(response["status"], 0) << coding.name;
        EXPECT_EQ(response["error"], "Response body too large") << coding.name;
      }
    }
  }
}

}  // namespace
}  // namespace quorvelin::testing
