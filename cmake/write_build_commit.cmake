# Run at every build (cmake -P): writes OUT with the commit the tree was built from, so that
# `tapkitchen --version` names it. The file is rewritten only when its text changes, so a build
# on the same commit compiles nothing again. Outside a git checkout (a source tarball) the commit
# comes from TK_COMMIT in the environment, else it is "unknown".
#   -DSOURCE_DIR=... -DOUT=...
set(commit "")
find_program(GIT git)
if(GIT AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    set(commit "")
  elseif(commit)
    # Local changes not committed yet: the build is not that commit.
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
      OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
    if(rc EQUAL 0 AND changes)
      string(APPEND commit "-modified")
    endif()
  endif()
endif()
if(NOT commit AND DEFINED ENV{TK_COMMIT})
  set(commit "$ENV{TK_COMMIT}")
endif()
if(NOT commit MATCHES "^[0-9A-Za-z._+-]+$")
  set(commit "unknown")
endif()
set(text "// Written by cmake/write_build_commit.cmake at build time.\n#define TK_COMMIT \"${commit}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
