# Link settings of the browser build (emscripten): the game as tarvexa.js + tarvexa.wasm, loaded by our own
# index.html; the documents folder in IndexedDB; the resource folder in data packages made by scripts/web.

# Without these SDL's web audio cannot start its context after the first gesture. CMake would mangle the
# dollar signs, so they travel in a response file.
set(TARVEXA_WEB_RSP ${CMAKE_BINARY_DIR}/web_library_funcs.rsp)
file(WRITE ${TARVEXA_WEB_RSP} "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['$autoResumeAudioContext','$dynCall']\n")

function(tarvexa_web_program target)
  target_link_options(${target} PRIVATE
    "@${TARVEXA_WEB_RSP}"
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=134217728
    -sTOTAL_STACK=8388608
    -sFORCE_FILESYSTEM=1
    -sEXIT_RUNTIME=0
    -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','addRunDependency','removeRunDependency','ccall','UTF8ToString']"
    --pre-js ${PROJECT_SOURCE_DIR}/packaging/web/documents.js)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/web/documents.js)
endfunction()

# The test suite runs under node with the real file system, so it reads the native build's resources and
# writes its temporary folders as it does natively.
function(tarvexa_web_test_program target)
  target_link_options(${target} PRIVATE
    "@${TARVEXA_WEB_RSP}"
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=268435456
    -sTOTAL_STACK=8388608
    -sNODERAWFS=1
    -sEXIT_RUNTIME=1
    -sENVIRONMENT=node
    --pre-js ${PROJECT_SOURCE_DIR}/packaging/web/node_audio.js)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/web/node_audio.js)
endfunction()
