# cmake -P wine_crash_test.cmake
# The crash matcher on samples of Wine's output: each crash is found by its own lines, and the
# harmless output of a sound run (a first start's fixmes among it) is no crash.
include(${CMAKE_CURRENT_LIST_DIR}/wine_crash.cmake)

set(failures "")
# expect(<name> <sample> <expected crash lines, ;-separated; empty for none>)
function(expect name sample expected)
    tx390_wine_crash_lines("${sample}" found)
    if(NOT "${found}" STREQUAL "${expected}")
        set(failures "${failures}${name}: found [${found}], expected [${expected}]\n" PARENT_SCOPE)
    endif()
endfunction()

set(refused "tx390: the system refused the board's I/O ports (privileged instruction); running as a board that is absent")

expect(first_start_fixmes [=[
0128:fixme:hid:handle_IRP_MN_QUERY_ID Unhandled type 00000005
00e8:fixme:dbghelp_dwarf:dwarf2_load_one_entry Unhandled Tag type 0xa at debug_info(abbrev:0000000004D60B80)
0024:fixme:ntdll:NtQuerySystemInformation info_class SYSTEM_PERFORMANCE_INFORMATION
fixme:hid:handle_IRP_MN_QUERY_ID Unhandled type 00000005
]=] "")
expect(seh_trace_of_the_one_trapped_port [=[
0024:trace:seh:dispatch_exception code=c0000096 flags=0 addr=00401234 ip=00401234
0024:trace:seh:call_vectored_handlers calling handler at 6A281020 code=c0000096 flags=0
0024:trace:seh:call_vectored_handlers handler at 6A281020 returned ffffffff
]=] "")
expect(refused_ports_line "${refused}\n" "")

expect(wine_unhandled [=[
0128:fixme:hid:handle_IRP_MN_QUERY_ID Unhandled type 00000005
wine: Unhandled page fault on read access to 00000000 at address 0040149C (thread 0024), starting debugger...
]=] "wine: Unhandled page fault on read access to 00000000 at address 0040149C (thread 0024), starting debugger...")
expect(wine_unhandled_privileged_instruction [=[
wine: Unhandled privileged instruction at address 00401234 (thread 0024), starting debugger...
]=] "wine: Unhandled privileged instruction at address 00401234 (thread 0024), starting debugger...")
expect(err_seh_with_thread [=[
0024:err:seh:NtRaiseException Unhandled exception code c0000096 flags 0 addr 0x401234
]=] "0024:err:seh:NtRaiseException Unhandled exception code c0000096 flags 0 addr 0x401234")
expect(err_seh_without_thread [=[
err:seh:setup_exception stack overflow 1536 bytes in thread 0024 eip 7bc4a1b2 esp 00240e00
]=] "err:seh:setup_exception stack overflow 1536 bytes in thread 0024 eip 7bc4a1b2 esp 00240e00")
expect(winedbg_report [=[
Unhandled exception: page fault on read access to 0x00000000 in 32-bit code (0x0040149c).
Register dump:
 CS:0023 SS:002b DS:002b ES:002b FS:0063 GS:006b
Stack dump:
0x0032fd70:  00000000 00000000 0032fe00 00401600
Backtrace:
=>0 0x0040149c in axdemo (+0x149c) (0x0032fdd8)
  1 0x00401600 in axdemo (+0x1600) (0x0032fe00)
Modules:
]=] "Unhandled exception: page fault on read access to 0x00000000 in 32-bit code (0x0040149c).;Backtrace:;=>0 0x0040149c in axdemo (+0x149c) (0x0032fdd8)")
# A semicolon in a line is no list separator there.
expect(line_with_semicolon [=[
wine: Unhandled exception 0xc0000005 in thread 24 at address 0x401000; starting debugger
]=] "wine: Unhandled exception 0xc0000005 in thread 24 at address 0x401000, starting debugger")
# Windows line ends, as a program's own output may have them.
expect(crlf "0024:err:seh:raise_exception Unhandled exception code c0000005\r\n" "0024:err:seh:raise_exception Unhandled exception code c0000005")

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
message(STATUS "every sample told apart")
