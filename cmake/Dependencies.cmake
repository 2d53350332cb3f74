# Locates the Debian packages the project builds on and exposes each as an
# imported target, so subsystems link by name: Qv::cups, Qv::icu, Qv::plist, Qv::xml2.
find_package(PkgConfig REQUIRED)

# libcups2-dev ships no pkg-config file; find the header and the library directly.
find_path(CUPS_INCLUDE_DIR cups/ppd.h REQUIRED)
find_library(CUPS_LIBRARY cups REQUIRED)
add_library(Qv::cups INTERFACE IMPORTED)
target_include_directories(Qv::cups INTERFACE ${CUPS_INCLUDE_DIR})
target_link_libraries(Qv::cups INTERFACE ${CUPS_LIBRARY})
# The PPD API is marked deprecated in favour of IPP Everywhere, but PPD-driven
# queues are what this driver serves; keep its notes out of the build output.
target_compile_options(Qv::cups INTERFACE -Wno-deprecated-declarations)

pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
add_library(Qv::icu ALIAS PkgConfig::ICU)

pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
add_library(Qv::plist ALIAS PkgConfig::PLIST)

find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(XML2 REQUIRED IMPORTED_TARGET libxml-2.0)
add_library(Qv::xml2 ALIAS PkgConfig::XML2)

find_package(nlohmann_json 3 REQUIRED)

# GTK 4, for the desktop front end and its widgets only (never the plug-ins).
pkg_check_modules(GTK4 REQUIRED IMPORTED_TARGET gtk4)
add_library(Qv::gtk4 ALIAS PkgConfig::GTK4)

# The Printer Application: PAPPL (libpappl-dev), libjpeg and libpng for
# pictures, zlib for the image data it sends.
# The application steps into private functions of PAPPL whose prototypes and
# locking it was written against (printer-app/job-hooks.h): only the versions
# listed here are accepted. Add one only after checking those functions in its
# source.
set(QV_PAPPL_HOOKED_VERSIONS 1.3.1)
pkg_check_modules(PAPPL REQUIRED IMPORTED_TARGET pappl)
if(NOT PAPPL_VERSION IN_LIST QV_PAPPL_HOOKED_VERSIONS)
  message(FATAL_ERROR "PAPPL ${PAPPL_VERSION} found; the Printer Application works with PAPPL "
                      "${QV_PAPPL_HOOKED_VERSIONS} only (see printer-app/job-hooks.h)")
endif()
add_library(Qv::pappl ALIAS PkgConfig::PAPPL)
# Avahi's client headers, for the prototypes of the Avahi functions hooked.
pkg_check_modules(AVAHI_CLIENT REQUIRED IMPORTED_TARGET avahi-client)
add_library(Qv::avahi_client ALIAS PkgConfig::AVAHI_CLIENT)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
