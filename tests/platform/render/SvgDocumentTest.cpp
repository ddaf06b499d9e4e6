#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/render/SvgDocument.h"
#include "platform/render/Texture2D.h"

namespace gm {
namespace {

const std::string kSquare =
    "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20' viewBox='0 0 40 20'>"
    "<rect x='0' y='0' width='20' height='20' fill='#FF0000'/>"
    "<rect x='20' y='10' width='20' height='10' fill='#0000FF' fill-opacity='0.5'/></svg>";

TEST(SvgDocumentTest, RendersAtTheAskedSizeWithStraightColoursBottomRowFirst) {
  auto doc = SvgDocument::FromText(kSquare);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->intrinsicSize(), Vector2(40, 20));
  // Twice the document's size: every feature lands at twice its place.
  auto t = doc->Render(80, 40);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), 80);
  EXPECT_EQ(t->height(), 40);
  EXPECT_EQ(t->GetPixel32(10, 30), (Color32{255, 0, 0, 255}));  // red half, left
  // The blue half-transparent block is the lower right quarter; rows run from the bottom up, and the
  // colour is straight (not premultiplied).
  Color32 blue = t->GetPixel32(60, 10);
  EXPECT_EQ(blue.b, 255);
  EXPECT_NEAR(blue.a, 128, 1);
  EXPECT_EQ(t->GetPixel32(60, 30).a, 0);  // upper right: nothing drawn
  // A second render of the same size is shared.
  EXPECT_EQ(doc->Render(80, 40), t);
}

TEST(SvgDocumentTest, KeepsTheDocumentsAspectCentredInAnotherShape) {
  auto doc = SvgDocument::FromText(kSquare);
  ASSERT_NE(doc, nullptr);
  auto t = doc->Render(40, 40);  // a 2:1 picture in a square: bands above and below
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetPixel32(5, 35).a, 0);
  EXPECT_EQ(t->GetPixel32(5, 4).a, 0);
  EXPECT_EQ(t->GetPixel32(5, 20), (Color32{255, 0, 0, 255}));
}

TEST(SvgDocumentTest, RefusesBadInputWithNullNotACrash) {
  EXPECT_EQ(SvgDocument::FromText("<svg"), nullptr);
  EXPECT_EQ(SvgDocument::FromText("not a picture"), nullptr);
  EXPECT_EQ(SvgDocument::FromFile("/nonexistent/icon.svg"), nullptr);
  EXPECT_EQ(SvgDocument::Shared("/nonexistent/icon.svg"), nullptr);
  auto doc = SvgDocument::FromText(kSquare);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Render(0, 10), nullptr);
  EXPECT_EQ(doc->Render(10, 5000), nullptr);
}

TEST(SvgDocumentTest, EveryPackedIconRenders) {
  std::filesystem::path dir = std::filesystem::path(GM_SOURCE_DIR) / "assets" / "ui";
  int icons = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".svg") continue;
    SCOPED_TRACE(entry.path().string());
    auto doc = SvgDocument::FromFile(entry.path().string());
    ASSERT_NE(doc, nullptr);
    auto t = doc->Render(96, 96);
    ASSERT_NE(t, nullptr);
    int opaque = 0;
    for (const Color32& p : t->GetPixels32()) opaque += p.a > 64;
    EXPECT_GT(opaque, 96 * 96 / 20);  // it draws something you can see
    ++icons;
  }
  EXPECT_GE(icons, 12);
}

}  // namespace
}  // namespace gm
