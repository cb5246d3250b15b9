/*
 * Checks whether text parses as XML under libexpat and under Qt's stream reader. Each check
 * returns an empty string when its reader gets through the whole text, or otherwise the reader's
 * message and line. XmlError joins the two messages, naming each reader and putting "; " between
 * them when both fail.
 */
#include "support/xml/xml_check.h"

#include <expat.h>

#include <QByteArray>
#include <QXmlStreamReader>

namespace support {

std::string ExpatXmlError(std::string_view text) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    std::string error;
    // The whole text goes in one call with the final flag set, so an unclosed element is reported
    // now rather than left waiting for more input.
    if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) ==
        XML_STATUS_ERROR) {
        error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                std::to_string(XML_GetCurrentLineNumber(parser));
    }
    XML_ParserFree(parser);
    return error;
}

std::string QtXmlError(std::string_view text) {
    QXmlStreamReader xml(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    while (!xml.atEnd())
        xml.readNext();
    if (!xml.hasError())
        return {};
    return xml.errorString().toStdString() + " at line " + std::to_string(xml.lineNumber());
}

std::string XmlError(std::string_view text) {
    std::string error;
    if (const std::string e = ExpatXmlError(text); !e.empty())
        error += "expat: " + e;
    if (const std::string e = QtXmlError(text); !e.empty())
        error += (error.empty() ? "" : "; ") + std::string("Qt: ") + e;
    return error;
}

}  // namespace support
