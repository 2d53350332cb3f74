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
# factory defined with QV_EXPORT_PDE_PLUGIN. `cmake --install` installs every
# bundle built this way into the build's plug-in folder (QV_PDE_PLUGIN_BUILD_DIR)
# into the installed one, <prefix>/lib/talverin/plugins.
find_program(QV_MSGFMT msgfmt REQUIRED)

# Where plug-in bundles live: the build's bundles in ${CMAKE_BINARY_DIR}/lib
# (BUNDLE_DIR ${QV_PDE_PLUGIN_BUILD_DIR}/<Name>.plugin), the installed ones in
# lib/talverin/plugins under the install prefix. Dialog hosts look there.
set(QV_PDE_PLUGIN_BUILD_DIR ${CMAKE_BINARY_DIR}/lib CACHE INTERNAL "")
set(QV_PDE_PLUGIN_INSTALL_DIR lib/talverin/plugins CACHE INTERNAL "")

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

  # 4. A bundle of the build's plug-in folder is installed (the tests' own
  #    bundles live elsewhere): the module as a target, so that it is stripped
  #    in the package and keeps no build paths, Info.plist and Resources/.
  #    The targets of these bundles are listed in the global property
  #    QV_PDE_PLUGIN_TARGETS, for what loads every plug-in of the build.
  get_filename_component(bundle_parent ${ARG_BUNDLE_DIR} DIRECTORY)
  if(bundle_parent STREQUAL QV_PDE_PLUGIN_BUILD_DIR)
    set_property(GLOBAL APPEND PROPERTY QV_PDE_PLUGIN_TARGETS ${target})
    get_filename_component(bundle_name ${ARG_BUNDLE_DIR} NAME)
    set(destination ${QV_PDE_PLUGIN_INSTALL_DIR}/${bundle_name})
    install(TARGETS ${target} LIBRARY DESTINATION ${destination})
    install(FILES ${ARG_BUNDLE_DIR}/Info.plist DESTINATION ${destination})
    install(DIRECTORY ${ARG_BUNDLE_DIR}/Resources DESTINATION ${destination}
            FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endfunction()

# Earlier plug-in lists installed each bundle with this call; qv_add_pde_plugin
# now installs every bundle it builds, so the call adds nothing.
function(qv_install_pde_plugin target)
endfunction()
