"""The package's version: the project's one version (CMake's project() in the top-level
CMakeLists.txt), kept here once; a CTest check holds the two equal."""

__version__ = "1.0.0"

# The shared objects carry the major version in their SONAME (libaxdrv_c.so.1).
ABI_MAJOR = int(__version__.split(".")[0])
