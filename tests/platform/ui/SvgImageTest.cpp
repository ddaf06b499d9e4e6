/*
 * Checks when an SvgImage renders its vector picture to a texture and when it keeps the one it
 * has. Prepare takes the rectangle's size and the scale to pixels; their product is the size to
 * render, and a small change of scale reuses the last texture. The picture is either a fixed
 * document or comes from a generator, which is asked again when the rectangle's size changes.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/SvgDocument.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SvgImage.h"

namespace gm {
namespace {

const char* kDot =
    "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><circle cx='5' cy='5' r='5' "
    "fill='#fff'/></svg>";

TEST(SvgImageTest, RendersAtThePixelSizeOnScreenAndAgainOnlyWellOutsideIt) {
  Engine engine;
  RectTransform& rt = RectTransform::Create("icon");
  rt.SetSizeDelta({100, 50});
  auto* img = rt.sceneObject().AddComponent<SvgImage>();
  img->SetDocument(SvgDocument::FromText(kDot));
  img->Prepare({100, 50}, 2);
  EXPECT_EQ(img->renderedWidth(), 200);
  EXPECT_EQ(img->renderedHeight(), 100);
  auto first = img->texture();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width(), 200);
  // A punch to 1.2 times keeps the render; 1.3 times renders anew, sharp at the new size.
  img->Prepare({100, 50}, 2.4f);
  EXPECT_EQ(img->texture(), first);
  // 2.6 is 1.3 times the scale of 2 last rendered, and 100 * 2.6 gives the 260 pixels.
  img->Prepare({100, 50}, 2.6f);
  EXPECT_EQ(img->renderedWidth(), 260);
  EXPECT_NE(img->texture(), first);
  img->Prepare({100, 50}, 1.5f);  // below 0.8 of the last
  EXPECT_EQ(img->renderedWidth(), 150);
}

TEST(SvgImageTest, AGeneratedPictureIsMadeForTheRectanglesSizeAndRemadeWhenItChanges) {
  Engine engine;
  RectTransform& rt = RectTransform::Create("panel");
  auto* img = rt.sceneObject().AddComponent<SvgImage>();
  std::vector<Vector2> asked;
  img->SetGenerator([&](Vector2 size) {
    asked.push_back(size);
    return SvgDocument::FromText(kDot);
  });
  img->Prepare({300, 100}, 1);
  // Only the scale differs, so the generator is not asked; the new height in the next call makes
  // the second request.
  img->Prepare({300, 100}, 1.1f);
  img->Prepare({300, 140}, 1);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], Vector2(300, 100));
  EXPECT_EQ(asked[1], Vector2(300, 140));
  EXPECT_EQ(img->renderedHeight(), 140);
}

}  // namespace
}  // namespace gm
