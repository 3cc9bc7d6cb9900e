/*
 * Fills the type registry with the user-interface enumerations, handler interfaces and classes
 * under one assembly. Types are tied here to the names they are known by, while their fields and
 * methods are described in each class's own Reflect.
 */
#include "engine/ui/register_ui_types.h"

#include "engine/render/register_render_types.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_image.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

void RegisterUiTypes(platform::TypeRegistry& registry) {
  // Runs before the check below, so the render types are requested even when this assembly turns
  // out to need nothing.
  RegisterRenderTypes(registry);
  auto ui = registry.BeginAssembly("velmora.engine.ui");
  // Without an assembly to fill there is nothing to add, and a repeated call ends here.
  if (!ui) return;
  ui->Enum<TextAnchor>("TextAnchor")
      .Member("UpperLeft", TextAnchor::UpperLeft)
      .Member("UpperCenter", TextAnchor::UpperCenter)
      .Member("UpperRight", TextAnchor::UpperRight)
      .Member("MiddleLeft", TextAnchor::MiddleLeft)
      .Member("MiddleCenter", TextAnchor::MiddleCenter)
      .Member("MiddleRight", TextAnchor::MiddleRight)
      .Member("LowerLeft", TextAnchor::LowerLeft)
      .Member("LowerCenter", TextAnchor::LowerCenter)
      .Member("LowerRight", TextAnchor::LowerRight);
  ui->Enum<ImageType>("ImageType")
      .Member("Simple", ImageType::Simple)
      .Member("Filled", ImageType::Filled);
  ui->Enum<FillMethod>("FillMethod")
      .Member("Horizontal", FillMethod::Horizontal)
      .Member("Vertical", FillMethod::Vertical)
      .Member("Radial360", FillMethod::Radial360);
  ui->Enum<ScreenMatchMode>("ScreenMatchMode")
      .Member("MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight)
      .Member("Expand", ScreenMatchMode::Expand);
  ui->Interface<IPointerClickHandler>("IPointerClickHandler");
  ui->Interface<IPointerDownHandler>("IPointerDownHandler");
  ui->Interface<IPointerUpHandler>("IPointerUpHandler");
  // Content names its type by these strings, as in "type": "Sprite", so changing one breaks the
  // assets that use it.
  ui->Type<Sprite>("Sprite");
  ui->Type<Canvas>("Canvas");
  ui->Type<RectTransform>("RectTransform");
  ui->Type<Graphic>("Graphic");
  // The registered name differs from the C++ class name; lookups by name must use "Image".
  ui->Type<UiImage>("Image");
  ui->Type<Text>("Text");
  ui->Type<Selectable>("Selectable");
  ui->Type<Button>("Button");
  ui->Type<Toggle>("Toggle");
}

}  // namespace velmora::engine
