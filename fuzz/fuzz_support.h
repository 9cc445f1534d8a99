#pragma once
// What the fuzz targets share: a private scratch directory, quiet logs, and a headless
// engine set up as the game sets itself up.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace eng {
class Engine;
}

namespace fuzz {

std::string_view asText(const uint8_t* data, size_t size);
// A directory of this process, removed at exit.
const std::filesystem::path& scratch();
// Writes `text` to `name` below scratch() and returns its path.
std::filesystem::path writeScratch(const std::string& name, std::string_view text);
// Drops log lines: errors are expected, and printing them slows the fuzzer down.
void quietLogs();

// A headless engine with every engine and game module, its assets at `assets`, the shipped
// default settings and an in-memory player store.
std::unique_ptr<eng::Engine> makeEngine(const std::filesystem::path& assets);

}  // namespace fuzz
