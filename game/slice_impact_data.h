#pragma once
// SliceImpactData: how hard a cut (or a knock-back) throws the pieces. Carried by the blade and
// by exploding props and handed to Sliceable::Slice, which applies it to each piece's body.

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::game {

struct SliceImpactData {
  float sliceForce = 0;           ///< explosion force at the cut point (force mode)
  float sliceUpwardModifier = 0;  ///< the explosion's upward modifier, metres
  float radius = 0;               ///< the explosion's radius, metres
  float maxTorque = 0;            ///< largest random relative torque per axis

  static void Reflect(platform::TypeBuilder<SliceImpactData>& t);
};

}  // namespace velmora::game
