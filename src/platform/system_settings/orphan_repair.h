#pragma once
// Clears proxy settings that an earlier run left pointing at a local proxy that no longer
// answers. Run once at start-up, on a thread of its own.

#include "core/expected.h"

namespace quorvelin::system_settings {

Expected<void> clean_orphaned_proxy();

}  // namespace quorvelin::system_settings
