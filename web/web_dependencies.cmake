# The libraries' wasm builds (scripts/web.sh) are static only, and the SDL_ttf, SDL_image and
# SDL_mixer packages then name their targets with a -static suffix: give them the names the build uses.
foreach(lib SDL2_ttf SDL2_image SDL2_mixer)
    if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
        add_library(${lib}::${lib} INTERFACE IMPORTED)
        set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
    endif()
endforeach()

# What the compiler's own C++ library lacks (see web/include). Its coroutines return to each
# other by tail calls, which every browser that runs the game has.
target_include_directories(tug_options SYSTEM INTERFACE ${PROJECT_SOURCE_DIR}/web/include)
target_compile_options(tug_options INTERFACE -mtail-call -Wno-deprecated-experimental-coroutine)
target_link_options(tug_options INTERFACE -mtail-call)
