/*
 * Builds the catalogue the content tests share and registers it before their engines are created.
 */
#include "ContentFixture.h"

#include "content/ContentRegistry.h"

namespace gm::content::test {

const CatalogueInfo& TestCatalogue() {
  // Built on first use and kept for the program's life, so references into it stay valid. Tests
  // pick cars by index, so order matters.
  static const CatalogueInfo info = [] {
    CatalogueInfo c;
    for (int s = 0; s < kBodyStyleCount; ++s) {
      CarSpec spec;
      spec.style = static_cast<BodyStyle>(s);
      spec.name = std::string(BodyStyleName(spec.style));
      c.cars.push_back(spec);
    }
    CarSpec second;
    second.name = "coupe_two";
    second.style = BodyStyle::Coupe;
    c.cars.push_back(second);
    CarSpec fixed;
    fixed.name = "van_fixed";
    fixed.style = BodyStyle::Van;
    fixed.wheelChangeAvailable = false;
    fixed.fixedRim = 3;
    c.cars.push_back(fixed);
    c.wheelCount = 6;
    c.levelCount = 6;
    return c;
  }();
  return info;
}

void ContentTest::SetUpTestSuite() {
  ContentRegistry::RegisterAll(TestCatalogue());
}

}  // namespace gm::content::test
