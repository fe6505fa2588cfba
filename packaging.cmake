# `cpack` in a build tree makes a .deb of the installed program.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dagwaarde)
set(CPACK_PACKAGE_VENDOR Nimbusgilde)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Geef het weer van één dag een cijfer van 1 tot 10")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER Nimbusgilde)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# Library dependencies come from dpkg-shlibdeps; the font keeps the layout,
# and Qt's translations make its own texts (context menus) Dutch.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-crosextra-carlito, qt6-translations-l10n")
include(CPack)
