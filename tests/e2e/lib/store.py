#!/usr/bin/env python3
"""Reads and changes a copy of stop.sys for a scenario, from the Linux side.

  store.py set FILE FIELD=VALUE...   change fields of the one settings row (VALUE null for NULL)
  store.py get FILE FIELD...         print fields, one a line (NULL prints as null)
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
    elif len(argv) == 2 and argv[0] == "foreign":
        write_foreign(argv[1])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
