# Where the test installation (`cmake --install` into a DESTDIR in the build
# tree, the fixture qv_installed) puts each part of the driver.
set(QV_TEST_DESTDIR ${CMAKE_BINARY_DIR}/test-install)

# Where `folder`, absolute or relative to the prefix, lies in the test installation.
function(qv_test_installed_path variable folder)
  if(IS_ABSOLUTE ${folder})
    set(${variable} ${QV_TEST_DESTDIR}${folder} PARENT_SCOPE)
  else()
    set(${variable} ${QV_TEST_DESTDIR}${CMAKE_INSTALL_PREFIX}/${folder} PARENT_SCOPE)
  endif()
endfunction()

qv_test_installed_path(QV_TEST_INSTALLED_BIN ${QV_BIN_INSTALL_DIR})
qv_test_installed_path(QV_TEST_INSTALLED_FILTER_DIR ${QV_FILTER_INSTALL_DIR})
qv_test_installed_path(QV_TEST_INSTALLED_PPD_DIR ${QV_PPD_INSTALL_DIR})
qv_test_installed_path(QV_TEST_INSTALLED_PLUGINS ${QV_PDE_PLUGIN_INSTALL_DIR})
qv_test_installed_path(QV_TEST_INSTALLED_MAN ${QV_MAN_INSTALL_DIR})
qv_test_installed_path(QV_TEST_INSTALLED_DOC ${QV_DOC_INSTALL_DIR})
