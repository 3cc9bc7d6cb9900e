#pragma once
// Registers every library's types in the program's registry (explicitly, dependencies first).

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora::app {

void RegisterAllTypes(platform::TypeRegistry& registry);

}  // namespace velmora::app
