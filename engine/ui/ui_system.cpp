/*
 * Finds which user-interface elements lie where, paints them through ImGui, and turns claimed
 * fingers into pointer events. CollectElements walks the canvases in drawing order; Paint goes
 * through that list forwards and HitTest backwards, so what is seen on top is also what is touched
 * first. Touch gets Claims as its test for fingers that belong to the interface, and
 * HandleFingerDown and HandleFingerUp pair press and release by finger index through presses_.
 * ProcessEvent serves the console and overlay only. InitializeGraphics must succeed before Render
 * draws; hit testing and pointer events work without it.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include "engine/game_object.h"
#include "engine/packages/touch/touch.h"
#include "engine/render/glsl.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"
#include "engine/runtime.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen_element.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_font.h"

namespace velmora::engine {
namespace {

// Index: element walk, event delivery, the ImGui painter, the system.

ImU32 ToImColor(Color c) {
  // Clamped before scaling, so a channel above 1 becomes 255 and cannot spill into its neighbour's
  // bits; 0.5 becomes 128.
  auto channel = [](float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  return IM_COL32(channel(c.r), channel(c.g), channel(c.b), channel(c.a));
}

// Depth first: an object's own graphics come before its children's, so children are drawn over
// parents. An inactive object drops its whole subtree, while a disabled graphic drops only itself.
// Rectangle and scale are handed down as copies, so one branch's scaling never reaches its
// siblings.
void Walk(const Transform& t, const UiRect& parent, float scale, bool isCanvas,
          std::vector<UiSystem::Element>& out) {
  const GameObject& go = t.gameObject();
  if (!go.activeInHierarchy()) return;
  UiRect rect = parent;
  if (!isCanvas) {
    if (const RectTransform* rt = go.GetComponent<RectTransform>()) {
      rect = rt->Scaled(rt->Layout(parent, scale));
      scale *= rt->ScaleMultiplier();
    }
  }
  for (const Graphic* g : go.GetComponents<Graphic>())
    if (g->enabled()) out.push_back({g, rect, scale});
  for (const Transform* child : t.children()) Walk(*child, rect, scale, false, out);
}

// The component on `target` or its parents that takes this kind of event, first found upwards.
template <class Handler>
Handler* FindHandler(GameObject* target) {
  for (Transform* t = target ? &target->transform() : nullptr; t; t = t->parent()) {
    for (Component* c : t->gameObject().GetComponents<Component>()) {
      auto* b = dynamic_cast<Behaviour*>(c);
      // A disabled behaviour is passed over and the search goes on upwards. A Selectable that is
      // merely not interactable is still found, so its handler has to check that itself.
      if (b && !b->isActiveAndEnabled()) continue;
      if (auto* h = dynamic_cast<Handler*>(c)) return h;
    }
  }
  return nullptr;
}

template <class Handler>
GameObject* HandlerObject(GameObject* target) {
  Handler* h = FindHandler<Handler>(target);
  return h ? &dynamic_cast<Component*>(h)->gameObject() : nullptr;
}

// The pointer may dangle, so it is only compared with live objects and not followed before one
// matches. The id tells the pressed object from a new one at the same address.
bool StillAlive(GameObject* object, std::int64_t id) {
  if (!object) return false;
  for (GameObject* go : Runtime::Get().allObjects())
    if (go == object && go->instanceId() == id) return true;
  return false;
}

}  // namespace

// GL textures by picture address, uploaded on first use. A picture must keep its address and
// pixels while cached, since a known address is never uploaded again.
struct UiSystem::Textures {
  std::unordered_map<const Image*, GLuint> ids;
  GLuint Get(const Image& image) {
    auto it = ids.find(&image);
    if (it != ids.end()) return it->second;
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.rgba.data());
    ids.emplace(&image, id);
    return id;
  }
  ~Textures() {
    // Needs the GL context current if anything was uploaded; an empty cache makes no GL call.
    for (auto& [image, id] : ids) glDeleteTextures(1, &id);
  }
};

namespace {

// Borrows the draw list, so it must not outlive the ImGui frame it paints. The callback supplies
// the texture id for a picture.
class ImGuiPainter final : public UiPainter {
 public:
  ImGuiPainter(ImDrawList& list, std::function<ImTextureID(const Image&)> texture)
      : list_(list), texture_(std::move(texture)) {}
  void FillRect(const UiRect& r, Color c, float rounding) override {
    list_.AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), ToImColor(c),
                        rounding);
  }
  void Texture(const UiRect& r, const Image& image, glm::vec2 uvMin, glm::vec2 uvMax,
               Color c) override {
    list_.AddImage(texture_(image), ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height),
                   ImVec2(uvMin.x, uvMin.y), ImVec2(uvMax.x, uvMax.y), ToImColor(c));
  }
  void FillPie(glm::vec2 center, float radius, float start, float sweep, Color c) override {
    if (sweep >= 359.99f) {
      list_.AddCircleFilled(ImVec2(center.x, center.y), radius, ToImColor(c), 48);
      return;
    }
    // Degrees clockwise from up, to ImGui's radians (clockwise on screen from +x).
    const float a0 = (start - 90.0f) * 3.14159265f / 180.0f;
    // Start 0 and sweep 90 give -pi/2 to 0: from straight up round to the right.
    const float a1 = (start + sweep - 90.0f) * 3.14159265f / 180.0f;
    list_.PathLineTo(ImVec2(center.x, center.y));
    // One segment per 7.5 degrees, at least 4: a sweep of 90 takes 12.
    list_.PathArcTo(ImVec2(center.x, center.y), radius, a0, a1,
                    std::max(4, static_cast<int>(sweep / 7.5f)));
    list_.PathFillConvex(ToImColor(c));
  }
  void Circle(glm::vec2 center, float radius, Color c, bool filled, float thickness) override {
    if (filled) {
      list_.AddCircleFilled(ImVec2(center.x, center.y), radius, ToImColor(c), 48);
    } else {
      list_.AddCircle(ImVec2(center.x, center.y), radius, ToImColor(c), 48, thickness);
    }
  }
  void Text(glm::vec2 p, float size, Color c, const char* begin, const char* end) override {
    list_.AddText(&UiTextFont(), size, ImVec2(p.x, p.y), ToImColor(c), begin, end);
  }

 private:
  ImDrawList& list_;
  std::function<ImTextureID(const Image&)> texture_;
};

}  // namespace

UiSystem::UiSystem() : textures_(std::make_unique<Textures>()) {
  // The caller's current context is put back at the end; the new one stays current only if there
  // was none. The font atlas is shared, so destroying the context does not free it.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  imgui_ = ImGui::CreateContext(&UiFontAtlas());
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini beside the game
  // The overlay's text and number fields read keys by SDL scancode (ImGui 1.86's key map).
  const std::pair<ImGuiKey_, SDL_Scancode> keys[] = {
      {ImGuiKey_Tab, SDL_SCANCODE_TAB},         {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
      {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT}, {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
      {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},  {ImGuiKey_Home, SDL_SCANCODE_HOME},
      {ImGuiKey_End, SDL_SCANCODE_END},         {ImGuiKey_Delete, SDL_SCANCODE_DELETE},
      {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE}, {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
      {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER}, {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},
      {ImGuiKey_A, SDL_SCANCODE_A}, {ImGuiKey_C, SDL_SCANCODE_C}, {ImGuiKey_V, SDL_SCANCODE_V},
      {ImGuiKey_X, SDL_SCANCODE_X}, {ImGuiKey_Z, SDL_SCANCODE_Z}};
  for (const auto& [key, scancode] : keys) io.KeyMap[key] = scancode;
  io.FontDefault = &UiConsoleFont();
  ImGui::StyleColorsDark();
  ImGui::SetCurrentContext(previous ? previous : imgui_);
  Touch::OnClaimedDown.Add(this, &UiSystem::HandleFingerDown);
  Touch::OnClaimedUp.Add(this, &UiSystem::HandleFingerUp);
  Touch::SetClaimTest([](glm::vec2 screen) { return Claims(screen); });
}

UiSystem::~UiSystem() {
  // Touch is unhooked first, so no finger reaches a system being torn down. The ImGui backend
  // shuts down on the current context, so this system's own is selected before that and destroyed
  // last.
  Touch::SetClaimTest(nullptr);
  Touch::OnClaimedDown.Remove(this, &UiSystem::HandleFingerDown);
  Touch::OnClaimedUp.Remove(this, &UiSystem::HandleFingerUp);
  ImGui::SetCurrentContext(imgui_);
  if (graphics_) ImGui_ImplOpenGL3_Shutdown();
  textures_.reset();
  ImGui::DestroyContext(imgui_);
}

UiSystem& UiSystem::Of(Runtime& runtime) {
  if (UiSystem* s = runtime.GetSystem<UiSystem>()) return *s;
  return runtime.AddSystem<UiSystem>();
}

bool UiSystem::InitializeGraphics() {
  ImGui::SetCurrentContext(imgui_);
  // The GL context must be current here. On failure Render keeps skipping the drawing.
  graphics_ = ImGui_ImplOpenGL3_Init(kGlslVersion);
  return graphics_;
}

void UiSystem::ReleaseGraphics() {
  ImGui::SetCurrentContext(imgui_);
  if (graphics_) ImGui_ImplOpenGL3_Shutdown();
  graphics_ = false;
  // Replacing the cache deletes its GL textures, so the GL context must still be current; pictures
  // are uploaded again when next painted.
  textures_ = std::make_unique<Textures>();
}

// True means the console or overlay takes the event. Mouse state is recorded even when the answer
// is false, so ImGui knows the pointer when a tool opens.
bool UiSystem::ProcessEvent(const SDL_Event& event) {
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  switch (event.type) {
    case SDL_MOUSEMOTION:
      io.MousePos = ImVec2(static_cast<float>(event.motion.x) * pointerScale_.x,
                           static_cast<float>(event.motion.y) * pointerScale_.y);
      return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int button = event.button.button == SDL_BUTTON_LEFT    ? 0
                         : event.button.button == SDL_BUTTON_RIGHT ? 1
                                                                   : -1;
      io.MousePos = ImVec2(static_cast<float>(event.button.x) * pointerScale_.x,
                           static_cast<float>(event.button.y) * pointerScale_.y);
      if (button >= 0) io.MouseDown[button] = event.type == SDL_MOUSEBUTTONDOWN;
      if (event.type != SDL_MOUSEBUTTONDOWN) return false;
      // Hovering an ImGui window when the press begins: the press is that window's.
      const bool tools = console_.visible() || (overlay_ && overlay_->open());
      if (tools && ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow)) return true;
      // Only a left press over no ImGui window is offered to the overlay.
      return overlay_ && overlay_->open() && button == 0 &&
             overlay_->Press({io.MousePos.x, io.MousePos.y});
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Keys go to ImGui only for an open overlay; the console alone takes none.
      if (!overlay_ || !overlay_->open()) return false;
      const int code = event.key.keysym.scancode;
      if (code >= 0 && code < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[code] = event.type == SDL_KEYDOWN;
      // The event's own modifiers: asking SDL for its keyboard state would tie this library, and
      // so the headless program, to SDL's shared library.
      const auto mods = event.key.keysym.mod;
      io.KeyCtrl = (mods & KMOD_CTRL) != 0;
      io.KeyShift = (mods & KMOD_SHIFT) != 0;
      io.KeyAlt = (mods & KMOD_ALT) != 0;
      return io.WantCaptureKeyboard;
    }
    case SDL_TEXTINPUT:
      if (!overlay_ || !overlay_->open()) return false;
      io.AddInputCharactersUTF8(event.text.text);
      return io.WantTextInput;
    case SDL_MOUSEWHEEL:
      io.MouseWheel += static_cast<float>(event.wheel.y);
      return (console_.visible() || (overlay_ && overlay_->open())) && io.WantCaptureMouse;
    default:
      return false;
  }
}

void UiSystem::CollectElements(std::vector<Element>& out) {
  out.clear();
  const int w = Screen::width(), h = Screen::height();
  for (const Canvas* canvas : Canvas::InDrawingOrder()) {
    const float scale = canvas->ScaleFactor(w, h);
    Walk(canvas->transform(), Canvas::ScreenRect(w, h), scale, true, out);
  }
}

GameObject* UiSystem::HitTest(glm::vec2 screen) {
  std::vector<Element> elements;
  CollectElements(elements);
  // Last drawn, first tested. The topmost raycast target under the point wins even when it has no
  // handler, so a plain picture can block a button beneath it.
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    if (it->graphic->raycastTarget && it->rect.Contains(screen)) return &it->graphic->gameObject();
  }
  return nullptr;
}

// The nearest pointer-down handler alone decides; up and click handlers are looked at only when
// there is none.
bool UiSystem::Claims(glm::vec2 screen) {
  GameObject* target = HitTest(screen);
  if (!target) return false;
  // A button that is switched off lets the finger through: pressing it does nothing here.
  if (auto* selectable = FindHandler<IPointerDownHandler>(target)) {
    if (auto* s = dynamic_cast<Selectable*>(selectable)) return s->IsInteractable();
    return true;
  }
  return FindHandler<IPointerUpHandler>(target) || FindHandler<IPointerClickHandler>(target);
}

namespace {

// The line wrapped to the screen's width, on a dark red band: readable over any scene.
void PaintNotice(UiPainter& painter, const std::string& line) {
  const float width = static_cast<float>(std::max(Screen::width(), 1));
  // A 720 pixel wide screen gives size 24 and (720 - 24) / (24 * 0.56), cut to 51, characters a
  // line.
  const float size = std::clamp(width / 30.0f, 12.0f, 28.0f);
  // The font's advance is about half its size; wrapping a little early keeps every glyph in.
  const std::size_t perLine =
      std::max<std::size_t>(8, static_cast<std::size_t>((width - size) / (size * 0.56f)));
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < line.size(); at += perLine) lines.push_back(line.substr(at, perLine));
  const float pad = size * 0.4f;
  painter.FillRect(UiRect{0, 0, width, pad * 2 + size * 1.2f * static_cast<float>(lines.size())},
                   Color{0.45f, 0.05f, 0.05f, 0.92f});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    painter.Text({pad, pad + size * 1.2f * static_cast<float>(i)}, size, Color{1, 1, 1, 1}, l.data(),
                 l.data() + l.size());
  }
}

}  // namespace

// Screen elements lie beneath every canvas, and the notice lies above them all. Nothing here calls
// ImGui or GL directly, so another painter can stand in.
void UiSystem::Paint(UiPainter& painter) const {
  for (const ScreenElement* element : ScreenElement::Enabled()) element->PaintScreen(painter);
  std::vector<Element> elements;
  CollectElements(elements);
  for (const Element& e : elements) e.graphic->Paint(painter, e.rect, e.scale);
  if (!notice_.empty()) PaintNotice(painter, notice_);
}

void UiSystem::HandleFingerDown(Finger* finger) {
  if (!finger) return;
  GameObject* target = HitTest(finger->screenPosition);
  if (!target) return;
  PointerEventData data{finger->screenPosition, finger->screenPosition, finger->index};
  // Stored even without a pointer-down handler, since the release may still find an up or click
  // handler, and before any handler runs, while the target's id can surely be read.
  presses_.push_back({finger->index, finger->screenPosition, target, target->instanceId()});
  if (auto* h = FindHandler<IPointerDownHandler>(target)) h->OnPointerDown(data);
}

void UiSystem::HandleFingerUp(Finger* finger) {
  if (!finger) return;
  auto it = std::find_if(presses_.begin(), presses_.end(),
                         [&](const Press& p) { return p.finger == finger->index; });
  if (it == presses_.end()) return;
  // Copied because erase invalidates the iterator; the entry is gone before any handler runs.
  const Press press = *it;
  presses_.erase(it);
  if (!StillAlive(press.target, press.targetId)) return;
  PointerEventData data{finger->screenPosition, press.position, finger->index};
  // The release goes to the object that was pressed, wherever the finger now is, so a button the
  // finger slid off still gets its pointer-up.
  if (auto* h = FindHandler<IPointerUpHandler>(press.target)) h->OnPointerUp(data);
  // A click: released over the same handler that was pressed.
  GameObject* pressedHandler = HandlerObject<IPointerClickHandler>(press.target);
  if (!pressedHandler) return;
  GameObject* releasedOver = HitTest(finger->screenPosition);
  // Handler objects are compared, not the graphics hit: pressing a button's label and releasing on
  // its background is still a click.
  if (HandlerObject<IPointerClickHandler>(releasedOver) != pressedHandler) return;
  if (auto* h = FindHandler<IPointerClickHandler>(press.target)) h->OnPointerClick(data);
}

void UiSystem::Render(Runtime& runtime) {
  console_.AddFrameTime(Time::unscaledDeltaTime());
  RenderSystem* render = runtime.GetSystem<RenderSystem>();
  if (!graphics_ || !render || !render->enabled()) return;
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize =
      ImVec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  // ImGui requires a positive time step, so 0 is raised to 0.0001 seconds.
  io.DeltaTime = std::max(Time::unscaledDeltaTime(), 1e-4f);
  ImGui_ImplOpenGL3_NewFrame();
  if (console_.visible() && !consoleDrawn_) {
    // ImGui sizes a new auto-sized window in a hidden first frame: run that one now, so the
    // console shows in this frame (a screenshot run draws only one).
    ImGui::NewFrame();
    console_.Draw(runtime);
    ImGui::EndFrame();
  }
  // Remembered so that the hidden extra frame runs once per opening, not on every frame.
  consoleDrawn_ = console_.visible();
  const bool overlayOpen = overlay_ && overlay_->open();
  if (overlayOpen && !overlayDrawn_) {
    ImGui::NewFrame();
    overlay_->Draw(runtime);
    ImGui::EndFrame();
  }
  overlayDrawn_ = overlayOpen;
  ImGui::NewFrame();
  // The background list lies under all ImGui windows, so console and overlay cover the game's
  // interface.
  ImGuiPainter painter(*ImGui::GetBackgroundDrawList(), [this](const Image& image) {
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(textures_->Get(image)));
  });
  Paint(painter);
  console_.Draw(runtime);
  if (overlayOpen) overlay_->Draw(runtime);
  ImGui::Render();
  // The draw data lands in whatever framebuffer is bound, so the output is bound just before.
  render->renderer().BindOutput();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace velmora::engine
