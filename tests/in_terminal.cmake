# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# Runs COMMAND (a list) in a terminal of its own, which ctest gives no
# test: a tmux session on a server private to DIR. Passes when the command
# does, and shows what it wrote.
#
# The server's socket is named for DIR, in the short folder SOCKETS (tmux's
# TMUX_TMPDIR): a socket's path holds at most 107 bytes, fewer than a build
# tree may take.
string(SHA256 server "${DIR}")
string(SUBSTRING "${server}" 0 16 server)
set(server sysdir-${server})
set(log ${DIR}/terminal.log)
set(status ${DIR}/terminal.status)
file(MAKE_DIRECTORY ${DIR} ${SOCKETS})
set(ENV{TMUX_TMPDIR} ${SOCKETS})
file(REMOVE ${log} ${status})
# The status file appears whole, by rename, or the loop below could read it
# empty.
execute_process(COMMAND ${TMUX} -L ${server} -f /dev/null new-session -d -x 200 -y 50
                        sh -c "\"$0\" \"$@\" >'${log}' 2>&1; echo $? >'${status}.new'; mv '${status}.new' '${status}'" ${COMMAND}
                COMMAND_ERROR_IS_FATAL ANY)
# Wine may set up its prefix first: give it as long as the tests get.
foreach(i RANGE 1200)
  if(EXISTS ${status})
    break()
  endif()
  execute_process(COMMAND sleep 0.25)
endforeach()
execute_process(COMMAND ${TMUX} -L ${server} kill-server OUTPUT_QUIET ERROR_QUIET)
if(EXISTS ${log})
  file(READ ${log} out)
  message("${out}")
endif()
if(NOT EXISTS ${status})
  message(FATAL_ERROR "the command did not finish in its terminal")
endif()
file(READ ${status} rc)
string(STRIP "${rc}" rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "status ${rc}")
endif()
