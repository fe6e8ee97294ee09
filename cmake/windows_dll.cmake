# Quarvine.dll: small, self-contained, importing only Windows' own libraries.
set(QUARVINE_WINDOWS_FLAGS
    -Os -ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables -fno-unwind-tables)
target_compile_definitions(quarvine_module_flags INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
target_compile_options(quarvine_module_flags INTERFACE ${QUARVINE_WINDOWS_FLAGS})

enable_language(RC)
configure_file(${PROJECT_SOURCE_DIR}/plugin/Quarvine.rc.in ${CMAKE_BINARY_DIR}/Quarvine.rc @ONLY)

add_library(Quarvine SHARED
    ${PROJECT_SOURCE_DIR}/platform/win32/dll_startup.cpp
    ${PROJECT_SOURCE_DIR}/plugin/Quarvine.def
    ${CMAKE_BINARY_DIR}/Quarvine.rc)
target_compile_options(Quarvine PRIVATE ${QUARVINE_WINDOWS_FLAGS} -fno-exceptions -fno-rtti)
quarvine_warnings(Quarvine)
set_target_properties(Quarvine PROPERTIES PREFIX "" OUTPUT_NAME Quarvine LINKER_LANGUAGE C)
target_link_options(Quarvine PRIVATE
    -nostartfiles -nodefaultlibs -s -Wl,-e,_DllStartup@12 -Wl,--gc-sections
    -Wl,--nxcompat -Wl,--dynamicbase -Wl,--enable-stdcall-fixup)
target_link_libraries(Quarvine PRIVATE quarvine_common quarvine_module kernel32 user32 advapi32 shlwapi gcc)
