# The browser build, configured by scripts/web.sh through emcmake: the desktop's own sources,
# with the few back-end files that need libcurl, fontconfig or cpp-httplib replaced by those in
# src/web/, linked statically against the libraries that scripts/web_libs.sh built into
# KAIWA_WEB_PREFIX. The program, its data package and the page
# go to KAIWA_WEB_SITE.

set(KAIWA_WEB_PREFIX "" CACHE PATH "the libraries built for WebAssembly")
set(KAIWA_WEB_FONT "" CACHE PATH "the folder holding the bundled font subset")
set(KAIWA_WEB_OPT "-O2" CACHE STRING "optimisation of the browser build")
set(KAIWA_WEB_SITE "${CMAKE_BINARY_DIR}/site" CACHE PATH "where the site is assembled")
if(NOT EXISTS "${KAIWA_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "KAIWA_WEB_PREFIX has no libraries: build with scripts/web.sh")
endif()
set(prefix "${KAIWA_WEB_PREFIX}")
# Link-time optimisation would make every link of the program minutes long.
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION OFF)

file(GLOB_RECURSE WEB_SHARED_SOURCES CONFIGURE_DEPENDS src/engine/*.cpp src/game/*.cpp
     src/bots/*.cpp)
list(FILTER WEB_SHARED_SOURCES EXCLUDE REGEX
     "/src/engine/(core/shared_library|net/curl_fetcher|net/curl_library|net/content_server|sdl/font_finder|sdl/desktop_shell)\\.cpp$")
file(GLOB WEB_OWN_SOURCES CONFIGURE_DEPENDS src/web/*.cpp)

add_executable(kaiwa ${WEB_SHARED_SOURCES} ${WEB_OWN_SOURCES} ${KAIWA_EMBEDDED_SOURCES})
set_target_properties(kaiwa PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${KAIWA_WEB_SITE}" SUFFIX ".js")
target_include_directories(kaiwa PRIVATE ${PROJECT_SOURCE_DIR}/src)
# libc++ 14 lacks a few C++20 pieces; the compatibility folder comes before the library's own.
target_include_directories(kaiwa SYSTEM BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/src/web/compat
                           ${prefix}/include ${prefix}/include/SDL2 ${prefix}/include/freetype2)
target_compile_options(kaiwa PRIVATE ${KAIWA_WARNINGS} -Wno-deprecated-experimental-coroutine ${KAIWA_WEB_OPT} -mtail-call
                       -include ${PROJECT_SOURCE_DIR}/src/web/compat/libcxx_compat.h)

# The libraries by their paths: emcc rewrites some -l names into its own downloading ports.
target_link_libraries(kaiwa PRIVATE
  ${prefix}/lib/libSDL2_ttf.a ${prefix}/lib/libfreetype.a
  ${prefix}/lib/libpng16.a ${prefix}/lib/libz.a ${prefix}/lib/libSDL2.a
  ${prefix}/lib/libunibreak.a ${prefix}/lib/libsimdjson.a ${prefix}/lib/libsqlite3.a)

file(GLOB_RECURSE WEB_PACKAGED CONFIGURE_DEPENDS content/Resources/* content/StreamingAssets/*)
list(FILTER WEB_PACKAGED EXCLUDE REGEX "/content/Resources/Demo/")
# Lists handed to emcc in files: a '$' in a command line is read by make and the shell first.
# SDL's audio resumes its context on the first tap through autoResumeAudioContext, which a
# build of SDL from source does not pull in itself; the socket helpers' C functions are kept
# for the syscall layer's JavaScript, which refers to them.
file(WRITE "${CMAKE_BINARY_DIR}/library_functions.json" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
file(WRITE "${CMAKE_BINARY_DIR}/exported_functions.json" "[\"_main\", \"_free\", \"_kaiwa_preference_int\", \"_kaiwa_page_visibility\", \"_htons\", \"_ntohs\"]\n")
set(WEB_FONT_FILE "${KAIWA_WEB_FONT}/kaiwa-jp.otf")
# The music in IMA ADPCM, a quarter of its PCM size (tools/web_sounds.py).
set(WEB_SOUNDS "${CMAKE_BINARY_DIR}/sounds")
file(GLOB WEB_SOUND_SOURCES CONFIGURE_DEPENDS content/Resources/Sounds/*.wav)
add_custom_command(OUTPUT "${WEB_SOUNDS}/.made"
  COMMAND python3 "${PROJECT_SOURCE_DIR}/tools/web_sounds.py"
          "${PROJECT_SOURCE_DIR}/content/Resources/Sounds" "${WEB_SOUNDS}"
  COMMAND ${CMAKE_COMMAND} -E touch "${WEB_SOUNDS}/.made"
  DEPENDS ${WEB_SOUND_SOURCES} "${PROJECT_SOURCE_DIR}/tools/web_sounds.py"
  COMMENT "Encoding the music for the browser")
add_custom_target(kaiwa_web_sounds DEPENDS "${WEB_SOUNDS}/.made")
target_link_options(kaiwa PRIVATE ${KAIWA_WEB_OPT} -mtail-call -sFETCH=1 -lidbfs.js -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web -sEXIT_RUNTIME=0
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library_functions.json"
  "-sEXPORTED_FUNCTIONS=@${CMAKE_BINARY_DIR}/exported_functions.json"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content/Resources@/content/Resources"
  "SHELL:--preload-file ${WEB_SOUNDS}@/content/Resources/Sounds"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content/StreamingAssets@/content/StreamingAssets"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content/settings.json@/content/settings.json"
  "SHELL:--preload-file ${WEB_FONT_FILE}@/content/font/kaiwa-jp.otf"
  "SHELL:--exclude-file */Demo/*" "SHELL:--exclude-file */Resources/Sounds/*"
  "SHELL:--exclude-file */.made")
add_dependencies(kaiwa kaiwa_web_sounds)
set_property(TARGET kaiwa APPEND PROPERTY LINK_DEPENDS "${WEB_SOUNDS}/.made" ${WEB_PACKAGED}
             "${PROJECT_SOURCE_DIR}/content/settings.json" "${WEB_FONT_FILE}")

# The page around the program, and the site's own copy of the server files the game fetches.
file(GLOB WEB_PAGE_FILES CONFIGURE_DEPENDS src/web/page/*)
file(GLOB_RECURSE WEB_SERVER_FILES CONFIGURE_DEPENDS content/server/*)
add_custom_target(kaiwa_web_site ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_PAGE_FILES} "${KAIWA_WEB_SITE}/"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${PROJECT_SOURCE_DIR}/content/server"
          "${KAIWA_WEB_SITE}/server"
  COMMAND python3 "${PROJECT_SOURCE_DIR}/tools/web_site.py" "${KAIWA_WEB_SITE}"
  DEPENDS kaiwa ${WEB_PAGE_FILES} ${WEB_SERVER_FILES}
  COMMENT "Assembling the site in ${KAIWA_WEB_SITE}")
