#include "proxy/message_writing.h"

#include <boost/beast/http/status.hpp>

namespace quorvelin::proxy {
namespace http = beast::http;
namespace {

void append_version(std::string& out, unsigned version) {
  out += "HTTP/";
  out += static_cast<char>('0' + version / 10 % 10);
  out += '.';
  out += static_cast<char>('0' + version % 10);
}

std::string with_fields(std::string out, const http::fields& fields) {
  for (const auto& field : fields) {
    out.append(field.name_string());
    out += ": ";
    out.append(field.value());
    out += "\r\n";
  }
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

std::string serialized_head(const http::response_header<>& head) {
  std::string out;
  out.reserve(256);
  append_version(out, head.version());
  unsigned code = head.result_int() % 1000;
  out += ' ';
  out += static_cast<char>('0' + code / 100);
  out += static_cast<char>('0' + code / 10 % 10);
  out += static_cast<char>('0' + code % 10);
  out += ' ';
  std::string_view reason = head.reason();
  out.append(reason.empty() ? std::string_view(http::obsolete_reason(head.result())) : reason);
  out += "\r\n";
  return with_fields(std::move(out), head);
}

}  // namespace quorvelin::proxy
