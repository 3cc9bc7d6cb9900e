/*
 * Pins down the XML form of the save envelope and the string dictionary from several sides: exact
 * text, round trips, an outside parser, a stored slot and pugixml's own output. Most tests pair
 * two helpers, one turning a value into XML text and the other parsing text back, so a value goes
 * out and in without touching storage. The slot test instead runs the whole save and load through
 * a fake preference store. The reader tests feed hand-written XML to fix how loose or damaged
 * input is treated.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "persistence/save_data_wrapper_xml.h"
#include "persistence/secure_storage.h"
#include "persistence/serializable_dictionary.h"
#include "persistence/serialization_utility.h"
#include "tests/persistence/persistence_fakes.h"
#include "tests/persistence/reference_codec.h"
#include "tests/persistence/temp_dir.h"

namespace velmora {
namespace {

// Copies by length, so zero bytes inside the view survive, and bytes above 127 keep their pattern:
// the first byte of a BOM stays 0xEF.
std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

template <class T>
std::string XmlText(const T& value) {
  std::vector<uint8_t> out;
  XmlUtility::ObjectToXMLStream(value, out);
  return {out.begin(), out.end()};
}

// Takes plain XML text and gives an optional, so a failed read can be told apart from a value that
// was read but is empty.
template <class T>
std::optional<T> FromXml(std::string_view xml) {
  return SerializationUtility::DeserializeFromByteArray<T>(Bytes(xml), std::nullopt, false,
                                                           nullptr);
}

TEST(XmlForm, EnvelopeIsTabIndentedWithoutDeclarationAndLeavesOutAbsentData) {
  EXPECT_EQ(XmlText(SaveDataWrapper(std::string("abc"), 1)),
            "<SaveDataWrapper>\n\t<data>abc</data>\n\t<version>1</version>\n</SaveDataWrapper>\n");
  // An absent text drops the whole data element instead of writing an empty one, which is what
  // lets the reader give back nullopt rather than "".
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
  // An empty dictionary must read back as a present value with no entries, not as a failed read.
  const auto empty = FromXml<StringDictionary>("<SerializableDictionaryOfStringString />");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(XmlForm, TextsRoundTripExactly) {
  // Each text targets something a parser may alter: XML line-end rules turn "\r\n" and "\r" into
  // "\n" unless escaped, white-space-only text is easily dropped, and "]]>" would close a CDATA
  // section early.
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
    // The suffix makes key and value differ, so swapping them would show; the empty text gets the
    // key "#key".
    dictionary.Set(text + "#key", text);
  }
  EXPECT_EQ(FromXml<StringDictionary>(XmlText(dictionary)), dictionary);
}

// What Python's expat, a standard XML 1.0 parser, says of `xml`: "" when it is well-formed,
// else its error message.
std::string StandardParserVerdict(const std::string& xml) {
  // Must live until the parser has finished, because its destructor deletes the file.
  const testing::TempDir dir("velmora-xml-");
  const std::filesystem::path file = dir.path() / "slot.xml";
  // The unnamed stream closes at the end of this statement, so the file is complete before python3
  // opens it. Binary mode keeps line ends as they are.
  std::ofstream(file, std::ios::binary) << xml;
  // A parse error is caught and printed with exit status 0, so it comes back as the verdict; any
  // other failure gives a nonzero status. The final True marks the end of input, which makes a
  // document cut short an error too.
  const std::string command =
      "python3 -c \"import sys, xml.parsers.expat as e\n"
      "try:\n e.ParserCreate().Parse(open(sys.argv[1], 'rb').read(), True)\n"
      "except e.ExpatError as x:\n print(x)\" '" +
      file.string() + "' 2>&1";
  // popen starts a shell, so a missing python3 normally shows up later as a nonzero pclose status,
  // not as a null pipe here.
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "python3 could not be started";
  std::string out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  // pclose waits for the child, so it comes after all output has been read.
  if (pclose(pipe) != 0) return "python3 failed: " + out;
  return out;
}

// Bytes that XML 1.0 text cannot hold, one kind per row.
const std::string kTextsXmlCannotHold[] = {
    std::string("cut\0here", 8),
    "control \x01\x1f\x7f end",
    "escape \x1b[31m red",
    "invalid UTF-8 \xff\xfe and a lone continuation \x80",
    "a truncated sequence \xe2\x82",
    "overlong slash \xc0\xaf",
    "surrogate \xed\xa0\x80",
    "not characters \xef\xbf\xbe \xef\xbf\xbf",
    "past the last code point \xf4\x90\x80\x80",
    std::string(3, '\0'),
};

TEST(XmlForm, TextsXmlCannotHoldComeBackByteForByteInWellFormedXml) {
  StringDictionary dictionary;
  for (const std::string& text : kTextsXmlCannotHold) {
    // PrintToString escapes the raw bytes, keeping failure messages readable.
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_FALSE(XmlUtility::IsXmlText(text));
    const SaveDataWrapper wrapper(text, 1);
    const std::string xml = XmlText(wrapper);
    EXPECT_EQ(StandardParserVerdict(xml), "") << xml;
    EXPECT_EQ(FromXml<SaveDataWrapper>(xml), wrapper);
    // Using the text as key and as value puts both places through the form for texts XML cannot
    // hold.
    dictionary.Set(text, text);
  }
  // A plain entry beside the others checks that both forms can live in one dictionary.
  dictionary.Set("plain", "text");
  const std::string xml = XmlText(dictionary);
  EXPECT_EQ(StandardParserVerdict(xml), "");
  EXPECT_EQ(FromXml<StringDictionary>(xml), dictionary);
  // Texts XML can hold keep their plain form, so stored saves read and write as before.
  for (const char* text :
       {"tab\tline\nbreak\r", "a<b&c>d", "\xc3\xa9 \xf0\x9f\x98\x80 \xef\xbf\xbd"}) {
    // The last text ends in U+FFFD, the valid neighbour of the rejected U+FFFE and U+FFFF, so the
    // check must draw the line exactly there.
    EXPECT_TRUE(XmlUtility::IsXmlText(text)) << text;
    EXPECT_EQ(XmlText(SaveDataWrapper(std::string(text), 1)).find("base64"), std::string::npos);
  }
}

// The whole save: a stored slot, opened independently of our pipeline, is XML that a standard
// parser accepts, and loading it gives every text back.
TEST(XmlForm, AStoredSlotWithSuchTextsIsWellFormedAndLoadsBack) {
  // The store outlives both storages, and the first one is destroyed before the second is made, so
  // what loads can only have come through the store.
  testing::FakePreferenceStore store;
  SecureStorageSettings settings = testing::TestStorageSettings();
  {
    SecureStorage storage(settings, store);
    storage.Initialize();
    int n = 0;
    // Names run from text0 to text9 in array order; the loading loop counts the same way to match
    // them up.
    for (const std::string& text : kTextsXmlCannotHold) {
      storage.SetString("text" + std::to_string(n++), text);
    }
    // The explicit length 12 counts the zero byte; without it the string would end after "nul ".
    storage.SetObject("block", SaveDataWrapper(std::string("nul \0 inside", 12), 3));
    ASSERT_TRUE(storage.Save(true));
  }
  // With exactly one stored string, begin() below is sure to be the slot.
  ASSERT_EQ(store.strings.size(), 1u);
  const auto cipher = testing::TestCipher();
  const std::optional<std::string> xml =
      testing::ReferenceOpen(store.strings.begin()->second, &cipher, true);
  ASSERT_TRUE(xml);
  EXPECT_EQ(StandardParserVerdict(*xml), "");

  SecureStorage loaded(settings, store);
  loaded.Initialize();
  int n = 0;
  for (const std::string& text : kTextsXmlCannotHold) {
    // The fallback "?" equals none of the texts, so a lost entry fails the comparison.
    EXPECT_EQ(loaded.GetString("text" + std::to_string(n++), "?"), text);
  }
  EXPECT_EQ(loaded.GetObject<SaveDataWrapper>("block", std::nullopt),
            SaveDataWrapper(std::string("nul \0 inside", 12), 3));
}

// The direct writer of the envelope and the dictionary must write what pugixml writes.
TEST(XmlForm, DirectWritingMatchesPugixml) {
  // Holds every ASCII byte but zero. Its control characters make it a text XML cannot hold, while
  // the empty and "plain" texts below take the ordinary form.
  std::string every;
  for (int c = 1; c < 128; ++c) every.push_back(static_cast<char>(c));
  every += "\xC3\xA9 \xF0\x9F\x98\x80";
  // Builds a document with one root, lets the callback fill it, and serializes it, giving the
  // reference text for the direct writer.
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
  // Setting "b" again changes its value but not its place, so the order stays b, a with values 3
  // and 2.
  dictionary.Set("b", "3");
  const auto read = FromXml<StringDictionary>(XmlText(dictionary));
  ASSERT_TRUE(read);
  // Copying into a vector makes the comparison depend on order.
  std::vector<std::pair<std::string, std::string>> entries(read->begin(), read->end());
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, std::string>>{{"b", "3"}, {"a", "2"}}));
}

TEST(XmlReader, FindsTheExpectedRootAfterOtherElementsAndAcceptsBomAndWhiteSpace) {
  // Two top-level elements are accepted; the version 5 inside the foreign one must not leak into
  // the result.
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
  // White space around the number is ignored, so " 4 " reads as 4, and the CDATA content arrives
  // without its markers.
  EXPECT_EQ(loose, SaveDataWrapper(std::string("a<b"), 4));
  // A missing version reads as 0 and does not fail the whole envelope.
  EXPECT_EQ(FromXml<SaveDataWrapper>("<SaveDataWrapper><data>q</data></SaveDataWrapper>"),
            SaveDataWrapper(std::string("q"), 0));
}

// The good item is repeated after the fault. Its key "a" is already taken, so a reader that
// carried on would log a second error; exactly one error shows that reading stopped.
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
    // A fresh capture per case keeps the error counts apart.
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
  // The item after the foreign element repeats key "a", so zero errors also shows it was never
  // read.
  EXPECT_EQ(log.Errors(), 0);
}

}  // namespace
}  // namespace velmora
