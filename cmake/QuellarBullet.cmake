# Bullet built from its own source tree instead of the system library, for physics that is the same to
# the bit on every architecture: no fused multiply-add contraction and none of Bullet's SIMD paths.
# Debian compiles its arm64 Bullet with GCC's default -ffp-contract=fast, so its vehicle and solver
# code rounds differently there than on x86_64. scripts/cross_arm64.sh --bit-exact fetches the source
# (`apt-get source bullet`, the version the system has) and sets QUELLAR_BULLET_SOURCE on both sides.
#
# Defines the target quellar_bullet (LinearMath, BulletCollision and BulletDynamics, static).

set(_bullet_src "${QUELLAR_BULLET_SOURCE}/src")
if(NOT EXISTS "${_bullet_src}/btBulletDynamicsCommon.h" OR NOT EXISTS "${_bullet_src}/LinearMath/btScalar.h")
  message(FATAL_ERROR "QUELLAR_BULLET_SOURCE='${QUELLAR_BULLET_SOURCE}' is not a Bullet source tree "
                      "(no src/btBulletDynamicsCommon.h there)")
endif()

# The source must be the version the headers of the system library describe, or a desktop build and a
# bit-exact build would differ in more than rounding.
file(READ "${QUELLAR_BULLET_SOURCE}/VERSION" _bullet_version)
string(STRIP "${_bullet_version}" _bullet_version)
if(BULLET_VERSION AND NOT _bullet_version VERSION_EQUAL BULLET_VERSION)
  message(WARNING "Bullet source ${_bullet_version} differs from the system's ${BULLET_VERSION}")
endif()

file(GLOB_RECURSE _bullet_sources CONFIGURE_DEPENDS
     "${_bullet_src}/LinearMath/*.cpp"
     "${_bullet_src}/BulletCollision/*.cpp"
     "${_bullet_src}/BulletDynamics/*.cpp")
add_library(quellar_bullet STATIC ${_bullet_sources})
target_include_directories(quellar_bullet SYSTEM PUBLIC "${_bullet_src}")
# Bullet's own warnings are not ours to fix. The contraction flag is set here because the top-level
# add_compile_options comes after this file is read.
target_compile_options(quellar_bullet PRIVATE -ffp-contract=off -w)
find_package(Threads REQUIRED)
target_link_libraries(quellar_bullet PUBLIC Threads::Threads)
# Replays name the build they need; this one's physics does not depend on the architecture.
target_compile_definitions(quellar_bullet INTERFACE QUELLAR_BULLET_BIT_EXACT=1)

# Bullet's SIMD paths are chosen in btScalar.h from the compiler and platform; for Linux with GCC it
# picks none today. Refuse a toolchain for which it would.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_INCLUDES "${_bullet_src}")
set(CMAKE_REQUIRED_FLAGS "-ffp-contract=off")
check_cxx_source_compiles([[
#include <LinearMath/btScalar.h>
#if defined(BT_USE_SSE) || defined(BT_USE_NEON) || defined(BT_USE_SSE_IN_API) || defined(BT_USE_SIMD_VECTOR3) || defined(BT_USE_DOUBLE_PRECISION)
#error "Bullet would use a SIMD path or double precision here"
#endif
int main() { return 0; }
]] QUELLAR_BULLET_SCALAR_ONLY)
unset(CMAKE_REQUIRED_INCLUDES)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT QUELLAR_BULLET_SCALAR_ONLY)
  message(FATAL_ERROR "Bullet from ${QUELLAR_BULLET_SOURCE} would use SIMD paths with this compiler")
endif()
message(STATUS "Bullet ${_bullet_version} built from ${QUELLAR_BULLET_SOURCE} (scalar, no FMA contraction)")
