#pragma once
// What nearly every test file includes, compiled once for all test programs.

#include "runtime/precompiled.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
