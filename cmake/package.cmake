# The package for installer authors, laid out as an NSIS folder (dist/ with
# the windows preset). The stand-in upload library gets a folder of its own:
# beside the plug-in it would be taken for part of it.
install(TARGETS Quarvine RUNTIME DESTINATION Plugins/x86-unicode)
install(FILES ${PROJECT_SOURCE_DIR}/docs/Readme.md DESTINATION Docs/Quarvine)
install(FILES ${PROJECT_SOURCE_DIR}/examples/Example.nsi DESTINATION Examples/Quarvine)
install(PROGRAMS $<TARGET_FILE:MBStatisticsUpload> DESTINATION Examples/Quarvine/UploadStandIn)

# The example compiles against the DLL just built, with makensis's warnings
# as errors: an export renamed, decorated or missing fails it.
find_program(MAKENSIS makensis REQUIRED)
set(QUARVINE_EXAMPLE_DIR ${CMAKE_BINARY_DIR}/example)
file(MAKE_DIRECTORY ${QUARVINE_EXAMPLE_DIR})
add_test(NAME example_compiles
    COMMAND ${MAKENSIS} -WX -V2 -NOCD "-X!addplugindir /x86-unicode \"$<TARGET_FILE_DIR:Quarvine>\""
            ${PROJECT_SOURCE_DIR}/examples/Example.nsi
    WORKING_DIRECTORY ${QUARVINE_EXAMPLE_DIR})
