"""The game's own formula evaluator for the content check: one `quellar-calc --batch` process, one JSON
line per formula. Offers what check_content.check_config uses: parse, parameters, calculate and
FormulaError."""
import json
import os
import re
import subprocess


class FormulaError(Exception):
    pass


class GameCalc:
    FormulaError = FormulaError

    def __init__(self, exe):
        if not os.path.isfile(exe):
            raise FileNotFoundError(f"{exe} not found: build the quellar-calc target first")
        self._proc = subprocess.Popen([exe, "--batch"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def close(self):
        if self._proc.poll() is None:
            self._proc.stdin.close()
            self._proc.wait(timeout=10)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _ask(self, text, settings=None, args=None):
        request = {"formula": text, "settings": settings or {}, "args": list(args or [])}
        self._proc.stdin.write(json.dumps(request) + "\n")
        self._proc.stdin.flush()
        line = self._proc.stdout.readline()
        if not line:
            raise FormulaError("quellar-calc stopped answering")
        answer = json.loads(line)
        if "error" in answer:
            raise FormulaError(answer["error"])
        return answer["value"]

    def parse(self, text):
        """FormulaError when the text does not parse (evaluated once; only a syntax error counts here)."""
        try:
            self._ask(text)
        except FormulaError as ex:
            if str(ex).startswith("EvaluationException") or str(ex).startswith("ArgumentException"):
                raise

    @staticmethod
    def parameters(text):
        """Names of the bracketed parameters a formula reads."""
        return re.findall(r"\[([^\[\]]+)\]", text)

    def calculate(self, text, settings=None, args=None):
        return self._ask(text, settings, args)
