/*
 * Decompresses gzip, deflate and br bodies behind one interface, with limits on how far they
 * expand. for_coding() picks an engine, ContentDecoder forwards to it, and
 * decode_content_encoding() runs a whole body through the same path. An engine keeps its
 * decompression state and running totals between feed() calls and checks the totals after each
 * output step. finish() must follow the last feed(), because that is where truncated data is
 * noticed.
 */
#include "http/content_coding.h"

#include <brotli/decode.h>
#include <zlib.h>

#include <cctype>
#include <utility>

#include "text/ascii.h"

namespace quorvelin::http {

// The base of the zlib and brotli engines, defined here so that the header needs neither library.
// The limits are shared; each engine supplies its own totals, counted over the whole body and not
// per piece.
class ContentDecoder::Engine {
 public:
  explicit Engine(const DecodedBodyLimits& limits) : limits_(limits) {}
  virtual ~Engine() = default;
  virtual Expected<std::string> feed(std::string_view bytes) = 0;
  virtual Expected<std::string> finish() = 0;

 protected:
  // After each step of output: whether the totals so far stay within the limits.
  bool within_limits(std::size_t consumed, std::size_t produced) const {
    if (produced > limits_.largest) return false;
    // With the default limits, 20 MiB of output needs at least 104857 compressed bytes, while
    // output up to 16 MiB passes at any ratio. Dividing avoids the overflow that multiplying
    // consumed could cause.
    return produced <= limits_.ratio_from || produced / limits_.ratio <= consumed;
  }

 private:
  DecodedBodyLimits limits_;
};

namespace {

// Output grows by this much before each check, so a body can overshoot the limit by at most one
// step.
constexpr std::size_t kOutputStep = 65536;

// Moves from holding first bytes (held_), to inflating (started_), to done (ended_); stream_ is
// initialised only once started_ is set.
class ZlibEngine : public ContentDecoder::Engine {
 public:
  enum class Wrapper { Gzip, Deflate };
  ZlibEngine(Wrapper wrapper, const DecodedBodyLimits& limits)
      : Engine(limits), wrapper_(wrapper) {}
  ~ZlibEngine() override {
    if (started_) inflateEnd(&stream_);
  }

  Expected<std::string> feed(std::string_view bytes) override {
    if (started_) return inflate_bytes(bytes);
    // "deflate" comes both with the zlib wrapper and raw; the first two bytes tell which.
    held_.append(bytes);
    if (wrapper_ == Wrapper::Deflate && held_.size() < 2) return std::string();
    return start_with_held();
  }

  Expected<std::string> finish() override {
    std::string rest;
    // A deflate body of a single byte is still held at this point, so it is started now and then
    // found to be truncated.
    if (!started_ && !held_.empty()) {
      auto decoded = start_with_held();
      if (!decoded) return decoded;
      rest = std::move(*decoded);
    }
    // If feed() was never called, nothing is started or held, and the empty result stands.
    if (!ended_ && (started_ || !held_.empty())) return fail("truncated compressed data");
    return rest;
  }

 private:
  Expected<std::string> start_with_held() {
    // Adding 16 makes zlib expect a gzip wrapper; a negative value, used below, means raw deflate
    // without a header.
    int window_bits = 16 + MAX_WBITS;
    if (wrapper_ == Wrapper::Deflate) {
      auto first = static_cast<unsigned char>(held_[0]);
      auto second = held_.size() > 1 ? static_cast<unsigned char>(held_[1]) : 0u;
      // A zlib header has 8 in its low four bits and is a multiple of 31 as a big-endian number:
      // 0x78 0x9C is 30876 = 31 * 996.
      bool zlib_wrapped = (first & 0x0F) == 8 && ((first << 8) | second) % 31 == 0;
      window_bits = zlib_wrapped ? MAX_WBITS : -MAX_WBITS;
    }
    if (inflateInit2(&stream_, window_bits) != Z_OK) return fail("cannot start zlib");
    started_ = true;
    // The bytes move to a local that lives through the call, because stream_.next_in points into
    // them while inflating.
    std::string first = std::exchange(held_, {});
    return inflate_bytes(first);
  }

  Expected<std::string> inflate_bytes(std::string_view bytes) {
    std::string out;
    if (ended_) return out;  // bytes after the end of the compressed data are ignored
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream_.avail_in = uInt(bytes.size());
    // Goes on while input remains or the output step came back full, since zlib may then hold more
    // output even with all input used.
    do {
      std::size_t before = out.size();
      out.resize(before + kOutputStep);
      // Set anew in each round, because resize() may have moved the buffer.
      stream_.next_out = reinterpret_cast<Bytef*>(out.data() + before);
      stream_.avail_out = uInt(kOutputStep);
      int status = inflate(&stream_, Z_NO_FLUSH);
      out.resize(out.size() - stream_.avail_out);
      if (!within_limits(stream_.total_in, stream_.total_out))
        return fail(std::string(kBodyTooLarge));
      if (status == Z_STREAM_END) {
        ended_ = true;
        break;
      }
      if (status == Z_BUF_ERROR) break;  // everything given has been used
      if (status != Z_OK) return fail("invalid compressed data");
    } while (stream_.avail_in > 0 || stream_.avail_out == 0);
    return out;
  }

  Wrapper wrapper_;
  z_stream stream_{};
  bool started_ = false, ended_ = false;
  std::string held_;
};

// Creating the decoder can fail, which the constructor cannot report; feed() checks state_ and
// returns the error instead.
class BrotliEngine : public ContentDecoder::Engine {
 public:
  explicit BrotliEngine(const DecodedBodyLimits& limits)
      : Engine(limits), state_(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)) {}
  ~BrotliEngine() override {
    if (state_) BrotliDecoderDestroyInstance(state_);
  }

  Expected<std::string> feed(std::string_view bytes) override {
    if (!state_) return fail("cannot start brotli");
    std::string out;
    const auto* next_in = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t available_in = bytes.size();
    const std::size_t consumed_before = consumed_;
    while (true) {
      std::size_t before = out.size();
      out.resize(before + kOutputStep);
      auto* next_out = reinterpret_cast<uint8_t*>(out.data() + before);
      size_t available_out = kOutputStep;
      result_ = BrotliDecoderDecompressStream(state_, &available_in, &next_in, &available_out,
                                              &next_out, nullptr);
      out.resize(out.size() - available_out);
      // available_in counts down over the whole piece, so the total is recomputed from its start:
      // 100 bytes before, a piece of 50 and 10 left give 140. available_out restarts each round,
      // so produced_ is added up.
      consumed_ = consumed_before + (bytes.size() - available_in);
      produced_ += kOutputStep - available_out;
      if (result_ == BROTLI_DECODER_RESULT_ERROR) return fail("invalid compressed data");
      if (!within_limits(consumed_, produced_)) return fail(std::string(kBodyTooLarge));
      // Both a finished stream and one waiting for input return here; result_ keeps the difference
      // for finish().
      if (result_ != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return out;
    }
  }

  Expected<std::string> finish() override {
    // result_ starts as NEEDS_MORE_INPUT, so finishing without any feed() counts as truncated too.
    if (result_ != BROTLI_DECODER_RESULT_SUCCESS) return fail("truncated compressed data");
    return std::string();
  }

 private:
  BrotliDecoderState* state_;
  std::size_t consumed_ = 0, produced_ = 0;
  BrotliDecoderResult result_ = BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
};

}  // namespace

ContentDecoder::ContentDecoder(std::unique_ptr<Engine> engine) : engine_(std::move(engine)) {}
// The moves and the destructor are defaulted here, where Engine is complete, because unique_ptr
// needs the full type to delete it.
ContentDecoder::ContentDecoder(ContentDecoder&&) noexcept = default;
ContentDecoder& ContentDecoder::operator=(ContentDecoder&&) noexcept = default;
ContentDecoder::~ContentDecoder() = default;

std::optional<ContentDecoder> ContentDecoder::for_coding(std::string_view coding,
                                                         const DecodedBodyLimits& limits) {
  // Blanks are dropped and case is folded, so " GZIP" matches. A list such as "gzip, br" becomes
  // "gzip,br", matches nothing and gets no decoder.
  std::string lower;
  for (char c : coding)
    if (c != ' ' && c != '\t') lower += text::lower_ascii_char(c);
  if (lower == "gzip" || lower == "x-gzip")
    return ContentDecoder(std::make_unique<ZlibEngine>(ZlibEngine::Wrapper::Gzip, limits));
  if (lower == "deflate")
    return ContentDecoder(std::make_unique<ZlibEngine>(ZlibEngine::Wrapper::Deflate, limits));
  if (lower == "br") return ContentDecoder(std::make_unique<BrotliEngine>(limits));
  return std::nullopt;
}

Expected<std::string> ContentDecoder::feed(std::string_view bytes) {
  return engine_->feed(bytes);
}

Expected<std::string> ContentDecoder::finish() {
  return engine_->finish();
}

Expected<std::string> decode_content_encoding(std::string_view bytes, std::string_view coding,
                                              const DecodedBodyLimits& limits) {
  auto decoder = ContentDecoder::for_coding(coding, limits);
  if (!decoder) return std::string(bytes);
  auto out = decoder->feed(bytes);
  if (!out) return out;
  // A successful feed() does not prove the data was complete; finish() reports a body that stopped
  // short.
  auto rest = decoder->finish();
  if (!rest) return rest;
  *out += *rest;
  return out;
}

}  // namespace quorvelin::http
