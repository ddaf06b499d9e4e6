#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "content/CatalogueInfo.h"
#include "platform/core/Engine.h"

namespace gm::content::test {

// One car of every body style (plus a second coupe and one whose wheels stay on), six rim models and six
// garage levels, registered once for the whole suite.
const CatalogueInfo& TestCatalogue();

class ContentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override { engine = std::make_unique<Engine>(); }
  void TearDown() override { engine.reset(); }
  std::unique_ptr<Engine> engine;
};

}  // namespace gm::content::test
