"""The page's files, each compressed as the server sends them to a browser that takes gzip,
add up to at most 150 kB; the figure is printed. Arguments: the files."""

import gzip
import sys

LIMIT = 150_000

sizes = {path: len(gzip.compress(open(path, "rb").read(), 9)) for path in sys.argv[1:]}
total = sum(sizes.values())
for path, size in sorted(sizes.items()):
    print(f"{size:8d}  {path}")
print(f"{total:8d}  in all (at most {LIMIT})")
if not sizes:
    sys.exit("no files given")
sys.exit(0 if total <= LIMIT else f"the page's files compress to {total} bytes, over {LIMIT}")
