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
install(FILES ${CMAKE_BINARY_DIR}/Readme.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    DESTINATION Docs/Quarvine)
install(FILES ${PROJECT_SOURCE_DIR}/include/Quarvine.nsh DESTINATION Include)
install(FILES ${PROJECT_SOURCE_DIR}/examples/Example.nsi DESTINATION Examples/Quarvine)
install(PROGRAMS $<TARGET_FILE:MBStatisticsUpload> DESTINATION Examples/Quarvine/UploadStandIn)
# Last, once the folders are complete: the commit and the toolchain the
# release was built with, the release archive and the checksums. The toolchain is named by the
# files of each part: the compilers, resource compiler and linker, the build
# tools, and the Windows headers and import libraries.
find_program(QUARVINE_PYTHON python3 REQUIRED)
set(QUARVINE_TOOL_FILES
    ${CMAKE_C_COMPILER} ${CMAKE_CXX_COMPILER} ${CMAKE_RC_COMPILER} ${CMAKE_LINKER}
    ${CMAKE_COMMAND} ${CMAKE_MAKE_PROGRAM}
    ${CMAKE_FIND_ROOT_PATH}/include/windows.h ${CMAKE_FIND_ROOT_PATH}/lib/libkernel32.a)
install(CODE "set(QUARVINE_VERSION ${PROJECT_VERSION})
set(QUARVINE_SOURCE_DATE_EPOCH ${QUARVINE_SOURCE_DATE_EPOCH})
set(QUARVINE_SOURCE_COMMIT \"${QUARVINE_SOURCE_COMMIT}\")
set(QUARVINE_PYTHON \"${QUARVINE_PYTHON}\")
set(QUARVINE_TOOL_FILES \"${QUARVINE_TOOL_FILES}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/release_archive.cmake)

