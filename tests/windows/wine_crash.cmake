# Wine's crash output in a program's standard error, told apart from its harmless messages (a
# fixme such as "fixme:hid:handle_IRP_MN_QUERY_ID Unhandled type 00000005", which Wine's first
# start in a new prefix may print, is no crash). The lines that only a crash prints:
#   wine: Unhandled page fault on read access to ...    Wine, when no handler took an exception
#   0024:err:seh:...                                    the exception channel's errors (the
#                                                       thread number is there unless +pid is off)
#   Unhandled exception: page fault on ...              winedbg's report
#   Backtrace:  /  =>0 0x7bc48208 in ntdll (+0x...)     winedbg's backtrace and its frames
set(TX390_WINE_CRASH_LINE
    "^(wine: Unhandled |([0-9a-fA-F]+:)?err:seh:|Unhandled exception: |Backtrace:$|=>[ ]*[0-9]+ 0x)")

# Sets out to the crash lines of text (a list; empty when there are none).
function(tx390_wine_crash_lines text out)
    string(REPLACE ";" "," text "${text}")  # Wine's lines may hold semicolons, list separators
    string(REPLACE "\r" "" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(crash "")
    foreach(line IN LISTS lines)
        if(line MATCHES "${TX390_WINE_CRASH_LINE}")
            list(APPEND crash "${line}")
        endif()
    endforeach()
    set(${out} "${crash}" PARENT_SCOPE)
endfunction()
