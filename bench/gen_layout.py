#!/usr/bin/env python3
"""Writes the document layout_bench lays out: a contents field whose entries refer to the
headings' _Toc bookmarks (page numbers not yet known), a section break after it, and
CHAPTERS chapters with headings on three levels, Chinese paragraphs, a table and a picture
each (200 chapters give about 300 pages). The contents pages are numbered I, II ...; the
chapters' numbering starts again at 1. Only the standard library is used.

    gen_layout.py FOLDER [CHAPTERS]      writes FOLDER/layout.docx
"""
import sys
import zipfile
from pathlib import Path

from gen_parts import HEAD, NAMESPACES, REL, TYPES, W, CHINESE, paragraph, picture, png, table

STYLES = (
    '<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Times New Roman" w:eastAsia="宋体" '
    'w:hAnsi="Times New Roman"/><w:sz w:val="21"/></w:rPr></w:rPrDefault></w:docDefaults>'
    '<w:style w:type="paragraph" w:default="1" w:styleId="a"><w:name w:val="Normal"/></w:style>'
    + "".join(
        f'<w:style w:type="paragraph" w:styleId="{level}"><w:name w:val="heading {level}"/><w:basedOn w:val="a"/>'
        f'<w:next w:val="a"/><w:pPr><w:keepNext/><w:outlineLvl w:val="{level - 1}"/></w:pPr>'
        f'<w:rPr><w:rFonts w:eastAsia="黑体"/><w:b/><w:sz w:val="{36 - 4 * level}"/></w:rPr></w:style>'
        f'<w:style w:type="paragraph" w:styleId="toc{level}"><w:name w:val="toc {level}"/><w:basedOn w:val="a"/>'
        f'<w:pPr><w:ind w:left="{(level - 1) * 420}"/></w:pPr></w:style>'
        for level in (1, 2, 3))
    + '<w:style w:type="table" w:default="1" w:styleId="a1"><w:name w:val="Normal Table"/></w:style>'
)


def field(code, result):
    return ('<w:r><w:fldChar w:fldCharType="begin"/></w:r>'
            f'<w:r><w:instrText xml:space="preserve"> {code} </w:instrText></w:r>'
            f'<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>{result}</w:t></w:r>'
            '<w:r><w:fldChar w:fldCharType="end"/></w:r>')


def section(number_format):
    return ('<w:sectPr><w:footerReference w:type="default" r:id="rIdFooter"/><w:pgSz w:w="11906" w:h="16838"/>'
            '<w:pgMar w:top="1440" w:right="1800" w:bottom="1440" w:left="1800" w:header="851" w:footer="992" '
            f'w:gutter="0"/><w:pgNumType w:fmt="{number_format}" w:start="1"/></w:sectPr>')


def heading(text, level, bookmark, number):
    return (f'<w:p><w:pPr><w:pStyle w:val="{level}"/></w:pPr>'
            f'<w:bookmarkStart w:id="{number}" w:name="{bookmark}"/><w:r><w:t>{text}</w:t></w:r>'
            f'<w:bookmarkEnd w:id="{number}"/></w:p>')


def entry(text, level, bookmark, first):
    begin = ('<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> TOC \\o "1-3" \\h \\z \\u '
             '</w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>') if first else ""
    page = field("PAGEREF " + bookmark + " \\h", "0")
    return (f'<w:p><w:pPr><w:pStyle w:val="toc{level}"/><w:tabs><w:tab w:val="right" w:leader="dot" w:pos="8296"/>'
            f'</w:tabs></w:pPr>{begin}<w:hyperlink w:anchor="{bookmark}" w:history="1"><w:r><w:t>{text}</w:t></w:r>'
            f'<w:r><w:tab/></w:r>{page}</w:hyperlink></w:p>')


def document(chapters):
    headings = []
    body = ""
    for number in range(1, chapters + 1):
        for level, text in ((1, f"第{number}章 技术方案{number}"), (2, f"{number}.1 实施计划"), (3, f"{number}.1.1 进度安排")):
            bookmark = f"_Toc{100000 + len(headings)}"
            headings.append((text, level, bookmark))
            body += heading(text, level, bookmark, len(headings))
            body += "".join(paragraph(CHINESE * 4) for _ in range(4))
        body += table(number) + picture("rIdImage", number)
    contents = paragraph("目录")
    contents += "".join(entry(text, level, bookmark, i == 0) for i, (text, level, bookmark) in enumerate(headings))
    contents += '<w:p><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>'
    return contents + f"<w:p><w:pPr>{section('upperRoman')}</w:pPr></w:p>" + body + section("decimal")


def write(path, body, image):
    rels = "".join(f'<Relationship Id="{i}" Type="{REL}{t}" Target="{target}"/>' for i, t, target in (
        ("rIdStyles", "styles", "styles.xml"), ("rIdImage", "image", "media/image1.png"),
        ("rIdFooter", "footer", "footer1.xml")))
    footer = (HEAD + f'<w:ftr {NAMESPACES}><w:p><w:pPr><w:jc w:val="center"/></w:pPr>{field("PAGE", "1")}</w:p></w:ftr>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as package:
        package.writestr("[Content_Types].xml", HEAD +
                         '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                         '<Default Extension="xml" ContentType="application/xml"/>'
                         '<Default Extension="png" ContentType="image/png"/>'
                         f'<Override PartName="/word/document.xml" ContentType="{TYPES}document.main+xml"/>'
                         f'<Override PartName="/word/styles.xml" ContentType="{TYPES}styles+xml"/>'
                         f'<Override PartName="/word/footer1.xml" ContentType="{TYPES}footer+xml"/></Types>')
        package.writestr("_rels/.rels", HEAD +
                         '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                         f'<Relationship Id="rId1" Type="{REL}officeDocument" Target="word/document.xml"/></Relationships>')
        package.writestr("word/document.xml", HEAD + f"<w:document {NAMESPACES}><w:body>{body}</w:body></w:document>")
        package.writestr("word/_rels/document.xml.rels", HEAD +
                         f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{rels}</Relationships>')
        package.writestr("word/styles.xml", HEAD + f'<w:styles xmlns:w="{W}">{STYLES}</w:styles>')
        package.writestr("word/footer1.xml", footer)
        package.writestr("word/media/image1.png", image)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = Path(sys.argv[1])
    chapters = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    folder.mkdir(parents=True, exist_ok=True)
    image = png(32, 32, 7)
    write(folder / "layout.docx", document(chapters), image)


if __name__ == "__main__":
    main()
