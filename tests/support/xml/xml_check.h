#pragma once

#include <string>
#include <string_view>

namespace support {

// Why the text is not a well-formed XML document to libexpat (the XML 1.0 fourth edition's
// name rules) or to Qt's stream reader; empty when both read it to its end.
std::string ExpatXmlError(std::string_view text);
std::string QtXmlError(std::string_view text);
// Both, with the reader named; empty when both read it.
std::string XmlError(std::string_view text);

}  // namespace support
