#!/usr/bin/env python3
"""What a frame of plomet's window costs, split by what it did: perf's samples of the program and
of the X server during the six layer keys, as window_timing --perf records them, each sample
counted for the first of the parts below found on its call stack from the leaf up.

Usage: frame_split.py FILE...   (the recordings of one program; six frames each)
"""
import collections
import re
import subprocess
import sys

SAMPLE_US = 1e6 / 20000  # window_timing records at 20 kHz

PROGRAM_PARTS = [
    ("scaling the picture", r"scaled_picture::|enlarged_row|same_size|twice|enlarge<"),
    ("what changed, tile by tile", r"picture_changes::"),
    ("pixels into the visual's layout", r"XPutPixel|_XPutPixel|pixel_layout::convert"),
    ("sending to the server", r"XPutImage|XShmPutImage|_XSend|xcb_writev|XFlush|_XFlushInt|XFillRectangles"),
    ("waiting on replies", r"_XReply|XGetWindowAttributes|XTranslateCoordinates|XSync"),
    ("SDL's events", r"SDL_PumpEvents|drain_events|SDL_PeepEvents|take_events"),
    ("the title", r"set_title|SDL_SetWindowTitle"),
    ("drawing the layer", r"draw_line|draw_circle|graphics::plot|\bosi\b|\bodz\b|\bznach\b|\bpov\b|\bintplot\b"),
    ("the key wait", r"wait_for_key|sleep_until_news|tcsetattr|terminal::"),
]
SERVER_PARTS = [
    ("putting the image on the screen", r"ProcPutImage|ProcShmPutImage|fbPutImage|fbPutZImage|fbBlt|pixman_blt|"
                                        r"ShmPutImage|PutImage|fbCopy"),
    ("reading the requests", r"ReadRequestFromClient|_XSERVTransRead|recvmsg|readv"),
    ("filling", r"PolyFillRect|fbPolyFill|pixman_fill"),
    ("events to clients", r"WriteToClient|FlushClient|DeliverEvent|TryClientEvents"),
]


def split(files):
    frames = 6 * len(files)
    counts = {"plomet": collections.Counter(), "Xvfb": collections.Counter()}
    parts = {"plomet": [(n, re.compile(r)) for n, r in PROGRAM_PARTS],
             "Xvfb": [(n, re.compile(r)) for n, r in SERVER_PARTS]}
    for f in files:
        script = subprocess.run(["perf", "script", "-i", f, "-F", "comm,ip,sym"], capture_output=True, text=True,
                                check=True).stdout
        for sample in script.split("\n\n"):
            lines = [line.strip() for line in sample.strip().split("\n") if line.strip()]
            if not lines or lines[0].split()[0] not in counts:
                continue
            comm = lines[0].split()[0]
            frames_up = [line.split(None, 1)[-1] for line in lines[1:]]
            part = next((name for frame in frames_up for name, r in parts[comm] if r.search(frame)), "the rest")
            counts[comm][part] += 1
    for comm, c in counts.items():
        print(f"{comm}: {sum(c.values()) * SAMPLE_US / frames:.0f} us a frame")
        for name, n in c.most_common():
            print(f"  {n * SAMPLE_US / frames:7.0f} us  {name}")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    split(sys.argv[1:])
