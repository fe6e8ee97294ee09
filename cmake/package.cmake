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
# Last, once the folders are complete: the release archive and its checksum.
install(CODE "set(QUARVINE_VERSION ${PROJECT_VERSION})")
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
