#pragma once
#include "tests/support/temp_dir.h"

namespace eng::test {
using TempDir = testsupport::TempDir;
}  // namespace eng::test
