# libQuarvine.so: the same module on the Linux stand-in, exporting the same names.
add_library(Quarvine SHARED ${PROJECT_SOURCE_DIR}/platform/standin/loader.cpp)
quarvine_warnings(Quarvine)
target_link_libraries(Quarvine PRIVATE quarvine_common quarvine_module standin)
target_link_options(Quarvine PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/plugin/Quarvine.map -Wl,--no-undefined -Wl,--fatal-warnings)
set_target_properties(Quarvine PROPERTIES LINK_DEPENDS ${PROJECT_SOURCE_DIR}/plugin/Quarvine.map)
