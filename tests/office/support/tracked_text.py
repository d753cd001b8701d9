#!/usr/bin/python3
"""The text LibreOffice reads in documents, after accepting or rejecting all their tracked
changes: one line per paragraph of the body and of each table cell, in order.

    tracked_text.py PROFILE_FOLDER MODE=DOCUMENT=OUTPUT ...

MODE is read (as the file stands), accept or reject. One office serves every job.
"""

import os
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue

COMMANDS = {"accept": ".uno:AcceptAllTrackedChanges", "reject": ".uno:RejectAllTrackedChanges"}


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def collect(text, lines):
    for element in text.createEnumeration():
        if element.supportsService("com.sun.star.text.Paragraph"):
            lines.append(element.getString())
        elif element.supportsService("com.sun.star.text.TextTable"):
            for name in element.getCellNames():
                collect(element.getCellByName(name), lines)


def connect(pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(480):
        try:
            return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except Exception:
            time.sleep(0.25)
    raise RuntimeError("the office did not start")


def run(context, jobs):
    manager = context.ServiceManager
    desktop = manager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
    dispatcher = manager.createInstanceWithContext("com.sun.star.frame.DispatchHelper", context)
    for job in jobs:
        mode, document, output = job.split("=", 2)
        url = uno.systemPathToFileUrl(os.path.abspath(document))
        loaded = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
        if mode in COMMANDS:
            dispatcher.executeDispatch(loaded.getCurrentController().getFrame(), COMMANDS[mode], "", 0, ())
        lines = []
        collect(loaded.getText(), lines)
        with open(output, "w", encoding="utf-8") as out:
            out.write("\n".join(lines))
        loaded.close(True)
    try:
        desktop.terminate()
    except Exception:
        pass  # the office goes while it answers


def main():
    profile, jobs = sys.argv[1], sys.argv[2:]
    pipe = "praxel_tracked_%d" % os.getpid()
    office = subprocess.Popen(
        ["soffice", "-env:UserInstallation=" + uno.systemPathToFileUrl(os.path.abspath(profile)), "--headless",
         "--invisible", "--norestore", "--nologo", "--nodefault", "--accept=pipe,name=%s;urp;" % pipe],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        run(connect(pipe), jobs)
    finally:
        try:
            office.wait(timeout=60)
        except subprocess.TimeoutExpired:
            office.kill()


if __name__ == "__main__":
    main()
