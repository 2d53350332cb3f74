# Builds a print-dialog plug-in bundle:
#
#   qv_add_pde_plugin(<target>
#     BUNDLE_DIR <folder of the bundle, e.g. ${CMAKE_BINARY_DIR}/lib/SecurityPane.plugin>
#     IDENTIFIER <bundle identifier>
#     PRINCIPAL_CLASS <principal class's full name, with the class-name suffix>
#     SOURCES <sources...>
#     [LINK_LIBRARIES <libraries...>]
#     [RESOURCES <files copied into Resources/, e.g. the .ui file>]
#     [STRINGS <language>.po ...]          compiled to Resources/locale/<language>/LC_MESSAGES/
#     [TABLE <strings table name>])        the catalogs' name, "Localizable" by default
#
# The module links the framework with its symbols hidden and exports only the
# factory defined with QV_EXPORT_PDE_PLUGIN.
find_program(QV_MSGFMT msgfmt REQUIRED)

function(qv_add_pde_plugin target)
  cmake_parse_arguments(ARG "" "BUNDLE_DIR;IDENTIFIER;PRINCIPAL_CLASS;TABLE"
                        "SOURCES;LINK_LIBRARIES;RESOURCES;STRINGS" ${ARGN})
  if(NOT ARG_TABLE)
    set(ARG_TABLE Localizable)
  endif()

  # 1. The module: hidden symbols, the framework's excluded, only the factory exported.
  set(version_script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  file(WRITE ${version_script} "{\n  global: QVCreate_*;\n  local: *;\n};\n")
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE qv_pdeframework ${ARG_LINK_LIBRARIES})
  target_compile_options(${target} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL
                      -Wl,--version-script=${version_script})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${ARG_BUNDLE_DIR}
    LINK_DEPENDS ${version_script})

  # 2. Info.plist.
  file(GENERATE OUTPUT ${ARG_BUNDLE_DIR}/Info.plist CONTENT
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">
<plist version=\"1.0\">
<dict>
	<key>CFBundleIdentifier</key>
	<string>${ARG_IDENTIFIER}</string>
	<key>NSPrincipalClass</key>
	<string>${ARG_PRINCIPAL_CLASS}</string>
	<key>CFBundleExecutable</key>
	<string>$<TARGET_FILE_NAME:${target}></string>
</dict>
</plist>
")

  # 3. Resources and compiled strings.
  set(outputs)
  foreach(resource ${ARG_RESOURCES})
    get_filename_component(name ${resource} NAME)
    set(output ${ARG_BUNDLE_DIR}/Resources/${name})
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E copy ${resource} ${output}
      DEPENDS ${resource} VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  foreach(po ${ARG_STRINGS})
    get_filename_component(language ${po} NAME_WE)
    set(dir ${ARG_BUNDLE_DIR}/Resources/locale/${language}/LC_MESSAGES)
    set(output ${dir}/${ARG_TABLE}.mo)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${QV_MSGFMT} --check-format --check-domain -o ${output} ${po}
      DEPENDS ${po} VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  add_custom_target(${target}_resources DEPENDS ${outputs})
  add_dependencies(${target} ${target}_resources)
endfunction()

# Where plug-in bundles live: the build's bundles in ${CMAKE_BINARY_DIR}/lib
# (BUNDLE_DIR ${QV_PDE_PLUGIN_BUILD_DIR}/<Name>.plugin), the installed ones in
# lib/talverin/plugins under the install prefix given when configuring. Dialog
# hosts look there.
set(QV_PDE_PLUGIN_BUILD_DIR ${CMAKE_BINARY_DIR}/lib CACHE INTERNAL "")
set(QV_PDE_PLUGIN_INSTALL_DIR lib/talverin/plugins CACHE INTERNAL "")

# Installs a bundle built by qv_add_pde_plugin into the installed plug-in folder:
#
#   qv_install_pde_plugin(<target> BUNDLE_DIR <folder of the bundle>)
#
# The targets of installed plug-ins are listed in the global property
# QV_PDE_PLUGIN_TARGETS, for what loads every plug-in of the build.
function(qv_install_pde_plugin target)
  cmake_parse_arguments(ARG "" "BUNDLE_DIR" "" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QV_PDE_PLUGIN_TARGETS ${target})
  install(DIRECTORY ${ARG_BUNDLE_DIR} DESTINATION ${QV_PDE_PLUGIN_INSTALL_DIR}
          USE_SOURCE_PERMISSIONS)
endfunction()
