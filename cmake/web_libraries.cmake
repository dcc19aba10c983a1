# The libraries of the browser build, from the prefix that
# scripts/build-web-deps.sh fills (GAME_WEB_PREFIX), as the same targets and
# variables the desktop build finds on the system.
set(GAME_WEB_PREFIX "" CACHE PATH "Where scripts/build-web-deps.sh installed the web libraries")
if(NOT EXISTS "${GAME_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No web libraries in GAME_WEB_PREFIX='${GAME_WEB_PREFIX}': run scripts/build-web-deps.sh")
endif()
set(GAME_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(GAME_BUILD_BENCH OFF CACHE BOOL "" FORCE)

function(game_web_library target file)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${GAME_WEB_PREFIX}/lib/${file}")
  if(ARGN)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARGN}")
  endif()
endfunction()

set(web_include "${GAME_WEB_PREFIX}/include")
game_web_library(simdjson::simdjson libsimdjson.a "${web_include}")
add_library(glm::glm INTERFACE IMPORTED GLOBAL)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_include}")
game_web_library(SDL2::SDL2 libSDL2.a "${web_include}/SDL2")
game_web_library(game_web_freetype libfreetype.a "${web_include}/freetype2")
game_web_library(game_web_png libpng16.a "${web_include}")
game_web_library(game_web_zlib libz.a "${web_include}")
set_target_properties(game_web_png PROPERTIES INTERFACE_LINK_LIBRARIES game_web_zlib)
set_target_properties(game_web_freetype PROPERTIES INTERFACE_LINK_LIBRARIES game_web_zlib)
game_web_library(game_web_bullet_dynamics libBulletDynamics.a)
game_web_library(game_web_bullet_collision libBulletCollision.a)
game_web_library(game_web_linear_math libLinearMath.a)
set(BULLET_INCLUDE_DIRS "${web_include}/bullet")
set(BULLET_LIBRARIES game_web_bullet_dynamics game_web_bullet_collision game_web_linear_math)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# Exceptions as WebAssembly's own (the game throws and catches); the
# coroutine library the compiler finds under std::experimental (see
# platform/core/coroutine.h) is fine for this compiler.
# EM_ASM blocks name their arguments $0, $1...
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine
                    -Wno-dollar-in-identifier-extension)
add_link_options(-fwasm-exceptions)
