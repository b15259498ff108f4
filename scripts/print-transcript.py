#!/usr/bin/env python3
"""print-transcript.py TRANSCRIPT [--renumber SHOTS]: what a kolva-setup run showed, from its
transcript (--transcript), in the order the windows opened: each window's class and caption and
the texts of its labels and edit fields as the user last saw them (a window's caption and texts can
change after it opens: the restore window gets its caption then), each message box's caption and
text, a failed script step, and the exit status.

--renumber SHOTS: the pictures kolva-setup took (--shots SHOTS: NN-CLASS.png, numbered in the
order the windows closed) are renamed to the numbers this listing gives, the order the windows
opened: the window listed as 03 is SHOTS/03-CLASS.png."""
import json
import os
import re
import sys


def read(path):
    """The windows and message boxes in the order they opened, and the other events."""
    opened, others = [], []
    with open(path, encoding="utf-8") as f:
        for line in f:
            event = json.loads(line)
            kind = event.get("event")
            if kind == "window":
                opened.append({"class": event["class"], "shown": event, "closed": None})
            elif kind == "message":
                opened.append({"class": "message", "shown": event, "closed": None})
            elif kind == "closed":
                # The innermost window of that class still open: windows of one class close in the
                # reverse order they opened.
                for entry in reversed(opened):
                    if entry["class"] == event["class"] and entry["closed"] is None:
                        entry["closed"] = event
                        entry["closed_at"] = len(others)
                        others.append(("closed", entry))
                        break
            elif kind in ("script-error", "exit"):
                others.append((kind, event))
    return opened, others


def describe(number, entry):
    event = entry["closed"] or entry["shown"]
    if entry["class"] == "message":
        lines = [f"  {number:02d} message box: {event.get('caption', '')}"]
        lines += [f"       {text}" for text in event.get("text", "").split("\n")]
        return lines
    lines = [f"  {number:02d} {entry['class']}: {event.get('caption', '')}"]
    for control in event.get("controls", []):
        text = control.get("text", "")
        if not control.get("visible", True) or not text.strip():
            continue
        if control.get("kind") == "label":
            lines += [f"       {part.strip()}" for part in text.split("\n") if part.strip()]
        elif control.get("kind") == "edit":
            lines.append(f"       [{control['name']}: {text}]")
    return lines


def renumber(opened, others, shots):
    """Renames SHOTS/NN-CLASS.png (close order) to the open order's numbers."""
    pictures = sorted(p for p in os.listdir(shots) if re.fullmatch(r"\d+-.+\.png", p))
    closed = [entry for kind, entry in others if kind == "closed"]
    messages = [entry for entry in opened if entry["class"] == "message"]
    number = {id(entry): i + 1 for i, entry in enumerate(opened)}
    renames = []
    for picture in pictures:
        cls = picture.split("-", 1)[1][:-4]
        # A message box leaves no "closed" line: message boxes close in the order they opened.
        queue = messages if cls == "message" else closed
        if not queue or queue[0]["class"] != cls:
            print(f"print-transcript: {picture} matches no window of the transcript", file=sys.stderr)
            return False
        renames.append((picture, f"{number[id(queue.pop(0))]:02d}-{cls}.png"))
    for old, _ in renames:
        os.rename(os.path.join(shots, old), os.path.join(shots, old + ".renumber"))
    for old, new in renames:
        os.rename(os.path.join(shots, old + ".renumber"), os.path.join(shots, new))
    return True


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--renumber"):
        print("usage: print-transcript.py TRANSCRIPT [--renumber SHOTS]", file=sys.stderr)
        return 2
    opened, others = read(argv[1])
    for i, entry in enumerate(opened):
        print("\n".join(describe(i + 1, entry)))
    for kind, event in others:
        if kind == "script-error":
            print(f"  script line {event.get('line')}: {event.get('reason')}")
        elif kind == "exit":
            print(f"  exit status {event.get('status')}")
    if len(argv) == 4 and not renumber(opened, others, argv[3]):
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
