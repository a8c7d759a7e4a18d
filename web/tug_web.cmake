# The game as a page: linked to tug.js + tug.wasm, with content/ and the fonts packed into
# tug.data, which the page loads into the in-memory file system before the game starts.
target_sources(tug PRIVATE ${PROJECT_SOURCE_DIR}/apps/tug/browser_loop.cpp)
set(TUG_FONT_DIR /usr/share/fonts/truetype/dejavu)
target_link_options(tug PRIVATE
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    -sDISABLE_EXCEPTION_CATCHING=0
    -sENVIRONMENT=web
    -sFETCH=1
    # SDL's audio for the browser calls these helpers of emscripten's own library (listed in a
    # file: their names start with a $, which no shell should see).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/library_functions.json
    -lidbfs.js
    -sEXPORTED_RUNTIME_METHODS=['FS','ccall']
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/data_folder.js"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file ${TUG_FONT_DIR}/DejaVuSans.ttf@${TUG_FONT_DIR}/DejaVuSans.ttf"
    "SHELL:--preload-file ${TUG_FONT_DIR}/DejaVuSans-Bold.ttf@${TUG_FONT_DIR}/DejaVuSans-Bold.ttf")
# The data package is made at link time: a changed content file or page script relinks.
file(GLOB_RECURSE TUG_CONTENT_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
set_property(TARGET tug APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/data_folder.js
                                                     ${TUG_CONTENT_FILES})
