#pragma once
// The system's one way of writing numbers: integers in plain decimal, floats in their shortest
// round-trip form (3.0, 12.5, 0.00001, 1e16, 1.5e-7, 1e-6).

#include <cstdint>
#include <string>

namespace quorvelin::json {

void append_float(std::string& out, double value);
std::string format_float(double value);

void append_integer(std::string& out, std::int64_t value);
void append_unsigned(std::string& out, std::uint64_t value);

}  // namespace quorvelin::json
