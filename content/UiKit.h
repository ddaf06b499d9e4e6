#pragma once
#include <memory>
#include <string>

#include "platform/math/MathTypes.h"
#include "platform/ui/Label.h"

namespace gm {
class Button;
class Image;
class RectTransform;
class SvgDocument;
class SvgImage;
class Transform;
}  // namespace gm

namespace gm::content {

// The interface's one look, for every screen of the game. Layout is in canvas units of the 1080x1920
// portrait canvas (the canvas scales them to the screen); art is vector (SVG) and is rendered at the size
// it has on the screen, so it stays sharp on every display.
//
// The look: deep blue rounded panels with a lighter rim; raised "pill" buttons (a face over a darker
// edge, so they read as pressable) in four roles: Primary green for going on, Accent orange for spending
// coins, Video purple for rewarded videos (with the video icon), Neutral grey for secondary choices; bold
// white labels at phone-readable sizes (Title 84, Heading 64, Button 56, Body 48, Small 36); a gold coin and
// a star icon, arrows, tabs and bars. Icons are the files assets/ui/<name>.svg: coin, star, star_empty,
// arrow_left, arrow_right, video, lock, hand, gear, quests, check, rays, buyer_0 .. buyer_4, reminder,
// mystery (a hidden car).
//
// Every builder takes the object's name first: interface objects carry the names of their fields so that
// scripts click them by name (keep them unique among what is shown at once). Positions are the offset of
// the element's centre from an anchor point of its parent (0,0 bottom left .. 1,1 top right).
//
//   auto& panel = UiKit::Panel("summary", parent, {0.5f, 0.5f}, {0, 0}, {960, 1200});
//   UiKit::Text("title", &panel, {0.5f, 1}, {0, -90}, {900, 100}, "GREAT JOB", UiKit::Title);
//   gm::Button* b = UiKit::MakeButton("normalButton", &panel, {0.5f, 0}, {0, 140}, {600, 150}, "SELL",
//                                     UiKit::Primary());
//   UiKit::Icon("coin", &panel, {0, 1}, {80, -80}, {96, 96}, "coin");
class UiKit {
 public:
  // Palette.
  static constexpr Color Ink{0.09f, 0.12f, 0.21f, 1};  // darkest blue: outlines, text on light
  static constexpr Color PanelFace{0.12f, 0.16f, 0.27f, 0.96f};
  static constexpr Color PanelRim{0.24f, 0.31f, 0.50f, 1};
  static constexpr Color Card{0.18f, 0.24f, 0.39f, 1};  // a lighter block inside a panel
  static constexpr Color TextColor{1, 1, 1, 1};
  static constexpr Color TextDim{0.72f, 0.78f, 0.90f, 1};
  static constexpr Color Gold{1, 0.78f, 0.24f, 1};
  static constexpr Color Good{0.24f, 0.75f, 0.35f, 1};
  static constexpr Color Track{0.07f, 0.10f, 0.18f, 0.9f};   // the empty part of a bar
  static constexpr Color Shade{0.03f, 0.05f, 0.10f, 0.62f};  // full-screen dimming behind dialogs

  // Font sizes (canvas units).
  static constexpr float Title = 84, Heading = 64, ButtonText = 56, Body = 48, Small = 36;
  // Shapes.
  static constexpr float Radius = 40, ButtonRadius = 44, ButtonEdge = 12, ButtonHeight = 150;

  // A button's role: its face and edge colours.
  struct Style {
    Color face, edge, text;
  };
  static Style Primary() { return {{0.24f, 0.75f, 0.35f, 1}, {0.15f, 0.52f, 0.23f, 1}, TextColor}; }
  static Style Accent() { return {{1, 0.62f, 0.11f, 1}, {0.77f, 0.43f, 0, 1}, TextColor}; }
  static Style VideoStyle() { return {{0.56f, 0.36f, 0.97f, 1}, {0.37f, 0.21f, 0.75f, 1}, TextColor}; }
  static Style Neutral() { return {{0.36f, 0.41f, 0.53f, 1}, {0.23f, 0.27f, 0.37f, 1}, TextColor}; }
  static Style Light() { return {{1, 1, 1, 1}, {0.72f, 0.76f, 0.86f, 1}, Ink}; }

  // A plain rectangle (no graphic) centred at pos from the anchor point, size in canvas units.
  static RectTransform& Box(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos,
                            Vector2 size);
  // A rectangle filling its parent.
  static RectTransform& Fill(const std::string& name, Transform* parent);
  // A rounded panel (face with a rim).
  static RectTransform& Panel(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos,
                              Vector2 size, Color face = PanelFace, Color rim = PanelRim,
                              float radius = Radius);
  // Puts the rounded-panel graphic on an existing rectangle (sized by its rectangle when drawn).
  static SvgImage* PanelGraphic(RectTransform& rt, Color face = PanelFace, Color rim = PanelRim,
                                float radius = Radius);
  // A raised button with a caption (child "<name>Label") and optionally an icon on its left (child
  // "<name>Icon"). An empty caption with an icon centres the icon.
  static Button* MakeButton(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos,
                            Vector2 size, const std::string& caption, Style style,
                            const std::string& icon = "");
  // A round icon button (the icon's own art is the button).
  static Button* IconButton(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos,
                            float size, const std::string& icon);
  // A bold label; it does not take touches.
  static Label* Text(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size,
                     const std::string& text, float fontSize = Body, Color color = TextColor,
                     TextAnchor alignment = TextAnchor::MiddleCenter);
  // An icon from assets/ui; it does not take touches.
  static SvgImage* Icon(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size,
                        const std::string& icon);
  // A rounded bar: the track is the named object, the returned fill image is its child "<name>Fill"
  // (filled horizontally from the left; set its fill amount).
  static Image* Bar(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size,
                    Color fill = Gold, Color track = Track);
  // A tab: a button whose face shows selected (light) or not (panel colour); returns the button.
  static Button* Tab(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size,
                     const std::string& caption);
  static void SetTabSelected(Button& tab, bool selected);
  // A full-screen dimming layer that takes every touch over it.
  static Image* Overlay(const std::string& name, Transform* parent, Color color = Shade);

  // The file of an icon, and the shared picture of a rounded rectangle of this size (canvas units).
  static std::string IconPath(const std::string& icon);
  static std::shared_ptr<SvgDocument> RoundedRect(Vector2 size, float radius, Color face, Color rim,
                                                  float rimWidth);
  static std::shared_ptr<SvgDocument> RaisedRect(Vector2 size, float radius, Color face, Color edge,
                                                 float edgeHeight);
};

}  // namespace gm::content
