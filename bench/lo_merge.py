#!/usr/bin/python3
"""LibreOffice's side of merge_compare.sh, driven through UNO (python3-uno).

    lo_merge.py merge BASE OUT PART...   appends each PART at the end of BASE
                                         (insertDocumentFromURL on a cursor at the end,
                                         controllers locked), saves OUT as .docx and
                                         prints the time of each phase
    lo_merge.py check FILE COUNT         opens FILE and counts its paragraphs with text,
                                         tables and pictures against what COUNT parts of
                                         gen_parts.py hold; exits 1 when any is missing
                                         or the chapters are out of order

LibreOffice runs headless with a profile of its own in a temporary folder.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_parts  # noqa: E402


def properties(**values):
    result = []
    for name, value in values.items():
        item = PropertyValue()
        item.Name = name
        item.Value = value
        result.append(item)
    return tuple(result)


def url(path):
    return uno.systemPathToFileUrl(os.path.abspath(path))


class Office:
    def __init__(self):
        self.profile = tempfile.TemporaryDirectory(prefix="lo_merge_")
        pipe = f"lo_merge_{os.getpid()}"
        self.process = subprocess.Popen(
            ["soffice", "--headless", "--invisible", "--nologo", "--norestore", "--nodefault",
             "-env:UserInstallation=" + url(self.profile.name),
             f"--accept=pipe,name={pipe};urp;StarOffice.ComponentContext"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        for _ in range(1200):
            try:
                context = resolver.resolve(f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
                break
            except NoConnectException:
                if self.process.poll() is not None:
                    sys.exit("lo_merge: LibreOffice did not start")
                time.sleep(0.1)
        else:
            sys.exit("lo_merge: LibreOffice did not answer")
        self.desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)

    def load(self, path):
        if not os.path.isfile(path):
            sys.exit(f"lo_merge: {path} cannot be read")
        document = self.desktop.loadComponentFromURL(url(path), "_blank", 0, properties(Hidden=True))
        if document is None:
            sys.exit(f"lo_merge: {path} cannot be read")
        return document

    def close(self):
        try:
            self.desktop.terminate()
        except Exception:  # the bridge goes down with the office
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.profile.cleanup()


def merge(office, base, out, parts):
    for part in parts:
        if not os.path.isfile(part):
            sys.exit(f"lo_merge: {part} cannot be read")
    start = time.perf_counter()
    document = office.load(base)
    opened = time.perf_counter()
    document.lockControllers()
    text = document.getText()
    for part in parts:
        cursor = text.createTextCursor()
        cursor.gotoEnd(False)
        cursor.insertDocumentFromURL(url(part), ())
    appended = time.perf_counter()
    document.unlockControllers()
    document.storeToURL(url(out), properties(FilterName="MS Word 2007 XML"))
    saved = time.perf_counter()
    document.close(True)
    print(f"parts   {len(parts)}\nopen    {opened - start:.3f} s\nappend  {appended - opened:.3f} s\n"
          f"save    {saved - appended:.3f} s")


def check(office, path, count):
    document = office.load(path)
    paragraphs = []
    enumeration = document.getText().createEnumeration()
    while enumeration.hasMoreElements():
        element = enumeration.nextElement()
        if element.supportsService("com.sun.star.text.Paragraph") and element.getString().strip():
            paragraphs.append(element.getString())
    tables = document.getTextTables().getCount()
    pictures = document.getGraphicObjects().getCount()
    cells = sum(1 for i in range(tables) for name in document.getTextTables().getByIndex(i).getCellNames()
                if document.getTextTables().getByIndex(i).getCellByName(name).getString().strip())
    document.close(True)

    chapters = [int(m.group(1)) for p in paragraphs for m in [re.match(r"第(\d+)章", p)] if m]
    expected = {
        "paragraphs": 1 + count * (1 + gen_parts.PARAGRAPHS),
        "tables": count,
        "table cells": count * gen_parts.TABLE_ROWS * gen_parts.TABLE_COLUMNS,
        "pictures": count,
    }
    found = {"paragraphs": len(paragraphs), "tables": tables, "table cells": cells, "pictures": pictures}
    in_order = chapters == list(range(1, count + 1))
    for name, value in expected.items():
        print(f"{name:12} {found[name]:6} of {value}")
    print(f"chapters in order: {'yes' if in_order else 'no'}")
    return all(found[name] == value for name, value in expected.items()) and in_order


def main():
    if len(sys.argv) >= 5 and sys.argv[1] == "merge":
        action = lambda office: merge(office, sys.argv[2], sys.argv[3], sys.argv[4:]) or True  # noqa: E731
    elif len(sys.argv) == 4 and sys.argv[1] == "check":
        action = lambda office: check(office, sys.argv[2], int(sys.argv[3]))  # noqa: E731
    else:
        sys.exit(__doc__)
    office = Office()
    try:
        ok = action(office)
    finally:
        office.close()
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
