/*
 * Builds and runs one ad page as a tree of scene objects under a root of its own. Open creates the
 * root, fills the component's fields and then calls Build, which lays out either the banner strip
 * or the full screen and connects the buttons to Click and Close. Click leaves the page up and can
 * report repeatedly, while Close takes effect once, ends the page and tells the caller whether the
 * reward was earned. Reward and countdown both derive from openedAt_, so no per-frame counter is
 * kept.
 */
#include "platform/android/natives/WebViewScreen.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"
#include "platform/render/VideoPlayer.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace gm::android {

namespace {
constexpr int kSortingOrder = 31000;  // over the game, under the privacy dialog's and the mediation's views
const Color kBackdrop(0.04f, 0.05f, 0.08f, 0.94f);
const Color kPanel(0.10f, 0.12f, 0.17f, 1);
const Color kCreative(0.55f, 0.22f, 0.62f, 1);  // while the creative has no picture
const Color kInstall(0.16f, 0.60f, 0.35f, 1);
const Color kClose(0.9f, 0.9f, 0.9f, 1);
const Color kText(1, 1, 1, 1);

std::string LocalPath(const std::string& url) {
  return url.rfind("file://", 0) == 0 ? url.substr(7) : url;
}
bool EndsWithNoCase(const std::string& s, const char* suffix) {
  // The min keeps substr in range: a string shorter than the suffix is compared whole and fails.
  // The suffix must be given in lower case, as only the tail is converted.
  std::string tail = s.substr(s.size() - std::min(s.size(), std::char_traits<char>::length(suffix)));
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == suffix;
}

// With both offsets at zero the element exactly fills the given fraction of its parent, so the
// layout scales with the parent instead of using fixed sizes.
RectTransform& Area(const std::string& name, Transform* parent, Vector2 min, Vector2 max) {
  RectTransform& r = RectTransform::Create(name, parent);
  r.SetAnchors(min, max);
  r.SetOffsets({0, 0}, {0, 0});
  return r;
}
Label* AddLabel(RectTransform& r, const std::string& text, float size, const Color& color, bool bold) {
  auto* label = r.sceneObject().AddComponent<Label>();
  label->SetText(text);
  label->SetFontSize(size);
  label->SetColor(color);
  label->SetBold(bold);
  // Captions lie over buttons, so they must not take the press meant for the button beneath.
  label->SetRaycastTarget(false);
  return label;
}
}  // namespace

const char* WebViewScreen::RootName(Kind kind) {
  switch (kind) {
    case Kind::Banner:
      return BannerRoot;
    case Kind::Interstitial:
      return InterstitialRoot;
    case Kind::Rewarded:
      return RewardedRoot;
  }
  return InterstitialRoot;
}

WebViewScreen* WebViewScreen::Open(Kind kind, const Page& page, Actions actions) {
  RectTransform& root = RectTransform::Create(RootName(kind));
  // The page has to outlive a scene change in the game, so that it ends through Close and its
  // caller still hears of it.
  SceneManager::KeepAcrossLoads(&root.sceneObject());
  auto* canvas = root.sceneObject().AddComponent<Canvas>();
  canvas->SetReferenceResolution({1080, 1920});
  // Full-screen pages sort at 31001 and banners at 31000, so a banner that is still up stays
  // beneath a full-screen page.
  canvas->SetSortingOrder(kSortingOrder + (kind == Kind::Banner ? 0 : 1));
  auto* view = root.sceneObject().AddComponent<WebViewScreen>();
  view->kind_ = kind;
  view->page_ = page;
  view->actions_ = std::move(actions);
  // Must be set before Build: a rewarded page computes its first countdown text there, and against
  // the default of 0 the reward could already count as earned.
  view->openedAt_ = Time::Current().unscaledTime;
  view->Build();
  return view;
}

void WebViewScreen::Build() {
  const std::string root = RootName(kind_);
  if (kind_ == Kind::Banner) {
    RectTransform& strip = RectTransform::Create(root + "Strip", &transform());
    strip.SetLayout({0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 170});
    strip.sceneObject().AddComponent<Image>()->SetColor(kPanel);
    RectTransform& creative = Area(root + "Creative", &strip, {0.01f, 0.06f}, {0.30f, 0.94f});
    BuildCreative(creative);
    RectTransform& name = Area(root + "Name", &strip, {0.32f, 0}, {0.74f, 1});
    AddLabel(name, page_.name, 48, kText, true);
    RectTransform& install = Area(root + "Install", &strip, {0.76f, 0.18f}, {0.98f, 0.82f});
    auto* art = install.sceneObject().AddComponent<Image>();
    art->SetColor(kInstall);
    auto* button = install.sceneObject().AddComponent<Button>();
    button->SetTargetGraphic(art);
    button->onClick.Subscribe([this] { Click(); }, this);
    RectTransform& caption = Area(root + "InstallText", &install, {0, 0}, {1, 1});
    AddLabel(caption, "INSTALL", 40, kText, true);
    // The strip has neither a backdrop nor a close control, so nothing on a banner calls Close.
    return;
  }
  // Full screen: the page takes every touch under it.
  RectTransform& back = Area(root + "Backdrop", &transform(), {0, 0}, {1, 1});
  back.sceneObject().AddComponent<Image>()->SetColor(kBackdrop);
  RectTransform& name = Area(root + "Name", &back, {0.05f, 0.78f}, {0.95f, 0.86f});
  AddLabel(name, page_.name, 72, kText, true);
  RectTransform& creative = Area(root + "Creative", &back, {0.08f, 0.30f}, {0.92f, 0.76f});
  BuildCreative(creative);
  RectTransform& install = Area(root + "Install", &back, {0.2f, 0.16f}, {0.8f, 0.25f});
  auto* art = install.sceneObject().AddComponent<Image>();
  art->SetColor(kInstall);
  auto* button = install.sceneObject().AddComponent<Button>();
  button->SetTargetGraphic(art);
  button->onClick.Subscribe([this] { Click(); }, this);
  RectTransform& caption = Area(root + "InstallText", &install, {0, 0}, {1, 1});
  AddLabel(caption, "INSTALL", 64, kText, true);

  RectTransform& close = RectTransform::Create(root + "Close", &back);
  close.SetLayout({1, 1}, {1, 1}, {1, 1}, {-30, -30}, {140, 140});
  auto* closeArt = close.sceneObject().AddComponent<Image>();
  closeArt->SetColor(kClose);
  auto* closeButton = close.sceneObject().AddComponent<Button>();
  closeButton->SetTargetGraphic(closeArt);
  closeButton->onClick.Subscribe([this] { Close(); }, this);
  RectTransform& x = Area(root + "CloseText", &close, {0, 0}, {1, 1});
  AddLabel(x, "X", 80, Color(0.1f, 0.1f, 0.1f, 1), true);
  if (kind_ == Kind::Rewarded) {
    RectTransform& countdown = Area(root + "Countdown", &back, {0.05f, 0.90f}, {0.75f, 0.97f});
    countdown_ = AddLabel(countdown, "", 56, kText, false);
    // Fills the label at once, so the countdown does not stay empty until the first regular
    // update.
    OnUpdate();
  }
}

// The coloured image and its button come first and do not depend on the file, so a page whose
// creative is missing or unreadable can still be clicked.
void WebViewScreen::BuildCreative(Transform& area) {
  auto* art = area.sceneObject().AddComponent<Image>();
  art->SetColor(kCreative);
  art->SetPreserveAspect(true);
  auto* button = area.sceneObject().AddComponent<Button>();
  button->SetTargetGraphic(art);
  button->onClick.Subscribe([this] { Click(); }, this);
  const std::string path = LocalPath(page_.assetPath);
  std::error_code ec;
  // The error_code overload reports a file system failure as false instead of throwing, and the
  // page then keeps its plain coloured area.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;
  // The choice rests on the file name alone: ".PNG" counts as a picture too, and every other
  // ending goes to the video player.
  if (EndsWithNoCase(path, ".png")) {
    if (auto picture = Texture2D::FromPNGFile(path)) {
      art->SetColor(Color::White());
      art->SetTexture(picture);
    }
    return;
  }
  // A clip: played into a texture, looping, without sound.
  auto target = std::make_shared<RenderTexture>(320, 320, 0);
  art->SetColor(Color::White());
  art->SetTexture(target);
  auto* player = area.sceneObject().AddComponent<VideoPlayer>();
  player->SetTargetTexture(target);
  player->SetLooping(true);
  player->SetUrl(path);
  player->Play();
  player_ = player;
}

bool WebViewScreen::RewardEarned() const {
  // The small tolerance absorbs rounding in the subtraction, so a page closed right at the full
  // duration still earns its reward.
  return Time::Current().unscaledTime - openedAt_ + 1e-6 >= page_.rewardSeconds;
}

void WebViewScreen::OnUpdate() {
  if (Label* c = countdown_.Get()) {
    double left = page_.rewardSeconds - (Time::Current().unscaledTime - openedAt_);
    // Rounded up, so 4.2 seconds left reads "Reward in 5" and the count does not show 0 while time
    // remains.
    c->SetText(left > 0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) : "Reward earned");
  }
}

void WebViewScreen::SetVisible(bool visible) {
  // Hiding does not stop the reward's clock, since the elapsed time is measured from openedAt_ and
  // not summed up in updates.
  sceneObject().SetActive(visible);
}

void WebViewScreen::Click() {
  if (!closed_ && actions_.clicked) actions_.clicked();
}

void WebViewScreen::Close() {
  if (closed_) return;
  closed_ = true;
  // Decided before the page is torn down, as it reads the members. Page kinds other than rewarded
  // report false however long they were open.
  bool rewarded = kind_ == Kind::Rewarded && RewardEarned();
  // Moved into a local so that the callback outlives the page. It runs last and no member is
  // touched after it, so it may open another page, and a nested Close returns at the closed_
  // check.
  auto closed = std::move(actions_.closed);
  actions_ = {};
  SceneObject::Destroy(&sceneObject());
  if (closed) closed(rewarded);
}

void WebViewScreen::OnDestroy() {
  // A page destroyed by other means than Close does not run the closed callback; the flag just
  // silences later clicks and closes.
  closed_ = true;
}

}  // namespace gm::android
