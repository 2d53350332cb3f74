#!/usr/bin/env python3
"""Writes a large PostScript job shaped like pstops's output for two-up printing
with page borders: each page is scaled into its cell ("x y translate s s scale"),
its border stroked with "x y w h ESPrs", then its own content: text lines, a hex
image block of 255-byte lines and one 2 KiB line that the filter reads in pieces.

    make-nup-job.py OUTPUT SIZE_MIB
"""

import sys


def page(number):
    """One page of the job, as bytes."""
    cell = "2.8" if number % 2 else "411.8"
    head = (f"%%Page: ({number}) {number}\n"
            "%%BeginPageSetup\n"
            "userdict/ESPsave save put\n"
            "12.0 12.0 translate\n"
            "571.0 0.0 translate 90 rotate\n"
            f"{cell} 0.0 translate 0.678 0.678 scale\n"
            "gsave\n"
            "0.354 setlinewidth 0 setgray newpath\n"
            "3.3 3.3 588.4 835.4 ESPrs\n"
            "grestore\n"
            "%%EndPageSetup\n"
            "/Times-Roman findfont 11 scalefont setfont\n")
    text = "".join(f"72 {760 - 16 * i} moveto (Line {i} of page {number}: the quick brown fox) show\n"
                   for i in range(40))
    image = ("gsave 72 100 translate 200 150 scale\n"
             "200 150 8 [200 0 0 -150 0 150] {currentfile picstr readhexstring pop} image\n"
             + "".join((f"{(number * 31 + row) % 256:02x}" * 127) + "\n" for row in range(20))
             + "grestore\n")
    long_line = "% " + ("%02x" % (number % 256)) * 1023 + "\n"
    tail = "ESPsave restore\nshowpage\n"
    return (head + text + image + long_line + tail).encode("ascii")


def main():
    output, size_mib = sys.argv[1], float(sys.argv[2])
    target = int(size_mib * 1024 * 1024)
    with open(output, "wb") as f:
        f.write(b"%!PS-Adobe-3.0\n%%Creator: make-nup-job.py\n%%Pages: (atend)\n"
                b"%%EndComments\n%%BeginProlog\n"
                b"userdict/ESPrs/rectstroke where{pop/rectstroke load}"
                b"{{newpath 4 2 roll moveto 1 index 0 rlineto 0 exch rlineto"
                b" neg 0 rlineto closepath stroke}bind}ifelse put\n"
                b"/picstr 200 string def\n%%EndProlog\n")
        written, number = 0, 0
        while written < target:
            number += 1
            data = page(number)
            f.write(data)
            written += len(data)
        f.write(b"%%%%Trailer\n%%%%Pages: %d\n%%%%EOF\n" % number)


if __name__ == "__main__":
    main()
