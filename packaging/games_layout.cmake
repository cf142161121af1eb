# Run by CPack on the staged files, before it builds the Debian package: Debian keeps the
# programs of its games section in /usr/games, while `make install` puts them in PREFIX/bin.
# Each program finds its files as ../share/<name>/ from its own folder, so both layouts work.
set(staged "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(IS_DIRECTORY "${staged}/bin")
  file(RENAME "${staged}/bin" "${staged}/games")
endif()
