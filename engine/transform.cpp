/*
 * Stores each pose relative to the parent and works out world values on demand by walking up the
 * parent chain, with no cached matrices. World setters convert into the parent's space and store
 * the local result. Pose changes are followed by Touch(), while poseStamp() lets a reader detect
 * changes anywhere up the chain. SetParent relinks the hierarchy and then brings pose, scene and
 * active state into line with the new parent.
 */
#include "engine/transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/game_object.h"
#include "engine/internal/runtime_impl.h"
#include "engine/log.h"
#include "platform/errors/assert.h"

namespace velmora::engine {
namespace {
// Scale applies first, then rotation, then translation: with scale 2, no rotation and offset
// (5,0,0), the point (1,0,0) lands at (7,0,0).
Matrix4x4 LocalMatrix(Vector3 p, Quaternion q, Vector3 s) {
  Matrix4x4 m = glm::translate(Matrix4x4(1.0f), p) * glm::mat4_cast(q);
  return glm::scale(m, s);
}
Vector3 SafeDivide(Vector3 a, Vector3 b) {
  // A zero divisor gives 0 rather than infinity, so reparenting under a flattened parent keeps the
  // local scale finite.
  auto d = [](float x, float y) { return y == 0 ? 0.0f : x / y; };
  return Vector3(d(a.x, b.x), d(a.y, b.y), d(a.z, b.z));
}
}  // namespace

std::uint64_t Transform::NextStamp() {
  // One counter serves all transforms, so stamps from different ones can be compared.
  static std::uint64_t last = 0;
  return ++last;
}

std::uint64_t Transform::poseStamp() const {
  std::uint64_t stamp = stamp_;
  // Takes the newest stamp of the chain, because moving an ancestor moves this transform too: own
  // stamp 4 under a parent stamped 9 gives 9.
  for (const Transform* t = parent_; t; t = t->parent_) stamp = std::max(stamp, t->stamp_);
  return stamp;
}

void Transform::SetLocalRotation(Quaternion q) {
  localRotation_ = glm::normalize(q);
  Touch();
}

Vector3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
  Touch();
}

Quaternion Transform::rotation() const {
  return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

void Transform::SetRotation(Quaternion world) {
  world = glm::normalize(world);
  // Solves world = parent * local for local: a parent yaw of 90 degrees and a wanted yaw of 120
  // leave 30.
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
  Touch();
}

Vector3 Transform::lossyScale() const {
  // Multiplies per axis and ignores rotation, so it is only approximate when a rotated child sits
  // under a non-uniformly scaled parent.
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::forward() const {
  return glm::normalize(rotation() * axis::forward);
}
Vector3 Transform::right() const {
  return glm::normalize(rotation() * axis::right);
}
Vector3 Transform::up() const {
  return glm::normalize(rotation() * axis::up);
}

void Transform::SetForward(Vector3 direction) {
  SetRotation(LookRotation(direction, axis::up));
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 local = LocalMatrix(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
  return glm::inverse(localToWorldMatrix());
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  return Vector3(localToWorldMatrix() * Vector4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  return Vector3(worldToLocalMatrix() * Vector4(world, 1.0f));
}

Vector3 Transform::TransformDirection(Vector3 local) const {
  // Rotation only, so the length is kept; TransformVector applies scale as well.
  return rotation() * local;
}

Vector3 Transform::InverseTransformDirection(Vector3 world) const {
  return glm::inverse(rotation()) * world;
}

Vector3 Transform::TransformVector(Vector3 local) const {
  // w = 0 drops the translation, where the point versions use w = 1 to keep it.
  return Vector3(localToWorldMatrix() * Vector4(local, 0.0f));
}

Vector3 Transform::InverseTransformVector(Vector3 world) const {
  return Vector3(worldToLocalMatrix() * Vector4(world, 0.0f));
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
  Vector3 d = worldTarget - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (glm::dot(d, d) < 1e-12f) return;
  SetRotation(LookRotation(d, worldUp));
}

void Transform::LookAt(const Transform& target, Vector3 worldUp) {
  LookAt(target.position(), worldUp);
}

void Transform::Rotate(Vector3 eulerDegrees, Space relativeTo) {
  Quaternion q = Euler(eulerDegrees);
  // Multiplying on the right turns about the transform's own axes, on the left about the world's.
  if (relativeTo == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::Rotate(Vector3 axisVector, float degrees, Space relativeTo) {
  Quaternion q = AngleAxis(degrees, axisVector);
  if (relativeTo == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::Translate(Vector3 translation, Space relativeTo) {
  // Self uses the rotation without the scale: one unit forward is one world unit even at scale 3.
  if (relativeTo == Space::Self)
    SetPosition(position() + TransformDirection(translation));
  else
    SetPosition(position() + translation);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent) {
    // IsChildOf counts the transform itself, so parenting to itself is refused here as well.
    bool cycle = parent->IsChildOf(*this);
    VELMORA_ASSERT(!cycle, "SetParent: the new parent lies inside this transform's own subtree");
    if (cycle) {
      Debug::LogError("SetParent: a transform cannot become a child of its own descendant");
      return;
    }
    bool templates = parent->gameObject().isTemplate() != gameObject().isTemplate();
    if (templates) {
      Debug::LogError("SetParent: templates and scene objects cannot be parented to each other");
      return;
    }
  }
  // World values and active state must be read before parent_ changes, since they depend on the
  // old chain.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();
  bool wasActive = gameObject().activeInHierarchy();

  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  Touch();
  gameObject().HierarchyChanged();

  // Without this the local values stay untouched and the object jumps to the same offset under its
  // new parent.
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // World scale 2 under a parent of world scale 4 becomes local scale 0.5.
    localScale_ = parent_ ? SafeDivide(worldScale, parent_->lossyScale()) : worldScale;
    Touch();
  }

  GameObject& go = gameObject();
  // Follows the new parent into its scene, for example among the survivors. Becoming a root leaves
  // the scene unchanged.
  if (parent_ && parent_->gameObject().scene() != go.scene() && parent_->gameObject().scene())
    go.runtime().impl().MoveToScene(go, *parent_->gameObject().scene());
  // Runs last, once links, pose and scene are settled, and only if the new chain changed the
  // active state.
  if (!go.isTemplate() && wasActive != go.activeInHierarchy()) go.runtime().impl().Refresh(go);
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform& Transform::GetChild(std::size_t index) const {
  VELMORA_ASSERT(index < children_.size(), "GetChild: index out of range");
  return *children_.at(index);
}

// Matches direct children one path segment at a time, not the whole subtree: "Arm/Hand" needs a
// child Arm with a child Hand. The first match wins among equal names, and an empty path gives
// null.
Transform* Transform::Find(std::string_view nameOrPath) const {
  const Transform* t = this;
  while (!nameOrPath.empty()) {
    std::size_t slash = nameOrPath.find('/');
    std::string_view part = nameOrPath.substr(0, slash);
    const Transform* next = nullptr;
    for (const Transform* c : t->children_)
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
    if (slash == std::string_view::npos) break;
    nameOrPath.remove_prefix(slash + 1);
  }
  return t == this ? nullptr : const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

std::size_t Transform::GetSiblingIndex() const {
  if (!parent_) {
    const Scene* scene = gameObject().scene();
    // Without a scene there are no root siblings to count, so the index is 0.
    if (!scene) return 0;
    std::size_t i = 0;
    for (GameObject* root : scene->GetRootGameObjects()) {
      if (root == &gameObject()) return i;
      ++i;
    }
    return 0;
  }
  auto& s = parent_->children_;
  return static_cast<std::size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(std::size_t index) {
  if (!parent_) return;  // roots keep creation order
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // The limit is taken after the removal: among three siblings, index 2 or above means last.
  s.insert(s.begin() + static_cast<std::ptrdiff_t>(std::min(index, s.size())), this);
}

void Transform::SetAsLastSibling() {
  // The largest possible index, which SetSiblingIndex cuts down to the end.
  SetSiblingIndex(static_cast<std::size_t>(-1));
}
void Transform::SetAsFirstSibling() {
  SetSiblingIndex(0);
}

void Transform::DetachChildren() {
  // Iterates over a copy because each SetParent call erases the child from children_.
  std::vector<Transform*> copy = children_;
  for (Transform* c : copy) c->SetParent(nullptr, true);
}

}  // namespace velmora::engine
