/*
 * Turns the image behind a DrawingML drawing, or behind a VML shape that ContentWriter is copying,
 * into base64 data inside a w:pict. WriteDrawing builds the shape itself and relies on
 * WriteImageData for the bytes and the name; for VML the caller uses WriteImageData alone. The
 * running counters keep names distinct within one PictureWriter, so a document should use the same
 * one throughout.
 */
#include "wordproc/xml2003/PictureWriter.h"

#include "wordproc/package/Relationships.h"
#include "wordproc/xml/Text.h"

#include <QByteArray>

namespace praxel::wordproc::xml2003 {

namespace {

constexpr double kEmuPerPoint = 12700.0;

// The first descendant element with that local name, whatever its prefix.
pugi::xml_node DescendantByLocal(pugi::xml_node node, std::string_view local)
{
    // Depth first in document order, so a drawing with several pictures yields the first.
    return node.find_node([local](pugi::xml_node n) { return xml::LocalName(n) == local; });
}

std::string Points(const char* emu)
{
    // One decimal and a point in any locale: 1524000 / 12700 gives "120.0pt".
    return QByteArray::number(xml::Number<long long>(emu) / kEmuPerPoint, 'f', 1).toStdString() + "pt";
}

// The relationship id of the image a DrawingML picture shows (a:blip r:embed).
std::string BlipId(pugi::xml_node drawing)
{
    const pugi::xml_node blip = DescendantByLocal(drawing, "blip");
    // A drawing without a blip, or whose blip has no embed, yields an empty id, and WriteDrawing
    // then writes nothing.
    for (pugi::xml_attribute attribute : blip.attributes())
        if (xml::LocalName(attribute) == "embed")
            return attribute.value();
    return {};
}

}  // namespace

std::string DrawingSizeStyle(pugi::xml_node drawing)
{
    const pugi::xml_node extent = DescendantByLocal(drawing, "extent");
    if (!extent)
        return {};
    return "width:" + Points(extent.attribute("cx").value()) + ";height:" + Points(extent.attribute("cy").value());
}

void PictureWriter::WriteDrawing(pugi::xml_node drawing, const std::string& part, pugi::xml_node target)
{
    const std::string id = BlipId(drawing);
    if (id.empty())
        return;
    // Made before the image is known to exist, because WriteImageData needs it as the place for
    // the data; taken out again on failure.
    pugi::xml_node pict = target.append_child("w:pict");
    const std::string name = WriteImageData(id, part, pict);
    if (name.empty()) {
        target.remove_child(pict);
        return;
    }
    pugi::xml_node shape = pict.append_child("v:shape");
    shape.append_attribute("id") = ("_x0000_i" + std::to_string(++shapes_)).c_str();
    shape.append_attribute("type") = "#_x0000_t75";
    shape.append_attribute("style") = DrawingSizeStyle(drawing).c_str();
    pugi::xml_node data = shape.append_child("v:imagedata");
    data.append_attribute("src") = name.c_str();
    data.append_attribute("o:title") = "";
}

std::string PictureWriter::WriteImageData(const std::string& id, const std::string& part, pugi::xml_node pict)
{
    const std::optional<std::string> image = Relationships(package_, part).PartOf(id);
    if (!image)
        return {};
    // Each shape carries its own copy: a reader takes the data from the shape that shows it.
    const std::string name = "wordml://" + std::to_string(++images_) + "." + ContentTypes::Extension(*image);
    // Placed first so the data precedes the shape that names it, even when that shape is already
    // being written.
    pugi::xml_node data = pict.prepend_child("w:binData");
    data.append_attribute("w:name") = name.c_str();
    const QByteArray bytes = QByteArray::fromStdString(package_.Bytes(*image)).toBase64();
    data.text().set(bytes.constData());
    return name;
}

}  // namespace praxel::wordproc::xml2003
