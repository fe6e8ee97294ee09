# Quarvine.dll: small, self-contained, importing only Windows' own libraries.
# Its code is built for size:
# - no unwind tables and no compiler name (-fno-ident) in the read-only data;
# - no -ffunction-sections or -fdata-sections: each function would start on
#   4 bytes, and data that starts as zeros would stay out of .bss, which
#   takes no room in the file; the module has no function to leave out;
# - arguments pushed, not stored (-mno-accumulate-outgoing-args), without a
#   frame pointer, and the stack kept at the 4-byte alignment Windows gives;
# - strings aligned as the ABI asks, not to 32 bytes (-malign-data=abi);
# - no stack probes: no function needs 4 KB of stack, and
#   -Wframe-larger-than makes one that would a build error.
set(QUARVINE_WINDOWS_FLAGS
    -Os -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-ident
    -mno-accumulate-outgoing-args -fomit-frame-pointer -mpreferred-stack-boundary=2
    -malign-data=abi -mno-stack-arg-probe -Wframe-larger-than=4000)
target_compile_definitions(quarvine_module_flags INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
target_compile_options(quarvine_module_flags INTERFACE ${QUARVINE_WINDOWS_FLAGS})

enable_language(RC)
configure_file(${PROJECT_SOURCE_DIR}/plugin/Quarvine.rc.in ${CMAKE_BINARY_DIR}/Quarvine.rc @ONLY)

# No C runtime: DllMain is the entry point, and the module has no globals
# that need constructing or destroying. The sections are laid out by
# plugin/Quarvine.ld.
add_library(Quarvine SHARED
    ${PROJECT_SOURCE_DIR}/plugin/Quarvine.def
    ${CMAKE_BINARY_DIR}/Quarvine.rc)
quarvine_warnings(Quarvine)
set_target_properties(Quarvine PROPERTIES PREFIX "" OUTPUT_NAME Quarvine LINKER_LANGUAGE C
    LINK_DEPENDS ${PROJECT_SOURCE_DIR}/plugin/Quarvine.ld)
target_link_options(Quarvine PRIVATE
    -nostartfiles -nodefaultlibs -s -Wl,-e,_DllMain@12
    -Wl,-T,${PROJECT_SOURCE_DIR}/plugin/Quarvine.ld
    -Wl,--nxcompat -Wl,--dynamicbase -Wl,--enable-stdcall-fixup)
target_link_libraries(Quarvine PRIVATE quarvine_common quarvine_module kernel32 user32 advapi32 shlwapi)
