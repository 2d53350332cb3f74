#!/usr/bin/env python3
"""The private scheduler never sees an installed copy of this driver.

A fake system (a CUPS ServerBin and DataDir in a temporary folder) holds what
an installed package puts there: a QVFilter in the filter folder and a
`talverin` folder among the models, beside other filters and models. The
private scheduler's folders, laid out from that system, must hold the other
filters and models, the QVFilter given to it (the one under test) and no
installed one; a talverin model folder can then be added as the one under test.
No scheduler is started: the layout is the point.
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import private_cupsd  # noqa: E402


def make_fake_system(root):
    """A ServerBin and a DataDir with an installed driver among other parts."""
    files = {
        "bin/filter/QVFilter": "#!/bin/sh\necho installed\n",
        "bin/filter/pstops": "#!/bin/sh\n",
        "bin/backend/socket": "#!/bin/sh\n",
        "bin/daemon/cups-driverd": "#!/bin/sh\n",
        "data/model/talverin/TALVERIN-770.ppd": "*PPD-Adobe: \"4.3\"\n",
        "data/model/other/Other.ppd": "*PPD-Adobe: \"4.3\"\n",
        "data/mime/mime.types": "",
    }
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
    return os.path.join(root, "bin"), os.path.join(root, "data")


def main():
    problems = []
    fake = tempfile.mkdtemp(prefix="qv-fake-system-")
    ours = os.path.join(fake, "ours", "QVFilter")
    os.makedirs(os.path.dirname(ours))
    with open(ours, "w") as f:
        f.write("#!/bin/sh\necho under-test\n")
    try:
        private_cupsd.SYSTEM_SERVER_BIN, private_cupsd.SYSTEM_DATA_DIR = make_fake_system(fake)
        for filters, expected_filter in (([], None), ([ours], "under-test")):
            cups = private_cupsd.PrivateScheduler(filters)
            try:
                cups._make_folders()
                cups._write_configuration()
                filter_dir = cups.path("bin", "filter")
                if not os.path.exists(os.path.join(filter_dir, "pstops")):
                    problems.append(f"{filters}: the system's other filters are missing")
                qvfilter = os.path.join(filter_dir, "QVFilter")
                found = open(qvfilter).read().split()[-1] if os.path.exists(qvfilter) else None
                if found != expected_filter:
                    problems.append(f"filters {filters}: QVFilter is {found!r}, "
                                    f"expected {expected_filter!r}")
                models = sorted(os.listdir(cups.path("data", "model")))
                if models != ["other"]:
                    problems.append(f"filters {filters}: the models are {models}, expected only "
                                    "the system's other model")
                if not os.path.exists(cups.path("data", "mime", "mime.types")):
                    problems.append("the system's CUPS data is missing from DataDir")
                config = open(cups.path("conf", "cups-files.conf")).read()
                if f"DataDir {cups.path('data')}\n" not in config:
                    problems.append("the scheduler does not use its own DataDir")
                # The model under test takes the talverin name without a clash.
                shutil.copytree(os.path.dirname(ours), cups.path("data", "model", "talverin"))
            finally:
                shutil.rmtree(cups.root, ignore_errors=True)
    finally:
        shutil.rmtree(fake, ignore_errors=True)
    for problem in problems:
        print("FAIL:", problem)
    if not problems:
        print("ok: the private scheduler leaves the installed driver out")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
