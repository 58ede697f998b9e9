#pragma once
// Deciding and shaping an answer: which response of a route answers, the CORS headers and the
// Content-Type guessed for a body.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/poisonable_mutex.h"
#include "mock/context.h"
#include "mock/matcher.h"
#include "mock/reply.h"
#include "records/mock_records.h"

namespace quorvelin::mock {

// Route id to the position of its next response in turn.
using SequenceCounters = PoisonableMutex<std::unordered_map<std::string, std::uint64_t>>;

// Responses whose rules hold come first; then the route's mode picks among the others.
const MockResponse* choose_response(SequenceCounters& counters, const MockRoute& route,
                                    const MockRequestContext& context,
                                    const RegexCache* regexes = nullptr);

// Appends the CORS headers the list does not have yet.
void add_cors_headers(const MockRequestContext& context, HeaderList& headers);

// By the file's extension when there is a file, else by the body's first bytes.
std::string infer_content_type(std::string_view body,
                               std::optional<std::string_view> file_path = std::nullopt);

}  // namespace quorvelin::mock
