"""Loading the libraries: the export table against the built libraries and their export lists,
where a library is looked for, what is refused, and the command record's layout."""

import ctypes
import itertools
import os
import pathlib
import shutil
import subprocess

import pytest

import tx390
from simboard import LIBRARY_DIR, run_python

SOURCE_ROOT = pathlib.Path(__file__).resolve().parents[3]
EXPORT_LISTS = SOURCE_ROOT / "src" / "exports"
LINUX_EXTRAS = {"axdrv_cancel"}


def library(generation):
    """The generation's library in the build tree: the first of its names that is there (the
    versioned name once the tree has SONAME links, the bare one before)."""
    for name in tx390.library_file_names(generation):
        path = os.path.join(LIBRARY_DIR, name)
        if os.path.exists(path):
            return path
    raise AssertionError(f"no axdrv_{generation} library in {LIBRARY_DIR}")


def read_export_list(generation):
    """{name: argument bytes} of src/exports/axdrv_<gen>.exports."""
    rows = {}
    for line in (EXPORT_LISTS / f"axdrv_{generation}.exports").read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            _, name, argument_bytes = line.split()
            rows[name] = int(argument_bytes)
    return rows


def argument_bytes(argtypes):
    # Every argument is a 32-bit slot on the 32-bit platform the list counts for; the command
    # record fills two.
    return sum(8 if t is tx390.CommandEntry else 4 for t in argtypes)



class TestExportTable:
    @pytest.mark.skipif(not EXPORT_LISTS.is_dir(), reason="the source tree's export lists")
    def test_names_and_argument_sizes_are_those_of_the_export_list(self, generation):
        table = tx390.exports(generation)
        listed = read_export_list(generation)
        assert set(table) - LINUX_EXTRAS == set(listed)
        sizes = {name: argument_bytes(table[name][1]) for name in listed}
        assert sizes == listed

    @pytest.mark.skipif(not EXPORT_LISTS.is_dir(), reason="the source tree's export lists")
    def test_on_windows_the_table_is_exactly_the_export_list(self, generation):
        table = tx390.exports(generation, platform="win32")
        assert set(table) == set(read_export_list(generation))

    @pytest.mark.skipif(shutil.which("nm") is None, reason="needs nm")
    def test_is_exactly_the_dynamic_symbols_of_the_built_library(self, generation):
        out = subprocess.run(
            ["nm", "-D", "--defined-only", library(generation)],
            check=True,
            capture_output=True,
            text=True,
        ).stdout
        # "<address> <type> <name>[@version]"; version nodes (type A) are no symbols.
        names = {
            fields[2].split("@")[0]
            for fields in (line.split() for line in out.splitlines())
            if len(fields) == 3 and fields[1] != "A"
        }
        assert names == set(tx390.exports(generation))

    def test_every_name_is_found_exactly_where_the_table_says(self, generation):
        lib = ctypes.CDLL(library(generation))
        table = tx390.exports(generation)
        for generation_of_name in tx390.GENERATIONS:
            for name in tx390.exports(generation_of_name):
                assert hasattr(lib, name) == (name in table), name

    @pytest.mark.parametrize(
        "generation, method, args",
        [
            ("b", "init_stage", (1, 1)),
            ("b", "set_pid", (1, 1, 1, 1)),
            ("b", "digital_in", ()),
            ("b", "limits", ()),
            ("a", "velocity", (1,)),
            ("a", "reference", (1,)),
            ("a", "find_edge", (1,)),
            ("a", "set_velocity", (1, 5)),
        ],
    )
    def test_a_call_the_generation_lacks_raises_unsupported(self, generation, method, args):
        board = tx390.Board(generation)
        with pytest.raises(tx390.UnsupportedError, match=f"axdrv_{generation} does not export"):
            getattr(board, method)(*args)


class TestLoading:
    def test_a_directory_a_file_or_the_environment_finds_the_same_library(self):
        by_directory = tx390.Board("b", LIBRARY_DIR)
        by_file = tx390.Board("b", pathlib.Path(library("b")))
        by_environment = tx390.Board("b")
        assert by_directory.library_path == by_file.library_path == library("b")
        assert by_environment.library_path == library("b")
        assert by_directory.lib is by_file.lib is by_environment.lib

    def test_without_a_directory_the_loader_searches(self):
        code = "import tx390; b = tx390.Board('a'); print(b.library_path, b.installed())"
        out = run_python(code, LD_LIBRARY_PATH=LIBRARY_DIR, TX390_LIBRARY_DIR=None)
        assert out.split() == [os.path.basename(library("a")), "True"]

    @pytest.mark.parametrize(
        "names, loaded",
        [
            (["libaxdrv_b.so.1", "libaxdrv_b.so"], "libaxdrv_b.so.1"),  # installed runtime
            (["libaxdrv_b.so"], "libaxdrv_b.so"),  # a build tree without SONAME links
            (["libaxdrv_b.so.1"], "libaxdrv_b.so.1"),  # the runtime package alone
        ],
    )
    def test_the_versioned_name_is_tried_first_then_the_bare_one(self, tmp_path, names, loaded):
        for name in names:
            (tmp_path / name).symlink_to(library("b"))
        # The simulated board is loaded from beside the driver.
        for name in ("libtx390sim.so.1", "libtx390sim.so"):
            (tmp_path / name).symlink_to(os.path.join(LIBRARY_DIR, "libtx390sim.so"))
        code = "import tx390; b = tx390.Board('b'); print(b.library_path)"
        out = run_python(code, TX390_LIBRARY_DIR=str(tmp_path))
        assert out.strip() == str(tmp_path / loaded)

    def test_a_directory_without_the_library_names_every_file_tried(self, tmp_path):
        with pytest.raises(tx390.LibraryError) as raised:
            tx390.Board("c", tmp_path)
        message = str(raised.value)
        assert str(tmp_path / "libaxdrv_c.so.1") in message
        assert str(tmp_path / "libaxdrv_c.so") in message

    def test_a_missing_library_is_refused(self):
        with pytest.raises(tx390.LibraryError, match="cannot load axdrv_c from '/nonexistent"):
            tx390.Board("c", "/nonexistent/libaxdrv_c.so")

    @pytest.mark.parametrize("generation, other", itertools.permutations(tx390.GENERATIONS, 2))
    def test_another_generations_library_is_refused(self, generation, other):
        with pytest.raises(tx390.LibraryError, match=f"not an axdrv_{generation} library"):
            tx390.Board(generation, library(other))

    @pytest.mark.parametrize(
        "platform, pointer_bytes, loader, file_names",
        [
            ("win32", 4, "WinDLL", ("axdrv_b.dll",)),  # stdcall
            ("win32", 8, "CDLL", ("axdrv_b.dll",)),  # the x64 convention
            ("linux", 8, "CDLL", ("libaxdrv_b.so.1", "libaxdrv_b.so")),
            ("linux", 4, "CDLL", ("libaxdrv_b.so.1", "libaxdrv_b.so")),
        ],
    )
    def test_the_platform_chooses_files_and_calling_convention(
        self, platform, pointer_bytes, loader, file_names
    ):
        assert tx390.library_loader_name(platform, pointer_bytes) == loader
        assert tx390.library_file_names("b", platform) == file_names
        assert tx390.library_file_name("b", platform) == file_names[0]

    def test_the_windows_cancel_event_is_named_as_the_header_names_it(self):
        assert tx390._abi.cancel_event_name("a", 4711) == "Local\\axdrv_a.cancel.4711"

    def test_an_unknown_generation_is_refused(self):
        with pytest.raises(ValueError, match="unknown generation 'd'"):
            tx390.Board("d")

def loaded_from(directory):
    """The files of this process's mappings that lie in directory: what was loaded from it."""
    with open("/proc/self/maps") as maps:
        return {line.split()[-1] for line in maps if str(directory) in line}


def library_copy(directory, generation="c", mode=0o755):
    """A copy of the generation's library and the simulated board in directory (made with mode
    0755): files of this test's own, whose modes it may change."""
    directory.mkdir(mode=0o755, parents=True, exist_ok=True)
    for source, name in ((library(generation), tx390.library_file_names(generation)[0]),
                         (os.path.join(LIBRARY_DIR, "libtx390sim.so"), "libtx390sim.so")):
        shutil.copy(source, directory / name)
        os.chmod(directory / name, mode)
    return directory / tx390.library_file_names(generation)[0]


NOBODY = 65534


def unsafe_directory(tmp_path):
    lib = library_copy(tmp_path / "lib")
    os.chmod(lib.parent, 0o777)
    return lib.parent


def unsafe_group_directory(tmp_path):
    lib = library_copy(tmp_path / "lib")
    os.chmod(lib.parent, 0o775)
    return lib.parent


def unsafe_file(tmp_path):
    lib = library_copy(tmp_path / "lib")
    os.chmod(lib, 0o666)
    return lib.parent


def unsafe_parent(tmp_path):
    lib = library_copy(tmp_path / "open" / "lib")
    os.chmod(tmp_path / "open", 0o777)
    return lib.parent


def link_into_unsafe_directory(tmp_path):
    target = library_copy(tmp_path / "open")
    os.chmod(target.parent, 0o777)
    (tmp_path / "lib").mkdir(mode=0o755)
    (tmp_path / "lib" / target.name).symlink_to(target)
    return tmp_path / "lib"


def foreign_directory(tmp_path):
    lib = library_copy(tmp_path / "lib")
    os.chown(lib.parent, NOBODY, NOBODY)
    return lib.parent


def foreign_file(tmp_path):
    lib = library_copy(tmp_path / "lib")
    os.chown(lib, NOBODY, NOBODY)
    return lib.parent


as_root = pytest.mark.skipif(os.geteuid() != 0, reason="giving a file away needs root")


class TestSafeLoading:
    """A library named by a path is loaded only when no other user could have changed it."""

    def test_a_relative_library_directory_is_refused(self, monkeypatch, tmp_path):
        relative = os.path.relpath(LIBRARY_DIR)
        monkeypatch.setenv("TX390_LIBRARY_DIR", relative)
        with pytest.raises(tx390.LibraryError, match="TX390_LIBRARY_DIR must be an absolute path"):
            tx390.load_library("b")
        # Nor is it found through another current directory.
        monkeypatch.chdir(tmp_path)
        with pytest.raises(tx390.LibraryError, match=f"not {relative!r}"):
            tx390.library_candidates("b")

    @pytest.mark.parametrize(
        "make, fault",
        [
            (unsafe_directory, r"/lib' is writable by its group and others \(mode 0777\)"),
            (unsafe_group_directory, r"/lib' is writable by its group \(mode 0775\)"),
            (unsafe_file, r"libaxdrv_c.so.1' is writable by its group and others \(mode 0666\)"),
            (unsafe_parent, r"/open' is writable by its group and others \(mode 0777\)"),
            (link_into_unsafe_directory, r"/open' is writable by its group and others"),
            pytest.param(foreign_directory, r"/lib' is owned by user 65534, neither by you",
                         marks=as_root),
            pytest.param(foreign_file, r"libaxdrv_c.so.1' is owned by user 65534",
                         marks=as_root),
        ],
    )
    @pytest.mark.parametrize("how", ["TX390_LIBRARY_DIR", "library_path"])
    def test_a_library_others_could_change_is_refused_before_it_loads(
        self, monkeypatch, tmp_path, make, fault, how
    ):
        directory = make(tmp_path)
        monkeypatch.setenv("TX390_LIBRARY_DIR", str(directory))
        argument = directory if how == "library_path" else None
        with pytest.raises(tx390.LibraryError, match=f"refusing to load .*\\({how}\\): .*{fault}"):
            tx390.Board("c", argument)
        assert loaded_from(tmp_path) == set(), "nothing of it was loaded"

    def test_a_sticky_directory_above_the_library_is_accepted(self, tmp_path):
        lib = library_copy(tmp_path / "shared" / "lib", generation="a")
        os.chmod(tmp_path / "shared", 0o1777)  # as /tmp
        code = "import tx390; b = tx390.Board('a'); print(b.library_path, b.installed())"
        assert run_python(code, TX390_LIBRARY_DIR=str(lib.parent)).split() == [str(lib), "True"]


class TestCommandEntry:
    def test_is_the_eight_byte_record_of_the_library(self):
        assert ctypes.sizeof(tx390.CommandEntry) == 8
        assert tx390.CommandEntry.NameLength.offset == 2
        assert tx390.CommandEntry.Name.offset == 3

    @pytest.mark.parametrize(
        "code, name, raw",
        [
            (0x0237, "TP:", b"\x37\x02\x03TP:\0\0"),
            (0x14F7, b"SIL:", b"\xf7\x14\x04SIL:\0"),
            (0x0139, "RT: ", b"\x39\x01\x04RT: \0"),
            (0xFFFF, "", b"\xff\xff\x00\0\0\0\0\0"),
        ],
    )
    def test_holds_code_little_endian_then_the_length_prefixed_name(self, code, name, raw):
        assert bytes(tx390.make_entry(code, name)) == raw

    @pytest.mark.parametrize(
        "code, name, error",
        [
            (0x10000, "TP:", ValueError),
            (-1, "TP:", ValueError),
            (0x0237, "TOOLONG", ValueError),
            (0x0237, "T\0P", ValueError),
            (0x0237, 5, TypeError),
            ("0x0237", "TP:", TypeError),
        ],
    )
    def test_refuses_what_does_not_fit(self, code, name, error):
        with pytest.raises(error):
            tx390.make_entry(code, name)
