# `cpack` in a build tree makes a .deb of the installed program.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dagwaarde)
set(CPACK_PACKAGE_VENDOR Nimbusgilde)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Geef het weer van één dag een cijfer van 1 tot 10")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Nimbusgilde <dagwaarde@nimbusgilde.nl>")
# The extended description (Dutch, like the program); cpack puts the
# summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Dagwaarde geeft het weer van één dag overdag een heel getal van 1 tot 10.
In het venster typt men vier waarnemingen: de bewolking (of de zonneschijn),
de windkracht, de neerslag en de mist; na elke wijziging toont het de
dagwaarde, in drie versies van de telling (NMB, Weer Online, Zonneschijn).
.
dagwaarde-reeks geeft zo elke dag van de uurgegevens van KNMI-stations een
dagwaarde: uit de bestanden van het KNMI of rechtstreeks opgehaald, als CSV
en als kalender van de jaren.")
# Programs installed without their symbols (Debian's policy).
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# Library dependencies come from dpkg-shlibdeps; the font keeps the layout,
# and Qt's translations make its own texts (context menus) Dutch.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-crosextra-carlito, qt6-translations-l10n")
# The menu entry of the morning page opens it with xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
