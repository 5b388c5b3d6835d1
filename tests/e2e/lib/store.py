#!/usr/bin/env python3
"""Reads and changes a copy of stop.sys for a scenario, from the Linux side.

  store.py set FILE FIELD=VALUE...   change fields of the one settings row (VALUE null for NULL)
  store.py get FILE FIELD...         print fields, one a line (NULL prints as null)
  store.py password FILE TEXT        make TEXT (ASCII) the unlock password, encoded as the program does
  store.py foreign FILE              write a valid SQLite database that is not a settings store
"""
import sqlite3
import sys

TABLE = "密码"
BOOLEANS = {"直接锁定", "全屏", "屏保", "win屏保", "关闭显示", "自动运行"}
REALS = {"屏保时间", "关闭显示时间"}
TEXTS = {"密码"}


def quoted(name):
    return '"' + name.replace('"', '""') + '"'


def value_of(field, text):
    if text.lower() == "null":
        return None
    if field in BOOLEANS:
        if text not in ("0", "1"):
            raise SystemExit(f"store.py: {field} takes 0, 1 or null, not {text!r}")
        return int(text)
    if field in REALS:
        return float(text)
    return text


def known(field):
    if field not in BOOLEANS | REALS | TEXTS:
        raise SystemExit(f"store.py: no field {field!r} in {TABLE}")
    return field


def set_fields(path, assignments):
    changes = []
    for assignment in assignments:
        field, sep, text = assignment.partition("=")
        if not sep:
            raise SystemExit(f"store.py: expected FIELD=VALUE, got {assignment!r}")
        changes.append((known(field), value_of(field, text)))
    with sqlite3.connect(path) as db:
        sets = ", ".join(f"{quoted(field)} = ?" for field, _ in changes)
        cursor = db.execute(f"UPDATE {quoted(TABLE)} SET {sets}", [value for _, value in changes])
        if cursor.rowcount != 1:
            raise SystemExit(f"store.py: {path} has {cursor.rowcount} settings rows, expected 1")
    db.close()


def encode_password(text):
    """The program's EncodePassword for ASCII text: character i (from 1) with code d gives
    (d+105)/(d-23) + d/i + i*(d-50) for the digits 1 3 5 7 9, (d+102)/(d-13) + d/i + i*(d-47)
    otherwise, dividing toward zero; the low 16 bits of that code, below 128 as that character,
    else as U+F0000 plus the code."""
    if not text.isascii():
        raise SystemExit("store.py: password takes ASCII text only")

    def div(a, b):
        return 0 if b == 0 else int(a / b)

    encoded = ""
    for i, c in enumerate(text, start=1):
        d = ord(c)
        odd = c in "13579"
        r = div(d + (105 if odd else 102), d - (23 if odd else 13)) + div(d, i) + i * (d - (50 if odd else 47))
        r &= 0xFFFF
        encoded += chr(r) if r < 0x80 else chr(0xF0000 + r)
    return encoded


def get_fields(path, fields):
    with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as db:
        row = db.execute(f"SELECT {', '.join(quoted(known(f)) for f in fields)} FROM {quoted(TABLE)}").fetchone()
    db.close()
    for value in row:
        print("null" if value is None else value)


def write_foreign(path):
    with sqlite3.connect(path) as db:
        db.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)")
        db.execute("INSERT INTO notes (body) VALUES ('not a settings store')")
    db.close()


def main(argv):
    if len(argv) >= 3 and argv[0] == "set":
        set_fields(argv[1], argv[2:])
    elif len(argv) >= 3 and argv[0] == "get":
        get_fields(argv[1], argv[2:])
    elif len(argv) == 3 and argv[0] == "password":
        with sqlite3.connect(argv[1]) as db:
            db.execute(f"UPDATE {quoted(TABLE)} SET {quoted('密码')} = ?", [encode_password(argv[2])])
        db.close()
    elif len(argv) == 2 and argv[0] == "foreign":
        write_foreign(argv[1])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
