#include <gtest/gtest.h>
#include <QByteArray>
#include <QXmlStreamReader>

#include "engine/stats/stats_export.h"
#include "platform/date_time.h"

namespace engine {
namespace {

TEST(StatsExportXml, WellFormedForAnXmlParser) {
    const std::vector<StatsRow> rows = {
        {"Tom & Jerry's <site>",
         {"YES", "\"1\"", "2.10", "<b>12</b>",
          "a\x02"
          "b",
          "4", "3"}},
        {"Caf\xC3\xA9", {"NO", "", "---", "---", "---", "---", "---"}}};
    const std::string xml = StatsXml("Tom & Jerry", "2.1 <beta>", {1, 1, 1, 2}, rows,
                                     platform::EncodeDate(2026, 3, 14));
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    QStringList names;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"Name")
            names << reader.readElementText();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(names, (QStringList{"Tom & Jerry's <site>", QString::fromUtf8("Caf\xC3\xA9")}));
}

}  // namespace
}  // namespace engine
