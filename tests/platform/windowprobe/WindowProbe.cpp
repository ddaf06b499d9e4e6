// Opens the game window, draws a lit ball and an interface bar for a number of frames, writes a screenshot
// and prints what happened. Exit 3 when no window can be opened.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <SDL.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: gm_window_probe FRAMES SCREENSHOT\n");
    return 2;
  }
  int frames = std::atoi(argv[1]);
  gm::Window window;
  if (!window.Open(540, 960, "probe")) return 3;
  gm::Engine::Options o;
  o.headless = false;
  o.width = window.drawableWidth();
  o.height = window.drawableHeight();
  gm::Engine engine(o);

  auto* camObject = gm::SceneObject::Create("camera");
  camObject->transform().SetPosition({0, 0, -4});
  auto* cam = camObject->AddComponent<gm::Camera>();
  cam->SetBackgroundColor(gm::Color(0, 0, 1, 1));
  gm::SceneObject::Create("sun")->AddComponent<gm::Light>()->transform().SetEulerAngles({40, 20, 0});
  // A red ball: an octahedron is enough to see.
  auto mesh = std::make_shared<gm::Mesh>();
  mesh->SetVertices({{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {0, -1, 0}});
  mesh->SetColors(std::vector<gm::Color>(6, gm::Color(1, 0, 0)));
  mesh->SetTriangles({0, 1, 4, 0, 4, 3, 0, 3, 2, 0, 2, 1, 5, 4, 1, 5, 3, 4, 5, 2, 3, 5, 1, 2}, 0);
  mesh->RecalculateNormals();
  auto* ball = gm::SceneObject::Create("ball");
  ball->AddComponent<gm::MeshFilter>()->SetMesh(mesh);
  ball->AddComponent<gm::MeshRenderer>()->SetMaterial(std::make_shared<gm::Material>());
  // A white bar along the bottom of the interface.
  auto& canvasRect = gm::RectTransform::Create("canvas");
  canvasRect.sceneObject().AddComponent<gm::Canvas>();
  auto& bar = gm::RectTransform::Create("bar", &canvasRect);
  bar.SetLayout({0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 200});
  bar.sceneObject().AddComponent<gm::Image>()->SetColor(gm::Color::White());
  int clicks = 0;
  bar.sceneObject().AddComponent<gm::Button>()->onClick.Subscribe([&] { ++clicks; });

  int run = 0;
  for (; run < frames; ++run) {
    if (!window.PollEvents()) break;
    engine.Step();
    window.Present();
  }
  // A click of the mouse, as the window system would deliver it (top-left origin), on the bar.
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = 100;
    e.button.y = 940;
    SDL_PushEvent(&e);
  }
  for (int i = 0; i < 2; ++i) {
    window.PollEvents();
    engine.Step();
    window.Present();
  }
  gm::Vector2 pointer = gm::Input::pointerPosition();
  bool shot = gm::Window::SaveScreenshot(argv[2]);
  std::printf("pointer=%.1f,%.1f clicks=%d\n", pointer.x, pointer.y, clicks);
  std::printf("frames=%d screenRenders=%lld size=%dx%d shot=%d\n", run,
              static_cast<long long>(gm::Renderer::Get().stats().screenRenders), engine.screenWidth(),
              engine.screenHeight(), shot ? 1 : 0);
  window.Close();
  return shot ? 0 : 1;
}
