# Tests that need a display run under a virtual X server that the test starts
# and stops itself (xvfb-run -a picks a free display number). Without xvfb-run
# they are skipped (exit 77), saying why.
#
#   qv_add_display_test(NAME name COMMAND program [args...] [ENVIRONMENT NAME=VALUE...])
#
# GTK runs without the accessibility bus and the session bus (none in a test) and, in the
# sanitizer build, without leak checking: GTK, fontconfig and the GL driver
# keep process-lifetime allocations that LeakSanitizer would report.
find_program(QV_XVFB_RUN xvfb-run)
find_program(QV_FLOCK flock)

function(qv_add_display_test)
  cmake_parse_arguments(ARG "" "NAME" "COMMAND;ENVIRONMENT" ${ARGN})
  # Builds of other checkouts may run display tests at the same time: a lock
  # file in /tmp makes them take turns as well.
  set(lock)
  if(QV_FLOCK)
    set(lock ${QV_FLOCK} /tmp/qv-virtual-display.lock)
  endif()
  if(QV_XVFB_RUN)
    add_test(NAME ${ARG_NAME}
      COMMAND ${lock} ${QV_XVFB_RUN} -a -s "-screen 0 1280x1024x24 -nolisten tcp" ${ARG_COMMAND})
  else()
    add_test(NAME ${ARG_NAME}
      COMMAND sh -c "echo 'xvfb-run not found: no virtual display (run scripts/setup.sh)'; exit 77")
  endif()
  set(environment GTK_A11Y=none NO_AT_BRIDGE=1 GDK_BACKEND=x11 GSK_RENDERER=cairo LANGUAGE=en
      DBUS_SESSION_BUS_ADDRESS=disabled: GSETTINGS_BACKEND=memory)
  list(APPEND environment ${ARG_ENVIRONMENT})
  if(QV_SANITIZE)
    list(APPEND environment ASAN_OPTIONS=detect_leaks=0)
  endif()
  # xvfb-run -a picks the first display number without a lock file, so two
  # started at once can pick the same one and one of them fails: display
  # tests take turns.
  set_tests_properties(${ARG_NAME} PROPERTIES SKIP_RETURN_CODE 77 ENVIRONMENT "${environment}"
                                              RESOURCE_LOCK qv_virtual_display)
endfunction()
