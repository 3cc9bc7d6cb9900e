#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "persistence/save_data_wrapper_xml.h"
#include "persistence/serializable_dictionary.h"
#include "persistence/serialization_utility.h"
#include "tests/persistence/persistence_fakes.h"

namespace velmora {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

template <class T>
std::string XmlText(const T& value) {
  std::vector<uint8_t> out;
  XmlUtility::ObjectToXMLStream(value, out);
  return {out.begin(), out.end()};
}

template <class T>
std::optional<T> FromXml(std::string_view xml) {
  return SerializationUtility::DeserializeFromByteArray<T>(Bytes(xml), std::nullopt, false,
                                                           nullptr);
}

TEST(XmlForm, EnvelopeIsTabIndentedWithoutDeclarationAndLeavesOutAbsentData) {
  EXPECT_EQ(XmlText(SaveDataWrapper(std::string("abc"), 1)),
            "<SaveDataWrapper>\n\t<data>abc</data>\n\t<version>1</version>\n</SaveDataWrapper>\n");
  EXPECT_EQ(XmlText(SaveDataWrapper(std::nullopt, -3)),
            "<SaveDataWrapper>\n\t<version>-3</version>\n</SaveDataWrapper>\n");
  EXPECT_EQ(FromXml<SaveDataWrapper>(XmlText(SaveDataWrapper(std::nullopt, 2))),
            SaveDataWrapper(std::nullopt, 2));
}

TEST(XmlForm, DictionaryLayoutNestsItemKeyValueAndString) {
  StringDictionary dictionary;
  dictionary.Set("CoreVersion", "1");
  dictionary.Set("UserConsent", "PFNhdmVEYXRhV3JhcHBlcj4=");
  EXPECT_EQ(XmlText(dictionary),
            "<SerializableDictionaryOfStringString>\n"
            "\t<item>\n"
            "\t\t<key>\n"
            "\t\t\t<string>CoreVersion</string>\n"
            "\t\t</key>\n"
            "\t\t<value>\n"
            "\t\t\t<string>1</string>\n"
            "\t\t</value>\n"
            "\t</item>\n"
            "\t<item>\n"
            "\t\t<key>\n"
            "\t\t\t<string>UserConsent</string>\n"
            "\t\t</key>\n"
            "\t\t<value>\n"
            "\t\t\t<string>PFNhdmVEYXRhV3JhcHBlcj4=</string>\n"
            "\t\t</value>\n"
            "\t</item>\n"
            "</SerializableDictionaryOfStringString>\n");
  EXPECT_EQ(XmlText(StringDictionary()), "<SerializableDictionaryOfStringString />\n");
  const auto empty = FromXml<StringDictionary>("<SerializableDictionaryOfStringString />");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(XmlForm, TextsRoundTripExactly) {
  const std::string texts[] = {"",
                               " ",
                               "  lead and trail  ",
                               "a<b&c>d",
                               "quotes \" and '",
                               "tab\tline\nbreak\r\nreturn\r",
                               "ünïcödé 😀",
                               "control \x01\x1f end",
                               "]]> and <![CDATA[x]]>"};
  StringDictionary dictionary;
  for (const std::string& text : texts) {
    const SaveDataWrapper wrapper(text, 1);
    EXPECT_EQ(FromXml<SaveDataWrapper>(XmlText(wrapper)), wrapper) << text;
    dictionary.Set(text + "#key", text);
  }
  EXPECT_EQ(FromXml<StringDictionary>(XmlText(dictionary)), dictionary);
}

// The direct writer of the envelope and the dictionary must write what pugixml writes.
TEST(XmlForm, DirectWritingMatchesPugixml) {
  std::string every;
  for (int c = 1; c < 128; ++c) every.push_back(static_cast<char>(c));
  every += "\xC3\xA9 \xF0\x9F\x98\x80";
  const auto viaPugixml = [](auto write, const char* root) {
    pugi::xml_document doc;
    write(doc.append_child(root));
    std::vector<uint8_t> bytes;
    XmlUtility::WriteDocument(doc, bytes);
    return std::string(bytes.begin(), bytes.end());
  };
  for (const std::string& text : {every, std::string(), std::string("plain")}) {
    StringDictionary dictionary;
    dictionary.Set(text, text);
    dictionary.Set("k", "v");
    EXPECT_EQ(XmlText(dictionary), viaPugixml([&](pugi::xml_node e) { dictionary.WriteXml(e); },
                                              "SerializableDictionaryOfStringString"));
    const SaveDataWrapper wrapper(text, 7);
    EXPECT_EQ(XmlText(wrapper),
              viaPugixml([&](pugi::xml_node e) { XmlForm<SaveDataWrapper>::Write(wrapper, e); },
                         "SaveDataWrapper"));
  }
}

TEST(XmlForm, KeepsInsertionOrderAndReplacesInPlace) {
  StringDictionary dictionary;
  dictionary.Set("b", "1");
  dictionary.Set("a", "2");
  dictionary.Set("b", "3");
  const auto read = FromXml<StringDictionary>(XmlText(dictionary));
  ASSERT_TRUE(read);
  std::vector<std::pair<std::string, std::string>> entries(read->begin(), read->end());
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, std::string>>{{"b", "3"}, {"a", "2"}}));
}

TEST(XmlReader, FindsTheExpectedRootAfterOtherElementsAndAcceptsBomAndWhiteSpace) {
  const auto second = FromXml<SaveDataWrapper>(
      "<Other><version>5</version></Other>\n<SaveDataWrapper><version>6</version></"
      "SaveDataWrapper>");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->version, 6);

  const auto bom = FromXml<SaveDataWrapper>(
      "\xEF\xBB\xBF  \r\n<SaveDataWrapper>\r\n\t<data>x</data>\r\n\t<version>2</version>\r\n"
      "</SaveDataWrapper>\r\n");
  EXPECT_EQ(bom, SaveDataWrapper(std::string("x"), 2));

  // Members in another order, unknown members, CDATA, a missing version.
  const auto loose = FromXml<SaveDataWrapper>(
      "<SaveDataWrapper><extra>1</extra><version> 4 </version><data><![CDATA[a<b]]></data>"
      "</SaveDataWrapper>");
  EXPECT_EQ(loose, SaveDataWrapper(std::string("a<b"), 4));
  EXPECT_EQ(FromXml<SaveDataWrapper>("<SaveDataWrapper><data>q</data></SaveDataWrapper>"),
            SaveDataWrapper(std::string("q"), 0));
}

TEST(XmlReader, DamagedDictionaryKeepsTheItemsBeforeTheFaultAndLogsIt) {
  struct Case {
    const char* name;
    const char* items;  // inside the root, after one good item
    std::size_t expected;
  };
  const char* good = "<item><key><string>a</string></key><value><string>1</string></value></item>";
  const Case cases[] = {
      {"repeated key",
       "<item><key><string>a</string></key><value><string>2</string></value></item>", 1},
      {"value missing", "<item><key><string>b</string></key></item>", 1},
      {"wrong inner element",
       "<item><key><int>5</int></key><value><string>2</string></value></item>", 1},
  };
  for (const Case& c : cases) {
    testing::LogCapture log;
    const std::string xml = std::string("<SerializableDictionaryOfStringString>") + good + c.items +
                            good + "</SerializableDictionaryOfStringString>";
    const auto read = FromXml<StringDictionary>(xml);
    ASSERT_TRUE(read) << c.name;
    EXPECT_EQ(read->size(), c.expected) << c.name;
    EXPECT_EQ(log.Errors("[SDIC] Read Exception "), 1) << c.name;
  }
  // A foreign element ends the items without an error.
  testing::LogCapture log;
  const auto read =
      FromXml<StringDictionary>(std::string("<SerializableDictionaryOfStringString>") + good +
                                "<other/>" + good + "</SerializableDictionaryOfStringString>");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), 1u);
  EXPECT_EQ(log.Errors(), 0);
}

}  // namespace
}  // namespace velmora
