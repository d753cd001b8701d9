#!/usr/bin/python3
"""LibreOffice splitting a document by its headings through its own API (python3-uno), as the
import by headings does (ui_bench's peer):

    lo_import.py SOURCE

loads SOURCE and walks its paragraphs in order; a paragraph of outline level 1 to 9 is a
heading, and the body text between two headings (tables included) is copied with its
formatting into a new document, which is stored as .docx, as the import stores each
document of the library. Prints the time of the split and the headings and documents made.
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lo_merge import Office, properties, url  # noqa: E402


def blocks(text):
    """The top-level paragraphs and tables of a text, in order, with each paragraph's level."""
    enumeration = text.createEnumeration()
    while enumeration.hasMoreElements():
        block = enumeration.nextElement()
        if block.supportsService("com.sun.star.text.Paragraph"):
            yield block, block.OutlineLevel
        else:
            yield block, 0


def store_stretch(office, source, text, start, end, path):
    """Copies the text from start to end of source into a new document stored at path."""
    cursor = text.createTextCursorByRange(start)
    cursor.gotoRange(end, True)
    controller = source.getCurrentController()
    controller.select(cursor)
    copy = controller.getTransferable()
    target = office.desktop.loadComponentFromURL("private:factory/swriter", "_blank", 0, properties(Hidden=True))
    target.getCurrentController().insertTransferable(copy)
    target.storeToURL(url(path), properties(FilterName="MS Word 2007 XML"))
    target.close(True)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    office = Office()
    folder = tempfile.TemporaryDirectory(prefix="lo_import_")
    try:
        start_time = time.perf_counter()
        source = office.load(sys.argv[1])
        loaded = time.perf_counter()
        text = source.getText()
        headings = 0
        documents = 0
        pending = text.getStart()
        last = None
        has_body = False
        for block, level in blocks(text):
            if 1 <= level <= 9:
                if has_body:
                    documents += 1
                    store_stretch(office, source, text, pending, block.getStart(), os.path.join(folder.name, f"{documents}.docx"))
                headings += 1
                pending = block.getEnd()
                has_body = False
            else:
                has_body = True
            last = block
        if has_body and last is not None:
            documents += 1
            store_stretch(office, source, text, pending, text.getEnd(), os.path.join(folder.name, f"{documents}.docx"))
        done = time.perf_counter()
        source.close(True)
        print(f"LibreOffice (lo_import.py): load {loaded - start_time:.1f} s, split {done - loaded:.1f} s, "
              f"whole {done - start_time:.1f} s   {headings} titles, {documents} documents", flush=True)
    finally:
        office.close()
        folder.cleanup()


if __name__ == "__main__":
    main()
