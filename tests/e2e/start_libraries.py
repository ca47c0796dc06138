"""The desktop program starts without the libraries that only some features
use: they are loaded when first used (util/curl_library.hpp for HTTPS and
e-mail, util/pdf_text.cpp for reading PDF documents), so none of them, nor a
library only they pull in, is among the program's libraries at start. The
PDF reader's own library must sit beside the program, where it is loaded from.

    python3 tests/e2e/start_libraries.py PATH_TO_QUORVANE
"""
import os
import subprocess
import sys

# Loaded at start, each of these cost the window its dynamic linking.
LATE = ("libcurl.so", "libpoppler.so", "libpoppler-cpp.so", "libnss3.so", "libssh2.so", "libldap",
        "librtmp.so", "libopenjp2.so")


def start_libraries(binary):
    """The shared libraries the dynamic loader maps before main(), by name."""
    out = subprocess.run(["ldd", binary], capture_output=True, text=True, check=True).stdout
    return [line.split()[0] for line in out.splitlines() if line.strip()]


def main():
    binary = os.path.abspath(sys.argv[1])
    names = start_libraries(binary)
    faults = [f"{binary} loads {name} at start; it is only for features that load it when first used"
              for name in names if name.startswith(LATE)]
    reader = os.path.join(os.path.dirname(binary), "libquorvane-pdf-text.so")
    if not os.path.exists(reader):
        faults.append(f"the PDF reader {reader} is missing beside the program")
    elif not any(n.startswith("libpoppler-cpp.so") for n in start_libraries(reader)):
        faults.append(f"{reader} does not link poppler: it would read no document")
    for fault in faults:
        print(fault)
    if not faults:
        print(f"{len(names)} libraries at start, none of {', '.join(LATE)}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
