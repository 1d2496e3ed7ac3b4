# The licence page shows resource 501 as 8-bit lines ended by CR LF: a licence
# file of any other form (empty, bare LF or CR line ends, a NUL byte, no CR LF
# at its end) stops the build with a message that says which.
#   include(): tv_check_licence(PATH) at configure time
#   cmake -DLICENCE=PATH -DSTAMP=FILE -P check_licence.cmake: the same at build
#   time, touching FILE when the licence is sound
function(tv_check_licence path)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "TV_LICENSE: ${path} does not exist")
  endif()
  file(READ "${path}" hex HEX)
  set(problem "")
  if(hex STREQUAL "")
    set(problem "it is empty")
  elseif(hex MATCHES "^(..)*00")
    set(problem "it holds a NUL byte")
  elseif(hex MATCHES "^0a" OR hex MATCHES "^(..)*([1-9a-f].|0[0-9a-ce-f])0a")
    set(problem "a line ends in a line feed without a carriage return before it")
  elseif(hex MATCHES "^(..)*0d([1-9a-f].|0[0-9b-f])" OR hex MATCHES "^(..)*0d$")
    set(problem "a carriage return is not followed by a line feed")
  elseif(NOT hex MATCHES "0d0a$")
    set(problem "its last line is not ended by CR LF")
  endif()
  if(problem)
    message(FATAL_ERROR "TV_LICENSE: ${path} is not a licence the installer can show "
                        "(8-bit text in lines ended by CR LF): ${problem}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND LICENCE)
  tv_check_licence("${LICENCE}")
  if(STAMP)
    file(TOUCH "${STAMP}")
  endif()
endif()
