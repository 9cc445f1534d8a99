/*
 * Defines construction and destruction here, where the JSON type held by pointer is complete.
 */
#include "engine/assets/prefab.h"

#include <nlohmann/json.hpp>

namespace eng {

Prefab::Prefab(std::string path, std::string file, std::unique_ptr<nlohmann::ordered_json> root)
    : path_(std::move(path)), file_(std::move(file)), root_(std::move(root)) {}

Prefab::~Prefab() = default;

}  // namespace eng
