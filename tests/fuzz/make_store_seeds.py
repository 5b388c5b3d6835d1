#!/usr/bin/env python3
"""Writes the seed files for fuzz_settings_store: small real stores and damaged ones.

usage: make_store_seeds.py <velmora-mkstore> <folder>

Every store starts as the fresh one velmora-mkstore writes, is changed through SQLite and mostly
rewritten with 512-byte pages, so that the fuzzer works on files of one or two kilobytes.
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

TABLE = '"密码"'


def fresh(mkstore, path):
    subprocess.run([mkstore, path], check=True)


def changed(path, *statements, page_size=512):
    db = sqlite3.connect(path, isolation_level=None)
    for statement in statements:
        db.execute(statement)
    if page_size:
        db.execute(f"PRAGMA page_size = {page_size}")
        db.execute("VACUUM")
    db.close()


def damaged(data, offset, replacement):
    return data[:offset] + replacement + data[offset + len(replacement):]


def main():
    mkstore, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="velmora-seeds-")
    seeds = {}

    def store(name, *statements, page_size=512):
        path = os.path.join(work, name)
        fresh(mkstore, path)
        changed(path, *statements, page_size=page_size)
        with open(path, "rb") as f:
            seeds[name] = f.read()

    fresh(mkstore, os.path.join(work, "fresh"))
    with open(os.path.join(work, "fresh"), "rb") as f:
        seeds["fresh"] = f.read()  # exactly as the build ships it, 4096-byte pages

    # Good stores with other values.
    store("small")
    store("no-password", f'UPDATE {TABLE} SET "密码" = NULL')
    store("all-set", f'UPDATE {TABLE} SET "直接锁定" = 1, "全屏" = 1, "屏保" = 1, "win屏保" = 1, '
                     f'"关闭显示" = 1, "自动运行" = 1, "屏保时间" = 32767.5, "关闭显示时间" = -1e308')
    store("nulls", f'UPDATE {TABLE} SET "直接锁定" = NULL, "屏保时间" = NULL, "关闭显示时间" = 7')
    store("text-password", f"UPDATE {TABLE} SET \"密码\" = '中文' || char(0) || 'x😀'")
    store("long-password", f"UPDATE {TABLE} SET \"密码\" = printf('%.*c', 1500, 'p')")  # overflow pages
    store("freelist", "PRAGMA page_size = 512", "VACUUM", "CREATE TABLE t (x)",
          "INSERT INTO t VALUES (zeroblob(3000))", "DROP TABLE t", page_size=0)
    store("upper-case-names", f'ALTER TABLE {TABLE} RENAME COLUMN "win屏保" TO "WIN屏保"')

    # Files that are not ours, or not quite.
    store("foreign-id", "PRAGMA application_id = 1")
    store("version-2", "PRAGMA user_version = 2")
    store("two-rows", f"INSERT INTO {TABLE} SELECT * FROM {TABLE}")
    store("no-row", f"DELETE FROM {TABLE}")
    store("extra-table", "CREATE TABLE other (x)")
    store("index", f'CREATE INDEX i ON {TABLE} ("全屏")')
    store("missing-field", f'ALTER TABLE {TABLE} DROP COLUMN "自动运行"')
    store("text-in-boolean", f"UPDATE {TABLE} SET \"全屏\" = 'yes'")
    store("blob-password", f"UPDATE {TABLE} SET \"密码\" = x'00ff'")

    # Damaged bytes.
    small = seeds["small"]
    seeds["empty"] = b""
    seeds["header-only"] = small[:100]
    seeds["half-page"] = small[:768]
    seeds["page-size-garbage"] = damaged(small, 16, b"\x00\x03")
    seeds["wal-format"] = damaged(small, 18, b"\x02\x02")
    seeds["page-count-large"] = damaged(small, 28, b"\x00\x01\x00\x00")
    seeds["second-page-zeroed"] = damaged(small, 512, bytes(512))
    seeds["cell-pointer-garbage"] = damaged(small, 512 + 8, b"\xff\xf0")
    seeds["record-garbage"] = small[:-40] + b"\xfe" * 40
    seeds["not-sqlite"] = b"Velmora settings\r\n" * 8

    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
