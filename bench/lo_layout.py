#!/usr/bin/python3
"""LibreOffice's side of layout_bench, through UNO (python3-uno): opens DOCX, updates its
contents with LibreOffice's own update, exports PDF and prints the time of each phase, and
the page number of each contents entry (a line "entry<TAB>NUMBER" each, in order).

    lo_layout.py DOCX PDF

LibreOffice runs headless with a profile of its own in a temporary folder.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lo_merge import Office, properties, url  # noqa: E402


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    office = Office()
    try:
        start = time.perf_counter()
        document = office.load(sys.argv[1])
        loaded = time.perf_counter()
        indexes = document.getDocumentIndexes()
        for i in range(indexes.getCount()):
            indexes.getByIndex(i).update()
        updated = time.perf_counter()
        numbers = [line.rsplit("\t", 1)[1].strip()
                   for i in range(indexes.getCount())
                   for line in indexes.getByIndex(i).getAnchor().getString().split("\n") if "\t" in line]
        document.storeToURL(url(sys.argv[2]), properties(FilterName="writer_pdf_Export"))
        exported = time.perf_counter()
        document.close(True)
        print(f"load    {loaded - start:.3f} s")
        print(f"update  {updated - loaded:.3f} s")
        print(f"pdf     {exported - updated:.3f} s")
        print(f"total   {exported - start:.3f} s")
        for number in numbers:
            print(f"entry\t{number}")
    finally:
        office.close()


if __name__ == "__main__":
    main()
