#pragma once
// Registers every game component type with the registry, one line per type, so scenes and
// prefabs can name them. Called at start-up after registerEngineComponents.
namespace eng {
class ComponentRegistry;
}

void registerGameComponents(eng::ComponentRegistry& registry);
