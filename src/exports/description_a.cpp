// axdrv_a carries its module description in read-only data of its own. Nothing reads it at run
// time; on ELF `retain` keeps the linker's section collection from dropping it, and the DLL
// link names it as a root (-u) for the same reason.
#if defined(__ELF__)
#define TX390_KEEP __attribute__((used, retain))
#else
#define TX390_KEEP __attribute__((used))
#endif
extern "C" {
TX390_KEEP extern const char tx390_module_description[] = "TX390 DLL 32 bit";
}
