/*
 * Builds the interface's elements from rectangles, generated SVG pictures and icon files. Most
 * builders start with Box, attach a graphic and, for something clickable, make that graphic the
 * target of a Button. Panels, buttons, bars and tabs give their graphic a generator, which
 * composes SVG text for the size it is handed and gets the parsed picture from a shared cache.
 * Labels, icons and bars give up touches, so that those reach what lies behind them.
 */
#include "content/UiKit.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/core/SceneObject.h"
#include "platform/files/AppFolders.h"
#include "platform/render/SvgDocument.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SvgImage.h"

namespace gm::content {

namespace {

std::string Paint(const Color& c) {
  char buf[96];
  // Clamped before scaling, so out-of-range colours stay valid: 0.24 becomes 61.2 and prints as
  // 61. Alpha goes into a separate opacity attribute because rgb() carries none.
  auto ch = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  std::snprintf(buf, sizeof buf, "fill=\"rgb(%d,%d,%d)\" fill-opacity=\"%.3f\"", ch(c.r), ch(c.g), ch(c.b),
                std::clamp(c.a, 0.0f, 1.0f));
  return buf;
}

std::string Stroke(const Color& c, float width) {
  char buf[128];
  auto ch = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  std::snprintf(buf, sizeof buf, "stroke=\"rgb(%d,%d,%d)\" stroke-opacity=\"%.3f\" stroke-width=\"%.2f\"",
                ch(c.r), ch(c.g), ch(c.b), std::clamp(c.a, 0.0f, 1.0f), width);
  return buf;
}

// Generated pictures, shared by size and colours.
std::shared_ptr<SvgDocument> Cached(const std::string& svg) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<SvgDocument>> cache;
  std::lock_guard lock(mutex);
  // The whole SVG text is the key, so any difference in printed size, radius or colour makes a new
  // entry. Entries stay for the life of the program, and callers with equal text share one
  // document, so a change to it would show everywhere.
  auto& doc = cache[svg];
  if (!doc) doc = SvgDocument::FromText(svg, "generated panel");
  return doc;
}

// The viewBox equals the size, so one SVG unit is one canvas unit and radii and rims need no
// scaling. The caller appends the closing tag.
std::string Open(Vector2 size) {
  char buf[160];
  std::snprintf(
      buf, sizeof buf,
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.1f\" height=\"%.1f\" viewBox=\"0 0 %.1f %.1f\">",
      size.x, size.y, size.x, size.y);
  return buf;
}

std::string RectTag(float x, float y, float w, float h, float r, const std::string& attrs) {
  char buf[160];
  // Limits the radius to half the shorter side: 40 on a 300 by 50 rectangle becomes 25, a full
  // pill. A negative radius, as from a rim wider than the corner, becomes 0.
  r = std::max(0.0f, std::min({r, w * 0.5f, h * 0.5f}));
  std::snprintf(buf, sizeof buf, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" rx=\"%.2f\" ", x,
                y, std::max(0.0f, w), std::max(0.0f, h), r);
  return buf + attrs + "/>";
}

}  // namespace

std::string UiKit::IconPath(const std::string& icon) {
  return (AppFolders::Assets() / "ui" / (icon + ".svg")).string();
}

std::shared_ptr<SvgDocument> UiKit::RoundedRect(Vector2 size, float radius, Color face, Color rim,
                                                float rimWidth) {
  // SVG centres a stroke on the outline, so the outline moves in by half the rim. With a rim of 6
  // and a radius of 40 it sits 3 inside with radius 37, and the stroke's outer edge meets the
  // picture's border with radius 40.
  float inset = rimWidth * 0.5f;
  std::string svg = Open(size);
  svg += RectTag(inset, inset, size.x - rimWidth, size.y - rimWidth, radius - inset,
                 Paint(face) + " " + (rimWidth > 0 ? Stroke(rim, rimWidth) : std::string()));
  svg += "</svg>";
  return Cached(svg);
}

std::shared_ptr<SvgDocument> UiKit::RaisedRect(Vector2 size, float radius, Color face, Color edge,
                                               float edgeHeight) {
  std::string svg = Open(size);
  // For a height of 150 and an edge of 12 the face is 138 high. The edge is the same shape moved
  // down by 12, so a strip of 12 shows below the face. The minimum of 1 keeps a face when the size
  // is smaller than the edge.
  float faceH = std::max(1.0f, size.y - edgeHeight);
  // The edge shows below the face: the button stands up from the panel.
  svg += RectTag(0, edgeHeight, size.x, faceH, radius, Paint(edge));
  // Drawn after the edge, because later SVG shapes cover earlier ones.
  svg += RectTag(0, 0, size.x, faceH, radius, Paint(face));
  // A soft light on the upper half of the face.
  svg += RectTag(size.x * 0.04f, faceH * 0.08f, size.x * 0.92f, faceH * 0.38f, radius * 0.7f,
                 Paint(Color(1, 1, 1, 0.16f)));
  svg += "</svg>";
  return Cached(svg);
}

RectTransform& UiKit::Box(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos,
                          Vector2 size) {
  RectTransform& rt = RectTransform::Create(name, parent);
  // The same anchor for both corners keeps the size fixed when the parent resizes, and the middle
  // pivot makes pos the offset of the centre.
  rt.SetLayout(anchor, anchor, {0.5f, 0.5f}, pos, size);
  return rt;
}

RectTransform& UiKit::Fill(const std::string& name, Transform* parent) {
  RectTransform& rt = RectTransform::Create(name, parent);
  rt.Stretch();
  return rt;
}

SvgImage* UiKit::PanelGraphic(RectTransform& rt, Color face, Color rim, float radius) {
  auto* img = rt.sceneObject().AddComponent<SvgImage>();
  // Captures by value because the generator runs after this call has returned.
  img->SetGenerator([face, rim, radius](Vector2 size) { return RoundedRect(size, radius, face, rim, 6); });
  return img;
}

RectTransform& UiKit::Panel(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos,
                            Vector2 size, Color face, Color rim, float radius) {
  RectTransform& rt = Box(name, parent, anchor, pos, size);
  PanelGraphic(rt, face, rim, radius);
  return rt;
}

// The face graphic fills the whole rectangle, including the edge, and is the button's target. Icon
// and caption are children raised by half the edge, 6 units, which centres them on the visible
// face.
Button* UiKit::MakeButton(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos,
                          Vector2 size, const std::string& caption, Style style, const std::string& icon) {
  RectTransform& rt = Box(name, parent, anchor, pos, size);
  auto* face = rt.sceneObject().AddComponent<SvgImage>();
  face->SetGenerator(
      [style](Vector2 s) { return RaisedRect(s, ButtonRadius, style.face, style.edge, ButtonEdge); });
  auto* button = rt.sceneObject().AddComponent<Button>();
  button->SetTargetGraphic(face);
  // Content sits on the face, above the edge.
  float lift = ButtonEdge * 0.5f;
  // A height of 150 gives 82.5; the cap of 90 takes over from a height of about 164.
  float iconSize = std::min(size.y * 0.55f, 90.0f);
  bool hasIcon = !icon.empty(), hasCaption = !caption.empty();
  if (hasIcon) {
    // With a caption the icon starts 30 from the left: on a 600 wide button with an 82.5 icon its
    // centre is at -300 + 30 + 41.25 = -228.75.
    Vector2 at = hasCaption ? Vector2(-size.x * 0.5f + 30 + iconSize * 0.5f, lift) : Vector2(0, lift);
    Icon(name + "Icon", &rt, {0.5f, 0.5f}, at, {iconSize, iconSize}, icon);
  }
  if (hasCaption) {
    // The width taken by the icon. In the same example left is 112.5, so the label is 447.5 wide
    // and centred at 56.25. It runs from -167.5 to 280, leaving 20 on either side.
    float left = hasIcon ? 30 + iconSize : 0;
    Label* l = Text(name + "Label", &rt, {0.5f, 0.5f}, {left * 0.5f, lift},
                    {size.x - left - 40, size.y - ButtonEdge}, caption, std::min(ButtonText, size.y * 0.4f),
                    style.text);
    l->SetWrap(false);
  }
  return button;
}

// The icon picture itself is the touch surface, so its raycast target is not switched off as it is
// in Icon.
Button* UiKit::IconButton(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos, float size,
                          const std::string& icon) {
  RectTransform& rt = Box(name, parent, anchor, pos, {size, size});
  auto* img = rt.sceneObject().AddComponent<SvgImage>();
  img->SetFile(IconPath(icon));
  auto* button = rt.sceneObject().AddComponent<Button>();
  button->SetTargetGraphic(img);
  return button;
}

Label* UiKit::Text(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size,
                   const std::string& text, float fontSize, Color color, TextAnchor alignment) {
  RectTransform& rt = Box(name, parent, anchor, pos, size);
  auto* l = rt.sceneObject().AddComponent<Label>();
  l->SetText(text);
  l->SetFontSize(fontSize);
  l->SetBold(true);
  l->SetColor(color);
  l->SetAlignment(alignment);
  // A caption lies over its button, so it must let the touch through.
  l->SetRaycastTarget(false);
  return l;
}

SvgImage* UiKit::Icon(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size,
                      const std::string& icon) {
  RectTransform& rt = Box(name, parent, anchor, pos, size);
  auto* img = rt.sceneObject().AddComponent<SvgImage>();
  img->SetFile(IconPath(icon));
  img->SetRaycastTarget(false);
  return img;
}

Image* UiKit::Bar(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size,
                  Color fill, Color track) {
  RectTransform& rt = Box(name, parent, anchor, pos, size);
  // Half the height rounds the ends fully. The fill is inset by 6 and its radius reduced by 6, so
  // the curves stay parallel: a 48 high bar has a track radius of 24 and a 36 high fill with
  // radius 18.
  float radius = size.y * 0.5f;
  auto* back = rt.sceneObject().AddComponent<SvgImage>();
  back->SetGenerator(
      [track, radius](Vector2 s) { return RoundedRect(s, radius, track, Color(0, 0, 0, 0.35f), 4); });
  back->SetRaycastTarget(false);
  RectTransform& f = RectTransform::Create(name + "Fill", &rt);
  f.Stretch(6, 6, 6, 6);
  auto* img = f.sceneObject().AddComponent<SvgImage>();
  img->SetGenerator([fill, radius](Vector2 s) { return RoundedRect(s, radius - 6, fill, fill, 0); });
  // The fill is drawn at full length and revealed by the fill amount, so its picture need not be
  // regenerated as the value changes. It starts empty.
  img->SetType(Image::Type::Filled);
  img->SetFillMethod(Image::FillMethod::Horizontal);
  img->SetFillAmount(0);
  img->SetRaycastTarget(false);
  return img;
}

Button* UiKit::Tab(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size,
                   const std::string& caption) {
  RectTransform& rt = Box(name, parent, anchor, pos, size);
  auto* face = rt.sceneObject().AddComponent<SvgImage>();
  auto* button = rt.sceneObject().AddComponent<Button>();
  button->SetTargetGraphic(face);
  Label* l = Text(name + "Label", &rt, {0.5f, 0.5f}, {0, 0}, {size.x - 20, size.y}, caption,
                  std::min(Body, size.y * 0.45f), TextColor);
  l->SetWrap(false);
  // Gives the face its first generator, and comes after the label is created so that the label is
  // coloured too.
  SetTabSelected(*button, false);
  return button;
}

// Swaps the generator and label colours together, keeping dark text on the white face and white
// text on the card colour. A button without an SvgImage is left untouched.
void UiKit::SetTabSelected(Button& tab, bool selected) {
  auto* face = tab.GetComponent<SvgImage>();
  if (!face) return;
  Color fill = selected ? Color(1, 1, 1, 1) : Card;
  Color rim = selected ? Gold : PanelRim;
  // The radius follows the drawn height, 40 for a tab 100 high, so tabs of different sizes look
  // alike.
  face->SetGenerator([fill, rim](Vector2 s) { return RoundedRect(s, s.y * 0.4f, fill, rim, 6); });
  for (Label* l : tab.sceneObject().GetComponentsInChildren<Label>(true))
    l->SetColor(selected ? Ink : TextColor);
}

// Unlike the labels and icons, the image keeps its raycast target, which is what stops touches
// from reaching the screen behind.
Image* UiKit::Overlay(const std::string& name, Transform* parent, Color color) {
  RectTransform& rt = Fill(name, parent);
  auto* img = rt.sceneObject().AddComponent<Image>();
  img->SetColor(color);
  return img;
}

}  // namespace gm::content
