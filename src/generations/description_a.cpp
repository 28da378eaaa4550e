// axdrv_a carries its module description in read-only data of its own. Nothing reads it at run
// time; `retain` keeps the linker's section collection from dropping it.
extern "C" {
__attribute__((used, retain)) extern const char tx390_module_description[] = "TX390 DLL 32 bit";
}
