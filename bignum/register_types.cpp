/*
 * Opens the assembly in the given registry and adds both number types, or adds nothing when
 * BeginAssembly yields no builder.
 */
#include "bignum/register_types.h"

#include "bignum/big_int.h"
#include "bignum/big_value.h"
#include "platform/registry/type_registry.h"

namespace velmora {

void RegisterBignumTypes(platform::TypeRegistry& registry) {
  auto bignum = registry.BeginAssembly("velmora.bignum");
  if (!bignum) return;
  bignum->Type<BigInt>("BigInt");
  bignum->Type<BigValue>("BigValue");
}

}  // namespace velmora
