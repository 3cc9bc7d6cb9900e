/*
 * Draws one ImGui widget for one field of an inspected component, chosen by the field's kind. The
 * inspector passes in a copy of the field's value; a widget that reports a change leaves the edit
 * in that copy, and the inspector then writes it to the component. Curves, references,
 * quaternions, lists and records are only displayed and report no change.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include <imgui.h>

#include "engine/animation_curve.h"
#include "engine/inspector/inspector.h"

namespace velmora::engine {
namespace {

using platform::Value;

// The curve's keys back out of its record (the registry's form of AnimationCurve).
AnimationCurve CurveOf(const Value& value) {
  // A value that is no record, or has no list under "keys", leaves this empty, and DrawCurve then
  // shows its placeholder.
  std::vector<Keyframe> keys;
  const auto* record = value.As<platform::ValueRecord>();
  const Value* list = record ? record->Find("keys") : nullptr;
  if (const auto* items = list ? list->As<platform::ValueList>() : nullptr) {
    for (const Value& item : *items) {
      const auto* k = item.As<platform::ValueRecord>();
      if (!k) continue;
      // A missing or non-numeric entry reads as 0, so an incomplete key still gives a point on the
      // curve.
      auto number = [&](const char* name) {
        double d = 0;
        const Value* v = k->Find(name);
        return v && v->ToDouble(d) ? static_cast<float>(d) : 0.0f;
      };
      keys.push_back({number("time"), number("value"), number("inTangent"), number("outTangent")});
    }
  }
  return AnimationCurve(std::move(keys));
}

bool DrawCurve(const char* label, const Value& value) {
  const AnimationCurve curve = CurveOf(value);
  if (curve.keys.empty()) {
    ImGui::LabelText(label, "(no keys)");
    return false;
  }
  const float t0 = curve.keys.front().time, t1 = curve.keys.back().time;
  std::array<float, 48> samples{};
  // The span is divided into 47 steps so that the last of the 48 samples falls on the last key:
  // for keys from 0 to 2 s, sample 47 is at 0 + 2 * 47 / 47 = 2. With a single key t0 equals t1
  // and the line is flat.
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = curve.Evaluate(t0 + (t1 - t0) * static_cast<float>(i) / (samples.size() - 1));
  char overlay[64];
  std::snprintf(overlay, sizeof overlay, "%zu keys, %.2f..%.2f s", curve.keys.size(), t0, t1);
  // FLT_MAX for both limits makes ImGui scale the plot to the lowest and highest sample.
  ImGui::PlotLines(label, samples.data(), static_cast<int>(samples.size()), 0, overlay, FLT_MAX,
                   FLT_MAX, ImVec2(0, 48));
  return false;
}

}  // namespace

bool DrawFieldWidget(const platform::TypeRegistry& registry, const FieldView& view, Value& value) {
  const char* label = view.field->name.c_str();
  switch (view.kind) {
    case FieldKind::Bool: {
      bool b = value.As<bool>() && *value.As<bool>();
      if (!ImGui::Checkbox(label, &b)) return false;
      value = Value(b);
      return true;
    }
    case FieldKind::Integer: {
      std::int64_t n = 0;
      (void)value.ToInt64(n);
      if (!ImGui::InputScalar(label, ImGuiDataType_S64, &n, nullptr, nullptr, nullptr,
                              ImGuiInputTextFlags_EnterReturnsTrue))
        return false;
      value = Value(n);
      return true;
    }
    case FieldKind::Number: {
      double d = 0;
      (void)value.ToDouble(d);
      float f = static_cast<float>(d);
      if (!ImGui::DragFloat(label, &f, 0.05f)) return false;
      // The drag works on a float; a value that held a double gets a double back, so the edit does
      // not change its type.
      value = value.As<double>() ? Value(static_cast<double>(f)) : Value(f);
      return true;
    }
    case FieldKind::Text: {
      const std::string* s = value.As<std::string>();
      char buffer[512];
      std::snprintf(buffer, sizeof buffer, "%s", s ? s->c_str() : "");
      // True only on Enter. Until then ImGui holds the typed text itself, so refilling the buffer
      // every frame does not disturb the typing.
      if (!ImGui::InputText(label, buffer, sizeof buffer, ImGuiInputTextFlags_EnterReturnsTrue))
        return false;
      value = Value(std::string(buffer));
      return true;
    }
    case FieldKind::Vector: {
      // ImGui gets the address of x and edits the components in place, so value already holds the
      // edit when this returns true.
      if (auto* v = value.As<glm::vec2>()) return ImGui::DragFloat2(label, &v->x, 0.05f);
      if (auto* v = value.As<glm::vec3>()) return ImGui::DragFloat3(label, &v->x, 0.05f);
      if (auto* v = value.As<glm::vec4>()) return ImGui::DragFloat4(label, &v->x, 0.05f);
      if (const auto* q = value.As<glm::quat>())
        ImGui::LabelText(label, "(%.3f, %.3f, %.3f, %.3f)", q->x, q->y, q->z, q->w);
      return false;
    }
    case FieldKind::Colour: {
      auto* c = value.As<platform::Color>();
      return c && ImGui::ColorEdit4(label, &c->r, ImGuiColorEditFlags_Float);
    }
    case FieldKind::Enum:
    case FieldKind::Flags: {
      auto* e = value.As<platform::EnumValue>();
      // The value's own enum type comes first; the field's declared type is looked up only when
      // the value carries none. Without either, nothing is drawn.
      const platform::EnumInfo* info =
          e && e->type ? e->type
                       : (view.field->shape.type ? registry.FindEnum(*view.field->shape.type)
                                                 : nullptr);
      if (!e || !info) return false;
      if (view.kind == FieldKind::Enum) {
        bool changed = false;
        if (ImGui::BeginCombo(label, info->Format(e->value).c_str())) {
          for (const platform::EnumMember& m : info->Members())
            if (ImGui::Selectable(m.name.c_str(), m.value == e->value)) {
              e->value = m.value;
              changed = true;
            }
          ImGui::EndCombo();
        }
        return changed;
      }
      bool changed = false;
      ImGui::TextUnformatted(label);
      int shown = 0;
      // A power of two shares no bit with the number below it: 4 & 3 is 0, so 4 gets a box, while
      // 6 & 5 is 4, so 6 is skipped. Unticking 4 in a value of 5 leaves 5 & ~4 = 1.
      for (const platform::EnumMember& m : info->Members()) {
        // Single bits only: the combined members read as the bits they set.
        if (m.value == 0 || (m.value & (m.value - 1)) != 0) continue;
        bool on = (e->value & m.value) != 0;
        // Two boxes to a row. Counting the boxes shown, not the members, keeps skipped members
        // from breaking the pairs.
        if (shown++ % 2 == 1) ImGui::SameLine();
        if (ImGui::Checkbox(m.name.c_str(), &on)) {
          e->value = on ? (e->value | m.value) : (e->value & ~m.value);
          changed = true;
        }
      }
      return changed;
    }
    case FieldKind::Curve:
      return DrawCurve(label, value);
    case FieldKind::Reference: {
      const auto* r = value.As<platform::ObjectReference>();
      ImGui::LabelText(label, "-> %s", r ? DescribeReference(*r).c_str() : "none");
      return false;
    }
    case FieldKind::List:
    case FieldKind::Record: {
      const std::string text = platform::ToDebugString(value);
      ImGui::LabelText(label, "%.120s%s", text.c_str(), text.size() > 120 ? "..." : "");
      return false;
    }
  }
  return false;
}

}  // namespace velmora::engine
