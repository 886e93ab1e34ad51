#pragma once

// The file names that open as pictures: what the Open and import panels
// list. openRouteForFileName (formats/FernoFileDocument.h) reads the same
// lists, so a name the panels show is one that opens: "png", "gif" and
// "webp" with their frames, "jpg", "jpeg", "bmp", "tif" and "tiff" (a TIFF's
// first page) as one picture.

#include <string>
#include <vector>

namespace ferno {

// Every extension that opens as a picture, lower-cased.
const std::vector<std::string>& pictureFileExtensions();
// The artwork file's extension, then the pictures': every file that opens.
std::vector<std::string> openableFileExtensions();
// The name of the panels' filter of those files.
inline constexpr const char* pictureFilterName = "All pictures";

} // namespace ferno
