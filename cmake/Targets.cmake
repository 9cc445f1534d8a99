# Warnings are errors nowhere, but the build is kept free of them.
function(beamhand_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# A library made of every source below DIR; new files join without editing CMake.
function(beamhand_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  beamhand_warnings(${name})
endfunction()
