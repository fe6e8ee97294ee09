# The package for installer authors, laid out as an NSIS folder (dist/ with
# the windows preset). The stand-in upload library gets a folder of its own:
# beside the plug-in it would be taken for part of it.

# The command reference names the project's version. Its debugger lines hold
# "@@", where configure_file would see variables: only the one placeholder
# is replaced.
file(READ ${PROJECT_SOURCE_DIR}/docs/Readme.md QUARVINE_README)
string(REPLACE "@PROJECT_VERSION@" "${PROJECT_VERSION}" QUARVINE_README "${QUARVINE_README}")
file(WRITE ${CMAKE_BINARY_DIR}/Readme.md "${QUARVINE_README}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/Readme.md)

install(TARGETS Quarvine RUNTIME DESTINATION Plugins/x86-unicode)
install(FILES ${CMAKE_BINARY_DIR}/Readme.md DESTINATION Docs/Quarvine)
install(FILES ${PROJECT_SOURCE_DIR}/examples/Example.nsi DESTINATION Examples/Quarvine)
install(PROGRAMS $<TARGET_FILE:MBStatisticsUpload> DESTINATION Examples/Quarvine/UploadStandIn)
# Last, once the folders are complete: the toolchain the release was built
# with, the release archive and the checksums. The toolchain is named by the
# files of each part: the compilers, resource compiler and linker, the build
# tools, and the Windows headers and import libraries.
find_program(QUARVINE_PYTHON python3 REQUIRED)
set(QUARVINE_TOOL_FILES
    ${CMAKE_C_COMPILER} ${CMAKE_CXX_COMPILER} ${CMAKE_RC_COMPILER} ${CMAKE_LINKER}
    ${CMAKE_COMMAND} ${CMAKE_MAKE_PROGRAM}
    ${CMAKE_FIND_ROOT_PATH}/include/windows.h ${CMAKE_FIND_ROOT_PATH}/lib/libkernel32.a)
install(CODE "set(QUARVINE_VERSION ${PROJECT_VERSION})
set(QUARVINE_SOURCE_DATE_EPOCH ${QUARVINE_SOURCE_DATE_EPOCH})
set(QUARVINE_PYTHON \"${QUARVINE_PYTHON}\")
set(QUARVINE_TOOL_FILES \"${QUARVINE_TOOL_FILES}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/release_archive.cmake)

# The example compiles against the DLL just built, with makensis's warnings
# as errors: an export renamed, decorated or missing fails it.
find_program(MAKENSIS makensis REQUIRED)
set(QUARVINE_EXAMPLE_DIR ${CMAKE_BINARY_DIR}/example)
file(MAKE_DIRECTORY ${QUARVINE_EXAMPLE_DIR})
add_test(NAME example_compiles
    COMMAND ${MAKENSIS} -WX -V2 -NOCD "-X!addplugindir /x86-unicode \"$<TARGET_FILE_DIR:Quarvine>\""
            ${PROJECT_SOURCE_DIR}/examples/Example.nsi
    WORKING_DIRECTORY ${QUARVINE_EXAMPLE_DIR})

# The release as an author receives it: unpacked into a fresh folder, the
# example compiles against the plug-in inside it.
add_test(NAME release_archive
    COMMAND python3 ${PROJECT_SOURCE_DIR}/tests/release/check_release.py
            ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} ${MAKENSIS})

# The same tree, copied into two other folders and built there a while apart
# with another umask, locale and time zone, gives the same DLLs and archive.
add_test(NAME release_reproducible
    COMMAND python3 ${PROJECT_SOURCE_DIR}/tests/release/check_reproducible.py
            ${CMAKE_COMMAND} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
set_tests_properties(release_reproducible PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
