/*
 * Draws clickable buttons over the game window with Dear ImGui. OnPreUpdate starts ImGui if needed
 * and opens a frame, Button adds to it during the update, OnPhysics closes it into draw data, and
 * PaintScreen puts that data on the screen. The frameOpen_ and hasDrawData_ flags keep these steps
 * in order, so a call outside its step does nothing. Window events reach the started instance
 * through a file-level pointer.
 */
#include "platform/render/ImmediateGui.h"

#include <SDL.h>
#include <imgui.h>

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace gm {

namespace {
// The instance whose context is up: the window's events go to it.
ImmediateGui* active = nullptr;

ImGuiContext* Context(void* c) {
  return static_cast<ImGuiContext*>(c);
}
}  // namespace

// Call only while an engine is current.
ImmediateGui& ImmediateGui::Get() {
  return Engine::Current()->System<ImmediateGui>();
}

ImmediateGui::ImmediateGui() = default;

ImmediateGui::~ImmediateGui() {
  Stop();
}

bool ImmediateGui::Start() {
  Window* window = Window::Current();
  if (!window || !window->isOpen()) {
    Stop();
    return false;
  }
  // The backends are tied to one window, so a different window means a full stop and a new start.
  if (started_ && window_ == window->sdlWindow()) return true;
  Stop();
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGui::SetCurrentContext(ctx);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing is written beside the game
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  auto* sdl = static_cast<SDL_Window*>(window->sdlWindow());
  // started_ is still false here, so Stop() would do nothing; each failure below undoes its own
  // steps in reverse order. The next OnPreUpdate tries again.
  if (!ImGui_ImplSDL2_InitForOpenGL(sdl, window->glContext())) {
    Console::Warning("ImmediateGui: the window's input cannot be used");
    ImGui::DestroyContext(ctx);
    return false;
  }
  if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
    Console::Warning("ImmediateGui: cannot draw with this OpenGL context");
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(ctx);
    return false;
  }
  context_ = ctx;
  window_ = window->sdlWindow();
  started_ = true;
  active = this;
  Renderer::Get().AddPainter(this);
  return true;
}

void ImmediateGui::Stop() {
  if (!started_) return;
  // The destructor can run when no engine is current, and then there is no renderer to leave.
  if (Engine::Current()) Renderer::Get().RemovePainter(this);
  ImGui::SetCurrentContext(Context(context_));
  // ImGui must not be torn down in the middle of a frame.
  if (frameOpen_) ImGui::EndFrame();
  // Frees GPU objects, so the window's OpenGL context must still exist; WindowClosing() is there
  // to run this in time.
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(Context(context_));
  context_ = window_ = nullptr;
  started_ = frameOpen_ = hasDrawData_ = false;
  if (active == this) active = nullptr;
}

void ImmediateGui::WindowClosing() {
  if (active) active->Stop();
}

bool ImmediateGui::TakesEvent(const void* sdlEvent) {
  if (!active) return false;
  ImGui::SetCurrentContext(Context(active->context_));
  const auto* e = static_cast<const SDL_Event*>(sdlEvent);
  ImGui_ImplSDL2_ProcessEvent(e);
  // ImGui sees every event passed in, but only a mouse press over a widget is kept from the game;
  // movement and releases still go through.
  return e->type == SDL_MOUSEBUTTONDOWN && ImGui::GetIO().WantCaptureMouse;
}

void ImmediateGui::OnPreUpdate() {
  // Moved on before Start() can fail: three buttons in the last frame give buttonsDrawn_ = 3, and
  // without a window the count falls to 0 a frame later.
  buttonsDrawn_ = buttons_;
  buttons_ = 0;
  if (!Start()) return;
  ImGui::SetCurrentContext(Context(context_));
  // Both backends go before ImGui::NewFrame(), which needs the display size, time and input they
  // supply.
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  frameOpen_ = true;
}

void ImmediateGui::OnPhysics() {
  // After the late update every widget of the frame is in.
  if (!frameOpen_) return;
  ImGui::SetCurrentContext(Context(context_));
  // Ends the frame and builds the draw data, which stays valid until the next NewFrame().
  ImGui::Render();
  frameOpen_ = false;
  hasDrawData_ = true;
}

void ImmediateGui::OnShutdown() {
  Stop();
}

void ImmediateGui::PaintScreen(int, int) {
  if (!started_ || !hasDrawData_) return;
  ImGui::SetCurrentContext(Context(context_));
  if (ImDrawData* data = ImGui::GetDrawData()) ImGui_ImplOpenGL3_RenderDrawData(data);
}

bool ImmediateGui::Button(const std::string& label, float x, float y, float w, float h) {
  if (!frameOpen_) return false;
  ImGui::SetCurrentContext(Context(context_));
  ++buttons_;
  const ImGuiIO& io = ImGui::GetIO();
  // Screen pixels to the window's points.
  const float sx = io.DisplayFramebufferScale.x > 0 ? io.DisplayFramebufferScale.x : 1;
  // At a scale of 2, a 200 x 80 pixel button at (100, 50) becomes 100 x 40 points at (50, 25).
  const float sy = io.DisplayFramebufferScale.y > 0 ? io.DisplayFramebufferScale.y : 1;
  const ImVec2 size(w / sx, h / sy);
  ImGui::SetNextWindowPos(ImVec2(x / sx, y / sy));
  ImGui::SetNextWindowSize(size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  // ImGui's default minimum window size would enlarge small buttons.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                 ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing;
  // Each button gets a window of its own, named after its label, so labels must differ within a
  // frame.
  ImGui::Begin(("##gm_button " + label).c_str(), nullptr, flags);
  // Only takes the input and reports the click, which comes when the mouse is released over the
  // button; the look is drawn by hand below.
  const bool pressed = ImGui::InvisibleButton(label.c_str(), size);
  const ImGuiCol fill = ImGui::IsItemActive()    ? ImGuiCol_ButtonActive
                        : ImGui::IsItemHovered() ? ImGuiCol_ButtonHovered
                                                 : ImGuiCol_Button;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  ImVec4 colour = ImGui::GetStyleColorVec4(fill);
  colour.w = 0.85f;  // readable over the game
  draw->AddRectFilled(ImVec2(a.x + 1, a.y + 1), ImVec2(b.x - 1, b.y - 1), ImGui::GetColorU32(colour), 4.0f);
  // Long labels wrap inside the button.
  const float wrap = size.x - 8;
  const ImVec2 text = ImGui::CalcTextSize(label.c_str(), nullptr, false, wrap);
  // Centred: text 60 points wide in a button of 100 starts 20 points in.
  draw->AddText(ImGui::GetFont(), ImGui::GetFontSize(),
                ImVec2(a.x + (size.x - text.x) / 2, a.y + (size.y - text.y) / 2),
                ImGui::GetColorU32(ImGuiCol_Text), label.c_str(), nullptr, wrap);
  ImGui::End();
  // Matches the three pushes above; the count must follow if one is added.
  ImGui::PopStyleVar(3);
  return pressed;
}

}  // namespace gm
