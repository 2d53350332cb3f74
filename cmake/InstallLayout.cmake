# Where `cmake --install` and the Debian package put the driver.
#
# The programs, the plug-in bundles, the manual pages and the documentation go
# below the install prefix (/usr in the package). QVFilter and the sample PPD go
# into CUPS's own folders, which `cups-config` names: QVFilter into
# <ServerBin>/filter, where the scheduler runs filters from, and the PPD into
# <DataDir>/model/talverin, where `lpinfo -m` and `lpadmin -m` find it. Those
# two are absolute paths, the same whatever the prefix; set QV_CUPS_SERVERBIN
# and QV_CUPS_DATADIR (absolute, or relative to the prefix) to install
# elsewhere, for example without root rights.

# 1. CUPS's folders, as the installed CUPS reports them.
find_program(QV_CUPS_CONFIG cups-config)
set(qv_serverbin /usr/lib/cups)
set(qv_datadir /usr/share/cups)
if(QV_CUPS_CONFIG)
  execute_process(COMMAND ${QV_CUPS_CONFIG} --serverbin OUTPUT_VARIABLE qv_serverbin
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${QV_CUPS_CONFIG} --datadir OUTPUT_VARIABLE qv_datadir
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
set(QV_CUPS_SERVERBIN ${qv_serverbin} CACHE PATH
    "CUPS's ServerBin folder; QVFilter is installed into its filter folder")
set(QV_CUPS_DATADIR ${qv_datadir} CACHE PATH
    "CUPS's DataDir folder; the sample PPD is installed into model/talverin below it")

# 2. The installation's key configuration, read by the filter and the plug-ins.
#    Never installed: it holds the keys of the installation's printers.
set(QV_KEY_CONFIG_PATH /etc/talverin/qv-cipher.conf CACHE FILEPATH
    "The password cipher's key configuration that the installed programs read")

# 3. The folders, relative to the prefix unless absolute.
set(QV_PACKAGE_NAME printer-driver-talverin)
set(QV_BIN_INSTALL_DIR bin)
set(QV_FILTER_INSTALL_DIR ${QV_CUPS_SERVERBIN}/filter)
set(QV_PPD_INSTALL_DIR ${QV_CUPS_DATADIR}/model/talverin)
set(QV_MAN_INSTALL_DIR share/man)
set(QV_DOC_INSTALL_DIR share/doc/${QV_PACKAGE_NAME})

# Folders made by the installation are readable by everyone, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# How a program in QV_BIN_INSTALL_DIR names the installed `folder`: an absolute
# folder as it is, a folder below the prefix relative to the program's own
# folder, so that an installation below DESTDIR or moved as a whole finds it.
function(qv_path_from_bin variable folder)
  if(IS_ABSOLUTE ${folder})
    set(${variable} ${folder} PARENT_SCOPE)
  else()
    file(RELATIVE_PATH relative /prefix/${QV_BIN_INSTALL_DIR} /prefix/${folder})
    set(${variable} ${relative} PARENT_SCOPE)
  endif()
endfunction()
