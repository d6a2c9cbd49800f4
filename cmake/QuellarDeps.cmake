# Third-party libraries, all from Debian packages (see scripts/deps.sh).
find_package(PkgConfig REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(pugixml CONFIG REQUIRED)
find_package(OpenGL REQUIRED)
# Bullet's own CMake config has broken paths on Debian; pkg-config is right. Given a Bullet source tree,
# the game builds Bullet itself instead, the same to the bit on x86_64 and arm64 (QuellarBullet.cmake).
set(QUELLAR_BULLET_SOURCE "" CACHE PATH "Bullet source tree to build instead of the system library")
if(QUELLAR_BULLET_SOURCE)
  pkg_check_modules(BULLET QUIET bullet)
  include(QuellarBullet)
  set(QUELLAR_BULLET_TARGET quellar_bullet)
else()
  pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
  set(QUELLAR_BULLET_TARGET PkgConfig::BULLET)
endif()
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
if(QUELLAR_TESTS)
  find_package(GTest CONFIG REQUIRED)
endif()
if(QUELLAR_BENCH)
  find_package(benchmark CONFIG REQUIRED)
endif()

add_library(quellar_deps INTERFACE)
add_library(quellar::deps ALIAS quellar_deps)
# imgui is a static archive that calls SDL and GL: it comes first, so that the linker still keeps those
# shared libraries when nothing before it used them.
target_link_libraries(quellar_deps INTERFACE
  PkgConfig::IMGUI
  SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_image::SDL2_image SDL2_mixer::SDL2_mixer
  glm::glm nlohmann_json::nlohmann_json pugixml::pugixml OpenGL::GL
  ${QUELLAR_BULLET_TARGET} PkgConfig::STB)
target_compile_definitions(quellar_deps INTERFACE GLM_FORCE_SILENT_WARNINGS)
