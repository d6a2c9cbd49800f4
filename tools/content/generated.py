"""Shared by the content generators: write a generated file, or with --check only compare it, so that a
hand edit of a generated file is caught (and the check names the generator to run) instead of being
overwritten unseen the next time someone runs the generator."""
import json
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def dumps(doc, generator):
    """The one form of every generated JSON file: compact (no spaces, UTF-8) on one line, the generator
    that wrote it first under "generator" (the game reads past it), then the document's own keys."""
    # `generator` is the script's __file__ (absolute or relative to the working folder) or its path in
    # the repository ("tools/content/gen_content.py").
    in_repo = not os.path.isabs(generator) and os.path.isfile(os.path.join(ROOT, generator))
    name = generator if in_repo else os.path.relpath(os.path.abspath(generator), ROOT)
    return json.dumps({"generator": name, **doc}, ensure_ascii=False, separators=(",", ":")) + "\n"


class Output:
    def __init__(self, generator, argv=None):
        self.generator = os.path.relpath(os.path.abspath(generator), ROOT)
        self.check = "--check" in (sys.argv[1:] if argv is None else argv)
        self.stale = []
        self.count = 0

    def emit(self, path, text):
        self.count += 1
        if self.check:
            try:
                with open(path, encoding="utf-8", newline="") as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                self.stale.append(path)
            return
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)

    def finish(self):
        """Exit status: with --check, 1 when a file differs from what the generator writes."""
        if not self.check:
            print(f"{self.generator}: wrote {self.count} files")
            return 0
        for p in self.stale:
            print("out of date or edited by hand:", os.path.relpath(p, ROOT))
        if self.stale:
            print(f"change {self.generator} (not the files) and run: python3 {self.generator}")
            return 1
        print(f"{self.generator}: {self.count} files up to date")
        return 0
