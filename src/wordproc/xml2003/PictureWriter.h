#pragma once
// Pictures in the 2003 word processor's XML: each image's bytes go into the document as
// base64 (w:binData) under a wordml:// name that the VML shape showing it refers to.

#include "wordproc/package/Package.h"

#include <pugixml.hpp>

#include <string>

namespace praxel::wordproc::xml2003 {

class PictureWriter {
public:
    explicit PictureWriter(Package& package) : package_(package) {}

    // Appends a w:pict with the picture a DrawingML w:drawing of part shows, at its size;
    // nothing when the drawing shows no picture of the package.
    void WriteDrawing(pugi::xml_node drawing, const std::string& part, pugi::xml_node target);
    // Puts the image of relationship id of part first in pict (a w:pict) and answers the
    // name a v:imagedata shows it by; empty when the package lacks the image.
    std::string WriteImageData(const std::string& id, const std::string& part, pugi::xml_node pict);

private:
    Package& package_;
    int shapes_ = 0;
    int images_ = 0;
};

// The size of a drawing as a VML style ("width:120pt;height:80pt"); empty when unknown.
std::string DrawingSizeStyle(pugi::xml_node drawing);

}  // namespace praxel::wordproc::xml2003
