#pragma once
// Glue that lets a record's `*_from_json` serve as the field decoder of an enclosing record.

#include "core/expected.h"
#include "json/json.h"

namespace quorvelin {

template <class Record>
Expected<void> assign_decoded(Expected<Record> decoded, Record& out) {
  if (!decoded) return decoded.failure();
  out = std::move(*decoded);
  return {};
}

}  // namespace quorvelin
