#!/usr/bin/env python3
"""Writes the documents merge_compare.sh appends: base.docx and COUNT parts
(part_001.docx ...), each holding a heading, several paragraphs of Chinese and Latin
text, a table and a picture. Only the standard library is used.

    gen_parts.py FOLDER [COUNT]
"""
import struct
import sys
import zlib
import zipfile
from pathlib import Path

PARAGRAPHS = 6
TABLE_ROWS = 3
TABLE_COLUMNS = 3

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
NAMESPACES = (
    f'xmlns:w="{W}" xmlns:r="{R}" '
    'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
    'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
    'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"'
)
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
TYPES = "application/vnd.openxmlformats-officedocument.wordprocessingml."
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"

CHINESE = "投标文件应当对招标文件提出的实质性要求和条件作出响应，技术方案须完整清晰。"
LATIN = "The bidder shall describe the delivery schedule, warranty terms and service levels."


def png(width, height, seed):
    """A small RGB picture whose colours depend on seed."""
    rows = b"".join(
        b"\x00" + b"".join(bytes(((x * 16 + seed) % 256, (y * 16) % 256, (seed * 7) % 256)) for x in range(width))
        for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def run(text):
    return f'<w:r><w:t xml:space="preserve">{text}</w:t></w:r>'


def paragraph(text, style=None):
    properties = f'<w:pPr><w:pStyle w:val="{style}"/></w:pPr>' if style else ""
    return f"<w:p>{properties}{run(text)}</w:p>"


def table(number):
    grid = "".join('<w:gridCol w:w="2800"/>' for _ in range(TABLE_COLUMNS))
    rows = ""
    for row in range(TABLE_ROWS):
        cells = "".join(
            f'<w:tc><w:tcPr><w:tcW w:w="2800" w:type="dxa"/></w:tcPr>{paragraph(f"表{number} 行{row + 1} 列{column + 1} cell")}</w:tc>'
            for column in range(TABLE_COLUMNS))
        rows += f"<w:tr>{cells}</w:tr>"
    borders = "".join(f'<w:{side} w:val="single" w:sz="4" w:space="0" w:color="auto"/>'
                      for side in ("top", "left", "bottom", "right", "insideH", "insideV"))
    return (f'<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/><w:tblBorders>{borders}</w:tblBorders></w:tblPr>'
            f"<w:tblGrid>{grid}</w:tblGrid>{rows}</w:tbl>")


def picture(relationship, number):
    size = 914400  # one inch
    return (f'<w:p><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0">'
            f'<wp:extent cx="{size}" cy="{size}"/><wp:docPr id="1" name="Picture {number}"/>'
            '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">'
            f'<pic:pic><pic:nvPicPr><pic:cNvPr id="0" name="picture{number}.png"/><pic:cNvPicPr/></pic:nvPicPr>'
            f'<pic:blipFill><a:blip r:embed="{relationship}"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
            f'<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="{size}" cy="{size}"/></a:xfrm>'
            '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>'
            "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>")


STYLES = (
    '<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Times New Roman" w:eastAsia="宋体" '
    'w:hAnsi="Times New Roman"/><w:sz w:val="21"/></w:rPr></w:rPrDefault></w:docDefaults>'
    '<w:style w:type="paragraph" w:default="1" w:styleId="a"><w:name w:val="Normal"/><w:qFormat/></w:style>'
    '<w:style w:type="paragraph" w:styleId="1"><w:name w:val="heading 1"/><w:basedOn w:val="a"/>'
    '<w:next w:val="a"/><w:qFormat/><w:pPr><w:keepNext/><w:outlineLvl w:val="0"/></w:pPr>'
    '<w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>'
    '<w:style w:type="table" w:default="1" w:styleId="a1"><w:name w:val="Normal Table"/></w:style>'
)


def docx(path, body, image=None):
    relationships = [("rIdStyles", "styles", "styles.xml")]
    if image is not None:
        relationships.append(("rIdImage", "image", "media/image1.png"))
    rels = "".join(f'<Relationship Id="{i}" Type="{REL}{t}" Target="{target}"/>' for i, t, target in relationships)
    section = '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1800" ' \
              'w:bottom="1440" w:left="1800" w:header="851" w:footer="992" w:gutter="0"/></w:sectPr>'
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as package:
        package.writestr("[Content_Types].xml", HEAD +
                         '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                         '<Default Extension="xml" ContentType="application/xml"/>'
                         '<Default Extension="png" ContentType="image/png"/>'
                         f'<Override PartName="/word/document.xml" ContentType="{TYPES}document.main+xml"/>'
                         f'<Override PartName="/word/styles.xml" ContentType="{TYPES}styles+xml"/></Types>')
        package.writestr("_rels/.rels", HEAD +
                         '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                         f'<Relationship Id="rId1" Type="{REL}officeDocument" Target="word/document.xml"/>'
                         "</Relationships>")
        package.writestr("word/document.xml", HEAD + f"<w:document {NAMESPACES}><w:body>{body}{section}</w:body></w:document>")
        package.writestr("word/_rels/document.xml.rels", HEAD +
                         f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{rels}</Relationships>')
        package.writestr("word/styles.xml", HEAD + f'<w:styles xmlns:w="{W}">{STYLES}</w:styles>')
        if image is not None:
            package.writestr("word/media/image1.png", image)


def part_body(number):
    body = paragraph(f"第{number}章 Chapter {number}", "1")
    for line in range(PARAGRAPHS):
        body += paragraph(f"{number}.{line + 1} {CHINESE} {LATIN}")
    return body + table(number) + picture("rIdImage", number)


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: gen_parts.py FOLDER [COUNT]")
    folder = Path(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    folder.mkdir(parents=True, exist_ok=True)
    docx(folder / "base.docx", paragraph("投标文件 Bid document", "1"))
    for number in range(1, count + 1):
        docx(folder / f"part_{number:03d}.docx", part_body(number), png(16, 16, number))


if __name__ == "__main__":
    main()
