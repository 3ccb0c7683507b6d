// SPDX-License-Identifier: GPL-3.0-or-later
// The window's translations: every text the window can show has a finished
// translation, and each keeps its source's places for numbers and names.
// Run on a copy of each .ts file refreshed from the sources, so a text added
// without its translation fails here.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Reads each .ts file in the folder named by ZV_TS_DIR into a flat list of messages and checks
// every message on its own. TsFiles finds the files, ReadTs parses one of them, and the two tests
// look at the type and the texts of each translation, then at its placeholders. Failures are
// recorded without stopping, so one run lists all the texts that need work.
struct Message {
  QString context;
  QString source;
  QString type;              // the translation's: "", "unfinished", "vanished", "obsolete"
  QStringList translations;  // one, or each plural form
  bool numerus = false;
};

std::vector<Message> ReadTs(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  QXmlStreamReader xml(&file);
  std::vector<Message> messages;
  QString context;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    // A context's name comes before its messages, so the latest name read applies to every message
    // until the next one.
    if (xml.name() == u"name") {
      context = xml.readElementText();
    } else if (xml.name() == u"message") {
      Message message;
      message.context = context;
      message.numerus = xml.attributes().value("numerus") == u"yes";
      // Stops at the end of the message element. Each child must therefore be consumed whole, by
      // reading its text or skipping it, or the loop would end at the child's own end tag.
      while (xml.readNextStartElement()) {
        if (xml.name() == u"source") {
          message.source = xml.readElementText();
        } else if (xml.name() == u"translation") {
          message.type = xml.attributes().value("type").toString();
          if (message.numerus) {
            while (xml.readNextStartElement()) message.translations << xml.readElementText();
          } else {
            message.translations << xml.readElementText();
          }
        } else {
          xml.skipCurrentElement();
        }
      }
      messages.push_back(message);
    }
  }
  // The reader is also at its end after a syntax error, so a file cut short would otherwise pass
  // for a complete one.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return messages;
}

// The places a text fills in, sorted: "%1", "%2", "%n".
QStringList Places(const QString& text) {
  QStringList places;
  static const QRegularExpression place(QStringLiteral("%[1-9n]"));
  for (const QRegularExpressionMatch& match : place.globalMatch(text)) places << match.captured();
  // A translation may reorder the places: "%2 of %1" and "%1, %2" both give %1, %2. Repeats are
  // kept, so a place used twice must appear twice.
  places.sort();
  return places;
}

std::string Name(const Message& m) { return (m.context + " / " + m.source).toStdString(); }

std::vector<QString> TsFiles() {
  const char* dir = std::getenv("ZV_TS_DIR");
  EXPECT_NE(dir, nullptr) << "ZV_TS_DIR names the folder of the refreshed .ts files";
  std::vector<QString> paths;
  // The failure is already recorded, so the empty list just leaves the callers nothing to loop
  // over.
  if (!dir) return paths;
  const QDir folder(QString::fromLocal8Bit(dir));
  for (const QString& name : folder.entryList({QStringLiteral("*.ts")}, QDir::Files))
    paths.push_back(folder.filePath(name));
  // With no files the tests would check nothing and pass.
  EXPECT_FALSE(paths.empty()) << dir;
  return paths;
}

TEST(TranslationsTest, EveryTextHasAFinishedTranslation) {
  for (const QString& path : TsFiles()) {
    const std::vector<Message> messages = ReadTs(path);
    EXPECT_FALSE(messages.empty()) << path.toStdString();
    for (const Message& m : messages) {
      // An empty type marks a finished translation; any type but "unfinished" is reported as a
      // text gone from the sources.
      EXPECT_EQ(m.type, QString()) << path.toStdString() << ": " << Name(m)
                                   << (m.type == u"unfinished" ? " has no finished translation"
                                                               : " is no longer in the sources");
      EXPECT_FALSE(m.translations.empty()) << Name(m);
      for (const QString& t : m.translations) EXPECT_FALSE(t.isEmpty()) << Name(m);
      if (m.numerus) {
        EXPECT_EQ(m.translations.size(), 2) << Name(m) << ": English has two forms";
      }
    }
  }
}

// Each plural form is compared by itself, so the singular must keep its %n too.
TEST(TranslationsTest, TranslationsKeepTheSourcesPlaces) {
  for (const QString& path : TsFiles())
    for (const Message& m : ReadTs(path))
      for (const QString& t : m.translations)
        EXPECT_EQ(Places(t), Places(m.source)) << Name(m) << " → " << t.toStdString();
}

}  // namespace
