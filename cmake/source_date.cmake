# The time the release carries is the commit's, never the build's, so that the
# same commit builds to the same bytes wherever and whenever it is built. A
# caller's SOURCE_DATE_EPOCH wins; a tree that is not a git checkout gets a
# fixed time, zip's earliest date. The linker stamps it into the PE headers,
# and the release archive dates its entries with it. BUILDINFO.txt names the
# commit too, where there is one.
set(QUARVINE_SOURCE_DATE_EPOCH 315532800)
set(QUARVINE_SOURCE_COMMIT "")
# Only the tree's own history counts, not that of a checkout around it.
execute_process(COMMAND git rev-parse --show-prefix
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    RESULT_VARIABLE not_git OUTPUT_VARIABLE prefix ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT not_git AND prefix STREQUAL "")
    execute_process(COMMAND git log -1 --format=%H/%ct
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        RESULT_VARIABLE no_commit OUTPUT_VARIABLE commit ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT no_commit AND commit MATCHES "^([0-9a-f]+)/([0-9]+)$")
        set(QUARVINE_SOURCE_COMMIT "${CMAKE_MATCH_1}")
        set(QUARVINE_SOURCE_DATE_EPOCH "${CMAKE_MATCH_2}")
    endif()
    # A new commit configures again, so an incremental build is never
    # stamped with the one before.
    execute_process(COMMAND git rev-parse --path-format=absolute --git-path logs/HEAD
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE head_log ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(EXISTS "${head_log}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${head_log}")
    endif()
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(QUARVINE_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
endif()
if(NOT QUARVINE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"${QUARVINE_SOURCE_DATE_EPOCH}\", not seconds since 1970")
endif()
message(STATUS "Source date: ${QUARVINE_SOURCE_DATE_EPOCH}, commit: ${QUARVINE_SOURCE_COMMIT}")

# The mingw-w64 linker takes the PE and export time stamps from the variable.
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${QUARVINE_SOURCE_DATE_EPOCH})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_C_LINKER_LAUNCHER})
