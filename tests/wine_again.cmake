# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# WINE_AGAIN, the emulator's wrapper, with stand-ins for Wine in DIR: each
# prints the system directory and then ends as a case chooses. A crash of
# Wine's own once the program is done is run again, and the output must
# still be one run's; a fault in the program, or a crash every time, must
# still fail.
set(path "C:\\windows\\system32")
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})

# check(NAME ENDING STATUS AGAIN): a stand-in that ends with the shell
# code ENDING once it has printed; through wine-again it must end with
# STATUS, AGAIN says whether wine-again ran it again, and LAST is what it
# says after the last run.
function(check name ending want_status want_again want_last)
  set(wine ${DIR}/${name})
  file(WRITE ${wine} "#!/bin/sh\nulimit -c 0\nprintf '%s' '${path}'\n"
                     "echo 'a line on standard error' >&2\n${ending}\n")
  file(CHMOD ${wine} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  execute_process(COMMAND ${WINE_AGAIN} ${wine} OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE status)
  set(want_err "a line on standard error\n")
  if(want_again)
    set(want_err "wine-again: Wine was killed by SIGSEGV; running it again\n${want_err}")
  endif()
  string(APPEND want_err "${want_last}")
  if(NOT out STREQUAL path OR NOT err STREQUAL want_err OR NOT status STREQUAL want_status)
    message(SEND_ERROR "${name}: status ${status}, output [${out}], error [${err}]; "
                       "expected ${want_status}, [${path}] and [${want_err}]")
  endif()
endfunction()

check(crashes_once "[ -e \"$0.ran\" ] || ( : >\"$0.ran\" && kill -SEGV $$ )" 0 YES "")
check(crashes_always "kill -SEGV $$" 139 YES
      "wine-again: Wine was killed by SIGSEGV again\n")
check(program_faults "exit 5" 5 NO "")
check(succeeds "exit 0" 0 NO "")
