#!/usr/bin/python3
"""LibreOffice building, through its own API (python3-uno), the bid generate_bench builds:

    lo_generate.py STYLE OUT.pdf DOC...

loads STYLE, and for each DOC in the order given adds a heading (levels cycling 1, 2, 3; the
file name as text) and inserts the document behind it; then puts a title and contents at the
start, page numbers centred in the footer starting again at 1 behind the contents, updates
the contents and exports OUT.pdf. Prints the time of each phase and of the whole run.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lo_merge import Office, properties, url  # noqa: E402

from com.sun.star.text.ControlCharacter import PARAGRAPH_BREAK  # noqa: E402
from com.sun.star.style.ParagraphAdjust import CENTER  # noqa: E402


def add_heading(text, cursor, title, level):
    cursor.gotoEnd(False)
    if cursor.getStart().getString() != "" or not cursor.isStartOfParagraph():
        text.insertControlCharacter(cursor, PARAGRAPH_BREAK, False)
    cursor.ParaStyleName = f"Heading {level}"
    text.insertString(cursor, title, False)
    text.insertControlCharacter(cursor, PARAGRAPH_BREAK, False)
    cursor.ParaStyleName = "Text body"


def first_paragraph(text):
    enumeration = text.createEnumeration()
    return enumeration.nextElement()


def add_contents_and_numbers(document, text):
    # Numbering starts again at the first heading, on a page of its own.
    first = first_paragraph(text)
    page_style = first.PageStyleName or "Standard"
    first.PageDescName = page_style
    first.PageNumberOffset = 1
    start = text.createTextCursorByRange(text.getStart())
    text.insertControlCharacter(start, PARAGRAPH_BREAK, False)
    start = text.createTextCursorByRange(text.getStart())
    start.ParaStyleName = "Title"
    text.insertString(start, "目      录", False)
    text.insertControlCharacter(start, PARAGRAPH_BREAK, False)
    index = document.createInstance("com.sun.star.text.ContentIndex")
    index.CreateFromOutline = True
    text.insertTextContent(start, index, False)

    style = document.getStyleFamilies().getByName("PageStyles").getByName(page_style)
    style.FooterIsOn = True
    footer = style.FooterText
    cursor = footer.createTextCursor()
    cursor.ParaAdjust = CENTER
    number = document.createInstance("com.sun.star.text.TextField.PageNumber")
    number.NumberingType = 4  # arabic
    number.SubType = 1        # the current page
    footer.insertTextContent(cursor, number, False)
    return index


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    style, pdf, docs = sys.argv[1], sys.argv[2], sys.argv[3:]
    office = Office()
    try:
        start = time.perf_counter()
        document = office.load(style)
        opened = time.perf_counter()
        document.lockControllers()
        text = document.getText()
        cursor = text.createTextCursor()
        for number, doc in enumerate(docs):
            add_heading(text, cursor, os.path.splitext(os.path.basename(doc))[0], number % 3 + 1)
            cursor.gotoEnd(False)
            print(f"inserting {doc}", file=sys.stderr, flush=True)
            cursor.insertDocumentFromURL(url(doc), ())
        inserted = time.perf_counter()
        index = add_contents_and_numbers(document, text)
        document.unlockControllers()
        index.update()
        updated = time.perf_counter()
        document.storeToURL(url(pdf), properties(FilterName="writer_pdf_Export"))
        exported = time.perf_counter()
        document.close(True)
        print(f"documents {len(docs)}\nopen      {opened - start:.3f} s\ninsert    {inserted - opened:.3f} s\n"
              f"contents  {updated - inserted:.3f} s\npdf       {exported - updated:.3f} s\n"
              f"whole     {exported - start:.3f} s")
    finally:
        office.close()


if __name__ == "__main__":
    main()
