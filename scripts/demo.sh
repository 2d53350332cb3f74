#!/usr/bin/env bash
# The main job, the whole road of a secure-print job: builds the programs and
# plug-ins, starts a private CUPS scheduler in a temporary folder (a domain
# socket, no port, nothing else on the machine touched), adds a queue for the
# sample PPD that prints into a file, and prints a sample document from qvdialog
# with secure print, an ID and a password typed from standard input, stapling
# and a paper type. It then shows the head of what the printer received, stops
# the scheduler and removes its folder, also when a step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target QVFilter qvdialog SecurityPane FinishingPane SetupPane \
  >/dev/null

python3 scripts/private_cupsd.py --filter build/bin/QVFilter -- scripts/demo/secure-print.sh
echo
echo "The private scheduler is stopped and its folder removed."
