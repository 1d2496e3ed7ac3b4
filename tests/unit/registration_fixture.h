// Shared pieces of the registry tests: the .reg fixtures, customization
// blocks made the way the customization page makes them, and expected changes
// written as regedit text.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "custom/block.h"
#include "platform/host/host_registry.h"
#include "tests/unit/block_bytes.h"

namespace tv::testing {

inline std::string registry_fixture_path(std::string_view name) {
  return std::string(TV_SOURCE_DIR) + "/tests/fixtures/registry/" + std::string(name) + ".reg";
}

// Loads a fixture, failing the test when it does not load.
inline ::testing::AssertionResult load_fixture(HostRegistry& registry, std::string_view name) {
  std::string error;
  if (registry.load_reg_file(registry_fixture_path(name), &error))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << name << ": " << error;
}

// Applies regedit text without its header: the changes a test expects.
inline ::testing::AssertionResult apply_changes(HostRegistry& registry, std::string_view changes) {
  std::string error;
  if (registry.load_reg_text("Windows Registry Editor Version 5.00\n" + std::string(changes), &error))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << error << "\n" << changes;
}

using BlockBytes = std::array<uint8_t, kBlockSize>;

inline BlockBytes initial_block() { return test::fresh_block(); }

// A customized block as the customization page writes it.
inline BlockBytes customized_block(std::string_view server, std::string_view documentation,
                                   uint8_t lock_mode) {
  BlockBytes block = initial_block();
  patch_block(block, 0, server, documentation, lock_mode);
  return block;
}

}  // namespace tv::testing
