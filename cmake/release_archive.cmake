# Run by the install, after the package's folders: packs exactly those
# folders into Quarvine-<version>.zip beside them, and writes its checksum
# to SHA256SUMS in the form `sha256sum -c` reads.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(archive "Quarvine-${QUARVINE_VERSION}.zip")
message(STATUS "Packing: ${root}/${archive}")
file(REMOVE "${root}/${archive}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar cf "${archive}" --format=zip Plugins Docs Examples
    WORKING_DIRECTORY "${root}"
    COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 "${root}/${archive}" checksum)
file(WRITE "${root}/SHA256SUMS" "${checksum}  ${archive}\n")
