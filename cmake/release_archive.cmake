# Run by the install, after the package's folders: the commit and the
# toolchain the release was built with go into them, then they are packed into
# Quarvine-<version>.zip beside them, with SHA256SUMS.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
message(STATUS "Packing: ${root}/Quarvine-${QUARVINE_VERSION}.zip")
execute_process(
    COMMAND "${QUARVINE_PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/release_archive.py"
            "${root}" "${QUARVINE_VERSION}" "${QUARVINE_SOURCE_DATE_EPOCH}" "${QUARVINE_SOURCE_COMMIT}"
            ${QUARVINE_TOOL_FILES}
    COMMAND_ERROR_IS_FATAL ANY)
