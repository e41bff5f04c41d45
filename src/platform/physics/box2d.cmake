# Box2D, compiled here from Debian's own source package (box2d 2.4.1) into a static library, the same way for
# the desktop and for the browser: its trigonometry goes through the game's portable functions
# (box2d_portable_math.h is put before every one of its sources), and it takes the game's floating-point
# flags, so that every build steps the same world to the same bits. Debian's shared libbox2d would bring
# glibc's sinf and cosf, and the browser build musl's, which differ.
#
# TARVEXA_BOX2D_SOURCE names the unpacked source (the folder with include/box2d); left empty, the package is
# fetched once with `apt-get source --download-only box2d` (Debian's deb-src entries are needed:
# scripts/common.sh adds them) into build/deps/box2d of the checkout, which every build of it shares.

set(TARVEXA_BOX2D_SOURCE "" CACHE PATH "Box2D's unpacked Debian source package (empty: fetched into build/deps/box2d)")
set(TARVEXA_BOX2D_VERSION 2.4.1)

function(tarvexa_find_box2d_source out)
  set(deps ${PROJECT_SOURCE_DIR}/build/deps/box2d)
  file(GLOB found ${deps}/box2d-*/include/box2d/box2d.h)
  if(NOT found)
    message(STATUS "Fetching Box2D's Debian source package into ${deps}")
    file(MAKE_DIRECTORY ${deps})
    execute_process(COMMAND apt-get source --download-only box2d WORKING_DIRECTORY ${deps}
                    RESULT_VARIABLE fetched OUTPUT_QUIET ERROR_VARIABLE why)
    file(GLOB orig ${deps}/box2d_*.orig.tar.gz ${deps}/box2d_*.orig.tar.xz)
    if(orig)
      list(GET orig 0 orig)
      file(ARCHIVE_EXTRACT INPUT ${orig} DESTINATION ${deps})
    endif()
    file(GLOB found ${deps}/box2d-*/include/box2d/box2d.h)
    if(NOT found)
      message(FATAL_ERROR "Box2D's Debian source package is needed (the game builds Box2D itself, so that every "
        "build plays a round to the same bits), and `apt-get source --download-only box2d` did not give it: "
        "${why}\nAdd Debian's deb-src entries (scripts/common.sh does) or unpack the package yourself and give "
        "its folder with -DTARVEXA_BOX2D_SOURCE=DIR.")
    endif()
  endif()
  list(GET found 0 found)
  get_filename_component(found ${found} DIRECTORY) # include/box2d
  get_filename_component(found ${found} DIRECTORY) # include
  get_filename_component(found ${found} DIRECTORY)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

if(TARVEXA_BOX2D_SOURCE)
  set(box2d_source ${TARVEXA_BOX2D_SOURCE})
else()
  tarvexa_find_box2d_source(box2d_source)
endif()
if(NOT EXISTS ${box2d_source}/include/box2d/box2d.h)
  message(FATAL_ERROR "TARVEXA_BOX2D_SOURCE=${box2d_source} is not Box2D's source (no include/box2d/box2d.h)")
endif()
if(NOT box2d_source MATCHES "box2d-${TARVEXA_BOX2D_VERSION}$")
  message(WARNING "Box2D's source ${box2d_source} may not be version ${TARVEXA_BOX2D_VERSION}: rounds recorded by "
    "this build may not replay on builds with that version")
endif()

# Every source but the timer: the game's physics room defines b2Timer as doing nothing, since nothing reads
# the step's profile and each of its readings is a clock call.
file(GLOB box2d_sources ${box2d_source}/src/collision/*.cpp ${box2d_source}/src/common/*.cpp
     ${box2d_source}/src/dynamics/*.cpp ${box2d_source}/src/rope/*.cpp)
list(FILTER box2d_sources EXCLUDE REGEX "/b2_timer\\.cpp$")
add_library(box2d_portable STATIC ${box2d_sources})
target_include_directories(box2d_portable SYSTEM PUBLIC ${box2d_source}/include)
target_include_directories(box2d_portable PRIVATE ${box2d_source}/src ${PROJECT_SOURCE_DIR}/src)
# Its own code, not ours: its warnings are not ours to mend. The portable functions come before every line.
target_compile_options(box2d_portable PRIVATE -w
  -include ${CMAKE_CURRENT_LIST_DIR}/box2d_portable_math.h)
set_target_properties(box2d_portable PROPERTIES POSITION_INDEPENDENT_CODE ON)
