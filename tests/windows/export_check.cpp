// export_check <dll> <export list>
// Loads a generation's DLL as an application does and holds its export directory against the
// generation's list ("ordinal name argument-bytes" lines): the table starts at ordinal 1 and ends
// at the list's last ordinal, every listed name is at its ordinal and resolves by name and by
// ordinal to the same address, every other ordinal is empty, and no other name is exported; and it
// imports from nothing but Windows' own DLLs.
// Every export is then called through GetProcAddress with zero arguments (a valid value for each:
// axis 0, null text and report pointers); on 32-bit Windows with exactly its list's argument
// bytes, which it must remove from the stack (stdcall). Prints one line per fault; exit status 0
// only when there is none.
#include <windows.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

struct Listed {
    std::string name;
    int arg_bytes = 0;
};

int faults = 0;

void fault(const std::string& text) {
    std::printf("FAULT: %s\n", text.c_str());
    ++faults;
}

std::map<unsigned, Listed> read_list(const char* path) {
    std::map<unsigned, Listed> list;
    std::ifstream in(path);
    if (!in) fault(std::string("cannot read ") + path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        unsigned ordinal = 0;
        Listed entry;
        if (!(fields >> ordinal >> entry.name >> entry.arg_bytes)) {
            fault("unreadable list line: " + line);
            continue;
        }
        list[ordinal] = entry;
    }
    if (list.empty()) fault(std::string("empty list ") + path);
    return list;
}

// The directory as the loader sees it, read from the mapped image.
struct ExportTable {
    unsigned base = 0;
    std::map<unsigned, DWORD> rva_by_ordinal;  // every slot, empty ones with RVA 0
    std::map<std::string, unsigned> ordinal_by_name;
};

ExportTable read_table(HMODULE module) {
    ExportTable table;
    const auto* image = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (entry.VirtualAddress == 0) {
        fault("no export directory");
        return table;
    }
    const auto* dir = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(image + entry.VirtualAddress);
    const auto* functions = reinterpret_cast<const DWORD*>(image + dir->AddressOfFunctions);
    const auto* names = reinterpret_cast<const DWORD*>(image + dir->AddressOfNames);
    const auto* name_ordinals = reinterpret_cast<const WORD*>(image + dir->AddressOfNameOrdinals);
    table.base = dir->Base;
    for (DWORD i = 0; i < dir->NumberOfFunctions; ++i)
        table.rva_by_ordinal[dir->Base + i] = functions[i];
    for (DWORD i = 0; i < dir->NumberOfNames; ++i) {
        const char* name = reinterpret_cast<const char*>(image + names[i]);
        table.ordinal_by_name[name] = dir->Base + name_ordinals[i];
    }
    return table;
}

// The DLL must run where no MinGW runtime is installed: it imports from Windows' own DLLs only.
void check_imports(HMODULE module) {
    static const std::set<std::string> system_dlls = {"kernel32.dll", "user32.dll", "msvcrt.dll"};
    const auto* image = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (entry.VirtualAddress == 0) return;
    for (const auto* import =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(image + entry.VirtualAddress);
         import->Name != 0; ++import) {
        std::string name = reinterpret_cast<const char*>(image + import->Name);
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (system_dlls.count(name) == 0) fault("imports from " + name);
    }
}

FARPROC by_ordinal(HMODULE module, unsigned ordinal) {
    return GetProcAddress(module, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal)));
}

void check_table(HMODULE module, const std::map<unsigned, Listed>& list) {
    const ExportTable table = read_table(module);
    const unsigned last = list.rbegin()->first;
    if (table.base != 1) fault("table starts at ordinal " + std::to_string(table.base));
    if (table.rva_by_ordinal.empty() || table.rva_by_ordinal.rbegin()->first != last)
        fault("table does not end at ordinal " + std::to_string(last));

    for (const auto& [name, ordinal] : table.ordinal_by_name) {
        const auto listed = list.find(ordinal);
        if (listed == list.end() || listed->second.name != name)
            fault("exported name not in the list: " + name + " @" + std::to_string(ordinal));
    }
    for (unsigned ordinal = 1; ordinal <= last + 1; ++ordinal) {
        const auto listed = list.find(ordinal);
        const FARPROC at_ordinal = by_ordinal(module, ordinal);
        if (listed == list.end()) {
            const auto slot = table.rva_by_ordinal.find(ordinal);
            if (slot != table.rva_by_ordinal.end() && slot->second != 0)
                fault("ordinal " + std::to_string(ordinal) + " is not empty");
            if (at_ordinal != nullptr) fault("ordinal " + std::to_string(ordinal) + " resolves");
            continue;
        }
        const std::string& name = listed->second.name;
        const auto named = table.ordinal_by_name.find(name);
        if (named == table.ordinal_by_name.end() || named->second != ordinal)
            fault(name + " is not named at ordinal " + std::to_string(ordinal));
        const FARPROC at_name = GetProcAddress(module, name.c_str());
        if (at_name == nullptr || at_name != at_ordinal)
            fault(name + " resolves differently by name and by ordinal " + std::to_string(ordinal));
    }
}

#if defined(__i386__)
// Calls fn with `words` zero arguments and answers how many bytes the callee left on or took off
// the stack beyond them: 0 for a stdcall function of exactly that argument size. Zeros above the
// arguments keep a callee that reads more of them than it was given from faulting.
long call_with_zeros(FARPROC fn, unsigned words) {
    long imbalance;
    unsigned count = words;
    __asm__ volatile(
        "movl %%esp, %%esi\n\t"
        ".rept 8\n\tpushl $0\n\t.endr\n\t"
        "leal (,%%ecx,4), %%eax\n\t"  // align the frame as a 16-byte-aligned caller would
        "subl %%eax, %%esp\n\t"
        "andl $-16, %%esp\n\t"
        "addl %%eax, %%esp\n\t"
        "movl %%esp, %%ebx\n\t"
        "1:\n\t"
        "testl %%ecx, %%ecx\n\t"
        "jz 2f\n\t"
        "pushl $0\n\t"
        "decl %%ecx\n\t"
        "jmp 1b\n\t"
        "2:\n\t"
        "call *%%edi\n\t"
        "movl %%esp, %%eax\n\t"
        "subl %%ebx, %%eax\n\t"
        "movl %%esi, %%esp\n\t"
        : "=a"(imbalance), "+c"(count)
        : "D"(fn)
        : "ebx", "esi", "edx", "memory", "cc");
    return imbalance;
}
#else
// x64 has one convention, the caller cleans up: six zero arguments cover every export's.
long call_with_zeros(FARPROC fn, unsigned) {
    using AnyExport = void (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);
    reinterpret_cast<AnyExport>(reinterpret_cast<void*>(fn))(0, 0, 0, 0, 0, 0);
    return 0;
}
#endif

void check_calls(HMODULE module, const std::map<unsigned, Listed>& list) {
    for (const auto& [ordinal, entry] : list) {
        if (entry.arg_bytes % 4 != 0) {
            fault(entry.name + ": argument bytes not a multiple of 4");
            continue;
        }
        const FARPROC fn = by_ordinal(module, ordinal);
        if (fn == nullptr) continue;  // already reported
        const long imbalance = call_with_zeros(fn, static_cast<unsigned>(entry.arg_bytes / 4));
        if (imbalance != 0)
            fault(entry.name + " called with " + std::to_string(entry.arg_bytes) +
                  " bytes leaves the stack off by " + std::to_string(imbalance));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: export_check <dll> <export list>\n");
        return 2;
    }
    const auto list = read_list(argv[2]);
    HMODULE module = LoadLibraryA(argv[1]);
    if (module == nullptr) {
        std::printf("FAULT: cannot load %s (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    if (!list.empty()) {
        check_table(module, list);
        check_imports(module);
        check_calls(module, list);
    }
    FreeLibrary(module);
    std::printf("%s: %zu exports checked, %d faults\n", argv[1], list.size(), faults);
    return faults == 0 ? 0 : 1;
}
