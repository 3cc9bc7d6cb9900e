#pragma once
// Registers the big number types in assembly "velmora.bignum": BigInt (field "saveString", the
// engine callbacks "OnBeforeSerialize" and "OnAfterDeserialize" by name) and BigValue (fields
// "coreValue" and "coreExponent"). Idempotent.

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora {

void RegisterBignumTypes(platform::TypeRegistry& registry);

}  // namespace velmora
