#include "proxy/message_writing.h"

#include <boost/beast/http/status.hpp>

#include "proxy/forwarding.h"

namespace quorvelin::proxy {
namespace http = beast::http;
namespace {

void append_version(std::string& out, unsigned version) {
  out += "HTTP/";
  out += static_cast<char>('0' + version / 10 % 10);
  out += '.';
  out += static_cast<char>('0' + version % 10);
}

void append_field(std::string& out, std::string_view name, std::string_view value) {
  out.append(name);
  out += ": ";
  out.append(value);
  out += "\r\n";
}

std::string with_fields(std::string out, const http::fields& fields) {
  for (const auto& field : fields) append_field(out, field.name_string(), field.value());
  out += "\r\n";
  return out;
}

std::string status_line(const http::response_header<>& head, unsigned version) {
  std::string out;
  out.reserve(256);
  append_version(out, version);
  unsigned code = head.result_int() % 1000;
  out += ' ';
  out += static_cast<char>('0' + code / 100);
  out += static_cast<char>('0' + code / 10 % 10);
  out += static_cast<char>('0' + code % 10);
  out += ' ';
  std::string_view reason = head.reason();
  out.append(reason.empty() ? std::string_view(http::obsolete_reason(head.result())) : reason);
  out += "\r\n";
  return out;
}

}  // namespace

std::string serialized_head(const http::request_header<>& head) {
  std::string out;
  out.reserve(256);
  out.append(head.method_string());
  out += ' ';
  out.append(head.target());
  out += ' ';
  append_version(out, head.version());
  out += "\r\n";
  return with_fields(std::move(out), head);
}

std::string forwarded_head(const http::response_header<>& head, bool upgrade,
                           std::optional<std::uint64_t> content_length,
                           std::string_view connection) {
  std::string out = status_line(head, 11);
  for (const auto& field : head) {
    if (is_hop_field(field.name(), upgrade) ||
        (content_length && field.name() == http::field::content_length))
      continue;
    append_field(out, field.name_string(), field.value());
  }
  if (content_length) append_field(out, "Content-Length", std::to_string(*content_length));
  if (!connection.empty()) append_field(out, "Connection", connection);
  out += "\r\n";
  return out;
}

}  // namespace quorvelin::proxy
