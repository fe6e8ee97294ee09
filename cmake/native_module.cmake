# libQuarvine.so: the same module on the Linux stand-in, exporting the same names.
add_library(Quarvine SHARED $<TARGET_OBJECTS:quarvine_module> $<TARGET_OBJECTS:standin>
    ${PROJECT_SOURCE_DIR}/platform/standin/loader.cpp)
target_include_directories(Quarvine PRIVATE ${PROJECT_SOURCE_DIR})
quarvine_warnings(Quarvine)
target_link_libraries(Quarvine PRIVATE ${CMAKE_DL_LIBS})
target_link_options(Quarvine PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/plugin/Quarvine.map -Wl,--no-undefined -Wl,--fatal-warnings)
set_target_properties(Quarvine PROPERTIES LINK_DEPENDS ${PROJECT_SOURCE_DIR}/plugin/Quarvine.map)
